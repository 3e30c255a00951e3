// The update rules over a hand-made perception: the play state and who may
// play, the goalie's home, the offside line, aggression and pass tolerance,
// and the facts that must stay unknown when the agent does not know its pose.
#include "hystereticagent.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "cmdqueue.h"
#include "rules_fixture.h"
#include "server_link.h"
#include "tvkconfig.h"
#include "utils.h"
#include "wm_fixture.h"

namespace {

// Shared sentinel for facts the rules could not work out; the tests compare fields against it
// exactly, so it must be the same value the working memory stores.
const double UNKNOWN = WorkingMemory::UNKNOWN;

class RulesTest : public RulesScene {};

class GoalieRulesTest : public RulesScene {
protected:
    // The init reply makes this agent uniform number 1 on the left side, which the goalie tests
    // depend on for the goalie role (checked again at the start of the goalie's home test).
    GoalieRulesTest() : RulesScene("(init l 1 before_kick_off)") {}
};

// --- Play state and who may play -----------------------------------------------

struct PlayCase {
    // Used only by PrintTo, so a failing row is reported by this text instead of by its index.
    const char* name;
    const char* word;
    // The cycle the sight is stamped with; the kick-in rows depend on it being close to half time
    // (3000) or full time (6000).
    int time;
    float ballX, ballY;
    // The numeric play state the rules are expected to store, as the state field holds it; -1 is
    // what an unrecognised referee word leaves.
    int playState;
    // Whether this agent, and not a teammate or the goalie, may take part in the current play.
    bool playing;
};

// Google Test calls this overload to print a parameter, so a failing case is named by its text
// rather than by raw bytes.
void PrintTo(const PlayCase& c, std::ostream* os)
{
    *os << c.name;
}

class PlayStates : public RulesTest, public ::testing::WithParamInterface<PlayCase> {};

// The referee word is set after the perception, and one update reads both. Read together, the
// kick-in rows show that with the ball in the own half (x -10) the agent stops playing 50 cycles
// before the end of each half but not 100 before. With the ball in the other half (x 10) it plays
// even 50 before half time.
TEST_P(PlayStates, FollowTheRefereeAndLeaveSomeSetPlaysToOthers)
{
    const PlayCase& c = GetParam();
    body();
    sight(RulesPose{-20, 0, 0}, c.time);
    ballAtUnknownSpeed(c.ballX, c.ballY);
    word(c.word);
    update();
    EXPECT_EQ(c.playState, wm().playState);
    EXPECT_EQ(c.playing, wm().playing);
}

INSTANTIATE_TEST_SUITE_P(
    Table, PlayStates,
    ::testing::Values(
        PlayCase{"play on", "play_on", 100, 10, 0, 17, true},
        PlayCase{"their kick-off", "kick_off_r", 100, 0, 0, 2, false},
        PlayCase{"our kick-off", "kick_off_l", 100, 0, 0, 1, true},
        PlayCase{"their free kick", "free_kick_r", 100, -10, 0, 10, false},
        PlayCase{"our free kick in midfield", "free_kick_l", 100, -10, 0, 9, true},
        PlayCase{"our free kick in our area is the goalie's", "free_kick_l", 100, -45, 0, 9, false},
        PlayCase{"our goal kick at the goal area line", "goal_kick_l", 100, -44, 2, 7, true},
        PlayCase{"our goal kick from deep", "goal_kick_l", 100, -47, 0, 7, false},
        PlayCase{"our goal kick from aside", "goal_kick_l", 100, -44, 5, 7, false},
        PlayCase{"our kick-in before half time kills time", "kick_in_l", 2950, -10, 30, 3, false},
        PlayCase{"our kick-in well before half time", "kick_in_l", 2900, -10, 30, 3, true},
        PlayCase{"our kick-in before full time", "kick_in_l", 5950, -10, 30, 3, false},
        PlayCase{"our kick-in in their half never kills time", "kick_in_l", 2950, 10, 30, 3, true},
        PlayCase{"an unknown word", "no_such_mode", 100, 10, 0, -1, false}));

// A ball rolling in midfield after a set play of the other side that was
// never followed by play_on is in play; not in the update in which the play
// state changed.
TEST_F(RulesTest, AMovingBallInMidfieldMeansPlayOn)
{
    // The first update is the one in which the play state changes to the other side's free kick,
    // so a moving ball cannot count yet and the agent stays out of play.
    word("free_kick_r");
    body(1, 1);
    sight(RulesPose{-20, 0, 0}, 1);
    ballWithChanges(-10, 0, -1, 0);
    update();
    EXPECT_EQ(10, wm().playState);
    EXPECT_FALSE(wm().playing);

    body(1, 2);
    sight(RulesPose{-20, 0, 0}, 2);
    ballWithChanges(-10, 0, -1, 0);
    update();
    // A one-cycle change of 1 in the ball's position is read as a speed of 1 / 0.94, about 1.064,
    // which is enough for the rules to declare play on.
    EXPECT_NEAR(1 / 0.94, wm().ballVel.mag(), 0.01);
    EXPECT_EQ(17, wm().playState);
    EXPECT_TRUE(wm().playing);

    // A still ball does not.
    word("free_kick_r");
    body(1, 3);
    sight(RulesPose{-20, 0, 0}, 3);
    ballWithChanges(-10, 0, 0, 0);
    update();
    update();
    EXPECT_EQ(10, wm().playState);
}

TEST_F(RulesTest, AGoalCountsOnceForTheSideThatScored)
{
    body();
    sight(RulesPose{0, 0, 0}, 10);
    word("goal_l_1");
    update();
    EXPECT_EQ(1, wm().goalDifference);
    EXPECT_TRUE(wm().playStateChanged);
    // Repeating the same word must not add the goal again, and it clears the changed flag.
    update();
    EXPECT_EQ(1, wm().goalDifference);
    EXPECT_FALSE(wm().playStateChanged);

    // A different word in between lets the next goal word count as new; the other side's goal
    // brings the difference back from 1 to 0.
    word("kick_off_r");
    update();
    word("goal_r_1");
    update();
    EXPECT_EQ(0, wm().goalDifference);
}

// What the rules remember between updates belongs to one agent: a second
// agent's first goal counts although the first agent saw the same word last.
TEST_F(RulesTest, ASecondAgentStartsWithItsOwnMemory)
{
    body();
    sight(RulesPose{0, 0, 0}, 10);
    word("goal_l_1");
    update();
    ASSERT_EQ(1, wm().goalDifference);

    // A second, separately built agent reading the same pool and the same goal word must still
    // count the goal, so the memory of the last word cannot be shared between agents.
    ServerLink otherLink;
    fillFormationTables(otherLink.params);
    RulesAgent other(&otherLink.params);
    EnvObjPool* otherOwn = other.wm->pool;
    other.wm->pool = &see.pool;
    other.playMode = "goal_l_1";
    other._updateRules();
    EXPECT_EQ(1, other.wm->goalDifference);
    // The agent is given back the pool it was built with once the check is done.
    other.wm->pool = otherOwn;
}

struct TakerCase {
    // The init reply; its number is the agent's uniform number.
    const char* reply;
    // How many penalty setups have been heard before this word.
    int setups;
    const char* word;
    // The role expected after the update; 3 marks the kick taker.
    int role;
    int playState;
};

TEST(PenaltyTakers, TheUniformNumberNextToTheSetupCountTakesTheKick)
{
    const TakerCase cases[] = {
        {"(init l 2 before_kick_off)", 5, "penalty_ready_l", 3, 17},
        {"(init l 3 before_kick_off)", 5, "penalty_taken_l", 3, 17},
        {"(init l 3 before_kick_off)", 5, "penalty_setup_l", 3, 27},
        {"(init l 3 before_kick_off)", 5, "penalty_ready_r", 3, 30},
        {"(init l 4 before_kick_off)", 5, "penalty_ready_l", 4, 29},
        {"(init l 2 before_kick_off)", 0, "penalty_ready_l", 2, 29},
    };
    for (const TakerCase& c : cases) {
        SCOPED_TRACE(std::string(c.reply) + " " + c.word);
        // The second argument is passed as given for every row; only the reply and the setup count
        // differ.
        ServerLink link(c.reply, "16 2 3 4 5 6 7 8 9 10 11\n");
        fillFormationTables(link.params);
        RulesAgent agent(&link.params);
        WmFixture see;
        EnvObjPool* own = agent.wm->pool;
        agent.wm->pool = &see.pool;
        agent.wm->penaltySetups = c.setups;
        agent.playMode = c.word;
        // Read before the update so that agents that do not become the taker can be checked to
        // keep their chase attempt unchanged, while the taker's is set to 200.
        const double chase = agent.wm->chaseAttempt;
        agent._updateRules();
        EXPECT_EQ(c.role, agent.wm->role);
        EXPECT_EQ(c.playState, agent.wm->playState);
        EXPECT_EQ(c.role == 3 ? 200 : chase, agent.wm->chaseAttempt);
        agent.wm->pool = own;
    }
}

// --- The goalie's home -------------------------------------------------------------

TEST_F(GoalieRulesTest, TheGoalieStaysOnItsGoalMouthWhereverTheBallIs)
{
    // Runs over a 9 by 9 grid of ball positions, each with a fresh sight cycle so every update
    // reads a new perception.
    ASSERT_EQ(WorkingMemory::GOALIE_ROLE, wm().role);
    word("play_on");
    int time = 1;
    for (float bx : {-52.0f, -50.0f, -45.0f, -40.0f, -30.0f, -10.0f, 0.0f, 20.0f, 50.0f}) {
        for (float by : {-34.0f, -20.0f, -8.0f, -3.0f, 0.0f, 3.0f, 8.0f, 20.0f, 34.0f}) {
            SCOPED_TRACE(::testing::Message() << "ball " << bx << " " << by);
            body(1, time);
            sight(RulesPose{-50, 0, 0}, time++);
            ballAtUnknownSpeed(bx, by);
            update();
            EXPECT_LE(std::fabs(wm().home.y), 6.51f);
            EXPECT_GE(wm().home.x, -52.5f);
            // Home never goes past the ball toward the field, so with the ball at x -52 home must
            // stay at or behind -52.
            EXPECT_LE(wm().home.x, bx);
            // On the line from behind the goal to the ball, unless pushed
            // to a post.
            if (std::fabs(wm().home.y) < 6.5f && wm().home.x > -52) {
                // Expected y on the straight line from the point GOAL_BUFFER behind the goal line
                // centre to the ball, scaled to home's x. Rows where home is pushed to a post or
                // to x -52 or beyond skip this check.
                const double along =
                    by / (52.5 + bx + GOAL_BUFFER) * (wm().home.x + 52.5 + GOAL_BUFFER);
                EXPECT_NEAR(along, wm().home.y, 1e-3);
            }
        }
    }
}

TEST_F(GoalieRulesTest, AtItsGoalKickTheGoalieGoesToTheBallOrBehindIt)
{
    struct Case {
        const char* name;
        RulesPose pose;
        float bx, by;
        Point home;
    };
    // A ball deep in the area makes the ball itself home; a ball at x -42 is too far out, so home
    // falls back to (-48, 0). With the goalie at -45 and the ball behind it at -47, home is (-53,
    // 0).
    const Case cases[] = {
        {"ball in front, deep", {-50, 0, 0}, -47, 5, {-47, 5}},
        {"ball in front, at the area's front", {-50, 0, 0}, -42, 5, {-48, 0}},
        {"ball behind the goalie's back", {-45, 0, 0}, -47, 5, {-53, 0}},
    };
    int time = 1;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        word("goal_kick_l");
        body(1, time);
        sight(c.pose, time++);
        ballAtUnknownSpeed(c.bx, c.by);
        update();
        EXPECT_NEAR(c.home.x, wm().home.x, 1e-3);
        EXPECT_NEAR(c.home.y, wm().home.y, 1e-3);
    }
}

