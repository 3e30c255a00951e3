#include "workingmem.h"

#include <climits>
#include <cmath>

#include <gtest/gtest.h>

#include "refmsgs.h"
#include "tvkconfig.h"
#include "utils.h"
#include "wm_fixture.h"

namespace {

const int NO_RATING = WorkingMemory::NO_RATING;

// The agent at (x, y) facing +x, the ball at rest dist ahead.
struct Scene {
    Scene(float x, float y, float dist, int role = 2) : f(role)
    {
        f.setPose(x, y, 0);
        f.addBall(dist, 0);
        f.wm.ballPos = Point{x + dist, y};
        f.wm.ballVel = Vector(0, 0);
        f.wm.ballKickable = dist < KICKABLE_AREA;
        f.wm.goalDist = static_cast<float>(std::hypot(52.5 - x, y));
    }
    WmFixture f;
};

// ------------------------------------------------------------ rate_clear

TEST(WorkingMemoryRateClear, RacesTheReceiverAgainstTheOpponents)
{
    // A kick of 2 from 0.5 ahead of the centre. The team-mate 20 m ahead
    // (reach 0.785, three cycles of delay) meets it in cycle 9 at 14.73 m;
    // an opponent 10 m ahead (reach 1.085, two cycles) in cycle 4.
    struct Case {
        const char* what;
        bool mate, opponent;
        float opponentDir;
        int expected;
        int receiver;
    };
    const Case cases[] = {
        {"free lane", true, false, 0, 35 - 9, 9},
        {"opponent in the lane", true, true, 0, 4 - 9, 9},
        {"opponent 50 degrees off the kick", true, true, 50, 35 - 9, 9},
        {"only an opponent", false, true, 0, 4 - 35, 0},
        {"nobody", false, false, 0, NO_RATING, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Scene s(0, 0, 0.5f);
        if (c.mate)
            s.f.addMate(9, 20, 0);
        if (c.opponent)
            s.f.addOpponent(4, 10, c.opponentDir);
        Vector point;
        int receiver = 0;
        EXPECT_EQ(s.f.wm.rate_clear(Vector(2, 0), point, receiver, 0), c.expected);
        EXPECT_EQ(receiver, c.receiver);
        if (c.receiver != 0) {
            EXPECT_NEAR(point.x_val(), 0.5 + 2 * (1 - std::pow(0.94, 9)) / 0.06, 1e-3);
        }
    }
}

TEST(WorkingMemoryRateClear, ATeamMateTooNearNeverReceives)
{
    Scene s(0, 0, 0.5f);
    s.f.addMate(9, MIN_PASS_DIST, 0);  // not farther than MIN_PASS_DIST
    s.f.addMate(10, 40, 0);            // out of range (34)
    Vector point;
    int receiver = 0;
    EXPECT_EQ(s.f.wm.rate_clear(Vector(2, 0), point, receiver, 0), NO_RATING);
    EXPECT_EQ(receiver, 0);
}

TEST(WorkingMemoryRateClear, TacklePassIgnoresOpponentsAtHand)
{
    // An opponent 1.5 m away counts for a clearance, not for a tackle pass
    // (beyond 2 only); one 3 m away counts for both.
    for (float dist : {1.5f, 3.0f}) {
        SCOPED_TRACE(dist);
        Scene s(-20, 0, 0.5f);
        s.f.addOpponent(4, dist, 0);
        Vector point;
        int receiver = 0;
        const int clear = s.f.wm.rate_clear(Vector(2, 0), point, receiver, 0);
        const int tackle = s.f.wm.ratePassTackle(Vector(2, 0), point, receiver, 0);
        EXPECT_LT(clear, 0);
        EXPECT_NE(clear, NO_RATING);
        EXPECT_EQ(tackle, dist < 2 ? NO_RATING : clear);
    }
}

// ----------------------------------------------------------- passValue

TEST(WorkingMemoryRatings, PassValue)
{
    struct Case {
        const char* what;
        float ownX;
        bool beyond, playing;
        int playState;
        double expected;
    };
    // Point (22.5, 40) with rating 10: 50 m from the goal centre, 44.72
    // from (42, 0).
    const Case cases[] = {
        {"midfield in play", 0, false, true, PLAY_ON, 50 - 1},
        {"at -9 in play", -9, false, true, PLAY_ON, 50 - 1},
        {"deep in play", -20, false, true, PLAY_ON, 50 - 10},
        {"beyond shooting distance", 40, true, true, PLAY_ON, std::hypot(19.5, 40) - 10},
        {"own set play", 0, false, true, 3, std::hypot(19.5, 40) - 10},
        {"opponent's set play", 0, false, false, 4, 50 - 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        WmFixture f;
        f.setPose(c.ownX, 0, 0);
        f.wm.beyondShootingDist = c.beyond;
        f.wm.playing = c.playing;
        f.wm.playState = c.playState;
        Vector point;
        point.set_xy(22.5, 40);
        EXPECT_NEAR(f.wm.passValue(point, 10), c.expected, 1e-9);
    }
}

// ---------------------------------------------------------- clear_vector

TEST(WorkingMemoryClearVector, SweepsTheRangeInStepsOfAtLeastThree)
{
    Scene s(0, 0, 0.5f);
    s.f.addMate(9, 20, 9);
    s.f.wm.clearSteps = 36;
    int rating = 0;
    const Vector kick = s.f.wm.clear_vector(rating, -15, 15);
    EXPECT_EQ(s.f.wm.clearSteps, 10);
    EXPECT_GT(rating, 0);
    EXPECT_EQ(s.f.wm.clearReceiver, 9);
    // One of the 11 directions -15, -12, ..., 15.
    EXPECT_LE(std::fabs(kick.head()), 15 + 1e-9);
    EXPECT_NEAR(std::remainder(kick.head(), 3.0), 0, 1e-9);
    EXPECT_GE(kick.mag(), 1.44);
    EXPECT_NEAR(kick.mag(), s.f.wm.clearSpeed, 1e-12);
    // The reception point lies on the kick, near the team-mate.
    EXPECT_LT(std::fabs(s.f.wm.clearReception.y_val()), 20 * std::sin(15 * M_PI / 180) + 1);
    EXPECT_GT(s.f.wm.clearReception.x_val(), 10);
}

TEST(WorkingMemoryClearVector, NoStepsAtAllAreTreatedAsTooFine)
{
    // clearSteps 0 would divide the range by zero.
    Scene s(0, 0, 0.5f);
    s.f.addMate(9, 20, 0);
    s.f.wm.clearSteps = 0;
    int rating = 0;
    const Vector kick = s.f.wm.clear_vector(rating, -15, 15);
    EXPECT_EQ(s.f.wm.clearSteps, 10);
    EXPECT_GT(rating, 0);
    EXPECT_TRUE(std::isfinite(kick.head()));
}

TEST(WorkingMemoryClearVector, FallsBackWhenNothingPassesTheTolerance)
{
    Scene s(0, 0, 0.5f);
    s.f.addMate(9, 20, 0);
    s.f.wm.passTolerance = 100;
    s.f.wm.clearReceiver = 77;
    s.f.wm.clearReception = Vector(1, 1);
    s.f.wm.clearSpeed = 0.5;
    int rating = 0;
    const Vector kick = s.f.wm.clear_vector(rating, -15, 15);
    EXPECT_GT(rating, 0);
    EXPECT_LE(rating, 100);
    EXPECT_GE(kick.mag(), 1.44);
    EXPECT_EQ(s.f.wm.clearReceiver, 77);
    EXPECT_EQ(s.f.wm.clearReception.mag(), 1);
    EXPECT_EQ(s.f.wm.clearSpeed, 0.5);
}

TEST(WorkingMemoryClearVector, NothingToKick)
{
    WmFixture f;  // no ball: no kick toward anywhere
    f.setPose(0, 0, 0);
    f.addMate(9, 20, 0);
    int rating = 5;
    const Vector kick = f.wm.clear_vector(rating, -15, 15);
    EXPECT_EQ(rating, NO_RATING);
    EXPECT_EQ(kick.mag(), 0);

    Scene s(0, 0, 0.5f);
    s.f.addMate(9, 20, 0);
    rating = 5;
    EXPECT_EQ(s.f.wm.clear_vector(rating, NAN, 15).mag(), 0);
    EXPECT_EQ(rating, NO_RATING);
}

TEST(WorkingMemoryClearVector, DeepPlayersTryTheirTeamMatesToo)
{
    // From -30, a team-mate at 60 degrees lies outside the swept range but
    // inside the pass limits.
    Scene s(-30, 0, 0.5f);
    s.f.addMate(6, 20, 60);
    int rating = 0;
    const Vector kick = s.f.wm.clear_vector(rating, -15, 15);
    EXPECT_GT(rating, 0);
    EXPECT_NEAR(kick.head(), 60, 1e-4);
    EXPECT_EQ(s.f.wm.clearReceiver, 6);

    // An opponent in the lane to it takes that away.
    Scene blocked(-30, 0, 0.5f);
    blocked.f.addMate(6, 20, 60);
    blocked.f.addOpponent(3, 10, 61);
    rating = 0;
    blocked.f.wm.clear_vector(rating, -15, 15);
    EXPECT_NE(blocked.f.wm.clearReceiver, 6);
}

// ------------------------------------------------------------ shooting

TEST(WorkingMemoryShots, CyclesToScore)
{
    struct Case {
        const char* what;
        float ownX;
        double speed, dir;
        int expected;
    };
    // Ball 0.5 ahead. 12 m at 2: 2 x rolled(n) >= 12 first at n = 8.
    // 13.4 m at 1: crossed at n = 27 with speed 0.188, too slow to count.
    const Case cases[] = {
        {"12 m at 2", 40, 2.0, 0, 8},
        {"13.4 m at 1: too slow on the line", 38.6f, 1.0, 0, INT_MAX},
        {"12.5 m at 1", 39.5f, 1.0, 0, 23},
        {"too far for 34 cycles", 0, 2.7, 0, INT_MAX},
        {"away from the goal", 40, 2.0, 180, INT_MAX},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Scene s(c.ownX, 0, 0.5f);
        EXPECT_EQ(s.f.wm.cyclesToScore(Vector(c.speed, c.dir)), c.expected);
    }
    Scene s(40, 0, 0.5f);
    s.f.wm.position = Point{10000, 10000};
    EXPECT_EQ(s.f.wm.cyclesToScore(Vector(2, 0)), INT_MAX);
    s.f.setPose(40, 0, 0);
    EXPECT_EQ(s.f.wm.cyclesToScore(Vector(WorkingMemory::UNKNOWN, 0)), INT_MAX);
}

TEST(WorkingMemoryShots, ClearShotRatesTheGoalLineAgainstTheDistance)
{
    // At (40, 0), ball 1 m ahead (beyond 0.9 of the kickable area: a single
    // kick), nobody near: 35 cycles - 12.5 m.
    Scene s(40, 0, 1.0f);
    EXPECT_EQ(s.f.wm.rateShot(Vector(12, 0), -1), 22);
    EXPECT_EQ(s.f.wm.rateShot(Vector(12, 0), 2.0), 22);
    // Too slow to arrive at 0.2 or more.
    EXPECT_EQ(s.f.wm.rateShot(Vector(12, 0), 0.5), NO_RATING);
    s.f.wm.ballKickable = false;
    EXPECT_EQ(s.f.wm.rateShot(Vector(12, 0), -1), NO_RATING);
}

TEST(WorkingMemoryShots, GoalieInTheMiddleBlocksTheMiddleOnly)
{
    // The goalie at (51, 0) is on the ball's way by cycle 4 of a shot to the
    // middle (4 - 12.5 < 0); a shot toward a post it only catches long
    // after the ball is over the line.
    Scene s(40, 0, 1.0f);
    s.f.wm.enemyGoaliePos = Vector(51, 0);
    s.f.wm.enemyGoalieAge = 0;
    const double toPost = std::atan2(6.7, 11.5) * 180 / M_PI;
    const int middle = s.f.wm.rateShot(Vector(11.5, 0), -1);
    const int post = s.f.wm.rateShot(Vector(13.3, toPost), -1);
    EXPECT_EQ(middle, 4 - 12);
    EXPECT_GT(post, 0);
    EXPECT_EQ(s.f.wm.rateShot(Vector(13.3, -toPost), -1), post);

    // findShot aims near a post, 0.8 of the way out: y = +-5.368.
    const Vector kick = s.f.wm.findShot(-1);
    EXPECT_GT(s.f.wm.shotRating, 0);
    EXPECT_EQ(s.f.wm.shotRating, s.f.wm.rateShot(kick, -1));
    EXPECT_NEAR(std::fabs(kick.y_val()), (7.01f - EDGE) * 0.8, 1e-3);
}

TEST(WorkingMemoryShots, FindShotFallsBackToThePlainBest)
{
    {
        // Every rating below 1 (35 - 40): the first of the equal ones, at
        // y = -6.71 (the agent's y is 0, so the minus side).
        SCOPED_TRACE("all ratings below 1");
        Scene s(40, 0, 1.0f);
        s.f.wm.goalDist = 40;
        const Vector kick = s.f.wm.findShot(-1);
        EXPECT_EQ(s.f.wm.shotRating, -5);
        EXPECT_NEAR(kick.y_val(), -(7.01f - EDGE), 1e-3);
    }
    {
        // The goalie last seen long ago and no goal in view: no aim.
        SCOPED_TRACE("no aim");
        Scene s(40, 3, 1.0f);
        s.f.wm.enemyGoalieAge = 30;
        s.f.wm.goalSeen = false;
        s.f.setBody(0, 0);  // narrow view: neither post visible
        const Vector kick = s.f.wm.findShot(-1);
        EXPECT_EQ(s.f.wm.shotRating, 22);
        // s = +1 for own y above 0: the first candidate is the plus post.
        EXPECT_NEAR(3 + kick.y_val(), 7.01f - EDGE, 1e-3);
    }
    {
        SCOPED_TRACE("nothing rated");
        WmFixture f;
        f.setPose(40, 0, 0);
        const Vector kick = f.wm.findShot(-1);
        EXPECT_EQ(f.wm.shotRating, NO_RATING);
        EXPECT_EQ(kick.mag(), WorkingMemory::UNKNOWN);
    }
}

TEST(WorkingMemoryShots, RateTackleSubtractsTheBallsDistanceFromGoal)
{
    // Ball at (32.5, 0), 20 m from the goal centre; a kick of 2.7 scores.
    Scene s(32, 0, 0.5f);
    EXPECT_EQ(s.f.wm.rateTackle(Vector(2.7, 0)), 35 - 20);
    EXPECT_EQ(s.f.wm.rateTackle(Vector(2.7, 180)), NO_RATING);
    // An opponent on the line of the ball cuts the estimate.
    s.f.addOpponent(4, 10, 0);
    EXPECT_LT(s.f.wm.rateTackle(Vector(2.7, 0)), 0);
}

// --------------------------------------------------------- passDirection

TEST(WorkingMemoryPassDirection, FindsATeamMateInsideTheLimits)
{
    struct Case {
        const char* what;
        float dist, dir;
        bool found;
    };
    const Case cases[] = {
        {"ahead at 20 m", 20, 0, true},
        {"outside the pass limits", 20, 80, false},
        {"too near", 8, 0, false},
        {"too far", 30, 0, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Scene s(0, 0, 0.5f);
        s.f.addMate(9, c.dist, c.dir);
        s.f.wm.passFound = !c.found;
        s.f.wm.passDirection(10, 25);
        EXPECT_EQ(s.f.wm.passFound, c.found);
        if (c.found) {
            EXPECT_EQ(s.f.wm.passReceiver, 9);
            // Steps of 10 - 0.3 x 20 = 4 degrees either side.
            EXPECT_TRUE(s.f.wm.passAngleOffset == 0 || std::fabs(s.f.wm.passAngleOffset) == 4);
            EXPECT_GE(s.f.wm.passSpeed, 1.89 - 1e-6);
            EXPECT_LE(s.f.wm.passSpeed, 2.7 + 1e-6);
        }
    }
}

}  // namespace
