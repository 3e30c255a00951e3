/*
 * Defines, as constant tables, the actions each task tries and the tasks each plan tries, and
 * gathers the masks into taskMasks indexed by TaskId. A mask holds ActionIds and a plan holds
 * TaskIds; in both, earlier entries are tried first, so reordering a list changes its priority.
 * Each size constant comes from its array through sizeOf, so adding or removing an entry needs no
 * count edited by hand.
 */
#include "taskmasks.h"

#include "hystaction.h"

namespace {

// Takes the array by reference so N is deduced at compile time; a plain pointer would not bind, so
// only real arrays reach it.
template <int N>
constexpr int sizeOf(const int (&)[N])
{
    return N;
}

}  // namespace

// Masks: what each task tries, most wanted first.

const int TM_common[] = {ACT_RETURN_HOME,      ACT_INTERCEPT,
                         ACT_COVER_ZONE,       ACT_SHOOT,
                         ACT_LONG_DRIBBLE,     ACT_LONG_DRIBBLE_AROUND,
                         ACT_MED_DRIBBLE,      ACT_MED_DRIBBLE_AROUND,
                         ACT_CLOSE_DRIBBLE,    ACT_CLOSE_DRIBBLE_AROUND,
                         ACT_THROUGH_PASS,     ACT_PASS,
                         ACT_TURN_BALL,        ACT_SIDE_DRIBBLE,
                         ACT_FREE_KICK_ADJUST, ACT_FREE_KICK_STEP,
                         ACT_FREE_KICK_SCAN,   ACT_TWIST_DRIBBLE,
                         ACT_BACK_HEEL,        ACT_CLEAR,
                         ACT_LOOK_FOR_BALL,    ACT_LOOK_AT_BALL};
// TM_common_sz is 22; this mask and TM_goalie, with 10, are the ones the agent installs before any
// task has fired.
const int TM_common_sz = sizeOf(TM_common);

// Keeps the field player's passing actions but uses goalie versions of interception, zone cover,
// turning and clearing, and adds ACT_CATCH_BALL.
const int TM_goalie[] = {ACT_RETURN_HOME,
                         ACT_CATCH_BALL,
                         ACT_GOALIE_INTERCEPT,
                         ACT_GOALIE_COVER_ZONE,
                         ACT_GOALIE_TURN,
                         ACT_THROUGH_PASS,
                         ACT_PASS,
                         ACT_GOALIE_CLEAR,
                         ACT_LOOK_FOR_BALL,
                         ACT_LOOK_AT_BALL};
const int TM_goalie_sz = sizeOf(TM_goalie);

// TM_common without its intercept, zone cover, free-kick and looking actions, with ACT_CONTROL
// added after ACT_SHOOT.
const int TM_play_ball[] = {ACT_RETURN_HOME,
                            ACT_SHOOT,
                            ACT_CONTROL,
                            ACT_LONG_DRIBBLE,
                            ACT_LONG_DRIBBLE_AROUND,
                            ACT_MED_DRIBBLE,
                            ACT_MED_DRIBBLE_AROUND,
                            ACT_CLOSE_DRIBBLE,
                            ACT_CLOSE_DRIBBLE_AROUND,
                            ACT_THROUGH_PASS,
                            ACT_PASS,
                            ACT_TURN_BALL,
                            ACT_SIDE_DRIBBLE,
                            ACT_TWIST_DRIBBLE,
                            ACT_BACK_HEEL,
                            ACT_CLEAR};
const int TM_play_ball_sz = sizeOf(TM_play_ball);

// A task whose mask has this single entry can fire no action but ACT_SHOOT.
const int TM_shooting[] = {ACT_SHOOT};
const int TM_shooting_sz = sizeOf(TM_shooting);

// Three dribble ranges, each followed by its "around" variant, with ACT_CONTROL last; the turning,
// sharp dribbling and clearing masks also end on ACT_CONTROL.
const int TM_dribbling_forward[] = {
    ACT_LONG_DRIBBLE,  ACT_LONG_DRIBBLE_AROUND,  ACT_MED_DRIBBLE, ACT_MED_DRIBBLE_AROUND,
    ACT_CLOSE_DRIBBLE, ACT_CLOSE_DRIBBLE_AROUND, ACT_CONTROL};
const int TM_dribbling_forward_sz = sizeOf(TM_dribbling_forward);

const int TM_passing[] = {ACT_OPEN_DRIBBLE, ACT_THROUGH_PASS};
const int TM_passing_sz = sizeOf(TM_passing);

const int TM_turning[] = {ACT_TURN_BALL, ACT_CONTROL};
const int TM_turning_sz = sizeOf(TM_turning);

const int TM_sharp_dribbling[] = {ACT_SIDE_DRIBBLE, ACT_TWIST_DRIBBLE, ACT_BACK_HEEL, ACT_CONTROL};
const int TM_sharp_dribbling_sz = sizeOf(TM_sharp_dribbling);

const int TM_clearing[] = {ACT_CLEAR, ACT_CONTROL};
const int TM_clearing_sz = sizeOf(TM_clearing);

const int TM_play_zone[] = {ACT_COORD_RESPONSE, ACT_GET_ONSIDE, ACT_COVER_ZONE, ACT_LOOK_FOR_BALL,
                            ACT_LOOK_AT_BALL};
const int TM_play_zone_sz = sizeOf(TM_play_zone);