TEST_F(GoalieRulesTest, InTheShootOutTheGoalieWaitsBesideTheGoal)
{
    // One setup heard is enough for the goalie to wait at (-54, -21.5) during the own side's
    // setup.
    wm().penaltySetups = 1;
    word("penalty_setup_l");
    body(1, 100);
    sight(RulesPose{-50, 0, 0}, 100);
    update();
    EXPECT_EQ(-54, wm().home.x);
    EXPECT_EQ(-21.5, wm().home.y);

    // The other side's kick is play for the goalie.
    word("penalty_taken_r");
    update();
    EXPECT_EQ(17, wm().playState);
}

TEST_F(GoalieRulesTest, HoldingTheBallTheGoalieLowersItsPassTolerance)
{
    struct Case {
        int holdCount;
        int coachNumber;
        int tolerance;
    };
    // Rows run in this order on the same cycle 100, so each row's hold count and coach number
    // replace the previous ones before its update.
    const Case cases[] = {
        {60, -100, 7},  // 59 / 5 - 4
        {30, -100, 3},  // 29 / 5 - 4 = 1, raised to 3
        {30, 98, 2},    // the coach spoke just now
        {50, 98, 5},    // too early for the coach's word to count
        {1, -100, 0},   // the count runs out
        {0, -100, 0},
    };
    body(1, 100);
    word("play_on");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.holdCount);
        sight(RulesPose{-50, 0, 0}, 100);
        wm().goalieHoldCount = c.holdCount;
        agent.coachMessageNumber = c.coachNumber;
        update();
        EXPECT_EQ(c.tolerance, wm().passTolerance);
    }
}

