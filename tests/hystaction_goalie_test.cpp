// The goalie's actions with the ball in its hands or at its feet, and the
// field players' lining up behind the ball for a set piece: the plans they
// queue, what they send at once, and when they step aside.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "hystaction.h"
#include "action_fixture.h"
#include "refmsgs.h"
#include "tvkconfig.h"
#include "wm_fixture.h"

namespace {

const char* const WAIT = "(turn 0.00)";
const char* const HALF_DASH = "(dash 22.50)";
const char* const WIDE = "(change_view wide high)";

using Plan = std::vector<Queued>;
using Texts = std::vector<std::string>;

// A command queued before the action, so that a flush shows.
const Queued EARLIER = {"(dash 1.00)", -1};

// The tropistic layer's flag that agent and ball are in the own penalty
// area, set as its catch reaction would; reached through a member pointer,
// since the shared action fixture does not open it.
struct PenaltyAreaFlag : ActionAgent {
    static bool TropisticAgent::*member() { return &PenaltyAreaFlag::inPenaltyArea; }
};

class GoalieTest : public ActionTest {
protected:
    GoalieTest()
    {
        wm.role = WorkingMemory::GOALIE_ROLE;
        wm.homeBuffer = GOALIE_HOME_BUFFER;
        wm.playState = 0;
        pose(-45, 0, 0);
        body();
    }

    std::string neck() const { return agent.pendingNeckCmd.c_str(); }
    void inPenaltyArea(bool on) { agent.*PenaltyAreaFlag::member() = on; }

    void earlierPlan() { queueTagged(EARLIER.text.c_str(), EARLIER.tag); }

