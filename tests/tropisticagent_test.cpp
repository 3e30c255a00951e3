// The tropistic reactions: the goalie's catch, the chaser's run onto the ball,
// the side-step round a player in the way, and the two motor formulas.
#include "tropisticagent.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <string>
#include <vector>

#include "bitmask.h"
#include "cmdqueue.h"
#include "server_link.h"
#include "tvkconfig.h"

namespace {

using Millis = std::chrono::milliseconds;

class TestAgent : public TropisticAgent {
public:
    using TropisticAgent::avoidSide;
    using TropisticAgent::avoidWait;
    using TropisticAgent::chaseDir;
    using TropisticAgent::currentBody;
    using TropisticAgent::idleFlag;
    using TropisticAgent::inPenaltyArea;
    using TropisticAgent::pendingNeckCmd;
    using TropisticAgent::reactiveMode;
    using TropisticAgent::TropisticAgent;

    void setPlayMode(const char* word) { playMode = word; }
    const String& mode() const { return playMode; }
    void sendRaw(const char* text) { sock.sendMessage(text); }
};

// The commands of a queue, front first, emptying it.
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

BodyInfo* bodyReport(float speed, float headAngle = 0, float effort = 1)
{
    BodyInfo* body = new BodyInfo();
    body->stamina = 8000;
    body->effort = effort;
    body->speedAmount = speed;
    body->headAngle = headAngle;
    return body;
}

Ball ballAt(int time, float dist, float dir, float distChg = EnvObj::UNKNOWN,
            float dirChg = EnvObj::UNKNOWN)
{
    Ball ball;
    ball.time = time;
    ball.dist = dist;
    ball.dir = dir;
    ball.distChg = distChg;
    ball.dirChg = dirChg;
    return ball;
}

Player playerAt(float dist, float dir)
{
    Player player;
    player.team = "Beta";
    player.unum = 5;
    player.dist = dist;
    player.dir = dir;
    return player;
}

// One agent of team Alpha registered with a scripted server: uniform number
// 2 (formation position 2) by default, 1 (position 16, the goalie) on
// request.
class TropisticTest : public ::testing::Test {
protected:
    explicit TropisticTest(const char* reply = "(init l 2 before_kick_off)", int behaviour = 3)
        : link(reply), agent(configure(link, behaviour))
    {
        TropisticAgent::resetStatics();
    }

    static AgentParameters* configure(ServerLink& link, int behaviour)
    {
        link.params.behaviour = behaviour;
        return &link.params;
    }

    // What the agent sent the server since its handshake, up to a marker
    // sent last: everything sent before it has arrived.
    std::vector<std::string> wire()
    {
        const std::string marker = "(marker " + std::to_string(++markers) + ")";
        agent.sendRaw(marker.c_str());
        return link.sentUpTo(marker);
    }

