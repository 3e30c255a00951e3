#ifndef HYSTERETICAGENT_H
#define HYSTERETICAGENT_H

#include <initializer_list>
#include <vector>

#include "bitmask.h"
#include "clockworkagent.h"
#include "envobj.h"
#include "envpool.h"
#include "geom2d.h"
#include "hystaction.h"
#include "mythread.h"
#include "newstring.h"
#include "player.h"
#include "tokenizer.h"
#include "tropisticagent.h"
#include "workingmem.h"

// The alphabet of the messages between team-mates and from the coach: a
// character stands for its index, six bits.
extern const char codingTable[65];

// A text of codingTable characters read as a row of bits, six to a
// character, the first of them the character's most significant bit. A
// team-mate's message is ten characters (60 bits); the coach's field state
// is 128.
//
// An unsigned field holds its value least significant bit first. A signed
// field is a sign bit (1 for negative) followed by an unsigned field holding
// the magnitude. Writers saturate: a value too large for its field is
// written as the field's largest value, a negative one in an unsigned field
// as 0.
class ShortMessage {
public:
    static constexpr int CHARS = 10;
    static constexpr int MAX_CHARS = 128;

    // The first field (sign at b1, magnitude b2-b6) of the two kinds that
    // have b0 set and are no ball message.
    static constexpr int STAMINA_REPORT = -31;
    static constexpr int COORD_MESSAGE = -30;

    // All bits 0; chars from 1 to MAX_CHARS.
    explicit ShortMessage(int chars = CHARS);

    int chars() const { return _chars; }
    int bits() const { return 6 * _chars; }

    void setBit(int bit, bool on);
    bool bit(int bit) const;

    // The field of width bits starting at bit first (width 1 to 31).
    void setUnsigned(int first, int width, long value);
    unsigned long getUnsigned(int first, int width) const;
    // The sign at bit signBit, the magnitude in the width bits after it.
    void setSigned(int signBit, int width, long value);
    long getSigned(int signBit, int width) const;

    // The characters of the bits.
    String text() const;
    // Read the first chars() characters of text; a character outside the
    // alphabet counts as 0. A text shorter than that is not read: false, and
    // the bits are left as they were.
    bool read(const String& text);

    // The first field of a message whose b0 is set (STAMINA_REPORT,
    // COORD_MESSAGE or a ball message's first value).
    long firstField() const { return getSigned(1, 5); }
    bool isStaminaReport() const { return bit(0) && firstField() == STAMINA_REPORT; }
    bool isCoordMessage() const { return bit(0) && firstField() == COORD_MESSAGE; }

private:
    int _chars;
    std::vector<unsigned char> _bits;
};

// What the update rules and the positioning actions carry from one decision
// to the next. One set per agent, so that two agents (tests) never share it.
struct RuleMemory {
    // The orientation at the last location update and the last position that
    // localisation gave.
    float previousOrientation = 0;
    Point lastKnownPosition = {0, 0};
    // The pool's time stamp and the play state at the last update.
    int previousTimeStamp = 0;
    int previousPlayState = -1;
    // The ball at its previous sighting; its direction carried along the own
    // turns while it is unseen (10000: forgotten); the orientation then.
    float previousBallDist = 0;
    float previousBallDir = 0;
    float rememberedBallDir = 0;
    float orientationAtBall = 0;
    // Updates left before the ball's half is forgotten.
    int halfCounter = 0;
    // The zone cover's stamina hysteresis, and the side of the next neck
    // scan of LookAtBall.
    bool stopDead = false;
    int neckScanSide = 1;
};

// The fifth agent layer: the decision cycle. Update rules refresh the working
// memory, subsumption rules cancel plans that no longer fit and start a few
// reflexes, and action rules try the actions of the current task mask in
// order and let the first that applies replace the command queue. The layer
// owns the store of perceived objects and the working memory, records each
// dispatched command, hears the referee, team-mates and the own coach, and
// recognises the opponent team.
//
// Action protocol: an action answers its ActionId after it has put a plan
// into the main queue, -1 when it does not apply; it does not apply while a
// command tagged with its own number is queued. A plan replaces the queue
// (empty it under the mutex, then queue the plan, tagging its tagged
// command with the action's number); neck turns go into the pending neck
// command; view changes are sent at once.
//
// Everything runs in the receiving thread except OnSentCmd, which the
// dispatch loop calls. Lock order in that path: the agent mutex, then the
// server-constant mutex of the situated layer (and, above, the world model's).
class HystereticAgent : public TropisticAgent {
public:
    typedef int (HystereticAgent::*Action)();

