// The update rules' ball facts over a hand-made perception: when a rolling
// ball means play, kickable and near, the side the avoidance passes on, the
// bounce off a collision, who goes for the ball, whether the agent is safe
// with it and whether it is passing by.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <ostream>

#include "refmsgs.h"
#include "rules_fixture.h"
#include "tvkconfig.h"
#include "utils.h"

namespace {

const double UNKNOWN = WorkingMemory::UNKNOWN;

// --- A rolling ball means play ------------------------------------------------

struct RollingCase {
    const char* name;
    float bx, by;
    double vx, vy;
    int playState;
};

void PrintTo(const RollingCase& c, std::ostream* os)
{
    *os << c.name;
}

class RollingBall : public RulesScene, public ::testing::WithParamInterface<RollingCase> {};

// The agent stands at (-20, 0); the referee last announced the other side's
// free kick.
TEST_P(RollingBall, OutsideTheAreasAndAtSpeedMeansPlayOn)
{
    const RollingCase& c = GetParam();
    word("free_kick_r");
    body(1, 1);
    sight(RulesPose{-20, 0, 0}, 1);
    update();
    ASSERT_EQ(10, wm().playState);

    body(1, 2);
    sight(RulesPose{-20, 0, 0}, 2);
    ballAt(c.bx, c.by, c.vx, c.vy);
    update();
    ASSERT_NEAR(std::hypot(c.vx, c.vy), wm().ballVel.mag(), 1e-4);
    EXPECT_EQ(c.playState, wm().playState);
    EXPECT_EQ(c.playState == PLAY_ON, wm().playing);
}

// The edges: BALL_SPEED_ERROR 0.3 is the slowest roll; |x| and |y| below
// 36 and 34 less the kickable area (1.085); farther than the kickable area
// and 0.1 from the agent.
INSTANTIATE_TEST_SUITE_P(
    Table, RollingBall,
    ::testing::Values(RollingCase{"rolling in midfield", -10, 0, -1, 0, 17},
                      RollingCase{"too slow to be a pass", -10, 0, 0, 0.28, 10},
                      RollingCase{"just fast enough", -10, 0, 0, 0.32, 17},
                      RollingCase{"at top speed", -10, 0, 2.6, 0, 17},
                      RollingCase{"inside the penalty area's depth", -35, 0, 0, 1, 10},
                      RollingCase{"just outside it", -34.8f, 0, 0, 1, 17},
                      RollingCase{"at the side line", -10, 33, 1, 0, 10},
                      RollingCase{"just inside the side line", -10, 32.8f, 1, 0, 17},
                      RollingCase{"at the agent's feet", -18.9f, 0, 0, 1, 10},
                      RollingCase{"just beyond its reach", -18.7f, 0, 0, 1, 17}));

// --- Kickable and near ----------------------------------------------------------

TEST_F(RulesScene, OnAProjectionTheBallMustLieWellInsideTheKickableArea)
{
    struct Case {
        float dist;
        bool projected;
        bool kickable;
        bool near;
    };
    // KICKABLE_AREA 1.085; 0.9 of it is 0.9765.
    const Case cases[] = {
        {0.95f, false, true, true},   {1.05f, false, true, true}, {1.12f, false, false, true},
        {0.95f, true, true, true},    {1.0f, true, false, true},  {1.99f, false, false, true},
        {2.01f, false, false, false},
    };
    ASSERT_NEAR(1.085, KICKABLE_AREA, 1e-6);
    word("play_on");
    int time = 10;
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.dist << (c.projected ? " projected" : ""));
        body(1, time);
        sight(RulesPose{0, 0, 0}, time++);
        see.addBall(c.dist, 20);
        wm().projected = c.projected;
        update();
        EXPECT_EQ(c.kickable, wm().ballKickable);
        EXPECT_EQ(c.near, wm().ballNear);
    }
}

// --- The side the avoidance passes on -------------------------------------------

TEST_F(RulesScene, TheAvoidanceKeepsToTheBallsSideOfTheHead)
{
    struct Case {
        float ballDir;
        float neck;
        float before;
        float side;
    };
    // The side is that of the ball's direction less the neck angle; a ball
    // straight ahead of the head leaves it as it was.
    const Case cases[] = {
        {30, 0, -1, 1}, {-30, 0, 1, -1}, {20, 40, 1, -1}, {-20, -40, -1, 1},
        {0, 0, -1, -1}, {0, 0, 1, 1},    {40, 40, 1, 1},
    };
    word("play_on");
    int time = 10;
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.ballDir << " neck " << c.neck);
        body(1, time, c.neck);
        sight(RulesPose{0, 0, 0}, time++);
        see.addBall(10, c.ballDir);
        agent.avoidSide = c.before;
        update();
        EXPECT_EQ(c.side, agent.avoidSide);
    }
}

