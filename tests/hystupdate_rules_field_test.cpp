// The update rules' facts about places and views for a field player: the
// penalty taker after a swap of sides, forgetting the opponent goalie where
// it is no longer seen, the dribble's bounds, the return to the normal view,
// being home and in the zone, and the players in the way.
#include <gtest/gtest.h>

#include <cmath>
#include <ostream>
#include <string>
#include <vector>

#include "hystaction.h"
#include "refmsgs.h"
#include "rules_fixture.h"
#include "tvkconfig.h"
#include "utils.h"

namespace {

const double UNKNOWN = WorkingMemory::UNKNOWN;
const std::vector<std::string> NOTHING;
const std::vector<std::string> NORMAL{"(change_view normal high)"};

// --- The penalty shoot-out after a swap of sides -----------------------------------

struct ShootOutCase {
    int unum;
    bool swapped;
    const char* word;
    int playState;
    bool besideGoal;  // the goalie waits at (-54, -21.5)
};

void PrintTo(const ShootOutCase& c, std::ostream* os)
{
    *os << c.unum << (c.swapped ? " swapped " : " ") << c.word;
}

class ShootOut : public ::testing::TestWithParam<ShootOutCase> {};

// Five setups heard: uniform number 3 takes the kick. A left-side agent
// whose sides were swapped kicks and keeps goal in the words of the right.
TEST_P(ShootOut, AfterASwapTheOwnWordsAreTheOtherSides)
{
    const ShootOutCase& c = GetParam();
    const std::string reply = "(init l " + std::to_string(c.unum) + " before_kick_off)";
    ServerLink link(reply.c_str());
    fillFormationTables(link.params);
    RulesAgent agent(&link.params);
    WmFixture see;
    EnvObjPool* own = agent.wm->pool;
    agent.wm->pool = &see.pool;
    see.pool.timeStamp = 100;
    agent.wm->penaltySetups = 5;
    agent.wm->sidesSwapped = c.swapped;
    agent.playMode = c.word;
    agent._updateRules();
    EXPECT_EQ(c.playState, agent.wm->playState);
    if (c.unum == 1) {
        EXPECT_EQ(c.besideGoal, agent.wm->home.x == -54 && agent.wm->home.y == -21.5f);
    } else {
        EXPECT_EQ(3, agent.wm->role);
    }
    agent.wm->pool = own;
}

INSTANTIATE_TEST_SUITE_P(Table, ShootOut,
                         ::testing::Values(ShootOutCase{3, false, "penalty_ready_l", 17, false},
                                           ShootOutCase{3, false, "penalty_ready_r", 30, false},
                                           ShootOutCase{3, true, "penalty_ready_r", 17, false},
                                           ShootOutCase{3, true, "penalty_taken_r", 17, false},
                                           ShootOutCase{3, true, "penalty_ready_l", 29, false},
                                           ShootOutCase{1, false, "penalty_taken_r", 17, false},
                                           ShootOutCase{1, false, "penalty_taken_l", 31, true},
                                           ShootOutCase{1, true, "penalty_taken_l", 17, false},
                                           ShootOutCase{1, true, "penalty_taken_r", 32, true},
                                           ShootOutCase{1, true, "penalty_setup_r", 28, true},
                                           ShootOutCase{1, true, "penalty_setup_l", 27, false}));

// --- The opponent goalie out of sight ------------------------------------------------

// Seen at (50, 5) from (30, 0), 14 degrees left of the +x direction; then
// unseen with the body turned: forgotten only when it should have been in
// the view (half widths 22.5, 45 and 90).
TEST_F(RulesScene, TheOpponentGoalieIsForgottenOnlyInsideTheViewCone)
{
    struct Case {
        int view;
        double orientation;
        bool kept;
    };
    const Case cases[] = {
        {1, -40, true}, {1, -25, false}, {1, 60, true},  {1, 50, false},
        {2, -80, true}, {2, -70, false}, {0, -20, true}, {0, -5, false},
    };
    word("play_on");
    int time = 10;
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << "view " << c.view << " facing " << c.orientation);
        body(1, time);
        sight(RulesPose{30, 0, 0}, time++);
        see.addPlayer("Beta", 1, see.distanceTo(50, 5), see.directionTo(50, 5), WmFixture::UNKNOWN,
                      WmFixture::UNKNOWN, true);
        update();
        ASSERT_NEAR(50, wm().enemyGoaliePos.x_val(), 1e-3);

