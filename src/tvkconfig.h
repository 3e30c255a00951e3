#ifndef TVKCONFIG_H
#define TVKCONFIG_H

// Tuning constants with their compiled-in defaults, the table that lets
// "cm_tvk.conf" override them, and the server constants of the player type.

// One row of a configuration table: the key names the global it sets.
struct CFGEntry {
    int type;  // 0: the target is an int; 1: the target is a double
    const char* key;
    void* target;
};

extern CFGEntry TarveniCFGMap[65];

// Applies the key lines of the file at path to the table's globals. Answers
// true when the whole file was read, false when it could not be opened or a
// line is invalid (the lines before it keep their effect).
bool LoadConfig(CFGEntry* map, int count, const char* path);

// Tuning globals, in table order.
extern double BALL_SPEED_ERROR;
extern int CMD_LATENCY;
extern int CMD_IN_NETWORK;
extern int TIME_BUF_DEC;
extern double CONTROL_SPEED;
extern double MINTURN;
extern double GOAL_BUFFER;
extern double TWIST_DRIBBLE_SPEED;
extern double TWIST_CLEARANCE;
extern double FLANK_BUFFER;
extern int DEFAULT_OFFSIDE_INERTIA;
extern int URGENT_OFFSIDE_INERTIA;
extern double FIELD_INTERCEPT_SPEED;
extern double GOALIE_INTERCEPT_SPEED;
extern double MAX_INTERCEPT_ERROR;
extern int HALF_TIME;
extern int KILL_TIME;
extern double COVER_ATTEMPT;
extern double GOALIE_COVER_ATTEMPT;
extern double NEIGHBOURHOOD;
extern double SHOOTING_DIST;
extern double DRIBBLING_DIST;
extern int BALL_INERTIA;
extern double MIN_PASS_DIST;
extern double DRIBBLE_ANGLE;
extern double OWN_CONTROL_DISTANCE_STATIC;
extern double ENEMY_CONTROL_DISTANCE;
extern double CHASE_ATTEMPT;
extern double CHASE_CONE;
extern int POSSESSION_INERTIA;
extern int SOLID_POSSESSION_INERTIA;
extern double HOME_BUFFER;
extern double OFFSIDE_ANGLE_BUFFER;
extern double PASS_SAFETY_ANGLE;
extern double CRITICAL_RANGE;
extern double SAFETY_RADIUS;
extern double GOALIE_HOME_BUFFER;
extern double GOALIE_CHASE_ATTEMPT;
extern double GOALIE_CATCH_CONFIDENCE;
extern int MAXJUMPS;
extern int MULTIPLEJUMPS;
extern int AVOID_WAIT;
extern int WIDE_MIDFIELD;
extern int WIDE_ATTACK;
extern double AGGRESSION;
extern int PRESSING;
extern double SHORT_PASS_DIST;
extern int ALARM;
extern int PASS_TOLERANCE;
extern double NEAR_MARGIN;
extern double PERFECT_MARGIN;
extern double SAYBALL_DIST;
extern double Y_SHIFT_COEFF;
extern double PRESSING_LINE;
extern int PERIOD;
extern int WEAK_UPDATE;
extern double EDGE;
extern int POINT_KICKS;
extern double LEAD_DEPTH;
extern double SHORT_PRESS;
extern double LONG_PRESS;
extern double PASS_STOP;
extern int DEFENCE;
extern int ANTICIPATION;
extern int EXTRA_DELAY;

// Server constants of the player type; a heterogeneous type replaces all
// seven.
extern float DASH_POWER_RATE;
extern float STAMINA_INC_MAX;
extern float PLAYER_DECAY;
extern float INERTIA_MOMENT;
extern float KICKABLE_MARGIN;
extern float KICKABLE_AREA;
extern float PLAYER_SPEED_MAX;

// How far a player can run on its stamina reserve, from the default server
// constants; it is not recomputed for a heterogeneous type.
extern const double EXHAUSTIVE_ATTEMPT;

#endif