// --- The offside line ---------------------------------------------------------------

struct OffsideCase {
    // Used only to name the case in failure output.
    const char* name;
    // The agent's own x; it faces the opponent goal with y 0.
    float x;
    std::vector<Point> opponents;
    bool ballSeen;
    Point ball;
    double line;
    bool offside;
    // The offside inertia the update is expected to leave: 10 where the agent is not caught, and 6
    // in the two rows where the line falls at or just ahead of its own position.
    int inertia;
};

void PrintTo(const OffsideCase& c, std::ostream* os)
{
    *os << c.name;
}

class OffsideLine : public RulesTest, public ::testing::WithParamInterface<OffsideCase> {};

// The check is armed before the update and must be cleared by it. Each row also expects exactly
// one change back to the normal view. Worked row: from x 20, opponents at 10, 35 and 30 give a
// deepest at 35 and a second at 30, so the line is 30. When a seen ball lies beyond them, it gives
// the line instead (45).
TEST_P(OffsideLine, IsTheSecondDeepestOpponentOrTheBall)
{
    const OffsideCase& c = GetParam();
    word("play_on");
    body(1, 50);
    sight(RulesPose{c.x, 0, 0}, 50);
    int unum = 1;
    for (const Point& p : c.opponents)
        see.addOpponentAt(unum++, p.x, p.y);
    if (c.ballSeen)
        ballAtUnknownSpeed(c.ball.x, c.ball.y);
    wm().offsideCheck = true;
    update();
    EXPECT_NEAR(c.line, wm().offsideLine, 1e-3);
    EXPECT_EQ(c.offside, wm().offside);
    EXPECT_EQ(c.inertia, wm().offsideInertia);
    EXPECT_FALSE(wm().offsideCheck);
    const std::vector<std::string> sent = wire();
    EXPECT_EQ(std::vector<std::string>{"(change_view normal high)"}, sent);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, OffsideLine,
    ::testing::Values(
        OffsideCase{"two ahead", 20, {{10, 0}, {35, 5}, {30, -3}}, false, {0, 0}, 30, false, 10},
        OffsideCase{"the ball beyond them", 20, {{40, 0}, {30, 0}}, true, {45, 0}, 45, false, 10},
        OffsideCase{"one ahead, ball behind", 20, {{30, 0}}, true, {15, 0}, 20, true, 6},
        OffsideCase{"one ahead, ball ahead", 20, {{30, 0}}, true, {25, 0}, 25, false, 10},
        OffsideCase{
            "none ahead just behind the half-way line", -1, {}, false, {0, 0}, -0.5, false, 6},
        OffsideCase{"none ahead in the own half", -5, {}, false, {0, 0}, -5, false, 10}));

