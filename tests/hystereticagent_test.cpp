// The hysteretic layer's core: what it owns, the records it keeps, the
// decision cycle's subsumption and action rules, and opponent recognition.
#include "hystereticagent.h"

#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <map>
#include <string>
#include <thread>
#include <vector>

#include "cmdqueue.h"
#include "server_link.h"
#include "tvkconfig.h"

namespace {

using Millis = std::chrono::milliseconds;

// Test double that publishes the agent's protected state, feeds its own task mask to the action
// rules, and logs each rule step and fake action to calls so tests can check order; it still runs
// the real update and subsumption rules.
class TestAgent : public HystereticAgent {
public:
    using HystereticAgent::actionTable;
    using HystereticAgent::agentMutex;
    using HystereticAgent::avoidSide;
    using HystereticAgent::avoidWait;
    using HystereticAgent::chaseDir;
    using HystereticAgent::coachMessageNumber;
    using HystereticAgent::currentBody;
    using HystereticAgent::enemyId;
    using HystereticAgent::HystereticAgent;
    using HystereticAgent::lastSentCmd;
    using HystereticAgent::perceived;
    using HystereticAgent::poolInUse;
    using HystereticAgent::reactiveMode;
    using HystereticAgent::tagMask;
    using HystereticAgent::wm;

    // The action rules see exactly the ids the test put in mask, in that order; an empty mask
    // gives size 0, so no action is tried.
    const int* TaskMask() const override { return mask.data(); }
    int TaskMaskSize() const override { return static_cast<int>(mask.size()); }

    // Logs before delegating, so the logged order is the order in which the real steps begin.
    void _updateRules() override
    {
        calls.push_back("update");
        HystereticAgent::_updateRules();
    }
    int _subsumptionRules() override
    {
        calls.push_back("subsumption");
        return HystereticAgent::_subsumptionRules();
    }

    // Stand-ins for actions: each records its call and answers what the
    // test asks of it (-1 by default).
    template <int N>
    int fakeAction()
    {
        // The entry is "action " plus the template id, the form the order tests compare against.
        calls.push_back("action " + std::to_string(N));
        // An id with no answer set returns -1, which the action rules treat as not applicable.
        auto found = answers.find(N);
        return found == answers.end() ? -1 : found->second;
    }
    template <int N>
    void installFake()
    {
        // The derived member pointer is cast to the base Action type; calling it through the table
        // is valid only because the fixture's agent really is a TestAgent.
        actionTable[N] = static_cast<Action>(&TestAgent::fakeAction<N>);
    }

    // Sends text straight down the agent's socket, bypassing the command queue; wire() uses this
    // for its markers.
    void sendRaw(const char* text) { sock.sendMessage(text); }
    CycleCondition& cycle() { return newCycle; }
    SensorThread& receiver() { return sensorThread; }

    // Ids fed to the action rules through TaskMask.
    std::vector<int> mask;
    // Maps an action id to what its fake returns.
    std::map<int, int> answers;
    // Log of rule steps and fake actions, in call order.
    std::vector<std::string> calls;
};

// Drains the queue front to back while holding its mutex and returns the texts; the queue is left
// empty, so tests also call it just to clear a plan.
std::vector<std::string> takeQueue(CommandQueue& queue)
{
    ScopedLock lock(queue.mutex);
    std::vector<std::string> out;
    while (queue.count() > 0) {
        String text;
        queue.removeFromFront(text);
        out.push_back(text.c_str());
    }
    return out;
}

void queueTagged(CommandQueue& queue, const char* text, int tag)
{
    ScopedLock lock(queue.mutex);
    // A negative tag means the command is queued untagged.
    if (tag < 0)
        queue.insertAtBack(text);
    else
        queue.insertAtBack(text, static_cast<unsigned>(tag));
}

// Builds a heap-allocated report with fixed stamina and effort; ProcessBody takes it, and the
// memory test relies on the agent freeing reports it drops.
BodyInfo* bodyReport(int time, float headAngle = 0)
{
    BodyInfo* body = new BodyInfo();
    body->time = time;
    body->stamina = 8000;
    body->effort = 1;
    body->headAngle = headAngle;
    return body;
}

const char* const BODY_TEXT =
    "(sense_body 1 (view_mode high normal) (stamina 8000 1) (speed 0 0) (head_angle 0) "
    "(kick 0) (dash 0) (turn 0) (say 0) (turn_neck 0) (catch 0) (move 0) (change_view 0) "
    "(arm (movable 0) (expires 0) (target 0 0) (count 0)) (focus (target none) (count 0)) "
    "(tackle (expires 0) (count 0)))";

class HystereticTest : public ::testing::Test {
protected:
    // link is declared before agent, so it is built first and configure can read its params; the
    // default reply puts the agent on side 'l' with role 2.
    explicit HystereticTest(const char* reply = "(init l 2 before_kick_off)")
        : link(reply), agent(configure(link))
    {
        // Runs in the body, after both members exist, so class-wide state starts fresh for each
        // test.
        HystereticAgent::resetStatics();
    }

