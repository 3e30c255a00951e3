#ifndef HYSTERETICAGENT_H
#define HYSTERETICAGENT_H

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

    // Motor primitives: each appends commands to the main queue, taking its
    // mutex around its own insertions; none empties the queue. A negative tag
    // leaves a command untagged.
    // At most count dashes that run distance metres straight ahead; nothing
    // for a count below 1. An unknown own velocity counts as rest.
    void Sprint(float distance, int tag, int count);
    // A turn by angle at the current speed; answers the body turn it makes,
    // 0 when it is too small to queue, -1 (nothing queued) for an angle that
    // is not finite. An unknown speed counts as rest.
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
    // Forget the orientation and position that updateFieldLocation keeps for
    // the whole process (tests start afresh).
    static void resetFieldLocation();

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

    EnvObjPool perceived;        // objects of the current visual message
    EnvObjPool* poolInUse;       // the store the decision reads
    WorkingMemory* wm;           // owned
    MutexClass agentMutex;       // guards lastSentCmd
    ActionCmd lastSentCmd;       // the command dispatched last
    int coachMessageNumber;      // number leading the own coach's last message
    const BitMask* tagMask;      // the main queue's; read under its mutex
    Action actionTable[ACTION_COUNT];

private:
    void _hearReferee(const String& text);
    void _hearCoach(const String& text);
    void _fillActionTable();
    // Ends the process after the last word of the game.
    [[noreturn]] void _leaveGame();

    static int _substitutions;
};

#endif