// When the line is not measured, the armed check stays armed, the inertia only counts down from 4
// to 3 and the line keeps its old value 0.
TEST_F(RulesTest, TheLineIsMeasuredOnlyFacingTheGoalWithNothingQueued)
{
    struct Case {
        const char* name;
        double orientation;
        bool queued;
    };
    const Case cases[] = {{"turned away", 30, false}, {"busy", 0, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        word("play_on");
        body(1, 50);
        sight(RulesPose{20, 0, c.orientation}, 50);
        see.addOpponentAt(1, 30, 0);
        see.addOpponentAt(2, 35, 0);
        // The queue is always touched under its own mutex, here and below.
        if (c.queued) {
            ScopedLock lock(agent.mainQueue().mutex);
            agent.mainQueue().insertAtBack("(dash 50.00)");
        }
        wm().offsideCheck = true;
        wm().offsideInertia = 4;
        wm().offsideLine = 0;
        update();
        EXPECT_TRUE(wm().offsideCheck);
        EXPECT_EQ(3, wm().offsideInertia);
        EXPECT_EQ(0, wm().offsideLine);
        // Emptied after each row so the next row starts with nothing queued; at the end nothing
        // may have been sent.
        ScopedLock lock(agent.mainQueue().mutex);
        agent.mainQueue().removeAll();
    }
    EXPECT_TRUE(wire().empty());
}

// --- Aggression and pass tolerance ----------------------------------------------------

TEST_F(RulesTest, LateAndJustBehindTheTeamGetsAggressive)
{
    struct Case {
        int time;
        int goalDifference;
        double factor;
    };
    // Only late in the game (4600, not 4400) and exactly one or two goals behind raises
    // aggression: two behind doubles it and one behind keeps it. Three behind, level or ahead
    // halves it, as does any difference earlier in the game.
    const Case cases[] = {{4600, -2, 2},   {4600, -1, 1},  {4600, -3, 0.5},
                          {4400, -2, 0.5}, {4600, 0, 0.5}, {4600, 1, 0.5}};
    word("play_on");
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.time << " " << c.goalDifference);
        body(1, c.time);
        sight(RulesPose{0, 0, 0}, c.time);
        wm().goalDifference = c.goalDifference;
        update();
        EXPECT_DOUBLE_EQ(c.factor * AGGRESSION, wm().aggression);
    }
}