// An unseen ball's direction is carried along the own turns: out of the
// front view it decides the side; once it would be back in view without
// being seen, it is forgotten and decides nothing more.
TEST_F(RulesScene, AnUnseenBallKeepsTheAvoidanceOnTheSideItWentTo)
{
    word("play_on");
    body(1, 10);
    sight(RulesPose{0, 0, 0}, 10);
    see.addBall(10, 10);
    update();
    ASSERT_EQ(1, agent.avoidSide);

    // Turned by 70: the ball is now at -60, out of the front view.
    body(1, 11);
    sight(RulesPose{0, 0, 70}, 11);
    update();
    EXPECT_EQ(-1, agent.avoidSide);
    agent.avoidSide = 1;
    body(1, 12);
    sight(RulesPose{0, 0, 70}, 12);
    update();
    EXPECT_EQ(-1, agent.avoidSide);

    // Turned back: at 10 it would be in view, but is not there, so it is
    // forgotten; a turn that would have put it at -80 decides nothing.
    body(1, 13);
    sight(RulesPose{0, 0, 0}, 13);
    update();
    EXPECT_EQ(-1, agent.avoidSide);
    agent.avoidSide = 1;
    body(1, 14);
    sight(RulesPose{0, 0, 90}, 14);
    update();
    EXPECT_EQ(1, agent.avoidSide);
}

// --- The previous sighting --------------------------------------------------------

TEST_F(RulesScene, TheBallsPreviousSightingAndTheTurnSinceAreKept)
{
    word("play_on");
    body(1, 10);
    sight(RulesPose{0, 0, 0}, 10);
    see.addBall(5, 10);
    update();
    body(1, 12);
    sight(RulesPose{0, 0, 30}, 12);
    update();  // unseen in between
    body(1, 13);
    sight(RulesPose{0, 0, 30}, 13);
    see.addBall(4, -20);
    update();
    EXPECT_EQ(5, wm().prevBallDist);
    EXPECT_EQ(10, wm().prevBallDir);
    EXPECT_EQ(4, wm().ballDist);
    EXPECT_EQ(-20, wm().ballDir);
    EXPECT_EQ(13, wm().ballTime);
    EXPECT_EQ(3, wm().ballSeenInterval);
    EXPECT_NEAR(30, wm().turnSinceBall, 1e-3);
}

// --- A collision bounces the ball ------------------------------------------------

TEST_F(RulesScene, AfterACollisionTheBallBouncesBackSlowly)
{
    word("play_on");
    Vector free;
    for (bool collided : {false, true}) {
        SCOPED_TRACE(collided ? "collided" : "free");
        body(1, 10);
        sight(RulesPose{0, 0, 30}, 10);
        ballAt(0.3f, 0.2f, 0.8, 0.6);
        opponentAt(5, 0.9f, 0.4f);
        wm().collision = collided;
        update();
        ASSERT_EQ(collided, wm().collision);
        if (!collided) {
            free = wm().ballVel;
            ASSERT_NEAR(1, free.mag(), 1e-4);
            continue;
        }
        EXPECT_NEAR(-0.08, wm().ballVel.x_val(), 1e-4);
        EXPECT_NEAR(-0.06, wm().ballVel.y_val(), 1e-4);
        // In the body frame (facing 30): the same motion turned by -30.
        EXPECT_NEAR(0.1, wm().ballRelVel.mag(), 1e-4);
        EXPECT_NEAR(normaliseAngle(free.head() + 180 - 30), wm().ballRelVel.head(), 1e-3);
    }
}

// --- Who goes for the ball ---------------------------------------------------------

struct InterceptCase {
    const char* name;
    Point ball;
    double vx;
    bool mate, opponent;
    Point other;
    bool interceptable;
};

void PrintTo(const InterceptCase& c, std::ostream* os)
{
    *os << c.name;
}

class Interception : public RulesScene, public ::testing::WithParamInterface<InterceptCase> {};

// A field player at (0, 0) facing the opponent goal, in play, with the ball
// rolling straight at it along the x axis.
TEST_P(Interception, IsLeftToTheTeamThatHoldsTheBall)
{
    const InterceptCase& c = GetParam();
    word("play_on");
    body(1, 10);
    sight(RulesPose{0, 0, 0}, 10);
    ballAt(c.ball.x, c.ball.y, c.vx, 0);
    if (c.mate)
        mateAt(7, c.other.x, c.other.y);
    if (c.opponent)
        opponentAt(7, c.other.x, c.other.y);
    update();
    ASSERT_FALSE(wm().ballKickable);
    EXPECT_EQ(c.interceptable, wm().interceptable);
    // Within 2 of the ball, and no farther from it than the agent is.
    const double apart = std::hypot(c.other.x - c.ball.x, c.other.y - c.ball.y);
    EXPECT_EQ(c.opponent && apart <= std::min<double>(2.0, std::hypot(c.ball.x, c.ball.y)),
              wm().enemySolidPossession);
    if (c.interceptable) {
        EXPECT_LE(wm().interceptCycles, 10);
    }
}