    static constexpr int MAX_SUBSTITUTIONS = 3;

    explicit HystereticAgent(AgentParameters* params);
    ~HystereticAgent() override;

    // Opponent recognition from the first player of another, named team.
    void checkEnemyId() override;
    // _updateRules, _subsumptionRules, _actionRules; answers the last.
    int reason() override;

    // The perceived store takes each object over; no lock is taken.
    void processEnvObj(Ball* ball) override;
    void processEnvObj(Player* player) override;
    void processEnvObj(Flag* flag) override;
    void processEnvObj(Line* line) override;
    void processEnvObj(Goal* goal) override;
    void purgeEnvObjects() override;
    // Nothing: the decision cycle decides what to do without a reaction.
    void idle() override;

    // Parser
    void ProcessAudio(String msg, int time, int sender, float dir, long unum) override;
    // The working memory keeps the newest two reports and deletes older ones.
    void ProcessBody(BodyInfo* body) override;
    void SetTimeStamp(int time) override;
    void PurgeObjectCache() override;

    // Commander: records the dispatched command (also an empty one).
    void OnSentCmd(String cmd) override;

    virtual bool freeZone();
    // The online coach's reader of stamina reports; may substitute.
    virtual void ProcessShortStamina(Tokenizer& tok, long number, long time);
    virtual void ProcessOODL(Tokenizer& tok, long number);
    // A team-mate's message; read by the domain layer.
    virtual void ProcessShortMessage(Tokenizer& tok, long number, int time);
    // The own coach's free-form text without its quotes; read by the domain
    // layer.
    virtual void ProcessCoachMessage(String text);

    // Answers the first result other than -1 of the current task mask's
    // actions (the reactive mode then becomes 0), or -1.
    virtual int _actionRules();
    virtual int _subsumptionRules();
    // Refreshes the working memory from the newest perceptions.
    virtual void _updateRules();
    // Steps of the update rules.
    // Cycles since the previous update, from the pool's time stamps.
    void updateTimeInfo();
    // Nothing: the timing is not adjusted.
    void updateTimingAdjustment();
    void updateSelfVector();
    // A collision is kept only while the ball and an opponent are close.
    void updateCollisionDetection();

    // The current task mask: ActionIds in the order they are tried.
    virtual const int* TaskMask() const = 0;
    virtual int TaskMaskSize() const = 0;

    // Says a stamina report when the agent is tired.
    void SayShortStamina();
    // "(say <text>)", sent at once.
    void SendShortAudioMessage(const String& text);
    static String encodeStamina(int stamina);
    static String encodeCoord(int receiver, int first, int second, int third, int fourth);

    // Substitutions sent so far by this process (the online coach).
    static int substitutions() { return _substitutions; }
    // Forget the state kept for the whole process (tests start afresh).
    static void resetStatics();

    // Every type a real server offers faces any direction within a handful
    // of turns even at full speed; a type that would need more (a decay just
    // below 1, a huge inertia) is not planned for turn by turn.
    static constexpr int MAX_FACING_TURNS = 8;

    // Motor primitives: each appends commands to the main queue, taking its
    // mutex around its own insertions; none empties the queue. A negative tag
    // leaves a command untagged.
    // At most count dashes that run distance metres straight ahead; nothing
    // for a count below 1. An unknown own velocity counts as rest.
    void Sprint(float distance, int tag, int count);
    // A turn by angle at the current speed; answers the body turn it makes,
    // 0 when it is too small to queue, -1 (nothing queued) for an angle that
    // is not finite. An unknown speed counts as rest. A turn that comes out
    // as no number (an inertia that is none) queues nothing and answers NaN,
    // so that a loop summing the turns ends.
    float Moving_Turn(float angle, int tag);
    float Moving_Turn(double angle, double speed, int tag, int precision);
    // A kick that gives the ball power in direction; answers the power the
    // ball gets. Refuses (answers 0, queues nothing) without a ball or when
    // the kick would not reach it.
    double Accurate_Kick(float power, float direction, int tag);
    // The same for a ball at the given place; answers kick unchanged when
    // the ball lies too badly to kick.
    Vector Pred_Accurate_Kick(Vector ball, Vector kick, int tag);
    // Backs away round the obstacle on the way home.
    void _backAvoidance();

