// The dribbling and turning actions: which direction and how many cycles
// each dribble chooses, when it steps aside, and the kicks with which the
// player turns the ball or heels it back.
//
// A dribble's plan is whatever the dribble skill plans for the direction
// and the length the action chose, so each test compares the action's plan
// with the skill's own plan for the expected choice in the same situation.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include "hystaction.h"
#include "action_fixture.h"
#include "refmsgs.h"
#include "tvkconfig.h"
#include "utils.h"
#include "wm_fixture.h"

namespace {

using Plan = std::vector<Queued>;
using Texts = std::vector<std::string>;

const char* const WIDE = "(change_view wide high)";
const Queued EARLIER = {"(dash 1.00)", -1};

// The near edge of the cone round an opponent 2.3 m away: asin(2.085 / 2.3)
// = 65.0 degrees either side of it.
const double EDGE_AT_2_3 = std::asin(2.085 / static_cast<double>(2.3f)) * RAD2DEG;

class DribbleTest : public ActionTest {
public:
    // For the situations of the case tables.
    using ActionTest::mate;
    using ActionTest::opponent;
    using ActionTest::pose;
    using ActionTest::wm;

protected:
    DribbleTest()
    {
        wm.role = 7;
        pose(10, 0, 0);
        body();
        ball(0.5f, 0);
        target(10);
    }

    // The dribble target 30 m away at d0, its alternatives 30 degrees
    // either side.
    void target(double d0, double distance = 30)
    {
        wm.dribbleTarget = Vector(distance, d0);
        wm.dribbleLimitLeft = normaliseAngle(d0 - 30);
        wm.dribbleLimitRight = normaliseAngle(d0 + 30);
    }

    std::string neck() const { return agent.pendingNeckCmd.c_str(); }

    void earlierPlan() { queueTagged(EARLIER.text.c_str(), EARLIER.tag); }

    // What the dribble skill plans toward dir over cycles in this situation.
    Plan skillPlan(double dir, int cycles, int tag)
    {
        queue();
        agent.dribble(dir, cycles, tag);
        return queue();
    }