    // The goalie holds the ball during its own free kick.
    void holding(int play = 9)
    {
        wm.playState = play;
        if (wm.ball == nullptr)
            ball(0.3f, 0);
        wm.ballKickable = true;
        wm.ownGoalieCatch = true;
    }
};

// --- CatchBall -------------------------------------------------------------

struct CatchCase {
    const char* name;
    float dist;
    float dir;
    bool velocityKnown;
    double pathAhead;  // |first ballPath entry|
    bool inAreaBefore;
    bool inArea;
    double relHeading;      // of ballRelVel
    const char* catchText;  // null: no catch
};

class Catching : public GoalieTest, public ::testing::WithParamInterface<CatchCase> {};

// Whatever happens the queue is emptied and the answer is 19, so that no
// later action runs in this decision.
TEST_P(Catching, CatchesOnlyAFastOrAnEnteringBallButAlwaysTakesTheDecision)
{
    const CatchCase& c = GetParam();
    wm.playState = PLAY_ON;
    ball(c.dist, c.dir);
    wm.ballVel = c.velocityKnown ? Vector(1.5, 180) : Vector(WorkingMemory::UNKNOWN, 0);
    wm.ballPath[0] = Vector(c.pathAhead, c.dir);
    wm.inPenaltyAreaBefore = c.inAreaBefore;
    inPenaltyArea(c.inArea);
    wm.ballRelVel = Vector(1, c.relHeading);
    earlierPlan();

    EXPECT_EQ(ACT_CATCH_BALL, agent.CatchBall());
    EXPECT_TRUE(queue().empty());
    Texts expected;
    if (c.catchText != nullptr)
        expected = {c.catchText, "(change_view narrow high)"};
    EXPECT_EQ(expected, wire());
}

// The lead: atan2(0.25, 1) = 14.036 degrees beyond the ball, on the side it
// moves to, after half a degree more.
INSTANTIATE_TEST_SUITE_P(
    HystereticAgent, Catching,
    ::testing::Values(
        CatchCase{"FastBallAtTwoMetres", 2.0f, 10, true, 2.5, true, true, 30, "(catch 24.54)"},
        CatchCase{"FastBallMovingTheOtherWay", 2.0f, 10, true, 2.5, true, true, -30,
                  "(catch -3.54)"},
        CatchCase{"SlowPathAtTwoMetres", 2.0f, 10, true, 1.9, false, true, 30, nullptr},
        CatchCase{"UnknownVelocityAtTwoMetres", 2.0f, 10, false, 2.5, false, false, 30, nullptr},
        CatchCase{"EnteringTheArea", 1.9f, -10, false, 0, false, true, -20, "(catch -24.54)"},
        CatchCase{"AlreadyInTheArea", 1.9f, -10, false, 0, true, true, -20, nullptr},
        CatchCase{"OutsideTheArea", 1.9f, -10, false, 0, false, false, -20, nullptr},
        CatchCase{"BeyondReach", 2.1f, 10, true, 2.5, false, true, 30, nullptr}),
    [](const ::testing::TestParamInfo<CatchCase>& info) { return std::string(info.param.name); });

TEST_F(GoalieTest, ACatchKeepsAWideViewAsItIs)
{
    body(8000, 1, 0, 2);
    wm.playState = PLAY_ON;
    ball(1.5f, 0);
    inPenaltyArea(true);
    wm.ballRelVel = Vector(1, 10);
    EXPECT_EQ(ACT_CATCH_BALL, agent.CatchBall());
    EXPECT_EQ((Texts{"(catch 14.54)"}), wire());
}

TEST_F(GoalieTest, WithoutASeenBallNothingIsCaughtButTheQueueIsEmptied)
{
    wm.playState = PLAY_ON;
    inPenaltyArea(true);
    earlierPlan();
    EXPECT_EQ(ACT_CATCH_BALL, agent.CatchBall());
    EXPECT_TRUE(queue().empty());
    EXPECT_TRUE(wire().empty());
}

TEST_F(GoalieTest, NoCatchOutsidePlayOnOrOnTheProjectedModel)
{
    ball(1.5f, 0);
    inPenaltyArea(true);
    earlierPlan();
    wm.playState = 9;
    EXPECT_EQ(-1, agent.CatchBall());
    wm.playState = PLAY_ON;
    wm.projected = true;
    EXPECT_EQ(-1, agent.CatchBall());
    EXPECT_EQ(Plan{EARLIER}, queue());
    EXPECT_TRUE(wire().empty());
}

// --- GoalieTurn and GoalieWide ----------------------------------------------

TEST_F(GoalieTest, TheTurnUpTheFieldWaitsACycleFirst)
{
    body(8000, 1, 30, 1);
    pose(-45, 0, -40);
    earlierPlan();
    EXPECT_EQ(ACT_GOALIE_TURN, agent.GoalieTurn());
    EXPECT_EQ((Plan{{WAIT, -1}, {"(turn 40.00)", ACT_GOALIE_TURN}}), queue());
    EXPECT_EQ("(turn_neck -30.00)", neck());
}

TEST_F(GoalieTest, TheTurnStepsAside)
{
    for (int tag : {21, 19, 17, 36, 37, 35, 38}) {
        pose(-45, 0, -40);
        queueTagged("(dash 5.00)", tag);
        EXPECT_EQ(-1, agent.GoalieTurn()) << tag;
        queue();
    }
    wm.projected = true;
    EXPECT_EQ(-1, agent.GoalieTurn());
    wm.projected = false;
    pose(-45, 0, -MINTURN);  // up the field within the least turn
    EXPECT_EQ(-1, agent.GoalieTurn());
    wm.toRelative = EnvObj::UNKNOWN;
    EXPECT_EQ(-1, agent.GoalieTurn());
    EXPECT_TRUE(queue().empty());
}

TEST_F(GoalieTest, TheBallInHandWidensANormalViewAndKeepsThePlan)
{
    wm.ballDist = 0.3f;
    earlierPlan();
    EXPECT_EQ(ACT_GOALIE_WIDE, agent.GoalieWide());
    EXPECT_EQ(Plan{EARLIER}, queue());
    EXPECT_EQ(Texts{WIDE}, wire());

    body(8000, 1, 0, 2);
    EXPECT_EQ(-1, agent.GoalieWide());
    body(8000, 1, 0, 0);
    EXPECT_EQ(-1, agent.GoalieWide());
    body(8000, 1, 0, 1);
    wm.ballDist = 0.42f;
    EXPECT_EQ(-1, agent.GoalieWide());
    wm.ballDist = 0.3f;
    queueTagged("(turn 5.00)", ACT_GOALIE_GOAL_KICK_ADJUST);
    EXPECT_EQ(-1, agent.GoalieWide());
    queue();
    BodyInfo* const held = wm.body;
    wm.body = nullptr;
    EXPECT_EQ(-1, agent.GoalieWide());
    wm.body = held;  // the agent deletes it
    EXPECT_EQ(Texts{WIDE}, wire());
}

// --- GoalieClear --------------------------------------------------------------

struct ClearCase {
    const char* name;
    float x, y;
    int rating;
    Vector clearVector;
    int answer;
    const char* kick;  // the three kicks' text
};

class GoalieClearing : public GoalieTest, public ::testing::WithParamInterface<ClearCase> {};

TEST_P(GoalieClearing, KicksThreeTimesFromAFreeKickPoint)
{
    const ClearCase& c = GetParam();
    pose(c.x, c.y, -20);  // up the field is 20 degrees to the left
    wm.clearRating = c.rating;
    wm.clearVector = c.clearVector;
    earlierPlan();
    EXPECT_EQ(c.answer, agent.GoalieClear());
    if (c.answer == -1) {
        EXPECT_EQ(Plan{EARLIER}, queue());
        return;
    }
    EXPECT_EQ((Plan{{WAIT, -1}, {c.kick, -1}, {c.kick, -1}, {c.kick, ACT_GOALIE_CLEAR}}), queue());
}

INSTANTIATE_TEST_SUITE_P(
    HystereticAgent, GoalieClearing,
    ::testing::Values(ClearCase{"RatedClearanceAtTheSidePoint", -38.5f, 7.01f, 12, Vector(2.5, -35),
                                22, "(kick 100.00 -35.00)"},
                      ClearCase{"UnratedGoesUpTheField", -38.5f, 0.5f, WorkingMemory::NO_RATING,
                                Vector(2.5, -35), 22, "(kick 100.00 20.00)"},
                      ClearCase{"UnknownClearanceGoesUpTheField", -38.5f, -7.01f, 12,
                                Vector(WorkingMemory::UNKNOWN, 0), 22, "(kick 100.00 20.00)"},
                      // 3.5 from the centre point and from the side point.
                      ClearCase{"BetweenThePoints", -38.5f, 3.5f, 12, Vector(2.5, -35), -1,
                                nullptr}),
    [](const ::testing::TestParamInfo<ClearCase>& info) { return std::string(info.param.name); });

TEST_F(GoalieTest, NoClearanceTowardAnUnknownDirection)
{
    pose(-38.5f, 0, 0);
    wm.toRelative = EnvObj::UNKNOWN;
    wm.clearRating = WorkingMemory::NO_RATING;
    earlierPlan();
    EXPECT_EQ(-1, agent.GoalieClear());
    EXPECT_EQ(Plan{EARLIER}, queue());
}

TEST_F(GoalieTest, AClearanceGivesWayToACatchOrAPass)
{
    pose(-38.5f, 0, 0);
    for (int tag : {22, 19, 17}) {
        queueTagged("(dash 5.00)", tag);
        EXPECT_EQ(-1, agent.GoalieClear()) << tag;
        queue();
    }
}

// --- MoveBall and AlternativeJump ----------------------------------------------

TEST_F(GoalieTest, TheBallInHandIsCarriedToThePreferredPoint)
{
    holding();
    pose(-45, 3, 30);
    wm.sidePreference = 1;
    wm.sidePreferenceRepeats = 5;
    wm.jumps = -1;
    earlierPlan();
    EXPECT_EQ(ACT_MOVE_BALL, agent.MoveBall());
    EXPECT_EQ((Plan{{WAIT, -1}, {"(turn -30.00)", -1}, {"(move -38.50 7.01)", ACT_MOVE_BALL}}),
              queue());
    EXPECT_EQ(Texts{WIDE}, wire());
    EXPECT_EQ(1, wm.jumps);
    EXPECT_EQ(60, wm.goalieHoldCount);
    EXPECT_EQ(0, wm.sidePreferenceRepeats);
}

TEST_F(GoalieTest, TheMoveWaitsForASteadyPreference)
{
    holding();
    wm.sidePreferenceRepeats = 4;
    wm.jumps = -1;
    earlierPlan();
    EXPECT_EQ(-1, agent.MoveBall());
    EXPECT_EQ(Plan{EARLIER}, queue());
    EXPECT_TRUE(wire().empty());
    EXPECT_EQ(-1, wm.jumps);
    EXPECT_EQ(4, wm.sidePreferenceRepeats);
}

TEST_F(GoalieTest, AGoalieAlreadyAtAPointStartsTheFreeKickThere)
{
    holding();
    pose(-38.5f, -6, 0);
    wm.sidePreferenceRepeats = 9;
    wm.jumps = -1;
    EXPECT_EQ(-1, agent.MoveBall());
    EXPECT_EQ(0, wm.jumps);
    EXPECT_EQ(60, wm.goalieHoldCount);
    EXPECT_EQ(9, wm.sidePreferenceRepeats);
    EXPECT_TRUE(queue().empty());

    // Once arrived by a move, the count of moves stands.
    wm.jumps = 1;
    wm.goalieHoldCount = 40;
    EXPECT_EQ(-1, agent.MoveBall());
    EXPECT_EQ(1, wm.jumps);
    EXPECT_EQ(40, wm.goalieHoldCount);
}

// Only the own side's free kick counts.
TEST_F(GoalieTest, TheMoveNeedsTheOwnFreeKick)
{
    struct {
        int play;
        char side;
        int answer;
    } cases[] = {{9, 'l', 30}, {10, 'r', 30}, {10, 'l', -1}, {9, 'r', -1}, {PLAY_ON, 'l', -1}};
    for (const auto& c : cases) {
        holding(c.play);
        wm.side = c.side;
        wm.sidePreferenceRepeats = 5;
        EXPECT_EQ(c.answer, agent.MoveBall()) << c.play << c.side;
        queue();
    }
}

// Without a known orientation the goalie moves without turning.
TEST_F(GoalieTest, AnUnknownOrientationTurnsNothingBeforeTheMove)
{
    holding();
    wm.toRelative = EnvObj::UNKNOWN;
    wm.sidePreference = -1;
    wm.sidePreferenceRepeats = 5;
    EXPECT_EQ(ACT_MOVE_BALL, agent.MoveBall());
    EXPECT_EQ((Plan{{WAIT, -1}, {WAIT, -1}, {"(move -38.50 -7.01)", ACT_MOVE_BALL}}), queue());
}

TEST_F(GoalieTest, AfterTheMoveOneFurtherJumpIsAllowed)
{
    holding();
    wm.sidePreference = 1;
    wm.sidePreferenceRepeats = 5;
    ASSERT_EQ(ACT_MOVE_BALL, agent.MoveBall());
    queue();
    pose(-38.5f, 7.01f, 10);

    // Still the same side, or a steady preference not yet reached: stay.
    wm.sidePreferenceRepeats = 5;
    EXPECT_EQ(-1, agent.AlternativeJump());
    wm.sidePreference = -1;
    wm.sidePreferenceRepeats = 4;
    EXPECT_EQ(-1, agent.AlternativeJump());

    wm.sidePreferenceRepeats = 5;
    EXPECT_EQ(ACT_ALTERNATIVE_JUMP, agent.AlternativeJump());
    EXPECT_EQ(
        (Plan{{WAIT, -1}, {"(turn -10.00)", -1}, {"(move -38.50 -7.01)", ACT_ALTERNATIVE_JUMP}}),
        queue());
    EXPECT_EQ(2, wm.jumps);
    EXPECT_EQ(0, wm.sidePreferenceRepeats);
    EXPECT_EQ((Texts{WIDE, WIDE}), wire());

    pose(-38.5f, -7.01f, 0);
    wm.sidePreference = 0;
    wm.sidePreferenceRepeats = 5;
    EXPECT_EQ(-1, agent.AlternativeJump());
    EXPECT_TRUE(queue().empty());
}

TEST_F(GoalieTest, NoJumpBeforeTheFirstMoveOrWithoutTheBall)
{
    holding();
    pose(-38.5f, 0, 0);
    wm.sidePreference = 1;
    wm.sidePreferenceRepeats = 5;
    wm.jumps = -1;
    EXPECT_EQ(-1, agent.AlternativeJump());
    wm.jumps = 1;
    wm.ownGoalieCatch = false;
    EXPECT_EQ(-1, agent.AlternativeJump());
    wm.ownGoalieCatch = true;
    wm.projected = true;
    EXPECT_EQ(-1, agent.AlternativeJump());
    wm.projected = false;
    queueTagged("(dash 5.00)", ACT_ALTERNATIVE_JUMP);
    EXPECT_EQ(-1, agent.AlternativeJump());
    queue();
    EXPECT_EQ(ACT_ALTERNATIVE_JUMP, agent.AlternativeJump());
}

// --- GoalieFreeKick and its approach ---------------------------------------------

TEST_F(GoalieTest, TheFreeKickTapsTheBallUpTheField)
{
    holding();
    pose(-38.5f, 7.01f, 30);
    wm.ball->dist = 0.6f;
    wm.jumps = 1;
    earlierPlan();
    EXPECT_EQ(ACT_GOALIE_FREE_KICK, agent.GoalieFreeKick());
    EXPECT_EQ((Plan{{"(kick 0.30 -30.00)", -1}, {"(kick 0.30 -30.00)", ACT_GOALIE_FREE_KICK}}),
              queue());
    EXPECT_EQ(0, wm.jumps);
}

TEST_F(GoalieTest, ABallInHandIsPutDownOnlyAfterTheLastOfSeveralJumps)
{
    holding();
    pose(-38.5f, 0, 0);
    wm.jumps = MAXJUMPS;
    EXPECT_EQ(-1, agent.GoalieFreeKick());
    {
        ScopedSetting<int> multiple(MULTIPLEJUMPS, 1);
        EXPECT_EQ(ACT_GOALIE_FREE_KICK, agent.GoalieFreeKick());
        queue();
        wm.jumps = MAXJUMPS - 1;
        EXPECT_EQ(-1, agent.GoalieFreeKick());
    }
    EXPECT_TRUE(queue().empty());
}

TEST_F(GoalieTest, TheFreeKickStepsAside)
{
    holding();
    wm.ball->dist = 0.6f;
    pose(-35, 0, 0);  // outside the penalty box
    EXPECT_EQ(-1, agent.GoalieFreeKick());
    pose(-40, 21, 0);
    EXPECT_EQ(-1, agent.GoalieFreeKick());
    pose(-40, 0, 0);
    wm.playState = 7;
    EXPECT_EQ(-1, agent.GoalieFreeKick());
    wm.playState = 9;
    wm.ballKickable = false;
    EXPECT_EQ(-1, agent.GoalieFreeKick());
    wm.ballKickable = true;
    wm.toRelative = EnvObj::UNKNOWN;
    EXPECT_EQ(-1, agent.GoalieFreeKick());
    wm.toRelative = 0;
    wm.role = 5;
    EXPECT_EQ(-1, agent.GoalieFreeKick());
    EXPECT_TRUE(queue().empty());
}

TEST_F(GoalieTest, TheApproachTurnsAfterAWaitOrWalksTwoSteps)
{
    wm.playState = 9;
    ball(3, 20);
    EXPECT_EQ(ACT_GOALIE_FREE_KICK_APPROACH, agent.GoalieFreeKickApproach());
    EXPECT_EQ((Plan{{"", -1}, {"(turn 20.00)", ACT_GOALIE_FREE_KICK_APPROACH}}), queue());

    wm.ball->dir = -MINTURN;
    EXPECT_EQ(ACT_GOALIE_FREE_KICK_APPROACH, agent.GoalieFreeKickApproach());
    EXPECT_EQ((Plan{{HALF_DASH, -1}, {HALF_DASH, ACT_GOALIE_FREE_KICK_APPROACH}}), queue());
}

TEST_F(GoalieTest, TheApproachStepsAside)
{
    ball(0.41f, 20);
    EXPECT_EQ(-1, agent.GoalieFreeKickApproach());
    wm.ball->dist = 3;
    wm.ballKickable = true;
    EXPECT_EQ(-1, agent.GoalieFreeKickApproach());
    wm.ballKickable = false;
    pose(-30, 0, 0);
    EXPECT_EQ(-1, agent.GoalieFreeKickApproach());
    pose(-45, 0, 0);
    for (int tag : {38, 36, 37, 35}) {
        queueTagged("(dash 5.00)", tag);
        EXPECT_EQ(-1, agent.GoalieFreeKickApproach()) << tag;
        queue();
    }
    wm.ballSeen = false;
    EXPECT_EQ(-1, agent.GoalieFreeKickApproach());
    wm.ballSeen = true;
    wm.role = 5;
    EXPECT_EQ(-1, agent.GoalieFreeKickApproach());
    EXPECT_TRUE(queue().empty());
}

// --- Goal kick -------------------------------------------------------------------

// From (-45, 0) facing up the field with the ball 0.5 m ahead at rest: the
// ball is to stop at (-40, 0), 4.5 m on, so it leaves at 4.5 x 0.06 = 0.27,
// a kick of 10 that the ball's place (effectiveness 0.95893) makes 10.43.
TEST_F(GoalieTest, TheGoalKickRollsTheBallToTheSpotAndWaits)
{
    wm.playState = 7;
    ball(0.5f, 0);
    earlierPlan();
    EXPECT_EQ(ACT_GOALIE_GOAL_KICK, agent.GoalieGoalKick());
    Plan plan{{"(kick 10.43 0.00)", -1}};
    for (int i = 0; i < 8; i++)
        plan.push_back({WAIT, -1});
    plan.push_back({WAIT, ACT_GOALIE_GOAL_KICK});
    EXPECT_EQ(plan, queue());
}

// A ball still rolling toward the goalie at 0.5 loses 0.47 this cycle: the
// kick must cancel that and add the 0.27 (0.74 / 0.027 = 27.41, 28.58 sent;
// the direction is 0 reached from below).
TEST_F(GoalieTest, TheGoalKickCancelsTheBallsMotion)
{
    wm.playState = 8;
    wm.side = 'r';
    ball(0.5f, 0, Vector(0.5, 180));
    EXPECT_EQ(ACT_GOALIE_GOAL_KICK, agent.GoalieGoalKick());
    EXPECT_EQ((Queued{"(kick 28.58 -0.00)", -1}), queue().front());
}

TEST_F(GoalieTest, TheGoalKickAndItsApproachSplitAtTwoAndAHalfMetres)
{
    wm.playState = 7;
    ball(0.5f, 0);
    wm.ballRel = Vector(3, -40);
    wm.ball->dist = 3;
    pose(-41, 0, 0);  // 2.5 from (-38.5, 0)
    EXPECT_EQ(-1, agent.GoalieGoalKick());
    EXPECT_EQ(-1, agent.GoalieGoalKickAdjust());

    pose(-40, 0, 0);
    EXPECT_EQ(-1, agent.GoalieGoalKick());
    EXPECT_EQ(ACT_GOALIE_GOAL_KICK_ADJUST, agent.GoalieGoalKickAdjust());
    EXPECT_EQ((Plan{{"(turn -40.00)", -1}, {HALF_DASH, ACT_GOALIE_GOAL_KICK_ADJUST}}), queue());
    EXPECT_EQ(20, wm.goalieHoldCount);

    wm.ballRel = Vector(3, 4);
    EXPECT_EQ(ACT_GOALIE_GOAL_KICK_ADJUST, agent.GoalieGoalKickAdjust());
    EXPECT_EQ((Plan{{HALF_DASH, ACT_GOALIE_GOAL_KICK_ADJUST}}), queue());
}

TEST_F(GoalieTest, TheGoalKickStepsAside)
{
    ball(0.5f, 0);
    wm.playState = 8;  // the opponent's goal kick
    EXPECT_EQ(-1, agent.GoalieGoalKick());
    wm.playState = 7;
    wm.orientation = WorkingMemory::UNKNOWN;
    EXPECT_EQ(-1, agent.GoalieGoalKick());
    wm.orientation = 0;
    for (int tag : {38, 36, 37, 35, 17, 18, 22}) {
        queueTagged("(dash 5.00)", tag);
        EXPECT_EQ(-1, agent.GoalieGoalKick()) << tag;
        queue();
    }
    pose(-40, 0, 0);
    wm.ball->dist = 0.3f;  // the adjustment needs a ball out of reach
    EXPECT_EQ(-1, agent.GoalieGoalKickAdjust());
    EXPECT_TRUE(queue().empty());
}

// --- Field players at a set piece --------------------------------------------------

class SetPieceTest : public ActionTest {
protected:
    SetPieceTest()
    {
        wm.role = 7;
        pose(10, 0, 0);
        body();
        wm.prevBallDist = 7;
    }