        body(c.view, time);
        sight(RulesPose{30, 0, c.orientation}, time++);
        update();
        EXPECT_EQ(c.kept, wm().enemyGoaliePos.mag() != UNKNOWN);
    }
}

// --- The dribble's bounds -----------------------------------------------------------

// DRIBBLE_ANGLE (30) either side of the dribble target, narrowed to the pass
// limits where those are tighter; both relative to the body.
TEST_F(RulesScene, TheDribbleKeepsWithinThePassLimits)
{
    struct Case {
        RulesPose pose;
        double left, right;
    };
    // From (0, 0) the target (38.5, -6) is 8.86 to the right and the pass
    // limits (60 either side) are wider. From (-40, 0) they shrink to 44 per
    // cent, inside the target's 30: -28.61 and 24.72 facing the target
    // (38.5, -6), 4.37 to the right; facing 30, the target is (38.5, 6) and
    // the limits -24.72 and 28.61 in the field, less 30 for the body.
    const Case cases[] = {
        {{0, 0, 0}, -38.857, 21.143},
        {{-40, 0, 0}, -28.608, 24.720},
        {{-40, 0, 30}, -54.724, -1.391},
    };
    word("play_on");
    int time = 10;
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.pose.x << " facing " << c.pose.orientation);
        body(1, time);
        sight(c.pose, time++);
        update();
        EXPECT_NEAR(c.left, wm().dribbleLimitLeft, 0.01);
        EXPECT_NEAR(c.right, wm().dribbleLimitRight, 0.01);
    }
}

// --- Back to the normal view ---------------------------------------------------------

struct ViewResetCase {
    const char* name;
    int view;
    bool doubleSee;
    int tag;  // a queued command's tag; -1 none, -2 an untagged command
    bool projected, defer;
    std::vector<std::string> sent;
    int request;
};

void PrintTo(const ViewResetCase& c, std::ostream* os)
{
    *os << c.name;
}

class ViewReset : public RulesScene, public ::testing::WithParamInterface<ViewResetCase> {};

// The reset is armed already; intercepts, sprints and the free-kick steps
// keep the view they asked for.
TEST_P(ViewReset, ReturnsToTheNormalViewUnlessAPlanNeedsItsView)
{
    const ViewResetCase& c = GetParam();
    agent.viewSynchronised = true;
    word("play_on");
    body(c.view, 10);
    sight(RulesPose{0, 0, 0}, 10);
    if (c.tag != -1)
        queueTagged("(dash 50.00)", c.tag == -2 ? -1 : c.tag);
    wm().viewResetArmed = true;
    updateViews(c.doubleSee, c.projected, c.defer);
    EXPECT_EQ(c.sent, wire());
    EXPECT_EQ(c.request, wm().viewRequest);
}

INSTANTIATE_TEST_SUITE_P(
    Table, ViewReset,
    ::testing::Values(
        ViewResetCase{"wide", 2, false, -1, false, false, NORMAL, -1},
        ViewResetCase{"wide, a plain dash queued", 2, false, -2, false, false, NORMAL, -1},
        ViewResetCase{"wide, a pass queued", 2, false, ACT_PASS, false, false, NORMAL, -1},
        ViewResetCase{"wide, intercepting", 2, false, ACT_INTERCEPT, false, false, NOTHING, -1},
        ViewResetCase{"wide, sprinting", 2, false, SPRINT_END_TAG, false, false, NOTHING, -1},
        ViewResetCase{"wide, adjusting for a free kick", 2, false, ACT_FREE_KICK_ADJUST, false,
                      false, NOTHING, -1},
        ViewResetCase{"wide, stepping to a free kick", 2, false, ACT_FREE_KICK_STEP, false, false,
                      NOTHING, -1},
        ViewResetCase{"wide, scanning at a free kick", 2, false, ACT_FREE_KICK_SCAN, false, false,
                      NOTHING, -1},
        ViewResetCase{"narrow, twice a cycle", 0, true, -1, false, false, NORMAL, -1},
        ViewResetCase{"narrow, once a cycle", 0, false, -1, false, false, NOTHING, -1},
        ViewResetCase{"normal", 1, true, -1, false, false, NOTHING, -1},
        ViewResetCase{"narrow, projected and deferred", 0, true, -1, true, true, NOTHING, 1},
        ViewResetCase{"narrow, projected", 0, true, -1, true, false, NORMAL, -1},
        ViewResetCase{"wide, projected and deferred", 2, false, -1, true, true, NORMAL, -1}));

