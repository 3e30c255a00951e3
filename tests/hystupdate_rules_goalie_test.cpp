// The update rules as the goalie sees them: when it goes for the ball, when a
// ball on its way counts as near, the view it asks for, and where it stands
// at its own free kick.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "refmsgs.h"
#include "rules_fixture.h"
#include "tvkconfig.h"
#include "utils.h"

namespace {

const std::vector<std::string> NOTHING;
const std::vector<std::string> NARROW{"(change_view narrow high)"};
const std::vector<std::string> NORMAL{"(change_view normal high)"};
const std::vector<std::string> WIDE{"(change_view wide high)"};

class GoalieScene : public RulesScene {
protected:
    GoalieScene() : RulesScene("(init l 1 before_kick_off)") {}

    void SetUp() override { ASSERT_EQ(WorkingMemory::GOALIE_ROLE, wm().role); }
};

// --- Going for the ball -------------------------------------------------------------

// Close by, the goalie goes for a ball only when it heads back toward the
// goal; farther out, for any moving ball.
TEST_F(GoalieScene, GoesForACloseBallOnlyWhenItHeadsBack)
{
    struct Case {
        Point ball;
        double heading;
        bool interceptable;
    };
    // The goalie at (-50, 0) faces the field; NEIGHBOURHOOD is 3.
    const Case cases[] = {
        {{-47.5f, 0}, 180, true}, {{-47.5f, 0}, 95, true}, {{-47.5f, 0}, -95, true},
        {{-47.5f, 0}, 85, false}, {{-47.5f, 0}, 0, false}, {{-47.5f, 1}, -85, false},
        {{-46.5f, 1}, 0, true},   {{-47.2f, 0}, 0, false},
    };
    word("play_on");
    int time = 10;
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message()
                     << c.ball.x << " " << c.ball.y << " heading " << c.heading);
        body(1, time);
        sight(RulesPose{-50, 0, 0}, time++);
        ballAt(c.ball.x, c.ball.y, 0.4 * std::cos(c.heading * DEG2RAD),
               0.4 * std::sin(c.heading * DEG2RAD));
        update();
        ASSERT_NEAR(0.4, wm().ballVel.mag(), 1e-4);
        EXPECT_EQ(c.interceptable, wm().interceptable);
    }
}

// --- A ball on its way ----------------------------------------------------------------

// A ball that will be within 1.7 next cycle is near already, and one that will
// be within 2.7 narrows the goalie's view in play.
TEST_F(GoalieScene, ABallOnItsWayIsNearAndNarrowsTheView)
{
    struct Case {
        const char* name;
        float bx;
        double vx;
        bool near;
        std::vector<std::string> sent;
    };
    const Case cases[] = {
        {"will be at 1.65", -46, -2.5, true, NARROW},
        {"will be at 1.75", -46, -(2.25 / WorkingMemory::BALL_DECAY), false, NARROW},
        {"will be at 2.65", -45, -(2.35 / WorkingMemory::BALL_DECAY), false, NARROW},
        {"will be at 2.75", -45, -(2.25 / WorkingMemory::BALL_DECAY), false, NOTHING},
        {"still at 2.9", -47.1f, 0, false, NARROW},
        {"still at 3.1", -46.9f, 0, false, NOTHING},
    };
    word("play_on");
    int time = 10;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        body(1, time);
        sight(RulesPose{-50, 0, 0}, time++);
        ballAt(c.bx, 0, c.vx, 0);
        update();
        EXPECT_EQ(c.near, wm().ballNear);
        EXPECT_EQ(c.sent, wire());
    }

    // Not when the view is narrow already.
    body(0, time);
    sight(RulesPose{-50, 0, 0}, time);
    ballAt(-47.5f, 0);
    update();
    EXPECT_EQ(NOTHING, wire());
}

TEST_F(GoalieScene, ABallBeyondTwoCancelsAJump)
{
    word("play_on");
    int time = 10;
    for (float dist : {1.9f, 2.1f}) {
        body(1, time);
        sight(RulesPose{-50, 0, 0}, time++);
        see.addBall(dist, 0);
        wm().jumps = 2;
        update();
        EXPECT_EQ(dist > 2 ? -1 : 2, wm().jumps) << dist;
    }
}

// --- The view the goalie asks for ------------------------------------------------------

struct GoalieViewCase {
    const char* name;
    const char* word;
    int view;
    bool doubleSee;
    float ballDist;  // 0: not seen
    bool projected, defer;
    std::vector<std::string> sent;
    int request;
};

void PrintTo(const GoalieViewCase& c, std::ostream* os)
{
    *os << c.name;
}