TEST_F(RulesTest, PassToleranceFallsNearTheOpponentGoal)
{
    struct Case {
        float x, y;
        double aggression;
        int tolerance;
    };
    const Case cases[] = {
        {0, 0, 2.5, -1}, {35, 0, 0, -1},   {35, 0, 2.5, -4}, {40, 25, 0, -7}, {40, 25, 2.5, -4},
        {45, 0, 0, -1},  {45, 0, 2.5, -7}, {48, 0, 0, -7},   {48, 19, 0, -1},
    };
    // The base tolerance is held at 0 while this setting is in scope, so each expected value is
    // the adjustment alone.
    ScopedSetting<int> tolerance(PASS_TOLERANCE, 0);
    word("play_on");
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.x << " " << c.y << " " << c.aggression);
        body(1, 10);
        sight(RulesPose{c.x, c.y, 0}, 10);
        wm().aggression = c.aggression;
        update();
        EXPECT_EQ(c.tolerance, wm().passTolerance);
    }
}

// --- Directions and an unknown pose ---------------------------------------------------

TEST_F(RulesTest, TheGoalDirectionIsRelativeToTheBodyAndFolded)
{
    struct Case {
        RulesPose pose;
        double goalDir;
    };
    // The goal centre is at (52.5, 0). From (42.5, 10) it lies at atan2(-10, 10) = -45 in the
    // field, less the body's 0 or 90. From (42.5, -10) it lies at 45 in the field, and facing -170
    // that is 215, folded into -145.
    const Case cases[] = {
        {{42.5f, 10, 0}, -45},
        {{42.5f, 10, 90}, -135},
        {{42.5f, -10, -170}, -145},  // 45 + 170 folded
        {{0, 0, 0}, 0},
    };
    word("play_on");
    for (const Case& c : cases) {
        body();
        sight(c.pose, 10);
        update();
        EXPECT_NEAR(c.goalDir, wm().goalDir, 1e-3);
        EXPECT_NEAR(std::hypot(52.5 - c.pose.x, c.pose.y), wm().goalDist, 1e-3);
    }
}