// --- Home and zone ------------------------------------------------------------------

// Home is reached within HOME_BUFFER (2) and left beyond HOME_BUFFER times
// SAFETY_RADIUS; in between the agent stays what it was.
TEST_F(RulesScene, AtHomeHoldsBetweenReachingAndLeaving)
{
    // The ball in the own half puts home back at the defence home before
    // it is shifted, so that home stays where it is.
    word("play_on");
    body(1, 10);
    sight(RulesPose{0, 0, 0}, 10);
    ballAt(-10, 10);
    update();
    const Point home = wm().home;
    ASSERT_NE(UNKNOWN, home.x);

    struct Step {
        float away;
        double safety;
        bool atHome;
    };
    const Step steps[] = {
        {2.5f, 2, false}, {1.9f, 2, true},  {2.5f, 2, true}, {3.9f, 2, true},
        {4.1f, 2, false}, {2.1f, 2, false}, {1.9f, 1, true}, {2.1f, 1, false},
    };
    int time = 11;
    for (const Step& s : steps) {
        SCOPED_TRACE(::testing::Message() << s.away << " away, safety " << s.safety);
        wm().safetyRadius = s.safety;
        body(1, time);
        sight(RulesPose{home.x + s.away * 0.6f, home.y - s.away * 0.8f, 0}, time++);
        ballAt(-10, 10);
        update();
        ASSERT_NEAR(home.x, wm().home.x, 1e-3);
        ASSERT_NEAR(home.y, wm().home.y, 1e-3);
        EXPECT_EQ(s.atHome, wm().atHome);
    }
}

// The zone and the ball's zone include their bounds. Role 2 defends in
// (-32, -20) .. (-2, 20) while the ball is in the own half.
TEST_F(RulesScene, TheZoneIncludesItsEdges)
{
    struct Case {
        Point agent, ball;
        bool inZone, ballInZone;
    };
    const Case cases[] = {
        {{-2, 0}, {-2, 20}, true, true},
        {{-1.9f, 0}, {-1.9f, 20}, false, false},
        {{-32, -20}, {-32, -20.1f}, true, false},
    };
    word("play_on");
    int time = 10;
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.agent.x << " " << c.agent.y);
        body(1, time);
        sight(RulesPose{c.agent.x, c.agent.y, 0}, time++);
        ballAt(c.ball.x, c.ball.y);
        update();
        ASSERT_TRUE(wm().ballInOwnHalf);
        EXPECT_EQ(c.inZone, wm().inZone);
        EXPECT_EQ(c.ballInZone, wm().ballInZone);
    }
}

// --- Players in the way -------------------------------------------------------------

// A player counts in the way within 90 degrees of the direction and closer
// than the kickable area and 0.3 (1.385). The agent faces away from home.
TEST_F(RulesScene, APlayerCloseOnTheWayHomeOrAheadIsAnObstacle)
{
    word("play_on");
    body(1, 10);
    sight(RulesPose{30, 0, 0}, 10);
    ballAt(-10, 10);
    update();
    const double homeDir = wm().homeDir;
    ASSERT_GT(std::fabs(homeDir), 150);

    struct Case {
        bool towardHome;
        double off;
        float dist;
        bool opponent;
        bool inWay;
    };
    const Case cases[] = {
        {true, 0, 1.3f, true, true},    {true, 85, 1.3f, false, true},
        {true, -95, 1.3f, true, false}, {true, 0, 1.45f, true, false},
        {false, 0, 1.3f, false, true},  {false, -85, 1.3f, true, true},
        {false, 95, 1.3f, true, false}, {false, 0, 1.45f, true, false},
    };
    int time = 11;
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message()
                     << (c.towardHome ? "home " : "front ") << c.off << " at " << c.dist);
        body(1, time);
        sight(RulesPose{30, 0, 0}, time++);
        ballAt(-10, 10);
        const double dir = normaliseAngle((c.towardHome ? homeDir : 0) + c.off);
        Player* p = c.opponent ? see.addOpponent(4, c.dist, static_cast<float>(dir))
                               : see.addMate(4, c.dist, static_cast<float>(dir));
        update();
        const Player* expected = c.inWay ? p : nullptr;
        EXPECT_EQ(expected, c.towardHome ? wm().homeObstacle : wm().frontObstacle);
        if (c.off == 0) {
            EXPECT_EQ(nullptr, c.towardHome ? wm().frontObstacle : wm().homeObstacle);
        }
    }
}

}  // namespace