class GoalieViews : public GoalieScene, public ::testing::WithParamInterface<GoalieViewCase> {};

// Once in step with the server's views: wide for a close ball outside play
// (the narrow view's second message in a cycle has been seen), normal again
// when the ball is away.
TEST_P(GoalieViews, AreWideForACloseBallInASetPlayAndNormalOtherwise)
{
    const GoalieViewCase& c = GetParam();
    agent.viewSynchronised = true;
    word(c.word);
    body(c.view, 10);
    sight(RulesPose{-50, 0, 0}, 10);
    if (c.ballDist > 0)
        see.addBall(c.ballDist, 0);
    updateViews(c.doubleSee, c.projected, c.defer);
    EXPECT_EQ(c.sent, wire());
    EXPECT_EQ(c.request, wm().viewRequest);
}

INSTANTIATE_TEST_SUITE_P(
    Table, GoalieViews,
    ::testing::Values(
        GoalieViewCase{"close, narrow, set play", "goal_kick_r", 0, true, 2.5f, false, false, WIDE,
                       -1},
        GoalieViewCase{"close, narrow, once a cycle", "goal_kick_r", 0, false, 2.5f, false, false,
                       NOTHING, -1},
        GoalieViewCase{"close, narrow, in play", "play_on", 0, true, 2.5f, false, false, NOTHING,
                       -1},
        GoalieViewCase{"close, narrow, projected", "goal_kick_r", 0, true, 2.5f, true, false, WIDE,
                       -1},
        GoalieViewCase{"close, narrow, deferred but seen", "goal_kick_r", 0, true, 2.5f, false,
                       true, WIDE, -1},
        GoalieViewCase{"close, narrow, projected and deferred", "goal_kick_r", 0, true, 2.5f, true,
                       true, NOTHING, 2},
        GoalieViewCase{"just beyond close, narrow", "goal_kick_r", 0, true, 3.1f, false, false,
                       NORMAL, -1},
        GoalieViewCase{"far, narrow, once a cycle", "play_on", 0, false, 10, false, false, NOTHING,
                       -1},
        GoalieViewCase{"far, wide", "play_on", 2, false, 10, false, false, NORMAL, -1},
        GoalieViewCase{"unseen, wide", "play_on", 2, false, 0, false, false, NORMAL, -1},
        GoalieViewCase{"far, wide, projected", "play_on", 2, false, 10, true, false, NOTHING, -1},
        GoalieViewCase{"close, wide, set play", "goal_kick_r", 2, false, 2.5f, false, false,
                       NOTHING, -1},
        GoalieViewCase{"far, normal", "play_on", 1, true, 10, false, false, NOTHING, -1}));

TEST_F(GoalieScene, WithoutViewStepTheGoalieKeepsItsViewInASetPlay)
{
    word("goal_kick_r");
    agent.viewSynchronised = false;
    body(0, 10);
    sight(RulesPose{-50, 0, 0}, 10);
    see.addBall(2.5f, 0);
    wm().doubleSeeLast = true;
    update();
    EXPECT_EQ(NOTHING, wire());
}

// --- Its own free kick ----------------------------------------------------------------

// The goalie takes its side's free kicks in its penalty area (shrunk by
// BALL_SPEED_ERROR) from where the ball is; elsewhere it keeps to its place
// between ball and goal, 1.5 behind the ball.
TEST_F(GoalieScene, TakesItsFreeKickInTheAreaFromTheBall)
{
    struct Case {
        const char* word;
        Point ball;
        bool atBall;
    };
    const Case cases[] = {
        {"free_kick_l", {-45, 5}, true},       {"free_kick_l", {-36.4f, 5}, true},
        {"free_kick_l", {-36.2f, 5}, false},   {"free_kick_l", {-45, -19.8f}, true},
        {"free_kick_l", {-45, -19.9f}, false}, {"free_kick_r", {-45, 5}, false},
        {"play_on", {-45, 5}, false},
    };
    int time = 10;
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.word << " " << c.ball.x << " " << c.ball.y);
        word(c.word);
        body(1, time);
        sight(RulesPose{-50, 0, 0}, time++);
        ballAt(c.ball.x, c.ball.y);
        update();
        if (c.atBall) {
            EXPECT_NEAR(c.ball.x, wm().home.x, 1e-3);
            EXPECT_NEAR(c.ball.y, wm().home.y, 1e-3);
        } else {
            EXPECT_LE(wm().home.x, c.ball.x - 1.5 + 1e-3);
            EXPECT_LE(std::fabs(wm().home.y), 6.51f);
        }
    }
}

}  // namespace