    // The action's answer and plan match the skill's plan toward dir over
    // cycles, or the action steps aside without touching the queue.
    void expectDribble(HystereticAgent::Action action, int id, double dir, int cycles)
    {
        earlierPlan();
        const int answer = (agent.*action)();
        const Plan plan = queue();
        if (cycles == 0) {
            EXPECT_EQ(-1, answer);
            EXPECT_EQ(Plan{EARLIER}, plan);
            return;
        }
        EXPECT_EQ(id, answer);
        const Plan expected = skillPlan(dir, cycles, id);
        ASSERT_FALSE(expected.empty());
        EXPECT_EQ(expected, plan);
    }
};

// The comparisons below tell the choices apart.
TEST_F(DribbleTest, TheSkillsPlanShowsDirectionAndLength)
{
    const Plan plan = skillPlan(10, 4, ACT_CLOSE_DRIBBLE);
    ASSERT_FALSE(plan.empty());
    EXPECT_NE(plan, skillPlan(10, 6, ACT_CLOSE_DRIBBLE));
    EXPECT_NE(plan, skillPlan(12, 4, ACT_CLOSE_DRIBBLE));
    EXPECT_NE(skillPlan(10, 5, ACT_OPEN_DRIBBLE), skillPlan(10, 6, ACT_OPEN_DRIBBLE));
}

// --- The six target dribbles ----------------------------------------------------

struct TargetCase {
    const char* name;
    HystereticAgent::Action action;
    int id;
    std::function<void(DribbleTest&)> setup;
    double dir;
    int cycles;  // 0: does not apply
};

void PrintTo(const TargetCase& c, std::ostream* os)
{
    *os << c.name;
}

class TargetDribbling : public DribbleTest, public ::testing::WithParamInterface<TargetCase> {};

TEST_P(TargetDribbling, ChoosesItsDirectionAndLength)
{
    const TargetCase& c = GetParam();
    if (c.setup)
        c.setup(*this);
    expectDribble(c.action, c.id, c.dir, c.cycles);
}

const HystereticAgent::Action CLOSE = &HystereticAgent::CloseDribble;
const HystereticAgent::Action CLOSE_AROUND = &HystereticAgent::CloseDribbleAround;
const HystereticAgent::Action MED = &HystereticAgent::MedDribble;
const HystereticAgent::Action MED_AROUND = &HystereticAgent::MedDribbleAround;
const HystereticAgent::Action LONG = &HystereticAgent::LongDribble;
const HystereticAgent::Action LONG_AROUND = &HystereticAgent::LongDribbleAround;

// d0 = 10 with the alternatives A1 = -20 and A2 = 40, own x = 10.
INSTANTIATE_TEST_SUITE_P(
    HystereticAgent, TargetDribbling,
    ::testing::Values(TargetCase{"CloseFreeWay", CLOSE, 5, nullptr, 10, 4},
                      // The opponent 45 degrees aside is no obstacle but in the cone: the
                      // way bends to its near edge, 45 - 65.
                      TargetCase{"CloseBentRoundAnOpponent", CLOSE, 5,
                                 [](DribbleTest& f) { f.opponent(4, 2.3f, 45); }, 45 - EDGE_AT_2_3,
                                 6},
                      TargetCase{"CloseInTheOpponentsThirdStaysShort", CLOSE, 5,
                                 [](DribbleTest& f) {
                                     f.pose(40, 0, 0);
                                     f.opponent(4, 2.3f, 45);
                                 },
                                 45 - EDGE_AT_2_3, 4},
                      TargetCase{"CloseOpponentTooNearToBendRound", CLOSE, 5,
                                 [](DribbleTest& f) { f.opponent(4, 1.0f, 45); }, 10, 6},
                      TargetCase{"CloseTeamMatesEverywhereGoesStraightOn", CLOSE, 5,
                                 [](DribbleTest& f) {
                                     f.mate(3, 5, 10);
                                     f.mate(4, 5, -20);
                                     f.mate(5, 5, 40);
                                 },
                                 10, 4},
                      TargetCase{"CloseLeavesAFreeAlternativeToAround", CLOSE, 5,
                                 [](DribbleTest& f) { f.mate(3, 5, 10); }, 0, 0},
                      TargetCase{"CloseUnknownAlternativesAreNoWayOut", CLOSE, 5,
                                 [](DribbleTest& f) {
                                     f.mate(3, 5, 10);
                                     f.wm.dribbleLimitLeft = f.wm.dribbleLimitRight =
                                         WorkingMemory::UNKNOWN;
                                 },
                                 10, 4},
                      TargetCase{"CloseBlockedByAnOpponent", CLOSE, 5,
                                 [](DribbleTest& f) { f.opponent(4, 8, 10); }, 0, 0},
                      TargetCase{"AroundTakesTheFirstFreeAlternative", CLOSE_AROUND, 6,
                                 [](DribbleTest& f) { f.mate(3, 5, 10); }, -20, 4},
                      TargetCase{"AroundTakesTheSecondWhenTheFirstIsBlocked", CLOSE_AROUND, 6,
                                 [](DribbleTest& f) { f.mate(3, 5, -20); }, 40, 4},
                      TargetCase{"AroundPassesATeamMateBeforeAnOpponent", CLOSE_AROUND, 6,
                                 [](DribbleTest& f) {
                                     f.mate(3, 5, -20);
                                     f.opponent(4, 8, 40);
                                 },
                                 -20, 4},
                      TargetCase{"AroundPassesATeamMateOnTheSecondSide", CLOSE_AROUND, 6,
                                 [](DribbleTest& f) {
                                     f.opponent(4, 8, -20);
                                     f.mate(3, 5, 40);
                                 },
                                 40, 4},
                      TargetCase{"AroundBlockedByOpponents", CLOSE_AROUND, 6,
                                 [](DribbleTest& f) {
                                     f.opponent(4, 8, -20);
                                     f.opponent(5, 8, 40);
                                 },
                                 0, 0},
                      TargetCase{"AroundWithoutKnownAlternatives", CLOSE_AROUND, 6,
                                 [](DribbleTest& f) {
                                     f.wm.dribbleLimitLeft = f.wm.dribbleLimitRight =
                                         WorkingMemory::UNKNOWN;
                                 },
                                 0, 0},
                      // The opponent straight ahead blocks A1; A2 = 40 lies inside its
                      // cone (-65, 65) and bends to the nearer +65 edge.
                      TargetCase{"AroundBentRoundTheOpponentAhead", CLOSE_AROUND, 6,
                                 [](DribbleTest& f) { f.opponent(4, 2.3f, 0); }, EDGE_AT_2_3, 6},
                      TargetCase{"MedFreeWay", MED, 7, nullptr, 10, 6},
                      TargetCase{"MedNarrowView", MED, 7,
                                 [](DribbleTest& f) { f.wm.body->viewWidth = 0; }, 0, 0},
                      TargetCase{"MedPressedFromBehind", MED, 7,
                                 [](DribbleTest& f) { f.opponent(4, 2.0f, 170); }, 10, 8},
                      TargetCase{"MedPressedAndBent", MED, 7,
                                 [](DribbleTest& f) { f.opponent(4, 2.3f, 45); }, 45 - EDGE_AT_2_3,
                                 8},
                      // In the own half only an opponent within 1 m presses.
                      TargetCase{"MedInTheOwnHalf", MED, 7,
                                 [](DribbleTest& f) {
                                     f.pose(-10, 0, 0);
                                     f.opponent(4, 2.0f, 170);
                                 },
                                 10, 6},
                      TargetCase{"MedAroundLoneOpponentAhead", MED_AROUND, 8,
                                 [](DribbleTest& f) { f.opponent(4, 8, 10); }, 0, 0},
                      TargetCase{"MedAroundOpponentAheadWhilePressed", MED_AROUND, 8,
                                 [](DribbleTest& f) {
                                     f.opponent(4, 8, 10);
                                     f.opponent(5, 2.0f, 170);
                                 },
                                 -20, 8},
                      TargetCase{"LongFreeWay", LONG, 9, nullptr, 10, 9},
                      TargetCase{"LongAroundFreeWay", LONG_AROUND, 10, nullptr, -20, 9},
                      TargetCase{"LongTargetTooFarAside", LONG, 9,
                                 [](DribbleTest& f) { f.wm.dribbleTarget = Vector(30, -40); }, 0,
                                 0},
                      TargetCase{"LongTargetAtFifteenMetres", LONG, 9,
                                 [](DribbleTest& f) { f.wm.dribbleTarget = Vector(15, 10); }, 0, 0},
                      TargetCase{"LongGoalAtTwentyMetres", LONG, 9,
                                 [](DribbleTest& f) { f.wm.goalDist = 20; }, 0, 0},
                      TargetCase{"LongInTheOwnHalf", LONG, 9,
                                 [](DribbleTest& f) { f.pose(0, 0, 0); }, 0, 0},
                      TargetCase{"LongOpponentWithinTwentyMetres", LONG, 9,
                                 [](DribbleTest& f) { f.opponent(4, 18, 40); }, 0, 0},
                      TargetCase{"LongDuringPenalties", LONG_AROUND, 10,
                                 [](DribbleTest& f) { f.wm.penaltySetups = 1; }, 0, 0}),
    [](const ::testing::TestParamInfo<TargetCase>& info) { return std::string(info.param.name); });

TEST_F(DribbleTest, EveryTargetDribbleGivesWayToItselfAndToControl)
{
    const std::pair<HystereticAgent::Action, int> dribbles[] = {
        {CLOSE, 5}, {CLOSE_AROUND, 6}, {MED, 7}, {MED_AROUND, 8}, {LONG, 9}, {LONG_AROUND, 10}};
    for (const auto& d : dribbles) {
        for (int tag : {d.second, static_cast<int>(ACT_CONTROL)}) {
            queueTagged("(dash 5.00)", tag);
            EXPECT_EQ(-1, (agent.*d.first)()) << d.second << " " << tag;
            EXPECT_EQ((Plan{{"(dash 5.00)", tag}}), queue());
        }
    }
}

TEST_F(DribbleTest, NoTargetDribbleWithoutATarget)
{
    wm.dribbleTarget = Vector(WorkingMemory::UNKNOWN, 0);
    for (HystereticAgent::Action action :
         {CLOSE, CLOSE_AROUND, MED, MED_AROUND, LONG, LONG_AROUND, &HystereticAgent::OpenDribble,
          &HystereticAgent::SideDribble, &HystereticAgent::TwistDribble, &HystereticAgent::TurnBall,
          &HystereticAgent::BackHeel})
        EXPECT_EQ(-1, (agent.*action)());
    EXPECT_TRUE(queue().empty());
}

TEST_F(DribbleTest, ATargetDribbleLooksAheadAndWide)
{
    body(8000, 1, 30, 1);
    EXPECT_EQ(ACT_CLOSE_DRIBBLE, agent.CloseDribble());
    EXPECT_EQ("(turn_neck -30.00)", neck());
    EXPECT_EQ(Texts{WIDE}, wire());
}

// --- OpenDribble -------------------------------------------------------------------

class OpenDribbling : public DribbleTest {
protected:
    OpenDribbling()
    {
        wm.dribbleTargetVisible = true;
        wm.goalDist = 30;
    }
};

TEST_F(OpenDribbling, RunsLongUnlessTheGoalIsNear)
{
    expectDribble(&HystereticAgent::OpenDribble, ACT_OPEN_DRIBBLE, 10, 9);
    wm.goalDist = 20;
    expectDribble(&HystereticAgent::OpenDribble, ACT_OPEN_DRIBBLE, 10, 6);
}

// A player 16 m ahead: no dribble far from the goal, a short one near it.
TEST_F(OpenDribbling, APlayerBeyondFifteenMetresShortensIt)
{
    mate(3, 16, 20);
    expectDribble(&HystereticAgent::OpenDribble, ACT_OPEN_DRIBBLE, 0, 0);
    wm.goalDist = 20;
    expectDribble(&HystereticAgent::OpenDribble, ACT_OPEN_DRIBBLE, 10, 5);
    opponent(4, 14, -20);
    expectDribble(&HystereticAgent::OpenDribble, ACT_OPEN_DRIBBLE, 0, 0);
}

TEST_F(OpenDribbling, LooksAheadWithoutChangingTheView)
{
    body(8000, 1, -15, 1);
    EXPECT_EQ(ACT_OPEN_DRIBBLE, agent.OpenDribble());
    EXPECT_EQ("(turn_neck 15.00)", neck());
    EXPECT_TRUE(wire().empty());
}

TEST_F(OpenDribbling, StepsAside)
{
    const std::vector<std::function<void()>> spoilers = {
        [&] { wm.role = WorkingMemory::GOALIE_ROLE; },
        [&] { wm.playState = 9; },
        [&] { wm.body->viewWidth = 0; },
        [&] { wm.dribbleTargetVisible = false; },
        [&] { pose(0, 0, 0); },
        [&] { wm.penaltySetups = 1; },
        [&] { queueTagged("(dash 5.00)", ACT_OPEN_DRIBBLE); },
        [&] { queueTagged("(dash 5.00)", ACT_CONTROL); },
    };
    for (std::size_t i = 0; i < spoilers.size(); i++) {
        wm.role = 7;
        wm.playState = PLAY_ON;
        wm.body->viewWidth = 1;
        wm.dribbleTargetVisible = true;
        pose(10, 0, 0);
        wm.penaltySetups = 0;
        queue();
        spoilers[i]();
        EXPECT_EQ(-1, agent.OpenDribble()) << i;
    }
}

// --- SideDribble and TwistDribble ------------------------------------------------------

class FlankDribbling : public DribbleTest {
protected:
    FlankDribbling()
    {
        pose(10, 0, 20);  // up the field is -20
        target(40);
    }
};

TEST_F(FlankDribbling, RunsUpTheFieldFartherOnTheWing)
{
    expectDribble(&HystereticAgent::SideDribble, ACT_SIDE_DRIBBLE, -20, 3);
    pose(10, 30, 20);
    expectDribble(&HystereticAgent::SideDribble, ACT_SIDE_DRIBBLE, -20, 6);
    // Beyond 34 - 1.085 the touch line leaves no room: toward the target.
    pose(10, 33.5f, 20);
    expectDribble(&HystereticAgent::SideDribble, ACT_SIDE_DRIBBLE, 40, 6);
    wm.toRelative = EnvObj::UNKNOWN;
    expectDribble(&HystereticAgent::SideDribble, ACT_SIDE_DRIBBLE, 40, 6);
}

TEST_F(FlankDribbling, TheWingDribbleStepsAside)
{
    wm.toRelative = EnvObj::UNKNOWN;
    expectDribble(&HystereticAgent::SideDribble, ACT_SIDE_DRIBBLE, 0, 0);
    pose(36, 0, 20);
    expectDribble(&HystereticAgent::SideDribble, ACT_SIDE_DRIBBLE, 0, 0);
    pose(10, 0, 20);
    target(90);
    expectDribble(&HystereticAgent::SideDribble, ACT_SIDE_DRIBBLE, 0, 0);
    target(40);
    wm.dribbleTargetVisible = true;
    expectDribble(&HystereticAgent::SideDribble, ACT_SIDE_DRIBBLE, 0, 0);
}

class TwistDribbling : public DribbleTest {
protected:
    TwistDribbling()
    {
        pose(40, 0, 20);
        target(30);
    }