    std::string neck() const { return agent.pendingNeckCmd.c_str(); }
};

// The target straight ahead: the back direction is -180, the ball 10
// degrees from it, so the player walks round it at 45 degrees.
TEST_F(SetPieceTest, ABallOnTheWayBackIsWalkedRound)
{
    wm.dribbleTarget = Vector(30, 0);
    ball(3, -170);
    EXPECT_EQ(ACT_FREE_KICK_ADJUST, agent.FreeKickAdjust());
    const Queued dash{HALF_DASH, -1};
    EXPECT_EQ((Plan{{"(turn -135.00)", -1},
                    dash,
                    dash,
                    dash,
                    {"(turn -45.00)", -1},
                    dash,
                    dash,
                    dash,
                    {"(turn -45.00)", -1},
                    dash,
                    dash,
                    dash,
                    {HALF_DASH, ACT_FREE_KICK_ADJUST}}),
              queue());
}

// The back direction -170 and the ball at 175 lie 15 degrees apart across
// the fold of the half turn: the ball is on the way, and the turn of
// -170 - 45 is the turn of 145.
TEST_F(SetPieceTest, ABallAcrossTheFoldIsOnTheWayToo)
{
    wm.dribbleTarget = Vector(30, 10);
    ball(3, 175);
    EXPECT_EQ(ACT_FREE_KICK_ADJUST, agent.FreeKickAdjust());
    const Plan plan = queue();
    ASSERT_EQ(13u, plan.size());
    EXPECT_EQ((Queued{"(turn 145.00)", -1}), plan[0]);
    EXPECT_EQ((Queued{"(turn 45.00)", -1}), plan[4]);
    EXPECT_EQ((Queued{"(turn 45.00)", -1}), plan[8]);
}

// Back direction -150 and a quarter turn away from the ball: -240, which is
// the turn of 120 the other way round (the server would cut -240 to -180).
TEST_F(SetPieceTest, AWalkWithoutProgressTurnsASquareAway)
{
    wm.dribbleTarget = Vector(30, 30);  // back direction -150
    ball(3, 60);
    wm.prevBallDist = 3;
    EXPECT_EQ(ACT_FREE_KICK_ADJUST, agent.FreeKickAdjust());
    const std::vector<Queued> plan = queue();
    ASSERT_EQ(13u, plan.size());
    EXPECT_EQ((Queued{"(turn 120.00)", -1}), plan[0]);
    EXPECT_EQ((Queued{"(turn 90.00)", -1}), plan[4]);
    EXPECT_EQ((Queued{"(turn 90.00)", -1}), plan[8]);
}

TEST_F(SetPieceTest, AFreeWayBackIsOneTurnAndFourSteps)
{
    wm.dribbleTarget = Vector(30, 30);
    ball(3, 90);
    body(8000, 1, 20, 1);
    EXPECT_EQ(ACT_FREE_KICK_ADJUST, agent.FreeKickAdjust());
    const Queued dash{HALF_DASH, -1};
    EXPECT_EQ((Plan{{"(turn -150.00)", -1}, dash, dash, dash, {HALF_DASH, ACT_FREE_KICK_ADJUST}}),
              queue());
    EXPECT_EQ("(turn_neck -20.00)", neck());
}

TEST_F(SetPieceTest, TheWalkRoundStepsAside)
{
    wm.dribbleTarget = Vector(30, 30);
    ball(3, 90);
    wm.dribbleTargetVisible = true;
    EXPECT_EQ(-1, agent.FreeKickAdjust());
    wm.dribbleTargetVisible = false;
    wm.dribbleTarget = Vector(WorkingMemory::UNKNOWN, 0);
    EXPECT_EQ(-1, agent.FreeKickAdjust());
    wm.dribbleTarget = Vector(30, 30);
    wm.ballSeen = false;
    EXPECT_EQ(-1, agent.FreeKickAdjust());
    wm.ballSeen = true;
    for (int tag : {32, 33, 34}) {
        queueTagged("(dash 5.00)", tag);
        EXPECT_EQ(-1, agent.FreeKickAdjust()) << tag;
        queue();
    }
    wm.role = WorkingMemory::GOALIE_ROLE;
    EXPECT_EQ(-1, agent.FreeKickAdjust());
    EXPECT_TRUE(queue().empty());
}

TEST_F(SetPieceTest, WithTheTargetInSightThePlayerStepsToTheBall)
{
    wm.dribbleTargetVisible = true;
    ball(3, 20);
    EXPECT_EQ(ACT_FREE_KICK_STEP, agent.FreeKickStep());
    EXPECT_EQ((Plan{{"(turn 20.00)", -1}, {HALF_DASH, ACT_FREE_KICK_STEP}}), queue());

    wm.ball->dir = 4;
    EXPECT_EQ(ACT_FREE_KICK_STEP, agent.FreeKickStep());
    EXPECT_EQ((Plan{{HALF_DASH, ACT_FREE_KICK_STEP}}), queue());

    wm.ball->dist = 0.485f;  // at the feet already
    EXPECT_EQ(-1, agent.FreeKickStep());
    wm.ball->dist = 3;
    wm.dribbleTargetVisible = false;
    EXPECT_EQ(-1, agent.FreeKickStep());
    EXPECT_TRUE(queue().empty());
}

TEST_F(SetPieceTest, TheScanFacesTheTargetThenWidensTheView)
{
    wm.dribbleTargetVisible = true;
    wm.dribbleTarget = Vector(30, 20);
    EXPECT_EQ(ACT_FREE_KICK_SCAN, agent.FreeKickScan());
    EXPECT_EQ((Plan{{"(turn 20.00)", ACT_FREE_KICK_SCAN}}), queue());
    EXPECT_TRUE(wire().empty());

    wm.dribbleTarget = Vector(30, 3);
    wm.viewResetArmed = true;
    queueTagged(EARLIER.text.c_str(), EARLIER.tag);
    EXPECT_EQ(ACT_FREE_KICK_SCAN, agent.FreeKickScan());
    EXPECT_TRUE(queue().empty());
    EXPECT_EQ(Texts{WIDE}, wire());
    EXPECT_FALSE(wm.viewResetArmed);
}

// Facing the target with a wide view there is nothing left to do: the queue
// is emptied and, except on the projected model, the action steps aside.
TEST_F(SetPieceTest, AScanWithNothingLeftToDo)
{
    wm.dribbleTargetVisible = true;
    wm.dribbleTarget = Vector(30, 3);
    body(8000, 1, 0, 2);
    queueTagged(EARLIER.text.c_str(), EARLIER.tag);
    EXPECT_EQ(-1, agent.FreeKickScan());
    EXPECT_TRUE(queue().empty());
    wm.projected = true;
    EXPECT_EQ(ACT_FREE_KICK_SCAN, agent.FreeKickScan());
    wm.projected = false;
    BodyInfo* const held = wm.body;
    wm.body = nullptr;
    EXPECT_EQ(-1, agent.FreeKickScan());
    wm.body = held;  // the agent deletes it
    wm.dribbleTargetVisible = false;
    queueTagged(EARLIER.text.c_str(), EARLIER.tag);
    EXPECT_EQ(-1, agent.FreeKickScan());
    EXPECT_EQ(Plan{EARLIER}, queue());
    EXPECT_TRUE(wire().empty());
}

}  // namespace