    // Sets behaviour 3 before the agent reads the parameters; the construction test checks this
    // does not become the reactive mode.
    static AgentParameters* configure(ServerLink& link)
    {
        link.params.behaviour = 3;
        return &link.params;
    }

    // What the agent sent since its handshake; everything sent before this
    // call has arrived.
    std::vector<std::string> wire()
    {
        // Each call uses a new marker number, so the text returned stops at this call's marker and
        // never at an earlier one.
        const std::string marker = "(marker " + std::to_string(++markers) + ")";
        agent.sendRaw(marker.c_str());
        return link.sentUpTo(marker);
    }

    ServerLink link;
    TestAgent agent;
    int markers = 0;
};

// --- Construction and ownership ---------------------------------------------

TEST_F(HystereticTest, ConstructionSetsUpTheStoreMemoryAndTable)
{
    // The store in use and the memory's pool must be the same perceived object, and tagMask must
    // point at the main queue's mask.
    EXPECT_EQ(TropisticAgent::MODE_NONE, agent.reactiveMode);  // not the behaviour id 3
    EXPECT_EQ(&agent.perceived, agent.poolInUse);
    ASSERT_NE(nullptr, agent.wm);
    EXPECT_EQ(&agent.perceived, agent.wm->pool);
    EXPECT_EQ(&agent.mainQueue().tagMask(), agent.tagMask);
    // Role and side come from the init reply "(init l 2 ...)".
    EXPECT_EQ(2, agent.wm->role);
    EXPECT_EQ('l', agent.wm->side);
    EXPECT_STREQ("Alpha", agent.wm->teamName.c_str());
    EXPECT_EQ(0, agent.coachMessageNumber);

    // NO_ACTION and SPRINT_END_TAG have no handler; the loop skips SPRINT_END_TAG and checks every
    // pair of other ids for distinct entries.
    EXPECT_EQ(nullptr, agent.actionTable[NO_ACTION]);
    EXPECT_EQ(nullptr, agent.actionTable[SPRINT_END_TAG]);
    for (int id = 1; id < ACTION_COUNT; id++) {
        if (id == SPRINT_END_TAG)
            continue;
        EXPECT_NE(nullptr, agent.actionTable[id]) << id;
        // Every action has an entry of its own.
        for (int other = 1; other < id; other++) {
            if (other != SPRINT_END_TAG) {
                EXPECT_FALSE(agent.actionTable[id] == agent.actionTable[other])
                    << id << " " << other;
            }
        }
    }
}

// Going home and looking round for an unseen ball need nothing seen; every
// other action needs something to act on.
TEST_F(HystereticTest, InAnEmptySituationOnlyGoingHomeAndLookingForTheBallApply)
{
    // Each remaining action is run once on the freshly built agent; all must answer -1 and queue
    // nothing.
    for (int id = 1; id < ACTION_COUNT; id++) {
        if (id == SPRINT_END_TAG || id == ACT_RETURN_HOME || id == ACT_LOOK_FOR_BALL)
            continue;
        const HystereticAgent::Action action = agent.actionTable[id];
        // Calls through the pointer to member on the fixture's agent.
        const int answer = (agent.*action)();
        EXPECT_EQ(-1, answer) << id;
    }
    EXPECT_TRUE(takeQueue(agent.mainQueue()).empty());
}

TEST_F(HystereticTest, TheIdleReactionIsSilenced)
{
    // After idle, even a see message with a flag queues no command.
    agent.idle();
    agent.Parse("(see 3 ((f c) 10 20))");
    EXPECT_TRUE(takeQueue(agent.mainQueue()).empty());
}

// The memory keeps the newest two reports; the sanitizer run checks that the
// older ones and the last two are freed.
TEST_F(HystereticTest, BodyReportsShiftThroughTheWorkingMemory)
{
    // Three reports go in; the memory should then hold the third as body and the second as
    // prevBody, with the first dropped.
    BodyInfo* first = bodyReport(1, 10);
    BodyInfo* second = bodyReport(2, 20);
    BodyInfo* third = bodyReport(3, 30);
    agent.ProcessBody(first);
    EXPECT_EQ(first, agent.wm->body);
    EXPECT_EQ(nullptr, agent.wm->prevBody);
    agent.ProcessBody(second);
    agent.ProcessBody(third);
    EXPECT_EQ(third, agent.wm->body);
    EXPECT_EQ(second, agent.wm->prevBody);
    EXPECT_EQ(third, agent.currentBody);
    // The neck angle is read from the current body's headAngle, 30 in the third report.
    EXPECT_EQ(30.0f, agent.neckAngle());
}

TEST_F(HystereticTest, AVisualMessageRefillsTheStoreWithItsTime)
{
    // Parse answers 1 for this see message; each object kind is counted once and the ball takes
    // the message's time.
    ASSERT_EQ(1, agent.Parse("(see 12 ((f c) 10 20) ((p \"Alpha\" 3) 5 10) ((b) 3 4) "
                             "((l r) 30 80) ((g r) 40 5))"));
    EXPECT_EQ(12, agent.perceived.timeStamp);
    ASSERT_NE(nullptr, agent.perceived.ball);
    EXPECT_EQ(12, agent.perceived.ball->time);
    EXPECT_EQ(1, agent.perceived.playerCount);
    EXPECT_EQ(1, agent.perceived.flagCount);
    EXPECT_EQ(1, agent.perceived.lineCount);
    EXPECT_EQ(1, agent.perceived.goalCount);

    // A second see replaces the store's contents: players fall back to 0 and the ball shows the
    // new distance 1.
    ASSERT_EQ(1, agent.Parse("(see 13 ((b) 1 2))"));
    EXPECT_EQ(13, agent.perceived.timeStamp);
    EXPECT_EQ(0, agent.perceived.playerCount);
    EXPECT_EQ(1, agent.perceived.ballCount);
    EXPECT_FLOAT_EQ(1.0f, agent.perceived.ball->dist);
}

// --- The last sent command ---------------------------------------------------

TEST_F(HystereticTest, TheSentCommandIsReadBackAndAnEmptyOneClearsItsKind)
{
    // For a kick, a holds the second argument (-30.5) and b the first (80).
    agent.OnSentCmd("(kick 80.00 -30.50)");
    EXPECT_EQ(ActionCmd::KICK, agent.lastSentCmd.kind);
    EXPECT_DOUBLE_EQ(-30.5, agent.lastSentCmd.a);
    EXPECT_DOUBLE_EQ(80, agent.lastSentCmd.b);
    // An empty command resets the kind to NONE.
    agent.OnSentCmd("");
    EXPECT_EQ(ActionCmd::NONE, agent.lastSentCmd.kind);
    // A turn_neck is recorded as NONE as well.
    agent.OnSentCmd("(turn_neck 10.00)");
    EXPECT_EQ(ActionCmd::NONE, agent.lastSentCmd.kind);
}

// The dispatch loop records each command on its own thread while the
// receiving thread goes on replacing the plan; the thread sanitizer run
// checks the locking.
TEST_F(HystereticTest, TheDispatchLoopRecordsWhatItSendsUnderTheAgentMutex)
{
    // Three plan-and-report rounds, each matched by one dispatchOnce on the dispatcher thread.
    const int cycles = 3;
    std::thread dispatcher([&] {
        for (int i = 0; i < cycles; i++)
            agent.dispatchOnce();
    });
    // Each round swaps in "(dash 10*i)" under the queue's mutex, so round 3 leaves a = 30.
    for (int i = 1; i <= cycles; i++) {
        agent.mainQueue().mutex.lock();
        agent.mainQueue().removeAll();
        agent.mainQueue().insertAtBack(("(dash " + std::to_string(10 * i) + ".00)").c_str());
        agent.mainQueue().mutex.unlock();
        // A report given while the loop is not yet waiting wakes nothing.
        for (int waited = 0; agent.cycle().waiters() == 0 && waited < 5000; waited++)
            std::this_thread::sleep_for(Millis(1));
        // The main thread polls every millisecond, for at most 5000 polls, until the dispatcher
        // waits on the cycle condition; then it schedules a body report at once and receives it.
        link.server.at(Millis(0), ScriptedServer::bodyReport(i));
        agent.receiver().receiveOnce();
        // Wait for this cycle's command before the next plan replaces it.
        link.server.waitFor(
            [&] {
                for (const ScriptedServer::Datagram& d : link.server.received())
                    if (d.text == "(dash " + std::to_string(10 * i) + ".00)")
                        return true;
                return false;
            },
            Millis(5000));
        // The dispatcher writes lastSentCmd under agentMutex, so the test reads it under the same
        // lock.
        ScopedLock lock(agent.agentMutex);
        EXPECT_EQ(ActionCmd::DASH, agent.lastSentCmd.kind);
    }
    dispatcher.join();
    ScopedLock lock(agent.agentMutex);
    // The last round queued "(dash 30.00)", so a must be 30.
    EXPECT_DOUBLE_EQ(10.0 * cycles, agent.lastSentCmd.a);
}

// --- Action rules --------------------------------------------------------------

class ActionRulesTest : public HystereticTest {
protected:
    // Only these three actions are faked; the test masks pick among them.
    ActionRulesTest()
    {
        agent.installFake<ACT_COVER_ZONE>();
        agent.installFake<ACT_INTERCEPT>();
        agent.installFake<ACT_LOOK_FOR_BALL>();
    }
};

// Cover zone has no answer and returns -1; intercept answers its own id, so the rules stop there
// and never call look-for-ball.
TEST_F(ActionRulesTest, TheFirstActionThatAppliesWinsAndEndsTheReactiveMode)
{
    agent.reactiveMode = TropisticAgent::MODE_CHASE;
    agent.mask = {ACT_COVER_ZONE, ACT_INTERCEPT, ACT_LOOK_FOR_BALL};
    agent.answers[ACT_INTERCEPT] = ACT_INTERCEPT;
    agent.answers[ACT_LOOK_FOR_BALL] = ACT_LOOK_FOR_BALL;
    EXPECT_EQ(ACT_INTERCEPT, agent._actionRules());
    EXPECT_EQ((std::vector<std::string>{"action 13", "action 20"}), agent.calls);
    // A successful action ends the chase mode.
    EXPECT_EQ(TropisticAgent::MODE_NONE, agent.reactiveMode);
}

TEST_F(ActionRulesTest, WhenNothingAppliesTheQueueAndTheModeStay)
{
    // Covers a mask whose actions all answer -1 and an empty mask; each masked action is tried
    // exactly once.
    for (std::vector<int> mask :
         {std::vector<int>{ACT_COVER_ZONE, ACT_INTERCEPT}, std::vector<int>{}}) {
        agent.calls.clear();
        agent.mask = mask;
        agent.reactiveMode = TropisticAgent::MODE_CHASE;
        agent.insertCommand("(dash 30.00)");
        EXPECT_EQ(-1, agent._actionRules());
        EXPECT_EQ(mask.size(), agent.calls.size());
        EXPECT_EQ(TropisticAgent::MODE_CHASE, agent.reactiveMode);
        // A failed round leaves the queued dash and the chase mode as they were.
        EXPECT_EQ(std::vector<std::string>{"(dash 30.00)"}, takeQueue(agent.mainQueue()));
    }
}

// reason() should run update, then subsumption, then the masked action, and return that action's
// answer.
TEST_F(ActionRulesTest, ReasonRunsTheThreeStepsInOrder)
{
    agent.mask = {ACT_LOOK_FOR_BALL};
    agent.answers[ACT_LOOK_FOR_BALL] = ACT_LOOK_FOR_BALL;
    EXPECT_EQ(ACT_LOOK_FOR_BALL, agent.reason());
    EXPECT_EQ((std::vector<std::string>{"update", "subsumption", "action 14"}), agent.calls);
}

// --- Subsumption rules -------------------------------------------------------

class SubsumptionTest : public HystereticTest {
public:
    // Baseline in which no rule cancels a plan: playing, not projected, ball in zone and not near,
    // speed unknown, interceptable; each case below changes one or two of these.
    SubsumptionTest()
    {
        WorkingMemory* wm = agent.wm;
        wm->projected = false;
        wm->playing = true;
        wm->ballNear = false;
        wm->ballInZone = true;
        // The x component is UNKNOWN, marking the speed as not known; a case that wants a known
        // speed overrides it.
        wm->ballVel = Vector(WorkingMemory::UNKNOWN, 0);
        wm->interceptable = true;
        wm->playState = 17;
        wm->chaseAttempt = 10;
        wm->orientation = 0;
        wm->interceptDir = 0;
        wm->toRelative = 0;
        wm->offsideCheck = false;
    }