    // Own orientation and position, from the model's pose while it is valid,
    // else from the farthest seen line and the nearest named flag. A narrow
    // view that shows no usable flag keeps the last localised position.
    void updateFieldLocation();
    // The point to dribble toward, relative to the body (unknown without an
    // own pose), and whether it is in view.
    void updateDribbleTarget();
    // The field directions between which passes and dribbles are sought;
    // run after updateDribbleTarget. Left as they are while the target or
    // the orientation is unknown (except for the goalie holding the ball).
    void updatePassLimitVectors();
    // The formation home of role shifted with the ball, its x at most 42;
    // an aggressive player in play asks freeZone whether to move up.
    Point updateConservativePositioning(int role, Point home, Rect zone);
    // Forget the orientation and position that updateFieldLocation keeps
    // between updates.
    void resetFieldLocation();

    // The actions, in ActionId order; each answers its id or -1.
    int Shoot();
    int Clear();
    int BackHeel();
    int TurnBall();
    int CloseDribble();
    int CloseDribbleAround();
    int MedDribble();
    int MedDribbleAround();
    int LongDribble();
    int LongDribbleAround();
    int SideDribble();
    int TwistDribble();
    int CoverZone();
    int LookForBall();
    int LookAtBall();
    int ReturnHome();
    int Pass();
    int ThroughPass();
    int CatchBall();
    int Intercept();
    int GoalieTurn();
    int GoalieClear();
    int GoalieCoverZone();
    int GoalieIntercept();
    int Control();
    int CheckOffside();
    int GetOnside();
    int FocusOffsideView();
    int MoveBall();
    int AlternativeJump();
    int FreeKickAdjust();
    int FreeKickStep();
    int FreeKickScan();
    int GoalieFreeKick();
    int GoalieFreeKickApproach();
    int GoalieGoalKick();
    int GoalieGoalKickAdjust();
    int OpenDribble();
    int CoordResponse();
    int Tackle();
    int TacklePass();
    int TackleShoot();
    int GoalieWide();

    // Kick skills: each replaces the main queue with its kick(s) and answers
    // its tag, or answers -1 and leaves the queue as it was.
    // want: the ball velocity wanted after the kick, body frame.
    int resultantKick(Vector want, int tag);
    // residual: out, the ball velocity that remains after the kick.
    int partialControlKick(Vector& residual, int tag);
    int controlKick(int tag);
    // dir: relative to the body.
    int maxKick(double dir, int tag);
    int compoundKick(double dir, int tag);
    // target: a field point.
    int pointKick(Point target, int tag);
    // A kick, an optional turn and one or two dashes that meet the ball
    // again after cycles (at least 2) cycles.
    int dribble(double dir, int cycles, int tag);

    // The chase switches the subsumption rules use; each answers 1 when it
    // started or stopped a chase, else -1.
    int Chase();
    int SweepingChase();
    int StopSweepingChase();
    int StopChase();

    // Steps the actions share.
    // The head back to the front, through the pending neck command.
    void _neckReset();
    // The head toward dir (relative to the body).
    void _neckToward(double dir);
    // Asks for the wide view (or defers the request).
    void _wideView();
    // How far the ball lies from where a tackle reaches it; below 1 may hit.
    double _tackleMissTerm() const;
    // The ball lies in the tackle's reach and no tackle cools down.
    bool _tackleReach() const;
    // Tells receiver where it gets the ball and the pass's field direction
    // fieldDir, in a coordination message said at once.
    void _sayCoordination(int receiver, Point reception, double fieldDir);
    // A stopping kick and, for a direction behind, a turn toward dir tagged
    // tag; answers tag.
    int _stopAndTurn(double dir, int tag);

protected:
    // Bit tag of the main queue's tag mask, read under the queue's mutex.
    bool _tagQueued(int tag);

