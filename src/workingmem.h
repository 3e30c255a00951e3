#ifndef WORKINGMEM_H
#define WORKINGMEM_H

#include "bodyinfo.h"
#include "envobj.h"
#include "envpool.h"
#include "geom2d.h"
#include "newstring.h"

class AgentParameters;

// How well a kick from the ball's place (direction in degrees and distance
// relative to the body) transfers its power: 1 for a ball touching the body
// straight ahead, less the farther and the more aside the ball lies; below 0
// for a ball out of reach. Computed in the precision of the arguments: the
// motor primitives work in single precision, the kick model in double.
float kickEffectiveness(float ballDir, float ballDist);
double kickEffectiveness(double ballDir, double ballDist);

// The agent's blackboard: everything the reactive layers know or have
// concluded about the current cycle, copies of the configuration values the
// rules use, and kinematic tables computed once per player type. The fields
// are public and read and written directly by the other layers.
//
// Conventions: 10000 marks an unknown distance, direction, coordinate or
// vector magnitude; directions are degrees relative to the agent's body
// unless a field says otherwise, and a field direction is the relative one
// plus `orientation`. Seen players are visited in slot order and a tie goes
// to the earlier slot; every seen player whose team name differs from
// `teamName` (a player without a team name too) counts as an opponent.
//
// The record does not own `pool`, `body` or `prevBody`: the agent layer that
// fills them also deletes them.
class WorkingMemory {
public:
    static constexpr double UNKNOWN = 10000.0;
    static constexpr int GOALIE_ROLE = 16;
    static constexpr int TRAVEL_CYCLES = 35;
    static constexpr int DASH_ROWS = 13;
    static constexpr int BALL_PATH_LENGTH = 50;
    static constexpr int NO_RATING = -2147483647;

    // The ball's speed decay per cycle, its highest speed, and the decay
    // over two cycles' worth of velocity, as the server's single-precision
    // values widened to double.
    static constexpr double BALL_DECAY = 0.94f;
    static constexpr double BALL_DECAY_PLUS_ONE = 1.94f;
    static constexpr double BALL_SPEED_MAX = 2.7f;

    // The starting values of initialise() without a store, side (' '),
    // team, player type (0) or formation position.
    WorkingMemory();
    // initialise() with these.
    WorkingMemory(EnvObjPool* pool, char side, const String& teamName, int playerType,
                  const AgentParameters& params);

    WorkingMemory(const WorkingMemory&) = delete;
    WorkingMemory& operator=(const WorkingMemory&) = delete;

    // Gives every field its starting value: the store, side, team and player
    // type as given, the role from the formation position of params, the
    // start, home and zone of that role, the configuration copies (the
    // goalie's own chase attempt and home buffer for role 16) and all five
    // kinematic tables. A role outside 1 to 16 (the online coach has none)
    // gets the field centre as start and home and the whole field as zone.
    void initialise(EnvObjPool* pool, char side, const String& teamName, int playerType,
                    const AgentParameters& params);

    // All five kinematic tables, from the server constants now in force.
    void computeKinematicTables();
    // The tables that depend on the player type: selfTravel, selfTravelSum
    // and dashTravel.
    void computePlayerTypeTables();
    // Distance the ball covers in n cycles per unit of its first cycle's
    // velocity: ballTravel[n], and the same series continued beyond it.
    // 0 for n <= 0.
    double ballTravelSeries(int n) const;

    // The possession decisions keep one counter each for the whole run;
    // this forgets both so that the next call starts afresh.
    static void resetRunCounters();

    // --- Localisation -------------------------------------------------

    // The nearest named flag of the current see; null when there is none.
    Flag* _nearestKnownFlag();
    // Own position from one flag and `orientation`; (10000, 10000) when the
    // flag is unnamed or its distance, its direction or the orientation is
    // unknown.
    Point triangulate(const Flag* flag) const;
    // Own position averaged over the named flags near the nearest one,
    // weighted by 1 / distance^2, as a vector from the field centre;
    // magnitude 10000 when none gives a position.
    Vector multiTri();
    // Body direction in field coordinates from one line (the model's while
    // `projected`); 10000 for a missing line or one without a direction.
    float field_orientation(const Line* line, int lineCount) const;
    // Field position of a perceived object. False, with p untouched, when
    // the object's distance or direction, the own position or the
    // orientation is unknown.
    bool EnvObjLocation(const EnvObj* obj, Point& p) const;

    // --- Play state ---------------------------------------------------

    // Index of the referee word in RefereeMessages, compared over the
    // shorter of the two texts; -1 when none matches.
    static int determinePlayState(const String& word);
    // The current play state lets this side play.
    bool determinePlaying() const;

    // --- Ball and own motion ------------------------------------------

    void predict_ball_pos();
    void predict_ball_next_cycle();
    double dec_speed() const;
    double curr_speed() const;
    void update_ball_rel_vector();
    void update_ball_abs_vector();
    void update_self_vector();

    // --- Players and possession ---------------------------------------

