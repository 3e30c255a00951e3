// Cycle times at either end of int, as a faulty server or a clamped time
// stamp of 2^31 and more leaves them: the update rules count the cycles
// between them without overflowing and never take the clock for going back.
#include <gtest/gtest.h>

#include <climits>
#include <string>

#include "action_fixture.h"
#include "hystereticagent.h"
#include "server_link.h"
#include "utils.h"
#include "wm_fixture.h"

namespace {

// --- The arithmetic ------------------------------------------------------------------

struct Arithmetic {
    int a, b;
    int between;  // cyclesBetween(a, b)
    int after;    // cyclesAfter(a, b)
};

TEST(CycleArithmetic, SaturatesAtBothEndsOfInt)
{
    const Arithmetic cases[] = {
        {10, 4, 6, 14},
        {4, 10, -6, 14},
        {INT_MAX, INT_MAX, 0, INT_MAX},
        {INT_MAX, INT_MAX - 3, 3, INT_MAX},
        {INT_MAX, INT_MIN, INT_MAX, -1},
        {INT_MIN, INT_MAX, INT_MIN, -1},
        {INT_MIN, 1, INT_MIN, INT_MIN + 1},
        {INT_MIN, -1, INT_MIN + 1, INT_MIN},
        {INT_MAX - 1, 50, INT_MAX - 51, INT_MAX},
    };
    for (const Arithmetic& c : cases) {
        SCOPED_TRACE(std::to_string(c.a) + ", " + std::to_string(c.b));
        EXPECT_EQ(c.between, cyclesBetween(c.a, c.b));
        EXPECT_EQ(c.after, cyclesAfter(c.a, c.b));
    }
}

// --- The update rules ------------------------------------------------------------------

class RulesAgent : public HystereticAgent {
public:
    using HystereticAgent::coachMessageNumber;
    using HystereticAgent::HystereticAgent;
    using HystereticAgent::playMode;
    using HystereticAgent::wm;

    const int* TaskMask() const override { return nullptr; }
    int TaskMaskSize() const override { return 0; }
};

// An agent whose working memory reads a store the test fills: from (30, 0)
// it sees the opponent goal line and the centre flag.
class ClockEnds : public ::testing::Test {
protected:
    explicit ClockEnds(const char* reply = "(init l 2 before_kick_off)")
        : link(reply), agent(configure(link))
    {
        HystereticAgent::resetStatics();
        own = agent.wm->pool;
        agent.wm->pool = &see.pool;
        agent.playMode = "play_on";
    }
    ~ClockEnds() override { agent.wm->pool = own; }

    static AgentParameters* configure(ServerLink& link)
    {
        fillFormationTables(link.params);
        return &link.params;
    }

    // A body report and a visual message at time, facing the given way.
    void cycle(int time, double facing = 0)
    {
        BodyInfo* b = new BodyInfo();
        b->viewWidth = 1;
        b->time = time;
        b->stamina = 8000;
        b->effort = 1;
        agent.ProcessBody(b);
        see.pool.purge();
        see.pool.timeStamp = time;
        see.setPose(30, 0, facing);
        if (facing == 0)
            see.addLine("l r", 22.5f, 90);
        else
            see.addLine("l l", 82.5f, 90);
        see.addFlag("f c", see.distanceTo(0, 0), see.directionTo(0, 0));
    }
    void goalieAt(float x, float y)
    {
        see.addPlayer("Beta", 1, see.distanceTo(x, y), see.directionTo(x, y), WmFixture::UNKNOWN,
                      WmFixture::UNKNOWN, true);
    }
    void ballAt(float x, float y) { see.addBall(see.distanceTo(x, y), see.directionTo(x, y)); }

    void update() { agent._updateRules(); }
    WorkingMemory& wm() { return *agent.wm; }