TEST_F(RulesTest, WithoutAnOrientationTheGoalAndClearDirectionsAreUnknown)
{
    word("play_on");
    body();
    sight(RulesPose{10, 5, 0}, 10);
    update();
    // From (10, 5) the goal centre lies at atan2(-5, 42.5), about -6.71 degrees.
    ASSERT_NEAR(-6.71, wm().goalDir, 0.01);

    // No line: the orientation, and with it every direction, is lost.
    sight(RulesPose{10, 5, 0}, 11, false);
    see.addBall(0.5f, 10);
    update();
    ASSERT_TRUE(wm().ballKickable);
    EXPECT_EQ(UNKNOWN, wm().orientation);
    EXPECT_EQ(UNKNOWN, wm().goalDir);
    EXPECT_EQ(UNKNOWN, wm().clearDir);
    EXPECT_EQ(UNKNOWN, wm().dribbleLimitLeft);
    EXPECT_EQ(UNKNOWN, wm().dribbleLimitRight);

    // And no kick goes toward them.
    EXPECT_EQ(-1, agent.maxKick(wm().clearDir, ACT_CLEAR));
    EXPECT_EQ(-1, agent.compoundKick(wm().goalDir, ACT_SHOOT));
    ScopedLock lock(agent.mainQueue().mutex);
    EXPECT_EQ(0, agent.mainQueue().count());
}

TEST_F(RulesTest, DeepInTheOwnHalfTheBallIsClearedTowardTheWing)
{
    struct Case {
        RulesPose pose;
        double clearDir;
    };
    // From (-40, 5) the clear goes to a point 29.5 ahead in x and 22.2 further out toward the near
    // touch line; from (-40, -5) the mirrored point, less the body's 90. At x -30 the clear goes
    // to the opponent goal centre instead, 82.5 ahead and 5 across. The factor turns radians into
    // degrees.
    const Case cases[] = {
        {{-40, 5, 0}, std::atan2(22.2, 29.5) * 57.29577951308232},
        {{-40, -5, 90}, std::atan2(-22.2, 29.5) * 57.29577951308232 - 90},
        {{-30, 5, 0}, std::atan2(-5, 82.5) * 57.29577951308232},  // toward the goal
    };
    word("play_on");
    for (const Case& c : cases) {
        body();
        sight(c.pose, 10);
        see.addBall(0.5f, 0);
        update();
        EXPECT_NEAR(c.clearDir, wm().clearDir, 1e-3);
    }
}

TEST_F(RulesTest, TheBallsHalfIsForgottenAfterSomeUpdatesWithoutIt)
{
    word("play_on");
    body();
    sight(RulesPose{0, 0, 0}, 10);
    ballAtUnknownSpeed(-10, 0);
    update();
    ASSERT_TRUE(wm().ballInOwnHalf);
    // Each update without the ball keeps the half for possessionInertia updates; the jump to cycle
    // 20 then makes the rules drop both halves.
    for (int i = 0; i < wm().possessionInertia; i++) {
        sight(RulesPose{0, 0, 0}, 11 + i);
        update();
        EXPECT_TRUE(wm().ballInOwnHalf) << i;
    }
    sight(RulesPose{0, 0, 0}, 20);
    update();
    EXPECT_FALSE(wm().ballInOwnHalf);
    EXPECT_FALSE(wm().ballInEnemyHalf);
}

TEST_F(RulesTest, AnUnseenBallIsPlacedWhereItWasLastSeen)
{
    word("play_on");
    body();
    sight(RulesPose{0, 0, 0}, 10);
    ballAtUnknownSpeed(0, 10);
    update();
    sight(RulesPose{0, 0, 0}, 14);
    update();
    // Last seen at cycle 10 and asked about at 14, so unseen for 4 cycles, and the ball is
    // reported at its last seen place, (0, 10), 10 away.
    EXPECT_EQ(4, wm().ballUnseenFor);
    EXPECT_NEAR(10, wm().ballDist, 1e-3);
    // Straight across from the agent: 90 degrees, not 0.
    EXPECT_NEAR(90, wm().ballDir, 1e-3);
}