    // Steps of the positioning actions.
    // The turn t toward the body-relative direction a at speed v, and the
    // neck target n that keeps the ball in view after it.
    void _coverTurn(double a, double v, double& t, double& n) const;
    // The directions the zone covers steer by (home and the ball) and the
    // own and home positions are all known.
    bool _coverBearingsKnown() const;
    // Home lies away from the ball: t and n become those of backing toward
    // it (the caller halves and negates its powers); answers whether so.
    bool _backingUp(double v, double& t, double& n) const;
    // Empties the queue and queues a turn t and a dash p3, or, for a turn
    // too small to make, the dashes p1 and p2; the last dash tagged tag.
    void _coverPlan(double t, double p1, double p2, double p3, int tag);
    // The goalie's intercept point lies in its zone, the ball in its penalty
    // area or the ball is close enough to go for.
    bool _goalieReaches() const;
    // A player in the way home: starts stepping round it (or backing away)
    // and answers true, so that the caller answers -1.
    bool _blockedOnWayHome(double power);
    // Whether zone covering applies in the current set play, which is not
    // play_on: the own side's, or the opponent's when the ball is farther
    // than attempt.
    bool _coverInSetPlay(double attempt) const;
    // The turns toward interceptVector; answers false when they go
    // non-finite, or when facing would take more than MAX_FACING_TURNS (then
    // the turns are taken back out of the queue). count: the turns queued.
    bool _interceptTurns(int& count);
    // interceptDir and the neck toward the intercept's look direction.
    void _interceptNeck();
    // Two turns that face the field's +x direction, the second tagged tag.
    void _offsideViewTurns(int tag);
    // The pending neck command that turns the head to target (relative to the
    // body), when it is not there already.
    void _neckTo(double target, const char* format = "(turn_neck %.2f)");

    // The update rules' steps.
    void _updateKinematicTables();
    void _updatePenaltyShootOut();
    void _updatePlayState();
    void _updateGoalieHold(int t);
    void _updateGoal();
    void _updateEnemyGoalie();
    void _updateDribbleBounds();
    void _updateBallSeen();
    void _updateBallUnseen();
    void _updateViews();
    void _updateInterception();
    void _updateOffsideLine();
    void _updateGoalieHome();
    void _updateHome();
    void _updateKickChoices();
    void _updatePlaying(int t);
    void _updateAfterBall();

    RuleMemory rules;

    // The ball's velocity after this cycle's decay in the body frame; false
    // when the velocity or the orientation is unknown.
    // The kick that stops the ball as far as one kick can (at most full
    // power), with the ball's motion in the body frame; false when there is
    // no such kick.
    bool _stoppingKick(Vector& motion, Vector& kick) const;
    bool _ballMotionInBody(Vector& v) const;
    // Empties the main queue and queues command (untagged for a negative
    // tag), under the queue's mutex.
    void _replaceQueue(const String& command, int tag);
    // "(kick <power> <direction>)" of a kick vector.
    static String _kickCommand(const Vector& kick);
    // The chase switches' tests; sweeping gives the wider ones.
    int _chase(bool sweeping);
    int _stopChase(bool sweeping);
    void _startChase();
    void _endChase();
    // One of count tags is queued.
    bool _anyTagQueued(const int* tags, int count);
    // dir (relative to the body) lies outside the view cone.
    bool _outsideView(double dir) const;
    // The ball's velocity after a full tackle, in the field and the body
    // frame; false when the ball's motion or the orientation is unknown.
    bool _tackleBallMotion(Vector& field, Vector& body) const;
    // The tackle plan, with the head turned to the front; answers tag.
    int _tackle(double power, int tag);
    // ThroughPass's evaluation with its tolerance and search steps in force.
    int _throughPass();

    EnvObjPool perceived;    // objects of the current visual message
    EnvObjPool* poolInUse;   // the store the decision reads
    WorkingMemory* wm;       // owned
    MutexClass agentMutex;   // guards lastSentCmd
    ActionCmd lastSentCmd;   // the command dispatched last
    int coachMessageNumber;  // number leading the own coach's last message
    const BitMask* tagMask;  // the main queue's; read under its mutex
    Action actionTable[ACTION_COUNT];

private:
    void _hearReferee(const String& text);
    void _hearCoach(const String& text);
    void _fillActionTable();

    // One command of a plan; a negative tag leaves it untagged.
    struct PlanStep {
        String text;
        int tag;
    };
    // Empties the main queue and queues the plan in order, under one lock.
    void _replacePlan(const std::vector<PlanStep>& plan);
    // Any of the tags is queued.
    bool _anyTagQueued(std::initializer_list<int> tags);
    // The six dribbles toward the dribble target or round what blocks it,
    // one scheme with a row of values for each ActionId.
    int _targetDribble(int id);
    // The goalie's move with the ball to its chosen free-kick point, the
    // move tagged tag.
    void _moveToFreeKickPoint(int tag);
    // Ends the process after the last word of the game.
    [[noreturn]] void _leaveGame();

    static int _substitutions;
};

#endif