    // The action's plan is the one kick given, and nothing was refused.
    void expectKick(Vector kick)
    {
        earlierPlan();
        EXPECT_EQ(ACT_TWIST_DRIBBLE, agent.TwistDribble());
        const Plan plan = queue();
        ASSERT_EQ(ACT_TWIST_DRIBBLE, agent.resultantKick(kick, ACT_TWIST_DRIBBLE));
        EXPECT_EQ(queue(), plan);
    }
};

TEST_F(TwistDribbling, TouchesTheBallTowardTheTarget)
{
    expectKick(Vector(TWIST_DRIBBLE_SPEED, 30));
    EXPECT_EQ("(turn_neck 30.00)", neck());
    EXPECT_EQ(Texts{WIDE}, wire());
}

// The touch would leave the ball at the player's feet (0.5 back plus 0.5
// forward): it is placed 0.5 up the field instead.
TEST_F(TwistDribbling, ABallThatWouldTouchThePlayerIsPlacedUpTheField)
{
    wm.ballRel = Vector(0.5, -150);
    Vector kick(TWIST_CLEARANCE, -20);
    kick -= wm.ballRel;
    expectKick(kick);
}

TEST_F(TwistDribbling, OnlyNearTheGoal)
{
    pose(30, 0, 20);
    wm.goalDist = 25;
    EXPECT_EQ(-1, agent.TwistDribble());
    wm.goalDist = 20;  // the shooting distance
    EXPECT_EQ(ACT_TWIST_DRIBBLE, agent.TwistDribble());
    queue();
    queueTagged("(dash 5.00)", ACT_SIDE_DRIBBLE);
    EXPECT_EQ(-1, agent.TwistDribble());
    queue();
    wm.dribbleTargetVisible = true;
    EXPECT_EQ(-1, agent.TwistDribble());
}

// --- TurnBall ----------------------------------------------------------------------------

class BallTurning : public DribbleTest {
protected:
    BallTurning()
    {
        target(60);
        wm.ballNext = Vector(0.3, 0);
        wm.ballVel = Vector(0.5, 0);
    }

