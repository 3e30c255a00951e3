#ifndef TASKMASKS_H
#define TASKMASKS_H

// Tasks, the actions each one tries and the plans of tasks, as constant
// tables. A task mask lists ActionIds in the order the action rules try
// them; a plan lists TaskIds in the order the decision tries them. Each
// table has a size constant named after it with "_sz" appended.
enum TaskId {
    NO_TASK = 0,
    TASK_COMMON = 1,
    TASK_GOALIE = 2,
    TASK_PLAY_BALL = 3,
    TASK_SHOOTING = 4,
    TASK_DRIBBLING_FORWARD = 5,
    TASK_PASSING = 6,
    TASK_TURNING = 7,
    TASK_SHARP_DRIBBLING = 8,
    TASK_CLEARING = 9,
    TASK_PLAYING_ZONE = 10,
    TASK_GOALIE_PLAYING_BALL = 11,
    TASK_CATCHING_BALL = 12,
    TASK_GOALIE_CLEARING = 13,
    TASK_GOALIE_PLAYING_ZONE = 14,
    TASK_RETURNING_HOME = 15,
    TASK_INTERCEPTING = 16,
    TASK_GOALIE_INTERCEPTING = 17,
    TASK_FREE_KICK_TAKING = 18,
    TASK_COUNT = 19  // entries of the task table, 0 included
};

// Task masks, one per task.
extern const int TM_common[];
extern const int TM_common_sz;
extern const int TM_goalie[];
extern const int TM_goalie_sz;
extern const int TM_play_ball[];
extern const int TM_play_ball_sz;
extern const int TM_shooting[];
extern const int TM_shooting_sz;
extern const int TM_dribbling_forward[];
extern const int TM_dribbling_forward_sz;
extern const int TM_passing[];
extern const int TM_passing_sz;
extern const int TM_turning[];
extern const int TM_turning_sz;
extern const int TM_sharp_dribbling[];
extern const int TM_sharp_dribbling_sz;
extern const int TM_clearing[];
extern const int TM_clearing_sz;
extern const int TM_play_zone[];
extern const int TM_play_zone_sz;
extern const int TM_goalie_play_ball[];
extern const int TM_goalie_play_ball_sz;
extern const int TM_catching_ball[];
extern const int TM_catching_ball_sz;
extern const int TM_goalie_clearing[];
extern const int TM_goalie_clearing_sz;
extern const int TM_goalie_play_zone[];
extern const int TM_goalie_play_zone_sz;
extern const int TM_returning_home[];
extern const int TM_returning_home_sz;
extern const int TM_intercepting[];
extern const int TM_intercepting_sz;
extern const int TM_goalie_intercepting[];
extern const int TM_goalie_intercepting_sz;
extern const int TM_free_kick_taking[];
extern const int TM_free_kick_taking_sz;

// Plans, chosen by role and ball.
extern const int PM_goalie_catching[];
extern const int PM_goalie_catching_sz;
extern const int PM_goalie_handling[];
extern const int PM_goalie_handling_sz;
extern const int PM_goalkeeping[];
extern const int PM_goalkeeping_sz;
extern const int PM_advance[];
extern const int PM_advance_sz;
extern const int PM_clearance[];
extern const int PM_clearance_sz;
extern const int PM_zonal[];
extern const int PM_zonal_sz;

// A task mask or a plan with its size.
struct TaskList {
    const int* entries;
    int size;
};

// The mask of each TaskId 1 to 18 (entry 0 is empty).
extern const TaskList taskMasks[TASK_COUNT];

#endif
