#ifndef HYSTACTION_H
#define HYSTACTION_H

// The hysteretic layer's actions. The number of an action is its index in
// the action table, its answer when it has queued a plan, the tag of its
// plan's tagged command and its entry in a task mask. 0 names no action;
// 25 names none either and tags the last dash of a sprint plan.
enum ActionId {
    NO_ACTION = 0,
    ACT_SHOOT = 1,
    ACT_CLEAR = 2,
    ACT_BACK_HEEL = 3,
    ACT_TURN_BALL = 4,
    ACT_CLOSE_DRIBBLE = 5,
    ACT_CLOSE_DRIBBLE_AROUND = 6,
    ACT_MED_DRIBBLE = 7,
    ACT_MED_DRIBBLE_AROUND = 8,
    ACT_LONG_DRIBBLE = 9,
    ACT_LONG_DRIBBLE_AROUND = 10,
    ACT_SIDE_DRIBBLE = 11,
    ACT_TWIST_DRIBBLE = 12,
    ACT_COVER_ZONE = 13,
    ACT_LOOK_FOR_BALL = 14,
    ACT_LOOK_AT_BALL = 15,
    ACT_RETURN_HOME = 16,
    ACT_PASS = 17,
    ACT_THROUGH_PASS = 18,
    ACT_CATCH_BALL = 19,
    ACT_INTERCEPT = 20,
    ACT_GOALIE_TURN = 21,
    ACT_GOALIE_CLEAR = 22,
    ACT_GOALIE_COVER_ZONE = 23,
    ACT_GOALIE_INTERCEPT = 24,
    SPRINT_END_TAG = 25,
    ACT_CONTROL = 26,
    ACT_CHECK_OFFSIDE = 27,
    ACT_GET_ONSIDE = 28,
    ACT_FOCUS_OFFSIDE_VIEW = 29,
    ACT_MOVE_BALL = 30,
    ACT_ALTERNATIVE_JUMP = 31,
    ACT_FREE_KICK_ADJUST = 32,
    ACT_FREE_KICK_STEP = 33,
    ACT_FREE_KICK_SCAN = 34,
    ACT_GOALIE_FREE_KICK = 35,
    ACT_GOALIE_FREE_KICK_APPROACH = 36,
    ACT_GOALIE_GOAL_KICK = 37,
    ACT_GOALIE_GOAL_KICK_ADJUST = 38,
    ACT_OPEN_DRIBBLE = 39,
    ACT_COORD_RESPONSE = 40,
    ACT_TACKLE = 41,
    ACT_TACKLE_PASS = 42,
    ACT_TACKLE_SHOOT = 43,
    ACT_GOALIE_WIDE = 44,
    ACTION_COUNT = 45  // entries of the action table
};

// The plans that keep running with the ball at the agent's feet: ball
// control, the dribbles and ball turns, the shot and the passes. Neither a
// control kick nor the domain layer's queue flush cuts into one of them.
extern const int BALL_AT_FEET_PLANS[];
extern const int BALL_AT_FEET_PLAN_COUNT;

// The turn argument that turns the body by angle at speed, in single
// precision and within [-180, 180], with the factor that undoes it. A turn
// is queued only for an argument of 5 or more in magnitude.
float turnArgument(double angle, double speed, float& factor);

#endif