    // The ball goes through processEnvObj and is also set directly on the memory, with ballSeen
    // true, so the rules see it without a full update.
    Ball* seeBall(float dist, float dir)
    {
        Ball* ball = new Ball();
        ball->dist = dist;
        ball->dir = dir;
        agent.processEnvObj(ball);
        agent.wm->ball = ball;
        agent.wm->ballSeen = true;
        return ball;
    }

    Player* seePlayer(float dist, float dir)
    {
        Player* player = new Player();
        player->team = "Beta";
        player->unum = 4;
        player->dist = dist;
        player->dir = dir;
        agent.processEnvObj(player);
        return player;
    }

    // True while any command, tagged or not, remains queued.
    bool queued() { return agent.mainQueue().size() > 0; }
};

using Setup = std::function<void(SubsumptionTest&, WorkingMemory&)>;

// tags are queued in order, each with "(dash 50.00)", followed by one untagged dash; flushed
// expects the whole queue, untagged dash included, to be emptied.
struct FlushCase {
    const char* name;
    int role;
    std::vector<int> tags;
    Setup setup;
    bool flushed;
};

void PrintTo(const FlushCase& c, std::ostream* os)
{
    *os << c.name;
}

class PlanCancelling : public SubsumptionTest, public ::testing::WithParamInterface<FlushCase> {};

// Sets the role, builds the tagged plan, applies the case's setup, then runs the subsumption rules
// once.
TEST_P(PlanCancelling, FlushesAPlanThatNoLongerFits)
{
    const FlushCase& c = GetParam();
    agent.wm->role = c.role;
    for (int tag : c.tags)
        queueTagged(agent.mainQueue(), "(dash 50.00)", tag);
    queueTagged(agent.mainQueue(), "(dash 60.00)", -1);
    // An empty Setup such as nothing is skipped.
    if (c.setup)
        c.setup(*this, *agent.wm);
    agent._subsumptionRules();
    EXPECT_EQ(c.flushed, !queued());
}

// Empty function for cases that keep the fixture's baseline.
const Setup nothing;

INSTANTIATE_TEST_SUITE_P(
    HystereticAgent, PlanCancelling,
    ::testing::Values(
        // The goalie's intercept (24) or sprint end (25).
        FlushCase{"GoalieKeepsItsPlan", 16, {24}, nothing, false},
        FlushCase{"GoalieNotPlaying",
                  16,
                  {24},
                  [](SubsumptionTest&, WorkingMemory& wm) { wm.playing = false; },
                  true},
        FlushCase{"GoalieBallNear",
                  16,
                  {25},
                  [](SubsumptionTest&, WorkingMemory& wm) { wm.ballNear = true; },
                  true},
        FlushCase{"GoalieWithoutItsTags",
                  16,
                  {20},
                  [](SubsumptionTest&, WorkingMemory& wm) { wm.ballNear = true; },
                  false},
        FlushCase{"GoalieBallFarOutsideItsZone",
                  16,
                  {24},
                  [](SubsumptionTest& t, WorkingMemory& wm) {
                      // The ball is out of the zone on the fourth attempt; at distance 5 the plan
                      // is flushed, while the next case keeps it at 3.5.
                      wm.ballInZone = false;
                      wm.chaseAttempt = 4;
                      t.seeBall(5, 0);
                  },
                  true},
        FlushCase{"GoalieBallNearOutsideItsZone",
                  16,
                  {24},
                  [](SubsumptionTest& t, WorkingMemory& wm) {
                      wm.ballInZone = false;
                      wm.chaseAttempt = 4;
                      t.seeBall(3.5f, 0);
                  },
                  false},
        // 0.3 + 0.3 <= 0.7: too slow to intercept.
        FlushCase{"GoalieSlowBall",
                  16,
                  {24},
                  [](SubsumptionTest&, WorkingMemory& wm) { wm.ballVel = Vector(0.3, 0); },
                  true},
        FlushCase{"GoalieFastBall",
                  16,
                  {24},
                  [](SubsumptionTest&, WorkingMemory& wm) { wm.ballVel = Vector(0.5, 0); },
                  false},
        FlushCase{"GoalieCannotIntercept",
                  16,
                  {24},
                  [](SubsumptionTest& t, WorkingMemory& wm) {
                      // The ball is seen at 8, but interceptable is false, so the plan is flushed.
                      t.seeBall(8, 0);
                      wm.interceptable = false;
                  },
                  true},
        // A field player's intercept (20) or sprint end (25).
        FlushCase{"FieldPlayerKeepsItsPlan", 2, {20}, nothing, false},
        FlushCase{"OwnGoalKick",
                  2,
                  {20},
                  [](SubsumptionTest&, WorkingMemory& wm) { wm.playState = 7; },
                  false},
        FlushCase{"TheirGoalKick",
                  2,
                  {25},
                  [](SubsumptionTest&, WorkingMemory& wm) { wm.playState = 8; },
                  false},
        FlushCase{"OtherSetPlay",
                  2,
                  {20},
                  [](SubsumptionTest&, WorkingMemory& wm) { wm.playState = 9; },
                  true},
        FlushCase{"TeamHoldsTheBall",
                  2,
                  {20},
                  [](SubsumptionTest&, WorkingMemory& wm) { wm.teamSolidPossession = true; },
                  true},
        FlushCase{"BallKickable",
                  2,
                  {20},
                  [](SubsumptionTest&, WorkingMemory& wm) { wm.ballKickable = true; },
                  true},
        FlushCase{"SafePassComing",
                  2,
                  {20},
                  [](SubsumptionTest&, WorkingMemory& wm) {
                      // A pass at speed 1.5 that is safe and passing by flushes the plan.
                      wm.ballVel = Vector(1.5, 0);
                      wm.safeFromEnemy = true;
                      wm.ballPassing = true;
                  },
                  true},
        FlushCase{"PassOfUnknownSpeed",
                  2,
                  {20},
                  [](SubsumptionTest&, WorkingMemory& wm) {
                      // The same pass with the baseline's unknown speed keeps the plan.
                      wm.safeFromEnemy = true;
                      wm.ballPassing = true;
                  },
                  false},
        FlushCase{"FarBallWithMatesAround",
                  2,
                  {20},
                  [](SubsumptionTest& t, WorkingMemory& wm) {
                      // An out-of-zone ball at 12 flushes the plan unless the next case's
                      // noTeamMatesSeen is set.
                      wm.ballInZone = false;
                      t.seeBall(12, 0);
                  },
                  true},
        FlushCase{"FarBallAndNoMateSeen",
                  2,
                  {20},
                  [](SubsumptionTest& t, WorkingMemory& wm) {
                      wm.ballInZone = false;
                      wm.noTeamMatesSeen = true;
                      t.seeBall(12, 0);
                  },
                  false},
        FlushCase{"SlowBall",
                  2,
                  {20},
                  [](SubsumptionTest&, WorkingMemory& wm) { wm.ballVel = Vector(0.5, 0); },
                  true},
        FlushCase{"MovingBall",
                  2,
                  {20},
                  [](SubsumptionTest&, WorkingMemory& wm) { wm.ballVel = Vector(0.6, 0); },
                  false},
        FlushCase{"CannotIntercept",
                  2,
                  {20},
                  [](SubsumptionTest& t, WorkingMemory& wm) {
                      // Same as the goalie case: a seen ball that cannot be intercepted flushes.
                      t.seeBall(8, 0);
                      wm.interceptable = false;
                  },
                  true},
        FlushCase{"FieldPlayerWithTheGoaliesTag",
                  2,
                  {24},
                  [](SubsumptionTest&, WorkingMemory& wm) { wm.ballKickable = true; },
                  false},
        // A sprint that has gone astray of the interception direction.
        FlushCase{"SprintAstray",
                  2,
                  {25},
                  [](SubsumptionTest&, WorkingMemory& wm) { wm.interceptDir = 100; },
                  true},
        FlushCase{"SprintWithinTheError",
                  2,
                  {25},
                  [](SubsumptionTest&, WorkingMemory& wm) { wm.interceptDir = 80; },
                  false},
        FlushCase{"SprintAcrossTheBack",
                  2,
                  {25},
                  [](SubsumptionTest&, WorkingMemory& wm) {
                      // 170 against -170 differ by only 20 once wrapped, so the sprint stays
                      // within the error.
                      wm.interceptDir = 170;
                      wm.orientation = -170;
                  },
                  false},
        FlushCase{"InterceptAstray",
                  2,
                  {20, 25},
                  [](SubsumptionTest&, WorkingMemory& wm) { wm.interceptDir = 100; },
                  false},
        // Deciding on the projected model, the rules change nothing.
        FlushCase{"Projected",
                  2,
                  {20},
                  [](SubsumptionTest&, WorkingMemory& wm) {
                      // Kickable would flush on the live model, but projected keeps everything.
                      wm.ballKickable = true;
                      wm.projected = true;
                  },
                  false}),
    [](const ::testing::TestParamInfo<FlushCase>& info) { return std::string(info.param.name); });

// Each case gives the mode before the rules and the mode expected after; busy queues a dash first.
TEST_F(SubsumptionTest, ZoneCoverAndAvoidanceEndWhenTheirPlanIsDone)
{
    struct Case {
        int mode;
        bool busy;
        int after;
    };
    // Modes 1 and 4 fall to 0 only when their queue is empty; modes 2 and 3 are not changed here.
    const Case cases[] = {{1, false, 0}, {4, false, 0}, {1, true, 1},
                          {4, true, 4},  {2, false, 2}, {3, false, 3}};
    seeBall(5, 20);  // a chase still worth running
    for (const Case& c : cases) {
        agent.reactiveMode = c.mode;
        // Clears the previous round's plan.
        takeQueue(agent.mainQueue());
        if (c.busy)
            agent.insertCommand("(dash 20.00)");
        agent._subsumptionRules();
        EXPECT_EQ(c.after, agent.reactiveMode) << c.mode << " " << c.busy;
    }
}

TEST_F(SubsumptionTest, OnTheProjectedModelEvenTheModeStays)
{
    // On the projected model the rules leave both the mode and the offside view, even with the
    // ball kickable.
    agent.wm->projected = true;
    agent.reactiveMode = TropisticAgent::MODE_COVER_ZONE;
    agent.wm->offsideCheck = true;
    agent.wm->ballKickable = true;
    agent._subsumptionRules();
    EXPECT_EQ(TropisticAgent::MODE_COVER_ZONE, agent.reactiveMode);
    EXPECT_TRUE(agent.wm->offsideCheck);
}

TEST_F(SubsumptionTest, AChaserStepsRoundAPlayerOnTheLineToTheBall)
{
    agent.wm->playState = 17;
    agent.reactiveMode = TropisticAgent::MODE_CHASE;
    // Puts the agent in play before it sees the ball.
    agent.ProcessAudio("play_on", 1, 0, 0, 0);
    seeBall(5, 20);
    seePlayer(1.0f, 25);
    agent.insertCommand("(dash 70.00)");
    agent._subsumptionRules();
    // The chase turns into avoidance but keeps the ball's direction as chaseDir.
    EXPECT_EQ(TropisticAgent::MODE_AVOID, agent.reactiveMode);
    EXPECT_FLOAT_EQ(20.0f, agent.chaseDir);
    std::vector<std::string> plan = takeQueue(agent.mainQueue());
    // The dash is replaced by a three-command plan: a turn, then a full dash.
    ASSERT_EQ(3u, plan.size());
    EXPECT_EQ(0u, plan[0].rfind("(turn ", 0));
    EXPECT_EQ("(dash 100.00)", plan[1]);
}

TEST_F(SubsumptionTest, WhileTheRulesSayWaitTheChaserOnlyStops)
{
    agent.reactiveMode = TropisticAgent::MODE_CHASE;
    // With avoidWait set the agent still enters avoidance, but the plan is emptied instead of
    // replaced.
    agent.avoidWait = true;
    seeBall(5, 0);
    seePlayer(0.8f, 0);
    agent.insertCommand("(dash 70.00)");
    agent._subsumptionRules();
    EXPECT_EQ(TropisticAgent::MODE_AVOID, agent.reactiveMode);
    EXPECT_TRUE(takeQueue(agent.mainQueue()).empty());
}

TEST_F(SubsumptionTest, APlayerBesideTheLineIsNoObstacle)
{
    agent.reactiveMode = TropisticAgent::MODE_CHASE;
    seeBall(5, 20);
    seePlayer(1.2f, 60);  // 1.2 sin 40 = 0.77 from the line
    agent.insertCommand("(dash 70.00)");
    agent._subsumptionRules();
    EXPECT_EQ(TropisticAgent::MODE_CHASE, agent.reactiveMode);
    EXPECT_FLOAT_EQ(20.0f, agent.chaseDir);
    EXPECT_EQ(std::vector<std::string>{"(dash 70.00)"}, takeQueue(agent.mainQueue()));
}

// Chasing, a kickable ball or a large toRelative drops the offside view; a calm case keeps it.
TEST_F(SubsumptionTest, TheOffsideViewIsDroppedWhenTheAgentMustAct)
{
    struct Case {
        const char* name;
        int mode;
        bool kickable;
        float toRelative;
        bool dropped;
    };
    const Case cases[] = {
        {"Chasing", TropisticAgent::MODE_CHASE, false, 0, true},
        {"Kickable", TropisticAgent::MODE_NONE, true, 0, true},
        {"Lost", TropisticAgent::MODE_NONE, false, 10000, true},
        {"Calm", TropisticAgent::MODE_NONE, false, 0, false},
    };
    // wire() returns everything since the handshake, so the expected count of change_view messages
    // builds up over the cases.
    size_t said = 0;
    seeBall(5, 20);  // a chase still worth running
    for (const Case& c : cases) {
        agent.wm->offsideCheck = true;
        agent.wm->offsideInertia = 1;
        agent.reactiveMode = c.mode;
        agent.wm->ballKickable = c.kickable;
        agent.wm->toRelative = c.toRelative;
        agent._subsumptionRules();
        EXPECT_EQ(!c.dropped, agent.wm->offsideCheck) << c.name;
        // A dropped view sets offsideInertia to 6; a kept one leaves the 1 set before the rules
        // ran.
        EXPECT_EQ(c.dropped ? 6 : 1, agent.wm->offsideInertia) << c.name;
        if (c.dropped)
            said++;
        EXPECT_EQ(std::vector<std::string>(said, "(change_view normal high)"), wire()) << c.name;
    }
}

// --- Opponent recognition ----------------------------------------------------

struct EnemyCase {
    const char* name;
    std::vector<const char*> sees;
    int id;
    const char* out;
};

// Names the case in test output.
void PrintTo(const EnemyCase& c, std::ostream* os)
{
    *os << c.name;
}

class OpponentRecognition : public HystereticTest,
                            public ::testing::WithParamInterface<EnemyCase> {};

// Recognition can change these tuning globals, so they are saved first and restored at the end;
// only EXPECTs are used, so the restore always runs.
TEST_P(OpponentRecognition, TakesTheFirstNamedOpponent)
{
    const EnemyCase& c = GetParam();
    const double aggression = AGGRESSION;
    const double shortPress = SHORT_PRESS;
    const double longPress = LONG_PRESS;
    const double shootingDist = SHOOTING_DIST;
    const double passStop = PASS_STOP;
    const int defence = DEFENCE;
    const int wideAttack = WIDE_ATTACK;
    const int anticipation = ANTICIPATION;
    const int extraDelay = EXTRA_DELAY;

    ::testing::internal::CaptureStdout();
    for (const char* see : c.sees)
        agent.Parse(see);
    const std::string out = ::testing::internal::GetCapturedStdout();
    EXPECT_EQ(c.id, agent.enemyId);
    EXPECT_EQ(c.out != nullptr, out.find("eid: ") != std::string::npos) << out;
    if (c.out != nullptr) {
        EXPECT_NE(std::string::npos, out.find(c.out)) << out;
    }

    AGGRESSION = aggression;
    SHORT_PRESS = shortPress;
    LONG_PRESS = longPress;
    SHOOTING_DIST = shootingDist;
    PASS_STOP = passStop;
    DEFENCE = defence;
    WIDE_ATTACK = wideAttack;
    ANTICIPATION = anticipation;
    EXTRA_DELAY = extraDelay;
}

// Teammates and nameless players never count; the first named opponent decides, a team the agent
// knows gives a positive id and a print, one it does not know gives -2 and no print, and a settled
// id ignores later sights.
INSTANTIATE_TEST_SUITE_P(
    HystereticAgent, OpponentRecognition,
    ::testing::Values(
        EnemyCase{"NobodySeen", {"(see 1 ((b) 3 4))"}, -1, nullptr},
        EnemyCase{
            "OnlyTeamMates", {"(see 1 ((p \"Alpha\" 3) 5 10) ((p \"Alpha\") 8 1))"}, -1, nullptr},
        EnemyCase{"OnlyNamelessPlayers", {"(see 1 ((p) 5 10) ((P) 1 2))"}, -1, nullptr},
        EnemyCase{"KnownTeam", {"(see 1 ((p) 5 10) ((p \"Lindmoor_FC\" 9) 8 1))"}, 1, "eid: 1\n"},
        EnemyCase{"FirstOpponentDecides",
                  {"(see 1 ((p \"Beta\" 2) 5 10) ((p \"Quorvik\" 9) 8 1))"},
                  -2,
                  nullptr},
        // Once the id is settled, later sights change nothing.
        EnemyCase{"RecognisedOnce",
                  {"(see 1 ((p \"Alpha\" 3) 5 10))", "(see 2 ((p \"vexhollow\" 3) 5 10))",
                   "(see 3 ((p \"Quorvik\" 4) 5 10))"},
                  2,
                  "eid: 2\n"}),
    [](const ::testing::TestParamInfo<EnemyCase>& info) { return std::string(info.param.name); });

}  // namespace