// --- Small rules ------------------------------------------------------------------------

TEST_F(RulesTest, ACollisionIsKeptOnlyWithTheBallAndAnOpponentClose)
{
    struct Case {
        const char* name;
        float ballDist;
        bool opponent;
        bool kept;
    };
    // Only a ball at 0.4 with an opponent at 1.0 keeps the flag; a ball at 0.8 or no opponent
    // clears it.
    const Case cases[] = {{"both close", 0.4f, true, true},
                          {"no opponent", 0.4f, false, false},
                          {"ball too far", 0.8f, true, false}};
    word("play_on");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        body();
        sight(RulesPose{0, 0, 0}, 10);
        see.addBall(c.ballDist, 0);
        if (c.opponent)
            see.addOpponent(5, 1.0f, 90);
        wm().collision = true;
        update();
        EXPECT_EQ(c.kept, wm().collision);
    }
}

TEST_F(RulesTest, ANewPlayerTypeRecomputesTheTravelTablesOnce)
{
    // With the player decay at 0.5, the expected table entry 1.5 is 1 + 0.5.
    ScopedSetting<float> decay(PLAYER_DECAY, 0.5f);
    word("play_on");
    body();
    sight(RulesPose{0, 0, 0}, 10);
    agent.heteroType = 3;
    update();
    EXPECT_EQ(3, wm().playerType);
    EXPECT_DOUBLE_EQ(1.5, wm().selfTravel[2]);

    // Overwriting the table and updating again with the same player type must leave 99, so the
    // tables are rebuilt only when the type changes.
    wm().selfTravel[2] = 99;
    update();
    EXPECT_EQ(99, wm().selfTravel[2]);
}

TEST_F(RulesTest, TheAgentAndTheBallInTheOwnAreaArmTheGoalieCatch)
{
    word("play_on");
    body();
    sight(RulesPose{-45, 0, 0}, 10);
    ballAtUnknownSpeed(-44, 1);
    update();
    EXPECT_TRUE(agent.inPenaltyArea);

    // Moving the ball out to x -30 clears the flag while the previous value stays in
    // inPenaltyAreaBefore.
    sight(RulesPose{-45, 0, 0}, 11);
    ballAtUnknownSpeed(-30, 1);
    update();
    EXPECT_FALSE(agent.inPenaltyArea);
    EXPECT_TRUE(wm().inPenaltyAreaBefore);
}

TEST_F(RulesTest, TheAvoidanceWaitsOnlyForABallJustAhead)
{
    ScopedSetting<int> wait(AVOID_WAIT, 1);
    struct Case {
        float bx;
        bool wait;
    };
    word("play_on");
    // With AVOID_WAIT at 1, only the ball 2 ahead makes the agent wait; 2 behind or 3 ahead does
    // not.
    for (const Case& c : {Case{2, true}, Case{-2, false}, Case{3, false}}) {
        body();
        sight(RulesPose{0, 0, 0}, 10);
        ballAtUnknownSpeed(c.bx, 0);
        update();
        EXPECT_EQ(c.wait, agent.avoidWait) << c.bx;
    }
}

// --- The ball's interception ----------------------------------------------------------

TEST_F(RulesTest, ABallComingTowardTheAgentCanBeIntercepted)
{
    word("play_on");
    body(1, 10);
    sight(RulesPose{0, 0, 0}, 10);
    // A ball 10 ahead moving back toward the agent by 1 per cycle; the intercept point lies
    // straight ahead, within 10 and within 10 cycles.
    ballWithChanges(10, 0, -1, 0);
    update();
    ASSERT_NEAR(1 / 0.94, wm().ballVel.mag(), 0.01);
    EXPECT_TRUE(wm().interceptable);
    EXPECT_LT(wm().interceptVector.mag(), 10);
    EXPECT_NEAR(0, wm().interceptVector.head(), 1e-6);
    EXPECT_LE(wm().interceptCycles, 10);

    // Outside play_on a field player does not search.
    word("kick_in_l");
    update();
    EXPECT_FALSE(wm().interceptable);

    // Nor with the ball at its feet.
    word("play_on");
    body(1, 11);
    sight(RulesPose{0, 0, 0}, 11);
    // A ball at 0.5 is kickable, which also clears the flag.
    ballWithChanges(0.5f, 0, -0.2f, 0);
    update();
    ASSERT_TRUE(wm().ballKickable);
    EXPECT_FALSE(wm().interceptable);
}