    ServerLink link;
    TestAgent agent;
    int markers = 0;
};

class GoalieTest : public TropisticTest {
protected:
    GoalieTest() : TropisticTest("(init l 1 before_kick_off)") {}
};

// --- The goalie's catch -----------------------------------------------------

struct CatchCase {
    const char* name;
    bool goalie;
    bool inPenaltyArea;
    const char* playMode;
    float dist;
    bool catches;
};

void PrintTo(const CatchCase& c, std::ostream* os)
{
    *os << c.name;
}

class Catching : public ::testing::TestWithParam<CatchCase> {};

TEST_P(Catching, OnlyTheGoalieCatchesACloseBallInItsAreaDuringPlay)
{
    const CatchCase& c = GetParam();
    ServerLink link(c.goalie ? "(init l 1 before_kick_off)" : "(init l 2 before_kick_off)");
    TestAgent agent(&link.params);
    TropisticAgent::resetStatics();
    agent.inPenaltyArea = c.inPenaltyArea;
    agent.setPlayMode(c.playMode);
    agent.insertCommand("(dash 50.00)");

    Ball ball = ballAt(10, c.dist, -23.5f);
    agent.seeBall(ball);
    agent.sendRaw("(marker)");
    ASSERT_TRUE(link.server.waitFor(
        [&] {
            return !link.server.received().empty() &&
                   link.server.received().back().text == "(marker)";
        },
        Millis(5000)));

    std::vector<std::string> sent;
    for (const ScriptedServer::Datagram& d : link.server.received())
        sent.push_back(d.text);
    const bool caught = std::find(sent.begin(), sent.end(), "(catch -23.500)") != sent.end();
    EXPECT_EQ(c.catches, caught);
    // The catch empties the queue; otherwise the plan stays.
    EXPECT_EQ(c.catches ? std::vector<std::string>{} : std::vector<std::string>{"(dash 50.00)"},
              takeQueue(agent.mainQueue()));
    // A catch is a reaction only in its effect: the agent may still idle.
    EXPECT_TRUE(agent.idleFlag);
}

INSTANTIATE_TEST_SUITE_P(
    TropisticAgent, Catching,
    ::testing::Values(CatchCase{"PlayOn", true, true, "play_on", 1.99f, true},
                      CatchCase{"PenaltyTakenLeft", true, true, "penalty_taken_l", 1.0f, true},
                      CatchCase{"PenaltyTakenRight", true, true, "penalty_taken_r", 1.0f, true},
                      CatchCase{"AtTwoMetres", true, true, "play_on", 2.0f, false},
                      CatchCase{"KickOff", true, true, "kick_off_l", 1.0f, false},
                      CatchCase{"PlayOnPrefixOnly", true, true, "play_onx", 1.0f, false},
                      CatchCase{"OutsideTheArea", true, false, "play_on", 1.0f, false},
                      CatchCase{"FieldPlayer", false, true, "play_on", 1.0f, false}),
    [](const ::testing::TestParamInfo<CatchCase>& info) { return std::string(info.param.name); });

TEST_F(GoalieTest, ABallSeenTwiceWithTheSameTimeStampIsCaughtOnce)
{
    agent.setPlayMode("play_on");
    Ball ball = ballAt(7, 1.0f, 10.0f);
    agent.seeBall(ball);
    agent.seeBall(ball);
    Ball earlier = ballAt(6, 1.0f, 10.0f);
    agent.seeBall(earlier);
    EXPECT_EQ(std::vector<std::string>{"(catch 10.000)"}, wire());

    // The earlier time became the one to beat.
    Ball next = ballAt(7, 1.0f, 12.0f);
    agent.seeBall(next);
    EXPECT_EQ((std::vector<std::string>{"(catch 10.000)", "(catch 12.000)"}), wire());
}

// --- The chase ----------------------------------------------------------------

struct ChaseCase {
    const char* name;
    const char* playMode;
    float dist;
    float dir;
    float distChg;
    std::vector<std::string> plan;
    const char* neck;
};

void PrintTo(const ChaseCase& c, std::ostream* os)
{
    *os << c.name;
}

class ChaseTest : public TropisticTest {
protected:
    ChaseTest() : TropisticTest("(init l 2 before_kick_off)", TropisticAgent::MODE_CHASE) {}
};

class Chasing : public ChaseTest, public ::testing::WithParamInterface<ChaseCase> {};

// Default server constants: dash power rate 0.006, decay 0.4, top speed 1:
// a standing agent's full dashes cover 0.6, 0.84 and 0.936 m.
TEST_P(Chasing, PlansATurnAndTheDashesThatReachTheBall)
{
    const ChaseCase& c = GetParam();
    agent.setPlayMode(c.playMode);
    agent.insertCommand("(dash 1.00)");
    Ball ball = ballAt(3, c.dist, c.dir, c.distChg);
    agent.seeBall(ball);
    EXPECT_EQ(c.plan, takeQueue(agent.mainQueue()));
    EXPECT_FALSE(agent.idleFlag);
    EXPECT_STREQ(c.neck, agent.pendingNeckCmd.c_str());
}

INSTANTIATE_TEST_SUITE_P(
    TropisticAgent, Chasing,
    ::testing::Values(
        ChaseCase{"StraightAhead",
                  "play_on",
                  10,
                  0,
                  EnvObj::UNKNOWN,
                  {"(dash 100.000)", "(dash 100.000)", "(dash 100.000)"},
                  ""},
        // atan(0.7 / 10) is 4 degrees and MINTURN 5: 30 degrees needs a turn.
        ChaseCase{"ThirtyDegrees",
                  "play_on",
                  10,
                  30,
                  EnvObj::UNKNOWN,
                  {"(turn 30.000)", "(dash 100.000)", "(dash 100.000)", "(dash 100.000)"},
                  ""},
        // No turn: the head turns to the ball instead.
        ChaseCase{"WithinMinTurn",
                  "play_on",
                  10,
                  4.5f,
                  EnvObj::UNKNOWN,
                  {"(dash 100.000)", "(dash 100.000)", "(dash 100.000)"},
                  "(turn_neck 4.500)"},
        // B1 = 0.8 - 0.385 = 0.415 <= 0.6: one reduced dash.
        ChaseCase{"OneShortDash", "play_on", 0.8f, 0, EnvObj::UNKNOWN, {"(dash 69.167)"}, ""},
        // B1 = -0.085: the ball is reached without a dash.
        ChaseCase{"NoDashAtAll", "play_on", 0.3f, 0, EnvObj::UNKNOWN, {}, ""},
        // B2 = 1.115 <= 1.44: a full dash, then (1.115 - 0.6 - 0.24) / 0.006.
        ChaseCase{"SecondDashReduced",
                  "play_on",
                  1.5f,
                  0,
                  EnvObj::UNKNOWN,
                  {"(dash 100.000)", "(dash 45.833)"},
                  ""},
        // The ball comes closer by 1 m a cycle: the second dash would be
        // negative and is left out.
        ChaseCase{"BallApproaching", "play_on", 3, 0, -1, {"(dash 100.000)"}, ""},
        // Outside play_on the dashes are half the stamina recovery.
        ChaseCase{"SetPlay",
                  "free_kick_r",
                  10,
                  0,
                  EnvObj::UNKNOWN,
                  {"(dash 22.500)", "(dash 22.500)", "(dash 22.500)"},
                  ""}),
    [](const ::testing::TestParamInfo<ChaseCase>& info) { return std::string(info.param.name); });

TEST_F(ChaseTest, TheHeadIsKeptOnTheBallAfterTheTurn)
{
    agent.setPlayMode("play_on");
    agent.ProcessBody(bodyReport(0, 10));
    Ball ball = ballAt(3, 10, 30);
    agent.seeBall(ball);
    // The body turns by 30, so the ball will lie at 0; the head, at 10,
    // turns back by 10.
    EXPECT_STREQ("(turn_neck -10.000)", agent.pendingNeckCmd.c_str());
    EXPECT_EQ("(turn 30.000)", takeQueue(agent.mainQueue()).front());
}

TEST_F(ChaseTest, AMovingAgentTurnsHarder)
{
    agent.setPlayMode("play_on");
    // Speed 0.5 is capped at 0.4 * 1.0; two cycles of decay leave 0.064,
    // so the turn is (5 * 0.064 + 1) * 30 = 39.6.
    agent.ProcessBody(bodyReport(0.5f));
    Ball ball = ballAt(3, 10, 30);
    agent.seeBall(ball);
    std::vector<std::string> plan = takeQueue(agent.mainQueue());
    ASSERT_EQ(4u, plan.size());
    EXPECT_EQ("(turn 39.600)", plan[0]);
    EXPECT_EQ("(dash 100.000)", plan[1]);
}

struct AimCase {
    const char* name;
    bool goalie;
    float dist;
    std::vector<std::string> plan;
    const char* neck;
};

void PrintTo(const AimCase& c, std::ostream* os)
{
    *os << c.name;
}

class ChaseAiming : public ::testing::TestWithParam<AimCase> {};

// Moving at 0.2 towards a ball 30 degrees aside that drifts by 2 degrees and
// comes 0.1 m closer each cycle. The turn aims at the drifted direction
// (the goalie only when the ball is farther than 4 m); the dashes start from
// the place and speed the agent has after the turn's cycle.
TEST_P(ChaseAiming, AimsAtTheDriftAndRunsFromWhereTheTurnLeavesIt)
{
    const AimCase& c = GetParam();
    ServerLink link(c.goalie ? "(init l 1 before_kick_off)" : "(init l 2 before_kick_off)");
    link.params.behaviour = TropisticAgent::MODE_CHASE;
    TestAgent agent(&link.params);
    TropisticAgent::resetStatics();
    agent.setPlayMode("play_on");
    agent.ProcessBody(bodyReport(0.2f));
    Ball ball = ballAt(3, c.dist, 30, -0.1f, 2);
    agent.seeBall(ball);
    EXPECT_EQ(c.plan, takeQueue(agent.mainQueue()));
    EXPECT_STREQ(c.neck, agent.pendingNeckCmd.c_str());
}

// The turn is (5 * 0.2 * 0.4^2 + 1) * aim. After it, with d = 2.5 - 0.1 -
// 0.4 * 0.2 * cos(aim) and u = 0.08, full dashes run 0.68, 0.872 and 0.9488;
// the third covers the rest, (d + 2.8236 * 0.1 - 0.385 - 0.68 - 0.872 -
// 0.3488) / 0.006.
INSTANTIATE_TEST_SUITE_P(
    TropisticAgent, ChaseAiming,
    ::testing::Values(
        AimCase{"FieldPlayer",
                false,
                2.5f,
                {"(turn 37.120)", "(dash 100.000)", "(dash 100.000)", "(dash 54.786)"},
                "(turn_neck -7.120)"},
        AimCase{"GoalieCloseToTheBall",
                true,
                2.5f,
                {"(turn 34.800)", "(dash 100.000)", "(dash 100.000)", "(dash 54.546)"},
                "(turn_neck -4.800)"},
        AimCase{"GoalieFartherThanFourMetres",
                true,
                5.0f,
                {"(turn 37.120)", "(dash 100.000)", "(dash 100.000)", "(dash 100.000)"},
                "(turn_neck -7.120)"}),
    [](const ::testing::TestParamInfo<AimCase>& info) { return std::string(info.param.name); });

TEST_F(ChaseTest, OnlyTheWholeModeTwoChases)
{
    agent.setPlayMode("play_on");
    int time = 10;
    for (int mode : {3, 6, 0, 1}) {
        agent.reactiveMode = mode;
        Ball ball = ballAt(++time, 10, 30);
        agent.seeBall(ball);
        EXPECT_TRUE(takeQueue(agent.mainQueue()).empty()) << mode;
        EXPECT_TRUE(agent.idleFlag) << mode;
    }
}

TEST_F(ChaseTest, ASecondSightingWithTheSameTimeReplansNothing)
{
    agent.setPlayMode("play_on");
    Ball ball = ballAt(3, 10, 0);
    agent.seeBall(ball);
    EXPECT_EQ(3u, takeQueue(agent.mainQueue()).size());
    agent.seeBall(ball);
    EXPECT_TRUE(takeQueue(agent.mainQueue()).empty());
}

// --- Collision detection and avoidance --------------------------------------

struct CollisionCase {
    const char* name;
    int mode;
    bool avoidWait;
    bool queueBusy;
    float chaseDir;
    float dist;
    float dir;
    bool avoids;
};

void PrintTo(const CollisionCase& c, std::ostream* os)
{
    *os << c.name;
}

class Collisions : public TropisticTest, public ::testing::WithParamInterface<CollisionCase> {};

TEST_P(Collisions, AvoidOnlyAPlayerInTheWay)
{
    const CollisionCase& c = GetParam();
    agent.setPlayMode("play_on");
    agent.reactiveMode = c.mode;
    agent.avoidWait = c.avoidWait;
    agent.chaseDir = c.chaseDir;
    if (c.queueBusy)
        agent.insertCommand("(dash 10.00)");
    Player player = playerAt(c.dist, c.dir);
    agent.seePlayer(player);
    std::vector<std::string> queue = takeQueue(agent.mainQueue());
    if (c.avoids) {
        ASSERT_EQ(3u, queue.size());
        EXPECT_EQ("(dash 100.00)", queue[1]);
        EXPECT_EQ("(dash 100.00)", queue[2]);
        EXPECT_FALSE(agent.idleFlag);
    } else {
        EXPECT_EQ(c.queueBusy ? 1u : 0u, queue.size());
        EXPECT_TRUE(agent.idleFlag);
    }
}

INSTANTIATE_TEST_SUITE_P(
    TropisticAgent, Collisions,
    ::testing::Values(CollisionCase{"StraightAhead", 4, false, false, 0, 0.5f, 0, true},
                      CollisionCase{"ModeSixHasTheBit", 6, false, false, 0, 0.5f, 0, true},
                      CollisionCase{"NotAvoiding", 2, false, false, 0, 0.5f, 0, false},
                      CollisionCase{"TheRulesSayWait", 4, true, false, 0, 0.5f, 0, false},
                      CollisionCase{"APlanIsQueued", 4, false, true, 0, 0.5f, 0, false},
                      // Reach: kickable area 1.085 + 0.3.
                      CollisionCase{"JustInReach", 4, false, false, 0, 1.38f, 0, true},
                      CollisionCase{"OutOfReach", 4, false, false, 0, 1.39f, 0, false},
                      // Lateral offset: 1.2 sin 40 = 0.77 is beside the path.
                      CollisionCase{"Beside", 4, false, false, 0, 1.2f, 40, false},
                      CollisionCase{"Behind", 4, false, false, 0, 0.5f, 100, false},
                      // 170 - (-170) is 340 unnormalised: not within 90, though the two
                      // directions are 20 degrees apart.
                      CollisionCase{"AcrossTheBackUnnormalised", 4, false, false, -170, 0.3f, 170,
                                    false}),
    [](const ::testing::TestParamInfo<CollisionCase>& info) {
        return std::string(info.param.name);
    });

TEST_F(TropisticTest, AnObstacleStraightOnPassesOnTheAcosSideAndTheSideAlternates)
{
    agent.setPlayMode("play_on");
    agent.reactiveMode = TropisticAgent::MODE_AVOID;
    ASSERT_EQ(1.0f, agent.avoidSide);
    Player player = playerAt(0.5f, 0);
    agent.seePlayer(player);
    // acos((0.5 * 100 * 0.006 - 0.1 * 1) / 0.6) = acos(1/3) = 70.53.
    EXPECT_EQ((std::vector<std::string>{"(turn 70.53)", "(dash 100.00)", "(dash 100.00)"}),
              takeQueue(agent.mainQueue()));
    EXPECT_EQ(-1.0f, agent.avoidSide);
    EXPECT_STREQ("", agent.pendingNeckCmd.c_str());
}

TEST_F(TropisticTest, AvoidanceReplacesThePlanAndTurnsTheHeadToTheFront)
{
    agent.setPlayMode("kick_in_l");
    agent.ProcessBody(bodyReport(0, -20));
    agent.insertCommand("(dash 77.00)");
    agent.chaseDir = 10;
    Player player = playerAt(2.0f, -5);
    agent._avoidPlayer(player);
    // The run lies on the +1 side of the player: -5 + asin(0.63 / 2) = 13.36.
    std::vector<std::string> plan = takeQueue(agent.mainQueue());
    EXPECT_EQ((std::vector<std::string>{"(turn 13.36)", "(dash 22.50)", "(dash 22.50)"}), plan);
    EXPECT_EQ(-1.0f, agent.avoidSide);
    EXPECT_STREQ("(turn_neck 20.000)", agent.pendingNeckCmd.c_str());
}

TEST_F(TropisticTest, AClosePlayerOnTheRunsSideKeepsTheRunsDirection)
{
    agent.setPlayMode("play_on");
    agent.chaseDir = 80;
    Player player = playerAt(0.5f, 5);
    agent._avoidPlayer(player);
    // 70.53 + 5 would turn less than the run's 80 on the same side.
    EXPECT_EQ("(turn 80.00)", takeQueue(agent.mainQueue()).front());
}

// --- Motor formulas -----------------------------------------------------------

TEST_F(TropisticTest, MovingTurnScalesWithSpeedWithinAHalfTurn)
{
    EXPECT_DOUBLE_EQ(30, agent._movingTurn(0, 30));
    EXPECT_DOUBLE_EQ(-45, agent._movingTurn(0, -45));
    EXPECT_DOUBLE_EQ(180, agent._movingTurn(0, 200));
    EXPECT_DOUBLE_EQ(-180, agent._movingTurn(0, -200));
    EXPECT_DOUBLE_EQ(60, agent._movingTurn(0.2, 30));
    EXPECT_DOUBLE_EQ(180, agent._movingTurn(1, 31));
}

TEST_F(TropisticTest, MaxDashReachesButDoesNotPassTheTopSpeed)
{
    // 100 * 0.006 = 0.6 stays below the top speed 1.
    EXPECT_NEAR(100, agent._maxdash(0), 1e-9);
    EXPECT_NEAR(0, agent._maxdash(PLAYER_SPEED_MAX), 1e-9);
    EXPECT_NEAR((1 - 0.5) / DASH_POWER_RATE, agent._maxdash(0.5), 1e-6);

    // A type whose full dash passes the top speed.
    const float rate = DASH_POWER_RATE;
    DASH_POWER_RATE = 0.02f;
    EXPECT_NEAR(PLAYER_SPEED_MAX / DASH_POWER_RATE, agent._maxdash(0), 1e-4);
    DASH_POWER_RATE = rate;

    // The effort of the body report lowers what a dash gives.
    agent.ProcessBody(bodyReport(0, 0, 0.5f));
    EXPECT_NEAR(100, agent._maxdash(0), 1e-9);
    EXPECT_NEAR((1 - 0.8) / (DASH_POWER_RATE * 0.5), agent._maxdash(0.8), 1e-6);
}

// A body report without a usable effort must not make every dash a division
// by zero.
TEST_F(TropisticTest, AZeroEffortCountsAsFull)
{
    agent.ProcessBody(bodyReport(0, 0, 0));
    EXPECT_NEAR(100, agent._maxdash(0), 1e-9);
    agent.ProcessBody(bodyReport(0, 0, std::nanf("")));
    EXPECT_NEAR(100, agent._maxdash(0), 1e-9);
}

// --- Idling, hearing and body reports ---------------------------------------

TEST_F(TropisticTest, AnIdleAgentTurns)
{
    agent.idle();
    EXPECT_EQ(std::vector<std::string>{"(turn 45.00)"}, takeQueue(agent.mainQueue()));
}

TEST_F(TropisticTest, OnlyTheRefereeSetsThePlayMode)
{
    agent.ProcessAudio("play_on", 10, 0, 0, 0);
    EXPECT_STREQ("play_on", agent.mode().c_str());
    for (int sender : {1, 2, 4, 5, 6, 7}) {
        agent.ProcessAudio("kick_in_l", 11, sender, 0, 0);
        EXPECT_STREQ("play_on", agent.mode().c_str()) << sender;
    }
    agent.hearReferee("hear 12 referee goal_kick_l");
    EXPECT_STREQ("goal_kick_l", agent.mode().c_str());
}

TEST_F(TropisticTest, TheNeckAngleIsTheNewestReportsAndTheOlderOnesAreFreed)
{
    EXPECT_EQ(0.0f, agent.neckAngle());
    for (float head : {10.0f, -35.0f, 90.0f})
        agent.ProcessBody(bodyReport(0, head));
    EXPECT_EQ(90.0f, agent.neckAngle());
}

// The whole road: a visual message read with the parser reaches the
// reaction, with the directions turned by the head angle.
TEST_F(ChaseTest, AParsedVisualMessageStartsTheChase)
{
    agent.Parse("(hear 0 referee play_on)");
    agent.Parse(
        "(sense_body 1 (view_mode high normal) (stamina 8000 1) (speed 0 0) "
        "(head_angle 20) (kick 0) (dash 0) (turn 0) (say 0) (turn_neck 0) (catch 0) "
        "(move 0) (change_view 0) (arm (movable 0) (expires 0) (target 0 0) "
        "(count 0)) (focus (target none) (count 0)) (tackle (expires 0) (count 0)))");
    agent.Parse("(see 1 ((b) 10 10))");
    std::vector<std::string> plan = takeQueue(agent.mainQueue());
    ASSERT_EQ(4u, plan.size());
    EXPECT_EQ("(turn 30.000)", plan[0]);
    EXPECT_STREQ("(turn_neck -20.000)", agent.pendingNeckCmd.c_str());
}

}  // namespace