const int TM_goalie_play_ball[] = {
    ACT_RETURN_HOME,  ACT_CATCH_BALL, ACT_MOVE_BALL,    ACT_ALTERNATIVE_JUMP, ACT_GOALIE_TURN,
    ACT_THROUGH_PASS, ACT_PASS,       ACT_GOALIE_CLEAR, ACT_BACK_HEEL};
const int TM_goalie_play_ball_sz = sizeOf(TM_goalie_play_ball);

// Holds the goalie's free-kick and goal-kick actions, which no other mask lists.
const int TM_catching_ball[] = {ACT_CATCH_BALL,
                                ACT_GOALIE_FREE_KICK,
                                ACT_GOALIE_FREE_KICK_APPROACH,
                                ACT_GOALIE_GOAL_KICK_ADJUST,
                                ACT_GOALIE_GOAL_KICK,
                                ACT_MOVE_BALL,
                                ACT_GOALIE_TURN,
                                ACT_ALTERNATIVE_JUMP,
                                ACT_GOALIE_WIDE};
const int TM_catching_ball_sz = sizeOf(TM_catching_ball);

const int TM_goalie_clearing[] = {ACT_GOALIE_CLEAR, ACT_CLEAR};
const int TM_goalie_clearing_sz = sizeOf(TM_goalie_clearing);

const int TM_goalie_play_zone[] = {ACT_GOALIE_COVER_ZONE, ACT_LOOK_FOR_BALL, ACT_LOOK_AT_BALL};
const int TM_goalie_play_zone_sz = sizeOf(TM_goalie_play_zone);

const int TM_returning_home[] = {ACT_RETURN_HOME};
const int TM_returning_home_sz = sizeOf(TM_returning_home);

// The three tackling actions come before ACT_INTERCEPT, and only this mask lists them.
const int TM_intercepting[] = {ACT_TACKLE, ACT_TACKLE_SHOOT, ACT_TACKLE_PASS, ACT_INTERCEPT};
const int TM_intercepting_sz = sizeOf(TM_intercepting);

const int TM_goalie_intercepting[] = {ACT_GOALIE_INTERCEPT};
const int TM_goalie_intercepting_sz = sizeOf(TM_goalie_intercepting);

// The same three actions also sit in TM_common, behind its dribbling and passing actions.
const int TM_free_kick_taking[] = {ACT_FREE_KICK_ADJUST, ACT_FREE_KICK_STEP, ACT_FREE_KICK_SCAN};
const int TM_free_kick_taking_sz = sizeOf(TM_free_kick_taking);

// Plans: which tasks to try, in order. The goalie's two plans near the
// ball are the same list kept apart by name.

const int PM_goalie_catching[] = {TASK_RETURNING_HOME, TASK_CATCHING_BALL, TASK_PASSING,
                                  TASK_GOALIE_CLEARING};
const int PM_goalie_catching_sz = sizeOf(PM_goalie_catching);

const int PM_goalie_handling[] = {TASK_RETURNING_HOME, TASK_CATCHING_BALL, TASK_PASSING,
                                  TASK_GOALIE_CLEARING};
const int PM_goalie_handling_sz = sizeOf(PM_goalie_handling);

// Interception is tried before the goalie's zone task.
const int PM_goalkeeping[] = {TASK_RETURNING_HOME, TASK_GOALIE_INTERCEPTING,
                              TASK_GOALIE_PLAYING_ZONE};
const int PM_goalkeeping_sz = sizeOf(PM_goalkeeping);

// After returning home, a free kick is tried before shooting, passing and the dribbles, with
// clearing last.
const int PM_advance[] = {TASK_RETURNING_HOME,  TASK_FREE_KICK_TAKING,  TASK_SHOOTING,
                          TASK_PASSING,         TASK_DRIBBLING_FORWARD, TASK_TURNING,
                          TASK_SHARP_DRIBBLING, TASK_CLEARING};
const int PM_advance_sz = sizeOf(PM_advance);

const int PM_clearance[] = {TASK_RETURNING_HOME, TASK_SHOOTING, TASK_PASSING, TASK_CLEARING};
const int PM_clearance_sz = sizeOf(PM_clearance);

const int PM_zonal[] = {TASK_RETURNING_HOME, TASK_INTERCEPTING, TASK_PLAYING_ZONE};
const int PM_zonal_sz = sizeOf(PM_zonal);

// Rows follow the TaskId values 0 to 18, so a row added or moved out of order would hand a task
// another task's mask; row 0, NO_TASK, has no entries. Plans are not in this table.
const TaskList taskMasks[TASK_COUNT] = {
    {nullptr, 0},
    {TM_common, TM_common_sz},
    {TM_goalie, TM_goalie_sz},
    {TM_play_ball, TM_play_ball_sz},
    {TM_shooting, TM_shooting_sz},
    {TM_dribbling_forward, TM_dribbling_forward_sz},
    {TM_passing, TM_passing_sz},
    {TM_turning, TM_turning_sz},
    {TM_sharp_dribbling, TM_sharp_dribbling_sz},
    {TM_clearing, TM_clearing_sz},
    {TM_play_zone, TM_play_zone_sz},
    {TM_goalie_play_ball, TM_goalie_play_ball_sz},
    {TM_catching_ball, TM_catching_ball_sz},
    {TM_goalie_clearing, TM_goalie_clearing_sz},
    {TM_goalie_play_zone, TM_goalie_play_zone_sz},
    {TM_returning_home, TM_returning_home_sz},
    {TM_intercepting, TM_intercepting_sz},
    {TM_goalie_intercepting, TM_goalie_intercepting_sz},
    {TM_free_kick_taking, TM_free_kick_taking_sz},
};