    void determinePossession();
    void determineSolidPossession();
    void determineSidePreference(double depth, double cone);
    bool clearPass(const Player* p, double cone, Point from) const;
    bool isGuarded(Point point, double radius) const;
    bool enemyKickable(double radius) const;
    Player* obstaclePlayer(float direction, float cone, float reach) const;
    bool nearObstacle(float direction, float cone, float reach) const;
    bool nearObstacle(float direction, float cone, float goalieCone, float reach) const;
    bool nearEnemyObstacle(float direction, float cone, float reach) const;
    bool nearEnemyObstacle(float direction, float cone, float goalieCone, float reach) const;
    bool nearEnemy(float radius) const;
    double nearestEnemy() const;
    Player* nearestEnemyPlayer() const;
    Player* nearestConeEnemyPlayer(double cone, double reach, double direction) const;
    Point clearPoint(double direction) const;
    Player* getEnemyGoalie() const;
    int count_team_mates() const;
    bool is_visible(double direction) const;
    bool is_dribble_target_visible() const;
    double maxTurn(double speed) const;
    bool withinView(const Player* p) const;
    bool withinView(double distance, double direction) const;
    bool withinView2(const Player* p) const;

    // Queries that nothing in the agent calls yet.
    Point freePoint(Point point, double d) const;
    double freeDistance(Point point) const;
    bool underThreat(Point point, double r) const;
    Player* targetEnemy(Point point, double r) const;
    Player* closestEnemyToBall(double r, double xmax) const;
    int xEnemy(double x) const;
    int xAlly(double x) const;
    int rankToBall(double x, long number) const;
    bool isPressed(const Player* p, double r) const;
    void determineAltSidePreference(double depth, double cone);
    bool obstacle(float direction) const;
    Player* primaryEnemy() const;
    Player* sweeperAlly() const;
    bool orientedObstacle(float a, float cone, float reach, float direction) const;
    // The best pass to a seen team-mate between `passLimitLeft` and
    // `passLimitRight` at a distance in (minDist, maxDist]: aimed at the
    // team-mate and one angular step either side of it, at four speeds;
    // records it in `passFound`, `passAngleOffset`, `passSpeed`,
    // `passReception` and `passReceiver`.
    void passDirection(float minDist, float maxDist);

    // --- Interception -------------------------------------------------

    // Can the player, turning first and then dashing at full power, get
    // within margin of the relative ball position b within n cycles? On
    // success cycles and the intercept view fields are set; turns is set
    // whenever the turns were counted.
    bool reachable(int& cycles, int& turns, Vector b, double margin, int n);
    // Enough team-mates (or one opponent) reach the ball by cycle i; a
    // player that never reaches it does not count, however late i is.
    bool allyWillIntercept(int i) const;
    bool enemyWillIntercept(int i) const;
    // The first predicted ball position within reach, with three margins;
    // false when none is, or when someone else gets to the first one first.
    bool find_ball_intercept(Vector& point, int& turns, double margin);
    // Cycles player p needs to reach a ball starting with relative velocity
    // v, 35 when it does not within limit (limits above 35 count as 35) or
    // meets it outside the field; point gets the field meeting point.
    // With self the estimate uses the agent's own speed and full dashes; a
    // null player then stands for the agent itself.
    int old_cycles_to_intercept(const Player* p, Vector v, int limit, Vector& point,
                                bool self) const;
    int cycles_to_intercept(const Player* p, Vector v, int limit, Vector& point,
                            bool unused = false) const;
    // Cycles the opponent goalie needs; limit when it is not remembered.
    int cycles_to_goalie_intercept(Vector v, int limit) const;

    // --- Kick model ---------------------------------------------------

    // Effectiveness of a kick from the seen ball's place: 0 without a ball
    // and for a ball out of reach, where the formula would go below 0.
    double kickEffect() const;
    double kick_effect(double power) const;
    bool resultant(Vector v, Vector w, Vector& kick, Vector& result) const;
    bool maxKick(double direction, Vector& kick, Vector& result) const;
    bool maxKick(double direction, Vector& result) const;
    bool pointKick(Point target, Vector& kick, Vector& result) const;
    bool compoundKick(double direction, Vector& result, Vector& kick1, Vector& kick2) const;
    bool compoundKick(double direction, Vector& result) const;

    // --- Ratings ------------------------------------------------------

    int rate_clear(Vector kick, Vector& point, int& receiver, double unused = 0) const;
    int ratePassTackle(Vector kick, Vector& point, int& receiver, double unused = 0) const;
    Vector clear_vector(int& rating, double from, double to);
    Vector clear_vector(int& rating, double x);
    double passValue(Vector point, int rating) const;
    Vector findShot(double speed);
    int rateShot(Vector kick, double speed) const;
    int rateTackle(Vector kick) const;
    // Cycles until a ball kicked with relative velocity v crosses the goal
    // line; INT_MAX when it does not, or too slowly to count.
    int cyclesToScore(Vector v) const;

    // --- The record ---------------------------------------------------