// An opponent within 2 of the ball holds it; one within 1.5 can kick it.
// The agent can take the ball next cycle when it comes within 0.785.
INSTANTIATE_TEST_SUITE_P(
    Table, Interception,
    ::testing::Values(
        InterceptCase{"a free ball", {5, 0}, -1, false, false, {0, 0}, true},
        InterceptCase{"a team-mate holds it", {5, 0}, -1, true, false, {5.5f, 0}, false},
        InterceptCase{"an opponent holds it ahead", {5, 0}, -1, false, true, {6, 0}, false},
        InterceptCase{"an opponent too far to hold it", {5, 0}, -1, false, true, {7.2f, 0}, true},
        InterceptCase{
            "an opponent holds it, but it is close", {1.4f, 0}, -0.5, false, true, {2.6f, 0}, true},
        InterceptCase{"an opponent holds it a little farther",
                      {1.6f, 0},
                      -0.5,
                      false,
                      true,
                      {2.8f, 0},
                      false},
        InterceptCase{"it reaches the agent first", {1.6f, 0}, -1, false, true, {3.15f, 0}, true},
        InterceptCase{"it comes close, but not close enough",
                      {1.6f, 0},
                      -0.7,
                      false,
                      true,
                      {3.15f, 0},
                      false},
        InterceptCase{"it reaches the agent, but the opponent can kick it",
                      {1.6f, 0},
                      -1,
                      false,
                      true,
                      {3, 0},
                      false},
        InterceptCase{"too far to reach soon", {25, 10}, 1, false, false, {0, 0}, false}));

// --- Safe with the ball, and a ball passing by --------------------------------------

TEST_F(RulesScene, TheAgentIsSafeWithNoOpponentCloseToItOrTheBall)
{
    struct Case {
        Point opponent;
        bool projected;
        bool safe;
    };
    // The ball is still at (5, 0); the agent at (0, 0).
    const Case cases[] = {
        {{0, 0.65f}, false, false}, {{0, 0.75f}, false, true},  {{0, 1.4f}, true, false},
        {{0, 1.6f}, true, true},    {{5, 1.15f}, false, false}, {{5, 1.25f}, false, true},
        {{5, 1.45f}, true, false},  {{5, 1.55f}, true, true},
    };
    word("play_on");
    int time = 10;
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message()
                     << c.opponent.x << " " << c.opponent.y << (c.projected ? " projected" : ""));
        body(1, time);
        sight(RulesPose{0, 0, 0}, time++);
        ballAt(5, 0);
        opponentAt(4, c.opponent.x, c.opponent.y);
        wm().projected = c.projected;
        update();
        ASSERT_NEAR(0, wm().ballVel.mag(), 1e-6);
        EXPECT_EQ(c.safe, wm().safeFromEnemy);
    }
}

TEST_F(RulesScene, ABallAheadThatWillBeBesideOrBehindIsPassing)
{
    struct Case {
        Point ball;
        double nextDir;  // where the ball is next cycle, 1 m away
        bool passing;
    };
    const Case cases[] = {
        {{1.5f, 0.5f}, 125, true},    {{1.5f, 0.5f}, 115, false}, {{1.5f, -0.5f}, -125, true},
        {{1.5f, -0.5f}, -115, false}, {{0.13f, 1.5f}, 130, true}, {{-0.13f, 1.5f}, 130, false},
    };
    word("play_on");
    int time = 10;
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.ball.x << " " << c.ball.y << " to " << c.nextDir);
        body(1, time);
        sight(RulesPose{0, 0, 0}, time++);
        const double nx = std::cos(c.nextDir * DEG2RAD);
        const double ny = std::sin(c.nextDir * DEG2RAD);
        const double decay = WorkingMemory::BALL_DECAY;
        ballAt(c.ball.x, c.ball.y, (nx - c.ball.x) / decay, (ny - c.ball.y) / decay);
        update();
        ASSERT_NEAR(c.nextDir, wm().ballNext.head(), 1e-3);
        EXPECT_EQ(c.passing, wm().ballPassing);
        EXPECT_EQ(c.passing, wm().passingBallKickable);
    }

    // A still ball passes nothing.
    body(1, time);
    sight(RulesPose{0, 0, 0}, time);
    ballAt(1.5f, 0.5f);
    update();
    EXPECT_FALSE(wm().ballPassing);
}

}  // namespace
