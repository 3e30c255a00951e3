#include "workingmem.h"

#include <cmath>

#include <gtest/gtest.h>

#include "tvkconfig.h"
#include "utils.h"
#include "wm_fixture.h"

namespace {

const int NEVER = 35;

// Distance a ball rolls in n cycles per unit of its first cycle's speed.
double rolled(int n)
{
    return (1 - std::pow(0.94, n)) / 0.06;
}

// Role 2 defends the zone (-32, -20) .. (-2, 20). The agent stands at
// (-20, 0) facing +x with the ball ahead at dist, rolling along the field x
// axis with speed (negative: toward the agent).
struct InterceptScene {
    InterceptScene(float dist, double speed, int role = 2) : f(role)
    {
        f.setPose(-20, 0, 0);
        f.wm.ownVel = Vector(0, 0);
        f.addBall(dist, 0);
        f.wm.ballPos = Point{-20 + dist, 0};
        f.wm.ballVel = speed >= 0 ? Vector(speed, 0) : Vector(-speed, 180);
    }
    WmFixture f;
};

// ------------------------------------------------------------ reachable

TEST(WorkingMemoryReachable, TurnsNeededForTheBallsDirection)
{
    struct Case {
        const char* what;
        float dir;
        int turns;
    };
    // Ball 5 m away: the cone asin(0.785 / 5) = 9.03 degrees.
    const Case cases[] = {
        {"straight ahead", 0, 0},
        {"inside the cone", 9, 0},
        {"just outside the cone", 9.1f, 1},
        {"to the side: one turn from rest", 90, 1},
        {"behind", 180, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        InterceptScene s(5, 0);
        int cycles = -1, turns = -1;
        s.f.wm.reachable(cycles, turns, Vector(5, c.dir), 1.085, 20);
        EXPECT_EQ(turns, c.turns);
    }
}

TEST(WorkingMemoryReachable, TheTurnConeIsNeverNarrowerThan7Point2)
{
    // 25 m away the cone would be asin(0.785 / 25) = 1.8 degrees.
    InterceptScene s(25, 0);
    s.f.setPose(-31, 0, 0);
    int cycles = 0, turns = -1;
    s.f.wm.reachable(cycles, turns, Vector(25, 7.1), 1.085, 40);
    EXPECT_EQ(turns, 0);
    s.f.wm.reachable(cycles, turns, Vector(25, 7.3), 1.085, 40);
    EXPECT_EQ(turns, 1);
}

TEST(WorkingMemoryReachable, FullDashesAgainstTheCyclesAvailable)
{
    // From rest full dashes cover 0.6, 1.44, 2.376, 3.35, 4.34 m...: a ball
    // 5 m ahead is within 1.085 after 5 cycles, not after 4.
    struct Case {
        float dist;
        int n;
        bool expected;
    };
    const Case cases[] = {
        {5, 4, false},
        {5, 5, true},
        {8, 7, false},
        {8, 8, true},
        {25, 20, false},
        {25, 30, true},
        // Beyond the 35 cycles of the tables the dashes go on at top speed.
        {45, 44, false},
        {45, 45, true},
        {48, 50, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.dist << " m in " << c.n);
        InterceptScene s(c.dist, 0);
        s.f.setPose(-31, 0, 0);
        s.f.wm.ballInZone = true;
        s.f.wm.predict_ball_pos();
        int cycles = -1, turns = -1;
        EXPECT_EQ(s.f.wm.reachable(cycles, turns, Vector(c.dist, 0), 1.085, c.n), c.expected);
        if (c.expected) {
            // Ball ahead: a normal view toward it settles the view at once.
            EXPECT_EQ(cycles, 0);
            EXPECT_EQ(s.f.wm.interceptViewWidth, 1);
            EXPECT_NEAR(s.f.wm.interceptNeckDir, 0, 1e-9);
        }
    }
}

TEST(WorkingMemoryReachable, AFieldPlayerDoesNotChaseFarOutsideItsZone)
{
    struct Case {
        const char* what;
        float x;  // own x; ball 25 m ahead
        bool ballInZone;
        bool expected;
    };
    const Case cases[] = {
        {"ball inside the zone", -31, false, true},
        {"ball outside, farther than the chase attempt", -10, false, false},
        {"ball outside, but it was in the zone", -10, true, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        InterceptScene s(25, 0);
        s.f.setPose(c.x, 0, 0);
        s.f.wm.ballInZone = c.ballInZone;
        s.f.wm.predict_ball_pos();
        int cycles = 0, turns = 0;
        EXPECT_EQ(s.f.wm.reachable(cycles, turns, Vector(25, 0), 1.085, 30), c.expected);
    }
    // The goalie chases wherever the ball is.
    InterceptScene goalie(25, 0, 16);
    goalie.f.setPose(-10, 0, 0);
    goalie.f.wm.predict_ball_pos();
    int cycles = 0, turns = 0;
    EXPECT_TRUE(goalie.f.wm.reachable(cycles, turns, Vector(25, 0), 2.0, 30));
}

TEST(WorkingMemoryReachable, UnknownBallOrPoseIsNotReachable)
{
    InterceptScene s(5, 0);
    int cycles = 0, turns = 0;
    EXPECT_FALSE(s.f.wm.reachable(cycles, turns, Vector(WorkingMemory::UNKNOWN, 0), 1.085, 20));
    s.f.wm.orientation = WorkingMemory::UNKNOWN;
    EXPECT_FALSE(s.f.wm.reachable(cycles, turns, Vector(1, 0), 1.085, 20));
}

// ---------------------------------------------------- find_ball_intercept

TEST(WorkingMemoryIntercept, MeetsTheBallWhereItWillBe)
{
    struct Case {
        const char* what;
        float dist;
        double speed;
        double expectedDist;
    };
    const Case cases[] = {
        // Standing still 5 m ahead: reached in the 5th cycle.
        {"stationary", 5, 0, 5},
        // Rolling away from 3 m at 1: after 10 cycles it is 3 + 0.94
        // x rolled(10) = 10.229 away, 0.9 beyond 9.33 m of dashes.
        {"rolling away", 3, 1.0, 3 + 0.94 * rolled(10)},
        // Rolling toward the agent from 10 m: they meet in the 6th cycle
        // at 10 - 0.94 x rolled(6).
        {"rolling toward", 10, -1.0, 10 - 0.94 * rolled(6)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        InterceptScene s(c.dist, c.speed);
        Vector point;
        int turns = -1;
        ASSERT_TRUE(s.f.wm.find_ball_intercept(point, turns, KICKABLE_AREA));
        EXPECT_NEAR(point.mag(), c.expectedDist, 1e-3);
        EXPECT_NEAR(point.head(), 0, 1e-6);
        EXPECT_EQ(turns, 0);
    }
}

TEST(WorkingMemoryIntercept, StaminaBelow600SearchesNothing)
{
    InterceptScene s(2, 0);
    s.f.setBody().stamina = 590;
    s.f.bodyReport.effort = 1;
    Vector point;
    int turns = 0;
    EXPECT_FALSE(s.f.wm.find_ball_intercept(point, turns, KICKABLE_AREA));
    s.f.bodyReport.stamina = 4000;
    EXPECT_TRUE(s.f.wm.find_ball_intercept(point, turns, KICKABLE_AREA));
}

TEST(WorkingMemoryIntercept, StaminaLimitSurvivesAPlayerTypeThatNeverTires)
{
    // A recovery of 100 per cycle would divide by zero.
    ScopedSetting<float> recovery(STAMINA_INC_MAX, 100.0f);
    InterceptScene s(2, 0);
    s.f.setBody().stamina = 4000;
    s.f.bodyReport.effort = 1;
    Vector point;
    int turns = 0;
    EXPECT_TRUE(s.f.wm.find_ball_intercept(point, turns, KICKABLE_AREA));
    s.f.bodyReport.stamina = 100;
    EXPECT_FALSE(s.f.wm.find_ball_intercept(point, turns, KICKABLE_AREA));
}

TEST(WorkingMemoryIntercept, GivesUpWhenSomeoneElseGetsThereFirst)
{
    // Ball at rest 8 m ahead: first reachable in cycle 8. A player standing
    // 1 m beyond it gets there in 2.
    struct Case {
        const char* what;
        bool mate;
        int penaltySetups;
        bool expected;
    };
    const Case cases[] = {
        {"nobody near", false, 0, true},
        {"opponent beyond the ball", false, 0, false},
        {"team-mate beyond the ball", true, 0, false},
        {"team-mate during a penalty shoot-out", true, 1, true},
    };
    for (int k = 0; k < 4; ++k) {
        const Case& c = cases[k];
        SCOPED_TRACE(c.what);
        InterceptScene s(8, 0);
        s.f.wm.penaltySetups = c.penaltySetups;
        if (k > 0) {
            if (c.mate)
                s.f.addMate(7, 9, 0);
            else
                s.f.addOpponent(7, 9, 0);
        }
        Vector point;
        int turns = 0;
        EXPECT_EQ(s.f.wm.find_ball_intercept(point, turns, KICKABLE_AREA), c.expected);
        if (c.expected) {
            EXPECT_NEAR(point.mag(), 8, 1e-6);
        }
    }
}

TEST(WorkingMemoryIntercept, OthersNeverTakeTheFirstFiveCycles)
{
    // Reachable in cycle 5: an opponent right on the ball does not matter.
    InterceptScene s(5, 0);
    s.f.addOpponent(7, 5.5f, 0);
    Vector point;
    int turns = 0;
    EXPECT_TRUE(s.f.wm.find_ball_intercept(point, turns, KICKABLE_AREA));
    EXPECT_FALSE(s.f.wm.allyWillIntercept(5));
    EXPECT_FALSE(s.f.wm.enemyWillIntercept(5));
    EXPECT_TRUE(s.f.wm.enemyWillIntercept(6));
}

TEST(WorkingMemoryIntercept, WillInterceptExceptions)
{
    InterceptScene s(8, 0);
    s.f.addOpponent(7, 9, 0);
    s.f.addMate(8, 9, 0);
    EXPECT_TRUE(s.f.wm.enemyWillIntercept(8));
    EXPECT_TRUE(s.f.wm.allyWillIntercept(8));

    // Far up the field the opponents are not feared.
    s.f.setPose(LONG_PRESS + 1, 0, 0);
    EXPECT_FALSE(s.f.wm.enemyWillIntercept(8));

    // Nor by the goalie; and without a ball velocity nobody is known to.
    InterceptScene g(8, 0, 16);
    g.f.addOpponent(7, 9, 0);
    EXPECT_FALSE(g.f.wm.enemyWillIntercept(8));
    s.f.setPose(-20, 0, 0);
    s.f.wm.ballVel = Vector(WorkingMemory::UNKNOWN, 0);
    EXPECT_FALSE(s.f.wm.enemyWillIntercept(8));
    EXPECT_FALSE(s.f.wm.allyWillIntercept(8));
}

// The estimate answers 35 for "never"; from cycle 36 on that answer is within
// the limit, yet such a player must not count.
TEST(WorkingMemoryIntercept, OnlyARealReachCountsHoweverLateTheCycle)
{
    struct Case {
        const char* what;
        bool mate;
        float dist;  // of the player; the ball lies at rest 8 m ahead
        float dir;
        int cycle;
        bool expected;
    };
    const float unknown = static_cast<float>(WorkingMemory::UNKNOWN);
    const Case cases[] = {
        {"opponent beyond the ball", false, 9, 0, 40, true},
        {"team-mate beyond the ball", true, 9, 0, 40, true},
        {"opponent at an unknown distance", false, unknown, 0, 40, false},
        {"team-mate at an unknown distance", true, unknown, 0, 40, false},
        {"opponent far behind the agent", false, 40, 180, 50, false},
        {"team-mate far behind the agent", true, 40, 180, 50, false},
        {"opponent far behind, at the first late cycle", false, 40, 180, 38, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        InterceptScene s(8, 0);
        if (c.mate)
            s.f.addMate(7, c.dist, c.dir);
        else
            s.f.addOpponent(7, c.dist, c.dir);
        const bool will =
            c.mate ? s.f.wm.allyWillIntercept(c.cycle) : s.f.wm.enemyWillIntercept(c.cycle);
        EXPECT_EQ(will, c.expected);
    }
}

// ------------------------------------------------- cycle estimates

// The agent at the centre facing +x; the ball at rest 5 m ahead; a player
// 10 m ahead, 5 m beyond the ball.
struct RaceScene {
    RaceScene()
    {
        f.setPose(0, 0, 0);
        f.addBall(5, 0);
        f.wm.ballPos = Point{5, 0};
        f.wm.ballVel = Vector(0, 0);
    }
    WmFixture f;
};

TEST(WorkingMemoryCycles, OldEstimateForASeenPlayer)
{
    struct Case {
        const char* what;
        bool mate;
        int limit;
        int expected;
    };
    // 5 m from a start of 1.0 (opponent) or 0.4 (team-mate), decayed once
    // for the one cycle of delay: 4.60 (4.41) m of dashes in 5 cycles plus
    // the reach 0.785 cover it in the 6th.
    const Case cases[] = {
        {"opponent", false, 35, 6},
        {"team-mate", true, 35, 6},
        {"limit 6 is not enough", false, 6, NEVER},
        {"limit 0", false, 0, NEVER},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        RaceScene s;
        Player* p = c.mate ? s.f.addMate(4, 10, 0) : s.f.addOpponent(4, 10, 0);
        Vector point(-1, -1);
        EXPECT_EQ(s.f.wm.old_cycles_to_intercept(p, Vector(0, 0), c.limit, point, false),
                  c.expected);
        if (c.expected != NEVER) {
            EXPECT_NEAR(point.x_val(), 5, 1e-4);
            EXPECT_NEAR(point.y_val(), 0, 1e-4);
        }
    }
}

TEST(WorkingMemoryCycles, EstimatesStopAtTheFieldLessTheHomeBuffer)
{
    // Ball 2 m ahead of (50, 0): x 52 lies beyond 52.5 - 2, but not beyond
    // 52.5, which bounds an opponent's newer estimate.
    RaceScene s;
    s.f.setPose(50, 0, 0);
    s.f.pool.ball->dist = 2;
    s.f.wm.ballRel = Vector(2, 0);
    Player* opponent = s.f.addOpponent(4, 3, 0);
    Player* mate = s.f.addMate(5, 3, 0);
    Vector point;
    EXPECT_EQ(s.f.wm.old_cycles_to_intercept(opponent, Vector(0, 0), 35, point, false), NEVER);
    EXPECT_EQ(s.f.wm.old_cycles_to_intercept(mate, Vector(0, 0), 35, point, false), NEVER);
    EXPECT_EQ(s.f.wm.cycles_to_intercept(mate, Vector(0, 0), 35, point), NEVER);
    EXPECT_LT(s.f.wm.cycles_to_intercept(opponent, Vector(0, 0), 35, point), NEVER);
    // One metre further the ball is off the field for everybody.
    s.f.pool.ball->dist = 3;
    s.f.wm.ballRel = Vector(3, 0);
    EXPECT_EQ(s.f.wm.cycles_to_intercept(opponent, Vector(0, 0), 35, point), NEVER);
}

TEST(WorkingMemoryCycles, OldEstimateNeedsAKnownBallVelocityAndLimitsAtTheTables)
{
    RaceScene s;
    Player* p = s.f.addOpponent(4, 10, 0);
    Vector point;
    EXPECT_EQ(
        s.f.wm.old_cycles_to_intercept(p, Vector(WorkingMemory::UNKNOWN, 0), 35, point, false),
        NEVER);
    // A far player and a huge limit: the search ends at 35, inside the
    // tables.
    Player* far = s.f.addOpponent(5, 80, 180);
    EXPECT_EQ(s.f.wm.old_cycles_to_intercept(far, Vector(0, 0), 1000000, point, false), NEVER);
    EXPECT_EQ(s.f.wm.cycles_to_intercept(far, Vector(0, 0), 1000000, point), NEVER);
}

TEST(WorkingMemoryCycles, EstimateForASeenPlayer)
{
    struct Case {
        const char* what;
        bool mate;
        float bodyDir;
        int expected;
    };
    // From rest, dashes cover 3.35, 4.34, 5.34 m in 4, 5, 6 cycles. The
    // opponent (reach 1.085) needs a cycle to turn and one of delay; one
    // facing the ball does not turn. A team-mate (reach 0.785) waits one
    // cycle more.
    const Case cases[] = {
        {"opponent, facing unknown", false, EnvObj::UNKNOWN, 7},
        {"opponent facing the ball", false, 180, 6},
        {"opponent facing away", false, 0, 7},
        {"team-mate, facing unknown", true, EnvObj::UNKNOWN, 8},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        RaceScene s;
        Player* p =
            c.mate ? s.f.addMate(4, 10, 0, c.bodyDir) : s.f.addOpponent(4, 10, 0, c.bodyDir);
        Vector point;
        EXPECT_EQ(s.f.wm.cycles_to_intercept(p, Vector(0, 0), 35, point), c.expected);
        EXPECT_NEAR(point.x_val(), 5, 1e-4);
    }
}

TEST(WorkingMemoryCycles, GoalieEstimate)
{
    struct Case {
        const char* what;
        bool known;
        int age;
        float goalieX;
        int limit;
        int expected;
    };
    // Ball at rest at (5, 0). With the goalie on it the first test (cycle
    // 3) succeeds; 10 m from it the goalie needs 0.6 x selfTravelSum of at
    // least 3.5 (7.23 at index 5): cycle 7.
    const Case cases[] = {
        {"goalie never seen", false, 0, 0, 35, 35},
        {"seen 11 cycles ago", true, 11, 5, 35, 35},
        {"seen 10 cycles ago, on the ball", true, 10, 5, 35, 3},
        {"5 m from the ball", true, 0, 10, 35, 7},
        {"limit 2", true, 0, 10, 2, 2},
        {"limit 5 not enough", true, 0, 10, 5, 5},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        RaceScene s;
        s.f.wm.enemyGoalieAge = c.age;
        if (c.known)
            s.f.wm.enemyGoaliePos = Vector(c.goalieX, 0);
        EXPECT_EQ(s.f.wm.cycles_to_goalie_intercept(Vector(0, 0), c.limit), c.expected);
    }
}

}  // namespace