// --- The opponent goalie -------------------------------------------------------------

TEST_F(RulesTest, TheOpponentGoalieIsForgottenWhereItIsNoLongerSeen)
{
    word("play_on");
    body(1, 10);
    sight(RulesPose{30, 0, 0}, 10);
    // The goalie mark is placed at (50, 5) as seen from (30, 0), about 20.6 away.
    see.addPlayer("Beta", 1, see.distanceTo(50, 5), see.directionTo(50, 5), WmFixture::UNKNOWN,
                  WmFixture::UNKNOWN, true);
    update();
    EXPECT_NEAR(50, wm().enemyGoaliePos.x_val(), 1e-3);
    EXPECT_NEAR(5, wm().enemyGoaliePos.y_val(), 1e-3);
    EXPECT_EQ(0, wm().enemyGoalieAge);

    // Looking away it is kept, and grows older.
    body(1, 13);
    sight(RulesPose{30, 0, 180}, 13);
    update();
    EXPECT_EQ(3, wm().enemyGoalieAge);
    EXPECT_NEAR(50, wm().enemyGoaliePos.x_val(), 1e-3);

    // Looking where it was, without seeing it: it is gone.
    body(1, 14);
    // Facing 0 again, its old place is in view and nothing is seen there, so the position becomes
    // unknown.
    sight(RulesPose{30, 0, 0}, 14);
    update();
    EXPECT_EQ(UNKNOWN, wm().enemyGoaliePos.mag());
}

// --- View changes ----------------------------------------------------------------------

TEST_F(RulesTest, AWideViewReturnsToNormalOneUpdateAfterItIsArmed)
{
    word("play_on");
    agent.viewSynchronised = true;
    body(2, 10);
    sight(RulesPose{0, 0, 0}, 10);
    // Disarmed first: the first update only arms the reset and sends nothing; the second sends the
    // normal view.
    wm().viewResetArmed = false;
    update();
    EXPECT_TRUE(wm().viewResetArmed);
    EXPECT_TRUE(wire().empty());
    update();
    EXPECT_EQ(std::vector<std::string>{"(change_view normal high)"}, wire());

    // Not while an intercept or an offside check needs the view.
    {
        // A queued intercept keeps the wide view through this update.
        ScopedLock lock(agent.mainQueue().mutex);
        agent.mainQueue().insertAtBack("(dash 50.00)", ACT_INTERCEPT);
    }
    update();
    // A pending offside check with no inertia left also keeps the view, even with the queue
    // emptied and the body turned to 90.
    wm().offsideCheck = true;
    wm().offsideInertia = 0;
    {
        ScopedLock lock(agent.mainQueue().mutex);
        agent.mainQueue().removeAll();
    }
    sight(RulesPose{0, 0, 90}, 11);
    update();
    EXPECT_TRUE(wire().empty());

    // Nor before the view is synchronised.
    agent.viewSynchronised = false;
    wm().offsideCheck = false;
    update();
    EXPECT_TRUE(wire().empty());
}

TEST_F(GoalieRulesTest, TheGoalieNarrowsItsViewForABallCloseInPlay)
{
    struct Case {
        const char* name;
        const char* word;
        float ballDist;
        bool narrows;
    };
    // Only a close ball in play narrows the view; a far ball or a close ball before a kick-off
    // sends nothing narrow.
    const Case cases[] = {{"close in play", "play_on", 2.5f, true},
                          {"far in play", "play_on", 10, false},
                          {"close before a kick-off", "kick_off_l", 2.5f, false}};
    int time = 10;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        word(c.word);
        body(1, time);
        sight(RulesPose{-50, 0, 0}, time++);
        see.addBall(c.ballDist, 0);
        update();
        const std::vector<std::string> sent = wire();
        EXPECT_EQ(c.narrows, sent == std::vector<std::string>{"(change_view narrow high)"});
    }
}

}  // namespace