    ServerLink link;
    RulesAgent agent;
    WmFixture see;
    EnvObjPool* own = nullptr;
};

struct ClockCase {
    const char* name;
    int before;  // the cycle the ball and the opponent goalie were seen
    int now;     // the next cycle, which shows neither
    int passed;  // the cycles between, as the rules count them
};

void PrintTo(const ClockCase& c, std::ostream* os)
{
    *os << c.name;
}

class ClockEndsTable : public ClockEnds, public ::testing::WithParamInterface<ClockCase> {};

TEST_P(ClockEndsTable, CountTheCyclesSinceTheBallAndTheGoalieWereSeen)
{
    const ClockCase& c = GetParam();
    cycle(c.before);
    ballAt(40, 5);
    goalieAt(50, 5);
    update();
    ASSERT_EQ(0, wm().enemyGoalieAge);
    ASSERT_EQ(c.before, wm().ballTime);

    // Looking back the other way: neither is in view.
    cycle(c.now, 180);
    update();
    EXPECT_EQ(c.passed, wm().elapsed);
    EXPECT_EQ(c.passed, wm().ballUnseenFor);
    EXPECT_EQ(c.passed, wm().enemyGoalieAge);

    // And once more at the same time: nothing passes, nothing wraps.
    cycle(c.now, 180);
    update();
    EXPECT_EQ(0, wm().elapsed);
    EXPECT_EQ(c.passed, wm().ballUnseenFor);
    EXPECT_EQ(c.passed, wm().enemyGoalieAge);
}

INSTANTIATE_TEST_SUITE_P(Ends, ClockEndsTable,
                         ::testing::Values(ClockCase{"up_to_the_top", INT_MAX - 3, INT_MAX, 3},
                                           ClockCase{"held_at_the_top", INT_MAX, INT_MAX, 0},
                                           // From a time stamp below -2^31 to one of 2^31 or more.
                                           ClockCase{"bottom_to_top", INT_MIN, INT_MAX, INT_MAX},
                                           ClockCase{"across_zero", INT_MIN + 5, 100, INT_MAX}),
                         [](const ::testing::TestParamInfo<ClockCase>& info) {
                             return std::string(info.param.name);
                         });

// The opponent goalie's age grows until it saturates, never wrapping to a
// fresh sighting.
TEST_F(ClockEnds, TheOpponentGoaliesAgeStaysAtTheTop)
{
    cycle(INT_MIN);
    goalieAt(50, 5);
    update();
    for (int t : {0, INT_MAX - 1, INT_MAX}) {
        cycle(t, 180);
        update();
        EXPECT_EQ(INT_MAX, wm().enemyGoalieAge) << t;
    }
}

class GoalieClockEnds : public ClockEnds {
protected:
    GoalieClockEnds() : ClockEnds("(init l 1 before_kick_off)") {}
};

// The coach's word counts for the goalie's pass tolerance only within a few
// cycles, also with both times at the ends of int.
TEST_F(GoalieClockEnds, TheCoachsWordIsRecentOnlyWhenItIs)
{
    struct Case {
        int now, coach, tolerance;
    };
    const Case cases[] = {
        {INT_MAX, INT_MAX - 2, 2},
        {INT_MAX, INT_MIN, 3},
        {INT_MIN, INT_MAX, 3},
        {INT_MIN, INT_MIN + 4, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.now) + " " + std::to_string(c.coach));
        cycle(c.now);
        wm().goalieHoldCount = 30;
        agent.coachMessageNumber = c.coach;
        update();
        EXPECT_EQ(c.tolerance, wm().passTolerance);
    }
}

// --- A coordination heard at another end of the clock -------------------------------

TEST_F(ActionTest, ACoordinationFromTheOtherEndOfTheClockIsNotForThisCycle)
{
    pose(0, 0, 0);
    wm.coordReceiveX = 10;
    wm.coordReceiveY = 0;
    for (int now : {INT_MAX, INT_MIN}) {
        SCOPED_TRACE(now);
        body().time = now;
        wm.coordTime = now == INT_MAX ? INT_MIN : INT_MAX;
        EXPECT_EQ(-1, agent.CoordResponse());
        wm.coordTime = now;
        EXPECT_EQ(ACT_COORD_RESPONSE, agent.CoordResponse());
        queue();
    }
}

}  // namespace