    Plan placing(Vector kick)
    {
        queue();
        agent.resultantKick(kick, ACT_TURN_BALL);
        return queue();
    }
};

// The body turns by 60 at once; the kick stops the ball's motion (0.5 slowed
// twice to 0.4418, 16.363 of power) from its place next cycle (0.3 ahead:
// effectiveness 1.0304, so 15.88 is sent).
TEST_F(BallTurning, TurnsWithTheBallAndStopsIt)
{
    body(8000, 1, 20, 1);
    EXPECT_EQ(ACT_TURN_BALL, agent.TurnBall());
    EXPECT_EQ((Plan{{"(turn 60.00)", 0}, {"(kick 15.88 -180.00)", ACT_TURN_BALL}}), queue());
    EXPECT_EQ("(turn_neck -20.00)", neck());
}

// A turn of 3 is too small to queue: the kick alone, in the unturned frame.
TEST_F(BallTurning, ASmallTurnQueuesOnlyTheKick)
{
    target(3);
    EXPECT_EQ(ACT_TURN_BALL, agent.TurnBall());
    EXPECT_EQ((Plan{{"(kick 15.95 177.00)", ACT_TURN_BALL}}), queue());
    EXPECT_EQ("(turn_neck -3.00)", neck());
}

TEST_F(BallTurning, AnOpponentNearOrTheTargetInSightPlacesTheBallInstead)
{
    Vector kick(0.485f, 60);
    kick -= wm.ballRel;
    const Plan expected = placing(kick);
    ASSERT_FALSE(expected.empty());

    opponent(4, 2.5f, 90);
    EXPECT_EQ(ACT_TURN_BALL, agent.TurnBall());
    EXPECT_EQ(2u, queue().size());  // the turn with the ball
    {
        ScopedSetting<int> alarm(ALARM, 1);
        EXPECT_EQ(ACT_TURN_BALL, agent.TurnBall());
        EXPECT_EQ(expected, queue());
        EXPECT_EQ("(turn_neck 60.00)", neck());
    }
    wm.dribbleTargetVisible = true;
    EXPECT_EQ(ACT_TURN_BALL, agent.TurnBall());
    EXPECT_EQ(expected, queue());
}

// A ball rolling back fast: the placing kick would need more than 100, so
// the ball is stopped at the feet.
TEST_F(BallTurning, APlacementOutOfReachBringsTheBallToTheFeet)
{
    wm.dribbleTargetVisible = true;
    wm.ballVel = Vector(3.2, 180);
    Vector kick(0.485f, 60);
    kick -= wm.ballRel;
    ASSERT_TRUE(placing(kick).empty());
    Vector feet = wm.ballRel;
    feet.rotate(180);
    const Plan expected = placing(feet);
    ASSERT_FALSE(expected.empty());
    EXPECT_EQ(ACT_TURN_BALL, agent.TurnBall());
    EXPECT_EQ(expected, queue());
}

TEST_F(BallTurning, GivesWayToControlAndCatching)
{
    for (int tag : {ACT_CONTROL, ACT_CATCH_BALL}) {
        queueTagged("(dash 5.00)", tag);
        EXPECT_EQ(-1, agent.TurnBall()) << tag;
        EXPECT_EQ((Plan{{"(dash 5.00)", tag}}), queue());
    }
}

// --- BackHeel -------------------------------------------------------------------------------

class HeelingBack : public DribbleTest {
protected:
    HeelingBack()
    {
        pose(-10, 0, 0);
        wm.ballInOwnHalf = true;
        wm.ball->dir = 100;
        wm.ballRel = Vector(0.5, 100);
        wm.ballVel = Vector(0.2, 0);
        target(120);
        wm.clearDir = 150;
    }
};

TEST_F(HeelingBack, UnderPressureInTheOwnHalfKicksHardBack)
{
    opponent(4, 4, 0);
    queue();
    ASSERT_EQ(ACT_BACK_HEEL, agent.maxKick(120, ACT_BACK_HEEL));
    const Plan expected = queue();
    earlierPlan();
    EXPECT_EQ(ACT_BACK_HEEL, agent.BackHeel());
    EXPECT_EQ(expected, queue());
}

TEST_F(HeelingBack, AFastBallIsStopped)
{
    wm.ballVel = Vector(1.0, 0);
    Vector residual;
    ASSERT_EQ(ACT_BACK_HEEL, agent.partialControlKick(residual, ACT_BACK_HEEL));
    const Plan expected = queue();
    earlierPlan();
    EXPECT_EQ(ACT_BACK_HEEL, agent.BackHeel());
    EXPECT_EQ(expected, queue());
}

// A slow ball: the body turns to the clearance direction and the head stays
// on the target, 120 - 150 - 10 = -40 from where it looks now.
TEST_F(HeelingBack, ASlowBallTurnsTheBodyToTheClearance)
{
    body(8000, 1, 10, 1);
    earlierPlan();
    EXPECT_EQ(ACT_BACK_HEEL, agent.BackHeel());
    EXPECT_EQ((Plan{{"(turn 150.00)", ACT_BACK_HEEL}}), queue());
    EXPECT_EQ("(turn_neck -40.00)", neck());
}

TEST_F(HeelingBack, NoTurnTowardAnUnknownClearance)
{
    wm.clearDir = WorkingMemory::UNKNOWN;
    earlierPlan();
    EXPECT_EQ(-1, agent.BackHeel());
    EXPECT_TRUE(queue().empty());
}

// 100 - (-100) folds to -160: the ball lies on the other side.
TEST_F(HeelingBack, StepsAsideWithoutTouchingThePlan)
{
    const std::vector<std::function<void()>> spoilers = {
        [&] {
            target(100);
            wm.ball->dir = -100;
        },
        [&] { target(80); },
        [&] { wm.ballVel = Vector(WorkingMemory::UNKNOWN, 0); },
        [&] { queueTagged("(dash 5.00)", ACT_SIDE_DRIBBLE); },
        [&] { queueTagged("(dash 5.00)", ACT_TWIST_DRIBBLE); },
        [&] { queueTagged("(dash 5.00)", ACT_CATCH_BALL); },
    };
    for (std::size_t i = 0; i < spoilers.size(); i++) {
        queue();
        target(120);
        wm.ball->dir = 100;
        wm.ballVel = Vector(0.2, 0);
        spoilers[i]();
        const Plan before = queue();
        for (const Queued& q : before)
            queueTagged(q.text.c_str(), q.tag);
        EXPECT_EQ(-1, agent.BackHeel()) << i;
        EXPECT_EQ(before, queue()) << i;
    }
}

// --- Bending round an opponent: the radius bands and the cone through 180 ----------

// The target at d0 with its alternatives 30 degrees either side.
void aim(DribbleTest& f, double d0)
{
    f.wm.dribbleTarget = Vector(30, d0);
    f.wm.dribbleLimitLeft = normaliseAngle(d0 - 30);
    f.wm.dribbleLimitRight = normaliseAngle(d0 + 30);
}

// Half the cone kept clear round an opponent x metres away, radius r.
double halfCone(double r, float x)
{
    return std::asin(r / static_cast<double>(x)) * RAD2DEG;
}

// Own x = 10 and d0 = 10 unless aimed elsewhere; an opponent in the cone makes
// each of these 6 cycles. Below 2.085 m the radius kept clear is 1.085: 80.6
// degrees either side at 1.1 m, 32.9 at 2.0 m (which still reaches the way
// from 31 degrees off); from 2.085 m it is 2.085. An opponent behind at 170,
// 2.3 m away, keeps 105 to -125 clear: the cone runs through 180, and a way
// on either side of the seam is bent to the nearer edge.
INSTANTIATE_TEST_SUITE_P(
    Deflection, TargetDribbling,
    ::testing::Values(
        TargetCase{"JustOutsideTheInnerRadius", CLOSE, 5,
                   [](DribbleTest& f) { f.opponent(4, 1.1f, 45); }, 45 - halfCone(1.085, 1.1f), 6},
        TargetCase{"JustInsideTheMiddleBand", CLOSE, 5,
                   [](DribbleTest& f) { f.opponent(4, 2.0f, 41); }, 41 - halfCone(1.085, 2.0f), 6},
        TargetCase{"JustBeyondTheMiddleBand", CLOSE, 5,
                   [](DribbleTest& f) { f.opponent(4, 2.1f, 45); }, 45 - halfCone(2.085, 2.1f), 6},
        TargetCase{"OutsideTheConeKeepsItsWay", CLOSE, 5,
                   [](DribbleTest& f) {
                       aim(f, -30);
                       f.opponent(4, 2.3f, 45);
                   },
                   -30, 6},
        TargetCase{"ThroughOneEighty_LowSide", CLOSE, 5,
                   [](DribbleTest& f) {
                       aim(f, 130);
                       f.opponent(4, 2.3f, 170);
                   },
                   170 - EDGE_AT_2_3, 6},
        TargetCase{"ThroughOneEighty_HighSide", CLOSE, 5,
                   [](DribbleTest& f) {
                       aim(f, -150);
                       f.opponent(4, 2.3f, 170);
                   },
                   normaliseAngle(170 + EDGE_AT_2_3), 6},
        TargetCase{"ThroughOneEighty_Outside", CLOSE, 5,
                   [](DribbleTest& f) {
                       aim(f, 100);
                       f.opponent(4, 2.3f, 170);
                   },
                   100, 6}),
    [](const ::testing::TestParamInfo<TargetCase>& info) { return std::string(info.param.name); });

// --- BackHeel: the hard kick and what holds it off ------------------------------------

// The hard kick needs an opponent within 5.17 and the ball in the own half;
// otherwise the slow ball turns the body to the clearance.
TEST_F(HeelingBack, KicksHardOnlyPressedInTheOwnHalf)
{
    const Plan turn = {{"(turn 150.00)", ACT_BACK_HEEL}};
    Player* near = opponent(4, 4, 0);
    struct Case {
        float dist;
        bool ownHalf;
        bool hard;
    };
    for (const Case& c :
         {Case{5.1f, true, true}, Case{5.25f, true, false}, Case{4.0f, false, false}}) {
        SCOPED_TRACE(c.dist);
        SCOPED_TRACE(c.ownHalf);
        wm.ballInOwnHalf = c.ownHalf;
        near->dist = c.dist;
        queue();
        ASSERT_EQ(ACT_BACK_HEEL, agent.maxKick(120, ACT_BACK_HEEL));
        const Plan hard = queue();
        ASSERT_NE(turn, hard);
        earlierPlan();
        EXPECT_EQ(ACT_BACK_HEEL, agent.BackHeel());
        EXPECT_EQ(c.hard ? hard : turn, queue());
    }
}

TEST_F(HeelingBack, GivesWayToItsOwnPlanAndToControl)
{
    for (int tag : {ACT_BACK_HEEL, ACT_CONTROL}) {
        queueTagged("(dash 5.00)", tag);
        EXPECT_EQ(-1, agent.BackHeel()) << tag;
        EXPECT_EQ((Plan{{"(dash 5.00)", tag}}), queue());
    }
}

}  // namespace
