// Values from the server that no real server sends: a type that turns almost
// not at all must not make one decision queue commands without end.
#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <string>
#include <vector>

#include "action_fixture.h"
#include "domainagent.h"
#include "hystaction.h"
#include "scripted_server.h"
#include "server_link.h"
#include "tvkconfig.h"
#include "wm_fixture.h"

namespace {

using Millis = std::chrono::milliseconds;
using Plan = std::vector<Queued>;

// --- The intercept's turns ---------------------------------------------------------

struct TurnCase {
    const char* name;
    float decay;
    float inertia;
    bool plans;          // the intercept is planned, turns and sprint
    float speedMax = 0;  // the type's top speed; 0 keeps the default
};

void PrintTo(const TurnCase& c, std::ostream* os)
{
    *os << c.name;
}

// The ball straight behind a player running at 1.2 m a cycle.
class InterceptTurns : public ActionTest, public ::testing::WithParamInterface<TurnCase> {
public:
    InterceptTurns()
    {
        PLAYER_DECAY = GetParam().decay;
        INERTIA_MOMENT = GetParam().inertia;
        if (GetParam().speedMax > 0)
            PLAYER_SPEED_MAX = GetParam().speedMax;
        body().speedAmount = 1.2f;
        wm.elapsed = 1;
        ball(3, 180);
        wm.interceptable = true;
        wm.interceptVector = Vector(3, 180);
        wm.interceptTurns = 3;
        wm.interceptCycles = 5;
        wm.interceptViewWidth = 1;
        wm.interceptNeckDir = 0;
    }

    // A planned intercept turns a few times, then sprints (its first dash
    // tagged tag); a refused one queues no turn.
    void expectPlan(const Plan& plan, int tag)
    {
        int turns = 0;
        for (const Queued& q : plan)
            turns += q.text.rfind("(turn ", 0) == 0;
        if (!GetParam().plans) {
            EXPECT_EQ(0, turns);
            return;
        }
        EXPECT_GE(turns, 2);
        EXPECT_LE(turns, HystereticAgent::MAX_FACING_TURNS);
        bool sprint = false;
        for (const Queued& q : plan)
            sprint = sprint || (q.tag == tag && q.text.rfind("(dash ", 0) == 0);
        EXPECT_TRUE(sprint);
    }

    TypeConstants constants;
};

TEST_P(InterceptTurns, AFieldPlayerPlansOnlyWhatAFewTurnsFace)
{
    const auto start = std::chrono::steady_clock::now();
    const int answer = agent.Intercept();
    EXPECT_LT(std::chrono::steady_clock::now() - start, Millis(1000));
    EXPECT_EQ(GetParam().plans ? ACT_INTERCEPT : -1, answer);
    expectPlan(queue(), ACT_INTERCEPT);
}

TEST_P(InterceptTurns, AGoalieKeepsItsEarlierPlanWhenTheBallCannotBeFaced)
{
    wm.role = WorkingMemory::GOALIE_ROLE;
    pose(-50, 0, 0);
    wm.zone = Rect{{-52.5f, -20.16f}, {-36, 20.16f}};
    queueTagged("(dash 30.00)", -1);
    const auto start = std::chrono::steady_clock::now();
    const int answer = agent.GoalieIntercept();
    EXPECT_LT(std::chrono::steady_clock::now() - start, Millis(1000));
    EXPECT_EQ(GetParam().plans ? ACT_GOALIE_INTERCEPT : -1, answer);
    const Plan plan = queue();
    ASSERT_FALSE(plan.empty());
    EXPECT_EQ((Queued{"(dash 30.00)", -1}), plan.front());
    if (!GetParam().plans) {
        EXPECT_EQ(1u, plan.size());
    }
    expectPlan(plan, ACT_GOALIE_INTERCEPT);
}

INSTANTIATE_TEST_SUITE_P(
    Types, InterceptTurns,
    ::testing::Values(TurnCase{"default", 0.4f, 5, true},
                      // The slowest-turning type a real server has offered.
                      TurnCase{"heaviest_real", 0.499127f, 7.47818f, true},
                      TurnCase{"decay_just_below_one", 0.9999999f, 1e8f, false},
                      TurnCase{"inertia_1e10", 0.9999999f, 1e10f, false},
                      // The turn's inertia factor overflows a float at this speed.
                      TurnCase{"inertia_beyond_float", 0.9999999f, 3.3e38f, false, 1.2f}),
    [](const ::testing::TestParamInfo<TurnCase>& info) { return std::string(info.param.name); });

// --- The same through the server's messages ------------------------------------------

class FullAgent : public DomainAgent {
public:
    using DomainAgent::DomainAgent;
    using DomainAgent::viewSynchronised;
    SensorThread& receiver() { return sensorThread; }
    std::vector<Queued> plan() { return takeQueue(commandQueue); }
};

void deliver(ServerLink& link, FullAgent& agent, const std::string& text)
{
    link.server.at(Millis(0), text);
    agent.receiver().receiveOnce();
}

// A goalie in step takes the type, is changed to it, and sees the ball close
// behind it to the left while running: its decision stays a plan.
TEST(HostileTypeMessages, TheGoaliesDecisionQueuesAPlanNotMillionsOfTurns)
{
    TypeConstants constants;
    ServerLink link("(init l 1 before_kick_off)");
    link.params.goalie = true;
    fillFormationTables(link.params);
    FullAgent agent(&link.params);
    HystereticAgent::resetStatics();
    agent.OnSentCmd(String("(move -50.00 0.00)"));
    agent.viewSynchronised = true;

    deliver(link, agent,
            "(player_type (id 3)(player_speed_max 1.05)(stamina_inc_max 43)"
            "(player_decay 0.9999999)(inertia_moment 100000000)(dash_power_rate 0.006)"
            "(player_size 0.3)(kickable_margin 0.7)(kick_rand 0.1)(extra_stamina 100)"
            "(effort_max 0.8)(effort_min 0.4))");
    deliver(link, agent, "(change_player_type 1 3)");
    ASSERT_EQ(1e8f, INERTIA_MOMENT);
    deliver(link, agent, "(hear 12 referee play_on)");
    std::string body = ScriptedServer::bodyReport(13);
    body.replace(body.find("(speed 0 0)"), 11, "(speed 1.0 0)");
    deliver(link, agent, body);

    const auto start = std::chrono::steady_clock::now();
    deliver(link, agent,
            "(see 13 ((f b l 50) 107.3 -21) ((l l) 102.5 90) ((b) 3.7 -42 -0.10 0.7))");
    EXPECT_LT(std::chrono::steady_clock::now() - start, Millis(1000));
    const Plan plan = agent.plan();
    EXPECT_LE(plan.size(), 10u);
    for (const Queued& q : plan)
        EXPECT_NE(ACT_GOALIE_INTERCEPT, q.tag) << q.text;
}

}  // namespace