    EnvObjPool* pool;
    char side;
    int role;
    String teamName;
    bool sidesSwapped;
    int penaltySetups;
    int viewRequest;
    bool deferViewChange;
    int playerType;
    int enemyGoalieNumber;
    double aggression;
    int goalDifference;
    Point position;
    Point modelPosition;
    Point startPosition;
    BodyInfo* body;
    BodyInfo* prevBody;
    Point home;
    Rect zone;
    float coordReceiveX, coordReceiveY;
    float coordX, coordY;
    int coordTime;
    float toRelative;
    float goalDir;
    float goalDist;
    double neighbourhood;
    double shootingDist;
    double dribblingDist;
    Ball* ball;
    bool ballSeen;
    bool ballKickable;
    bool ballNear;
    int ballTime;
    int ballSeenInterval;
    int ballUnseenFor;
    float prevBallDist, prevBallDir;
    Point ballPos;
    float turnSinceBall;
    int ballInertia;
    Vector ballRelVel;
    Vector ballRel;
    Vector prevBallRel;
    Vector ballVel;
    float ballDist, ballDir;
    Vector ballPath[BALL_PATH_LENGTH];
    Vector ballNext;
    float orientationChange;
    Vector ownVel;
    Vector prevOwnVel;
    int elapsed;
    Player* homeObstacle;
    Player* frontObstacle;
    bool goalSeen;
    double minPassDist;
    int playState;
    bool playStateChanged;
    bool playing;
    double dribbleAngle;
    bool inZone;
    double ownControlDistanceStatic;
    double ownControlDistance;
    double enemyControlDistance;
    double chaseAttempt;
    int possessionInertia;
    int solidPossessionInertia;
    double homeBuffer;
    float homeDir;
    bool atHome;
    double safetyRadius;
    bool beyondShootingDist;
    Vector passVector;
    Goal* goal;
    bool teamPossession;
    bool teamSolidPossession, enemySolidPossession;
    bool ballInOwnHalf, ballInEnemyHalf;
    bool ballInZone;
    double orientation;
    double modelOrientation;
    int offsideInertia;
    bool offsideCheck;
    bool offside;
    double offsideLine;
    double offsideAngleBuffer;
    Vector shotVector;
    bool ownGoalieCatch;
    bool doubleSee, doubleSeeLast, doubleSeeBefore;
    bool viewSyncRequest;
    double clearDir;
    double interceptDir;
    int interceptCycles;
    double ballTravel[TRAVEL_CYCLES];
    double selfTravel[TRAVEL_CYCLES];
    double selfTravelSum[TRAVEL_CYCLES];
    double dashTravel[DASH_ROWS][TRAVEL_CYCLES];
    double dashTravelAlt[DASH_ROWS][TRAVEL_CYCLES];
    Vector clearVector;
    int clearRating;
    double passLimitLeft, passLimitRight;
    int teamMatesSeen;
    bool noTeamMatesSeen;
    Vector dribbleTarget;
    bool dribbleTargetVisible;
    double dribbleLimitLeft, dribbleLimitRight;
    Vector interceptVector;
    bool interceptable;
    int interceptTurns;
    int interceptViewWidth;
    double interceptNeckDir;
    int passTolerance;
    int goalieHoldCount;
    Vector enemyGoaliePos;
    int enemyGoalieAge;
    int shotRating;
    int sidePreference, sidePreferenceRepeats;
    Point freeKickPoints[3];
    int jumps;
    bool projected;
    bool useModel;
    double nearestEnemyDist;
    bool collision;
    bool modelPoseValid;
    double headAngle;
    double viewLeft, viewRight;
    bool viewResetArmed;
    bool inPenaltyAreaBefore;
    int clearSteps;
    bool passFound;
    bool bodyDecided;
    bool safeFromEnemy;
    bool ballPassing;
    bool passingBallKickable;
    double clearSpeed, passSpeed;
    double passAngleOffset;
    int lastBallSayTime;
    Vector passReception, clearReception;
    int passReceiver, clearReceiver;

private:
    bool _isTeamMate(const Player* p) const;
    // Half the width of the view cone and the neck angle, from the newest
    // body report (a normal view straight ahead without one).
    void _viewCone(double& halfWidth, double& neck) const;
    // The side preference from the three region counts; true when it was
    // decided, false when the counts tie and the cone is still wide.
    bool _decideSide(int c0, int c1, int c2, double cone);
    bool _nearPlayerObstacle(float direction, float cone, float goalieCone, float reach,
                             bool enemiesOnly) const;
    // Distance of n cycles of dashing from the start speed of a row of a
    // dash table, continued at the last cycle's speed beyond the table.
    static double _dashDistance(const double (&table)[DASH_ROWS][TRAVEL_CYCLES], int row, int n);
    // The player reaches the ball (relative velocity v) within limit cycles
    // by the old estimate.
    bool _reachesWithin(const Player* p, Vector v, int limit) const;
    int _rateKick(Vector kick, Vector& point, int& receiver, bool tackle) const;
};

#endif
