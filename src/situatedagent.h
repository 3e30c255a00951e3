#ifndef SITUATEDAGENT_H
#define SITUATEDAGENT_H

#include "commandthread.h"
#include "envobj.h"
#include "mythread.h"
#include "networkagent.h"
#include "newstring.h"
#include "parser.h"
#include "player.h"
#include "sensorthread.h"

// Sleep for ms milliseconds; answers the part not slept when a signal cut
// the sleep short. Any other failure writes "nanosleep: " and the reason and
// fails an assertion.
long Sleep(long ms);

// One heterogeneous player type as the server announced it.
struct PlayerType {
    int id;          // -1 for a row the server has not announced (or sent unusable)
    float speedMax;  // computed from dash power rate and decay, at most 1.2
    float staminaIncMax;
    float playerDecay;
    float inertiaMoment;
    float dashPowerRate;
    float playerSize;
    float kickableMargin;
    float kickRand;
    float extraStamina;
    float effortMax;
    float effortMin;
};

// Team-name fragments of the opponents the agent knows, one row per team;
// a fragment is looked for case-sensitively anywhere in a team name.
const int KNOWN_ENEMY_ROWS = 39;
extern const String knownEnemies[KNOWN_ENEMY_ROWS][3];

// The second agent layer. It joins the server link with the command side,
// the sensing side and the message grammar, owns the receiving thread and
// the new-cycle condition, turns every server message into calls of virtual
// operations for the higher layers, and runs the dispatch loop that sends one
// queued command per body report.
class SituatedAgent : public NetworkAgent, public Commander, public Sensor, public Parser {
public:
    // Rows kept of the types the server announces (the current server has
    // 18); the coach's choice looks at the first CHOICE_TYPES of them.
    static constexpr int PLAYER_TYPES = 32;
    static constexpr int CHOICE_TYPES = 7;

    explicit SituatedAgent(AgentParameters* params);
    ~SituatedAgent() override;

    // Start the receiving thread; true when it runs.
    virtual bool startLoops();
    // The dispatch loop; never returns.
    virtual void waitForLoops();
    // One turn of the dispatch loop: wait for a body report, sleep 60 ms and
    // dispatch one command. False (nothing dispatched) after a wake-up that
    // brought no body report.
    bool dispatchOnce();
    // Take the next command, tell OnSentCmd about it (also when it is empty)
    // and send it unless it is empty.
    void DispatchCmd();

    // Opponent recognition after a visual message while the opponent is
    // unknown; nothing here.
    virtual void checkEnemyId();

    // Sensor
    void newData() override;
    int parse(const String& msg) override;
    void idle() override;
    void seeFlag(Flag& flag) override;
    void seeGoal(Goal& goal) override;
    void seeLine(Line& line) override;
    void seeBall(Ball& ball) override;
    void seePlayer(Player& player) override;
    void hearMessage(const String& msg) override;
    void hearReferee(const String& msg) override;

    // Parser
    int Parse(String msg) override;
    void ProcessNamedObject(NamedObject& named) override;
    void SetTimeStamp(int time) override;
    void ProcessAudio(String msg, int time, int sender, float dir, long unum) override;
    // Takes the report over; this layer keeps none.
    void ProcessBody(BodyInfo* body) override;
    void ProcessPlayerType(int id, float speedMax, float staminaIncMax, float playerDecay,
                           float inertiaMoment, float dashPowerRate, float playerSize,
                           float kickableMargin, float kickRand, float extraStamina,
                           float effortMax, float effortMin) override;
    void ProcessChangePlayerType(int unum, int type) override;
    void PurgeObjectCache() override;
    String teamName() override;

    // Commander: the sent-command callback of the higher layers.
    void OnSentCmd(String cmd) override;

    // The decision of the higher layers, after each visual message.
    virtual int reason();

    // The perceived objects; this layer deletes them.
    virtual void processEnvObj(Ball* ball);
    virtual void processEnvObj(Player* player);
    virtual void processEnvObj(Flag* flag);
    virtual void processEnvObj(Line* line);
    virtual void processEnvObj(Goal* goal);
    virtual void purgeEnvObjects();
    virtual int startEnvUpdate();
    virtual void finishEnvUpdate();

    // The row of knownEnemies whose fragment the team name contains first;
    // -1 when none does.
    static int getEnemyId(const String& name);
    // Set the tactics for the opponent of that row; other numbers change
    // nothing.
    static void setEnemyParam(int row);

    // Guards the server constants of tvkconfig: a change of this player's
    // type replaces them on the receiving thread under it, and a reader on
    // any other thread (the sent-command callback) must hold it too.
    MutexClass& serverConstantsMutex() { return _serverConstantsMutex; }

protected:
    void _chooseTypes();
    // Keeps a type's row (the coach also prints it on one line).
    void _storePlayerType(int id, float staminaIncMax, float playerDecay, float inertiaMoment,
                          float dashPowerRate, float playerSize, float kickableMargin,
                          float kickRand, float extraStamina, float effortMax, float effortMin);
    // Sends "(change_player_type U T)" at once, outside the command queue.
    void _sendChangePlayerType(long unum, int type);

    CycleCondition newCycle;
    SensorThread sensorThread;
    bool idleFlag;          // no reaction acted on the current visual message
    int heteroType;         // own type id, or the coach's choice code
    double recovery;        // recovery estimate
    int enemyId;            // row of knownEnemies; -1 unknown, -2 unrecognised
    String pendingNeckCmd;  // neck command sent at the end of the decision
    PlayerType playerTypes[PLAYER_TYPES];

private:
    MutexClass _serverConstantsMutex;
};

#endif
