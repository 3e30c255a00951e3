#include "workingmem.h"

#include <cmath>

#include <gtest/gtest.h>

#include "tvkconfig.h"
#include "utils.h"
#include "wm_fixture.h"

namespace {

// The server's single-precision kick and ball constants widened to double.
const double FULL_KICK = 100.0 * static_cast<double>(0.027f);
const double TOP_SPEED = 2.7f;

// The agent at the centre facing +x with the ball at (dist, dir), at rest.
struct KickScene {
    explicit KickScene(float dist, float dir, int role = 2) : f(role)
    {
        f.setPose(0, 0, 0);
        f.addBall(dist, dir);
        f.wm.ballVel = Vector(0, 0);
        f.wm.ballKickable = dist < KICKABLE_AREA;
    }
    WmFixture f;
};

TEST(WorkingMemoryKick, EffectivenessFallsWithDistanceAndAngle)
{
    struct Case {
        const char* what;
        float dist, dir;
        double expected;
    };
    const Case cases[] = {
        {"touching, straight ahead", 0.385f, 0, 1.0},
        {"at the edge of reach, to the side", 1.085f, -90, 0.625},
        {"touching, behind", 0.385f, 180, 0.75},
        {"half way out, ahead", 0.735f, 0, 0.875},
        // The formula goes below 0 out of reach; no kick moves the ball.
        {"5 m away", 5.0f, 0, 0.0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        KickScene s(c.dist, c.dir);
        EXPECT_NEAR(s.f.wm.kickEffect(), c.expected, 1e-6);
        EXPECT_NEAR(s.f.wm.kick_effect(40), 40 * c.expected, 1e-4);
    }
    WmFixture noBall;
    EXPECT_EQ(noBall.wm.kickEffect(), 0.0);
}

TEST(WorkingMemoryKick, MaxKickFromRestReachesTheTopSpeed)
{
    for (double dir : {0.0, 45.0, -120.0, 180.0}) {
        SCOPED_TRACE(dir);
        KickScene s(0.385f, 0);
        Vector kick, result;
        ASSERT_TRUE(s.f.wm.maxKick(dir, kick, result));
        EXPECT_NEAR(kick.mag(), 100, 1e-9);
        EXPECT_NEAR(normaliseAngle(kick.head() - dir), 0, 1e-6);
        // A full kick is 2.7000000700 and is cut to the ball's 2.7000000477.
        EXPECT_DOUBLE_EQ(result.mag(), TOP_SPEED);
        EXPECT_NEAR(normaliseAngle(result.head() - dir), 0, 1e-6);
    }
}

TEST(WorkingMemoryKick, MaxKickWithAMovingBall)
{
    // Ball moving at 1 along +x: 0.94 is left after this cycle.
    {
        SCOPED_TRACE("along the kick: faster than the top speed, cut");
        KickScene s(0.385f, 0);
        s.f.wm.ballVel = Vector(1.0, 0);
        Vector kick, result;
        ASSERT_TRUE(s.f.wm.maxKick(0, kick, result));
        EXPECT_DOUBLE_EQ(result.mag(), TOP_SPEED);
    }
    {
        // Moving across at 0.94 after decay: the kick cancels the sideways
        // motion and leaves sqrt(2.7^2 - 0.94^2) = 2.5311 along the kick.
        SCOPED_TRACE("across the kick");
        KickScene s(0.385f, 0);
        s.f.wm.ballVel = Vector(1.0, 90);
        Vector kick, result;
        ASSERT_TRUE(s.f.wm.maxKick(0, kick, result));
        EXPECT_NEAR(result.mag(), 2.5311, 1e-3);
        EXPECT_NEAR(result.head(), 0, 1e-6);
        EXPECT_NEAR(kick.mag(), 100, 1e-9);
        EXPECT_NEAR(kick.head(), -std::atan2(0.94, 2.5311) * 180 / M_PI, 1e-2);
    }
    {
        // Effectiveness 0.75 (1.085 m away): one kick changes the velocity by
        // at most 2.025, less than the 2.35 across the direction.
        SCOPED_TRACE("too fast across for one kick");
        KickScene s(1.085f, 0);
        s.f.wm.ballVel = Vector(2.5, 90);
        Vector kick(7, 7), result(8, 8);
        Vector onlyResult;
        EXPECT_FALSE(s.f.wm.maxKick(0, kick, result));
        EXPECT_FALSE(s.f.wm.maxKick(0, onlyResult));
    }
    {
        SCOPED_TRACE("orientation turns the ball velocity into the body frame");
        KickScene s(0.385f, 0);
        s.f.setPose(0, 0, 90);
        s.f.wm.ballVel = Vector(1.0, 180);  // across the body, to its right
        Vector result;
        ASSERT_TRUE(s.f.wm.maxKick(0, result));
        EXPECT_NEAR(result.mag(), 2.5311, 1e-3);
    }
}

TEST(WorkingMemoryKick, MaxKickRefusesABallOutOfReach)
{
    // Beyond 3.185 m the formula goes below 0: the effectiveness is 0, no
    // kick, and no division by it.
    KickScene s(5.0f, 0);
    Vector kick, result;
    EXPECT_FALSE(s.f.wm.maxKick(0, kick, result));
}

TEST(WorkingMemoryKick, MaxKickTakesAnUnknownBallVelocityAsRest)
{
    KickScene s(0.385f, 0);
    s.f.wm.ballVel = Vector(WorkingMemory::UNKNOWN, 0);
    Vector kick, result;
    ASSERT_TRUE(s.f.wm.maxKick(30, kick, result));
    EXPECT_DOUBLE_EQ(result.mag(), TOP_SPEED);
    EXPECT_NEAR(result.head(), 30, 1e-6);
}

TEST(WorkingMemoryKick, ResultantWithinOneKick)
{
    KickScene s(0.385f, 0);
    Vector kick, result;
    ASSERT_TRUE(s.f.wm.resultant(Vector(0, 0), Vector(1.0, 30), kick, result));
    EXPECT_NEAR(kick.mag(), 1.0, 1e-9);
    EXPECT_NEAR(kick.head(), 30, 1e-9);
    EXPECT_NEAR(result.mag(), 1.0, 1e-9);
    EXPECT_NEAR(result.head(), 30, 1e-9);

    // Slowing a ball rolling at 1.5 to 0.5 ahead is a change of 1.
    ASSERT_TRUE(s.f.wm.resultant(Vector(1.5, 0), Vector(0.5, 0), kick, result));
    EXPECT_NEAR(kick.mag(), 1.0, 1e-9);
    EXPECT_NEAR(std::fabs(kick.head()), 180, 1e-9);
}

TEST(WorkingMemoryKick, ResultantBeyondOneKick)
{
    {
        // From rest 3.0 is asked for: the strongest kick toward it instead,
        // given as the velocity it adds.
        SCOPED_TRACE("too fast");
        KickScene s(0.385f, 0);
        Vector kick, result;
        EXPECT_FALSE(s.f.wm.resultant(Vector(0, 0), Vector(3.0, 0), kick, result));
        EXPECT_NEAR(kick.mag(), FULL_KICK, 1e-6);
        EXPECT_NEAR(kick.head(), 0, 1e-6);
        EXPECT_DOUBLE_EQ(result.mag(), TOP_SPEED);
    }
    {
        // Effectiveness 0.75: 2.025 per kick. A ball crossing at 2.5 cannot
        // be turned; a full kick against its motion leaves 0.2 the other
        // way.
        SCOPED_TRACE("against the motion");
        KickScene s(1.085f, 0);
        Vector kick, result;
        EXPECT_FALSE(s.f.wm.resultant(Vector(2.5, 90), Vector(0.5, 0), kick, result));
        EXPECT_NEAR(kick.mag(), 100, 1e-9);
        EXPECT_NEAR(kick.head(), -90, 1e-9);
        EXPECT_NEAR(result.mag(), FULL_KICK - 2.5, 1e-9);
        EXPECT_NEAR(result.head(), -90, 1e-6);
    }
}

TEST(WorkingMemoryKick, PointKickLetsTheBallRollOutAtTheTarget)
{
    struct Case {
        const char* what;
        double orientation;
        Point target;
        double ballVelMag, ballVelHead;
        bool reached;
        double kickMag;  // the velocity the kick adds, relative heading 0
    };
    // The ball 0.385 ahead of the agent at the centre. A ball rolls out
    // over its speed / 0.06: 10 m wants 0.6.
    const Case cases[] = {
        {"10 m beyond the ball, at rest", 0, {10.385f, 0}, 0, 0, true, 0.6},
        {"the same facing +y", 90, {0, 10.385f}, 0, 0, true, 0.6},
        {"ball already rolling at 0.5 (0.47 next cycle)",
         0,
         {10.385f, 0},
         0.5,
         0,
         true,
         0.6 - 0.47},
        {"100 m: beyond one kick", 0, {100.385f, 0}, 0, 0, false, FULL_KICK},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        WmFixture f;
        f.setPose(0, 0, c.orientation);
        f.addBall(0.385f, 0);
        f.wm.ballVel = Vector(c.ballVelMag, c.ballVelHead + c.orientation);
        Vector kick, result;
        EXPECT_EQ(f.wm.pointKick(c.target, kick, result), c.reached);
        EXPECT_NEAR(kick.mag(), c.kickMag, 1e-5);
        EXPECT_NEAR(kick.head(), 0, 1e-3);
        if (c.reached) {
            EXPECT_NEAR(result.mag(), 0.6, 1e-5);
            EXPECT_NEAR(result.head(), 0, 1e-3);
        }
    }
}

TEST(WorkingMemoryKick, PointKickWithoutABallOrPoseKicksNothing)
{
    WmFixture f;
    f.setPose(0, 0, 0);
    Vector kick(5, 5), result(5, 5);
    EXPECT_FALSE(f.wm.pointKick(Point{10, 0}, kick, result));
    EXPECT_EQ(kick.mag(), 0);
    EXPECT_EQ(result.mag(), 0);
}

TEST(WorkingMemoryKick, CompoundKickPlansASingleKickWhenTwoCannotHelp)
{
    struct Case {
        const char* what;
        int role;
        float dist;
        bool projected;
    };
    const Case cases[] = {
        {"goalie", 16, 0.5f, false},
        {"ball at 0.9 of the kickable area", 2, 0.9f * KICKABLE_AREA, false},
        {"ball beyond it", 2, 1.0f, false},
        {"on the projection", 2, 0.5f, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        KickScene s(c.dist, 0, c.role);
        s.f.wm.projected = c.projected;
        Vector result, kick1, kick2;
        ASSERT_TRUE(s.f.wm.compoundKick(20, result, kick1, kick2));
        EXPECT_EQ(kick2.mag(), WorkingMemory::UNKNOWN);
        EXPECT_NEAR(kick1.mag(), 100, 1e-9);
        EXPECT_NEAR(result.mag(), s.f.wm.kickEffect() * FULL_KICK, 1e-9);
        EXPECT_NEAR(result.head(), 20, 1e-6);
    }
}

TEST(WorkingMemoryKick, CompoundKickNeedsAKnownVelocityAndAKickableBall)
{
    {
        SCOPED_TRACE("velocity unknown");
        KickScene s(0.5f, 0);
        s.f.wm.ballVel = Vector(WorkingMemory::UNKNOWN, 0);
        Vector result;
        EXPECT_FALSE(s.f.wm.compoundKick(0, result));
    }
    {
        SCOPED_TRACE("not kickable");
        KickScene s(1.0f, 0);
        s.f.wm.ballKickable = false;
        Vector result;
        EXPECT_FALSE(s.f.wm.compoundKick(0, result));
    }
    {
        SCOPED_TRACE("no ball");
        WmFixture f;
        f.setPose(0, 0, 0);
        Vector result;
        EXPECT_FALSE(f.wm.compoundKick(0, result));
    }
}

TEST(WorkingMemoryKick, CompoundKickPrefersTheSingleKickWhenItIsAsFast)
{
    // Ball at rest 0.5 ahead (effectiveness 0.9589): one kick gives 2.589;
    // two kicks, the ball first moved out to 0.9765 (effectiveness 0.7888),
    // give 0.94 x 0.4765 + 0.7888 x 2.7 = 2.5775.
    KickScene s(0.5f, 0);
    Vector result, kick1, kick2;
    ASSERT_TRUE(s.f.wm.compoundKick(0, result, kick1, kick2));
    EXPECT_EQ(kick2.mag(), WorkingMemory::UNKNOWN);
    EXPECT_NEAR(result.mag(), 2.5891, 1e-3);
    EXPECT_NEAR(kick1.mag(), 100, 1e-9);
}

TEST(WorkingMemoryKick, CompoundKickPlansTwoKicksFromBehind)
{
    // Ball at rest 0.5 behind (effectiveness 0.7089): one kick forward
    // gives only 1.914. The plan moves it 0.4765 forward (a kick of
    // 0.4765 / 0.027 / 0.7089 = 24.89), then a full second kick from
    // effectiveness 0.8791 reaches the top speed.
    KickScene s(0.5f, 180);
    Vector result, kick1, kick2;
    ASSERT_TRUE(s.f.wm.compoundKick(0, result, kick1, kick2));
    EXPECT_NEAR(kick1.mag(), 24.89, 0.01);
    EXPECT_NEAR(kick1.head(), 0, 1e-6);
    EXPECT_NEAR(kick2.mag(), 100, 1e-9);
    EXPECT_NEAR(kick2.head(), 0, 1e-6);
    EXPECT_DOUBLE_EQ(result.mag(), TOP_SPEED);

    Vector only;
    ASSERT_TRUE(s.f.wm.compoundKick(0, only));
    EXPECT_DOUBLE_EQ(only.mag(), TOP_SPEED);
}

}  // namespace
