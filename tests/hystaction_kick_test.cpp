// The kick skills, the chase switches and the steps the actions share: the
// exact commands and tags they queue, and the queue left alone whenever a
// skill refuses.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include "action_fixture.h"
#include "refmsgs.h"
#include "tvkconfig.h"

namespace {

const double UNKNOWN = WorkingMemory::UNKNOWN;
const double KICK_RATE = 0.027f;

// A plan some earlier action left, which a refusal must keep.
const std::vector<Queued> EARLIER = {{"(turn 10.00)", -1}, {"(dash 50.00)", ACT_COVER_ZONE}};

class KickSkillTest : public ActionTest {
protected:
    void queueEarlier()
    {
        queueTagged("(turn 10.00)", -1);
        queueTagged("(dash 50.00)", ACT_COVER_ZONE);
    }
};

// --- resultantKick -------------------------------------------------------------

// A ball at rest touching the body straight ahead takes the whole power.
TEST_F(KickSkillTest, AResultantKickGivesTheWantedVelocity)
{
    queueEarlier();
    ball(0.385f, 0);
    EXPECT_EQ(ACT_PASS, agent.resultantKick(Vector(1.35, 30), ACT_PASS));
    EXPECT_EQ((std::vector<Queued>{{"(kick 50.00 30.00)", ACT_PASS}}), queue());
}

// Facing +y, a ball rolling along +y at 1 moves straight ahead at 0.94 next
// cycle; turning it to the left takes (-0.94, 0.94) / 0.027 / 0.9589.
TEST_F(KickSkillTest, AResultantKickTakesTheBallsMotionIntoTheBodyFrame)
{
    pose(0, 0, 90);
    ball(0.5f, 0, Vector(1, 90));
    EXPECT_EQ(ACT_THROUGH_PASS, agent.resultantKick(Vector(0.94, 90), ACT_THROUGH_PASS));
    EXPECT_EQ((std::vector<Queued>{{"(kick 51.34 135.00)", ACT_THROUGH_PASS}}), queue());
}

TEST_F(KickSkillTest, AResultantKickUpToFullPowerIsQueuedBeyondItRefused)
{
    ball(0.5f, 0);
    const double full = 100 * KICK_RATE * wm.kickEffect();
    EXPECT_EQ(ACT_CLEAR, agent.resultantKick(Vector(full * (1 - 1e-9), -20), ACT_CLEAR));
    EXPECT_EQ((std::vector<Queued>{{"(kick 100.00 -20.00)", ACT_CLEAR}}), queue());

    queueEarlier();
    EXPECT_EQ(-1, agent.resultantKick(Vector(full * (1 + 1e-6), -20), ACT_CLEAR));
    EXPECT_EQ(EARLIER, queue());
}

struct Refusal {
    const char* name;
    std::function<void(WorkingMemory&)> spoil;
};

void PrintTo(const Refusal& r, std::ostream* os)
{
    *os << r.name;
}

class ResultantRefusal : public KickSkillTest, public ::testing::WithParamInterface<Refusal> {};

TEST_P(ResultantRefusal, LeavesTheQueueAsItWas)
{
    ball(0.5f, 0);
    GetParam().spoil(wm);
    queueEarlier();
    EXPECT_EQ(-1, agent.resultantKick(Vector(1, 0), ACT_PASS));
    Vector residual(7, 7);
    EXPECT_EQ(-1, agent.partialControlKick(residual, ACT_CONTROL));
    EXPECT_EQ(-1, agent.controlKick(ACT_CONTROL));
    EXPECT_EQ(EARLIER, queue());
    EXPECT_EQ(7, residual.mag());
}

INSTANTIATE_TEST_SUITE_P(
    KickSkills, ResultantRefusal,
    ::testing::Values(
        Refusal{"BallNotKickable", [](WorkingMemory& w) { w.ballKickable = false; }},
        Refusal{"BallVelocityUnknown", [](WorkingMemory& w) { w.ballVel = Vector(UNKNOWN, 0); }},
        Refusal{"BallVelocityNoNumber", [](WorkingMemory& w) { w.ballVel = Vector(NAN, 0); }},
        Refusal{"OrientationUnknown", [](WorkingMemory& w) { w.orientation = UNKNOWN; }},
        Refusal{"NoBall", [](WorkingMemory& w) { w.ball = nullptr; }}),
    [](const ::testing::TestParamInfo<Refusal>& info) { return std::string(info.param.name); });

TEST_F(KickSkillTest, NoResultantKickTowardAnUnknownVelocity)
{
    ball(0.5f, 0);
    queueEarlier();
    EXPECT_EQ(-1, agent.resultantKick(Vector(UNKNOWN, 0), ACT_PASS));
    EXPECT_EQ(-1, agent.resultantKick(Vector(1, NAN), ACT_PASS));
    EXPECT_EQ(-1, agent.resultantKick(Vector(1, UNKNOWN), ACT_PASS));
    EXPECT_EQ(EARLIER, queue());
}

// --- control kicks ---------------------------------------------------------------

// A ball coming straight at the body at 1 is stopped by a kick of
// 0.94 / (0.9589 * 0.027) straight ahead; nothing of its motion remains.
TEST_F(KickSkillTest, APartialControlKickStopsABallOneKickCanStop)
{
    queueEarlier();
    ball(0.5f, 0, Vector(1, 180));
    Vector residual(7, 7);
    EXPECT_EQ(ACT_CONTROL, agent.partialControlKick(residual, ACT_CONTROL));
    EXPECT_EQ((std::vector<Queued>{{"(kick 36.31 0.00)", ACT_CONTROL}}), queue());
    EXPECT_NEAR(0, residual.mag(), 1e-9);
}

// 60 degrees aside at 1 m the kick's effect is 0.697: a ball at 2.5 needs
// 124.87, so a full kick leaves 2.35 - 100 * 0.697 * 0.027 = 0.468.
TEST_F(KickSkillTest, APartialControlKickOfAFastBallIsCappedAndTellsTheRest)
{
    ball(1.0f, 60, Vector(2.5, 180));
    Vector residual;
    EXPECT_EQ(ACT_BACK_HEEL, agent.partialControlKick(residual, ACT_BACK_HEEL));
    EXPECT_EQ((std::vector<Queued>{{"(kick 100.00 0.00)", ACT_BACK_HEEL}}), queue());
    EXPECT_NEAR(0.46804, residual.mag(), 1e-4);
    EXPECT_NEAR(180, std::fabs(residual.head()), 1e-6);
}

// One kick stops 0.697 * 2.7 = 1.88 at most.
TEST_F(KickSkillTest, AControlKickOnlyWhenOneKickStopsTheBall)
{
    ball(1.0f, 60, Vector(2.5, 180));
    queueEarlier();
    EXPECT_EQ(-1, agent.controlKick(ACT_CONTROL));
    EXPECT_EQ(EARLIER, queue());

    wm.ballVel = Vector(1.5, 180);
    EXPECT_EQ(ACT_CONTROL, agent.controlKick(ACT_CONTROL));
    EXPECT_EQ((std::vector<Queued>{{"(kick 74.92 0.00)", ACT_CONTROL}}), queue());
}

// --- the kick model's kicks ---------------------------------------------------

TEST_F(KickSkillTest, AMaxKickIsTheKickModelsStrongest)
{
    ball(0.5f, 0);
    EXPECT_EQ(ACT_CLEAR, agent.maxKick(30, ACT_CLEAR));
    EXPECT_EQ((std::vector<Queued>{{"(kick 100.00 30.00)", ACT_CLEAR}}), queue());

    queueEarlier();
    EXPECT_EQ(-1, agent.maxKick(UNKNOWN, ACT_CLEAR));
    EXPECT_EQ(-1, agent.maxKick(NAN, ACT_CLEAR));
    EXPECT_EQ(-1, agent.maxKick(-UNKNOWN, ACT_CLEAR));
    // A ball moving across the direction faster than one kick can take out
    // (0.78 x 2.7 from 1 m) cannot be turned into it.
    ball(1.0f, 0, Vector(2.7, 90));
    EXPECT_EQ(-1, agent.maxKick(0, ACT_CLEAR));
    // Its motion is known, but not the body frame to take it into.
    wm.ballVel = Vector(0.1, 0);
    wm.orientation = UNKNOWN;
    EXPECT_EQ(-1, agent.maxKick(0, ACT_CLEAR));
    wm.ball = nullptr;
    EXPECT_EQ(-1, agent.maxKick(0, ACT_CLEAR));
    EXPECT_EQ(EARLIER, queue());
}

// Kicking back over the body: the first kick brings the ball 0.9 x 1.085 m
// behind the player (1.4765 at 180, 57.03 of power), the second plays it
// faster than a single kick could.
TEST_F(KickSkillTest, ACompoundKickQueuesTwoKicksTaggingTheSecond)
{
    queueEarlier();
    ball(0.5f, 0);
    EXPECT_EQ(ACT_SHOOT, agent.compoundKick(180, ACT_SHOOT));
    const std::vector<Queued> plan = queue();
    ASSERT_EQ(2u, plan.size());
    EXPECT_EQ((Queued{"(kick 57.03 180.00)", -1}), plan[0]);
    EXPECT_EQ(ACT_SHOOT, plan[1].tag);
    EXPECT_TRUE(plan[1].text == "(kick 100.00 180.00)" || plan[1].text == "(kick 100.00 -180.00)")
        << plan[1].text;
}

TEST_F(KickSkillTest, ACompoundKickWithoutASecondKickIsOneTaggedKick)
{
    // The goalie never plans two kicks.
    wm.role = WorkingMemory::GOALIE_ROLE;
    ball(0.5f, 0);
    EXPECT_EQ(ACT_CLEAR, agent.compoundKick(30, ACT_CLEAR));
    EXPECT_EQ((std::vector<Queued>{{"(kick 100.00 30.00)", ACT_CLEAR}}), queue());

    queueEarlier();
    EXPECT_EQ(-1, agent.compoundKick(UNKNOWN, ACT_CLEAR));
    wm.ballKickable = false;
    EXPECT_EQ(-1, agent.compoundKick(30, ACT_CLEAR));
    EXPECT_EQ(EARLIER, queue());
}

// To stop at (10, 0) the ball at 0.5 needs 9.5 x 0.06 = 0.57, a power of
// 21.11 that the ball's place makes 22.02.
TEST_F(KickSkillTest, APointKickLetsTheBallRollOutAtTheTarget)
{
    queueEarlier();
    ball(0.5f, 0);
    EXPECT_EQ(ACT_CLEAR, agent.pointKick(Point{10, 0}, ACT_CLEAR));
    EXPECT_EQ((std::vector<Queued>{{"(kick 22.02 0.00)", ACT_CLEAR}}), queue());
}

TEST_F(KickSkillTest, APointKickOutOfOneKicksReachIsRefused)
{
    ball(0.5f, 0);
    queueEarlier();
    EXPECT_EQ(-1, agent.pointKick(Point{100, 0}, ACT_CLEAR));
    EXPECT_EQ(-1, agent.pointKick(Point{10000, 0}, ACT_CLEAR));
    EXPECT_EQ(-1, agent.pointKick(Point{NAN, 0}, ACT_CLEAR));
    wm.position = Point{10000, 10000};
    EXPECT_EQ(-1, agent.pointKick(Point{10, 0}, ACT_CLEAR));
    EXPECT_EQ(EARLIER, queue());
}

// --- dribble ---------------------------------------------------------------------

struct DribbleCase {
    const char* name;
    double dir;
    int cycles;
    std::vector<Queued> plan;
};

class Dribbling : public KickSkillTest, public ::testing::WithParamInterface<DribbleCase> {};

// A standing player with the ball at rest 0.5 m ahead. Full dashes carry it
// 0.6, 0.84, 0.936 ... m a cycle; the kick puts the ball 0.785 m ahead of
// where the dashes end, over the ball's travel in the planned cycles.
TEST_P(Dribbling, KicksAndDashesToMeetTheBallAgain)
{
    const DribbleCase& c = GetParam();
    body();
    ball(0.5f, 0);
    EXPECT_EQ(ACT_MED_DRIBBLE, agent.dribble(c.dir, c.cycles, ACT_MED_DRIBBLE));
    EXPECT_EQ(c.plan, queue());
}

INSTANTIATE_TEST_SUITE_P(
    KickSkills, Dribbling,
    ::testing::Values(
        // (0.6 - 0.5 + 0.785) / 1.94
        DribbleCase{"TwoCyclesOneDash", 0, 2, {{"(kick 17.62 0.00)", 0}, {"(dash 100.00)", 7}}},
        DribbleCase{"FiveCyclesTwoDashes",
                    0,
                    5,
                    {{"(kick 31.66 0.00)", 0}, {"(dash 100.00)", -1}, {"(dash 100.00)", 7}}},
        // Beyond the threshold of 5 degrees the plan turns first.
        DribbleCase{"FiveCyclesTurnFirst",
                    6,
                    5,
                    {{"(kick 23.20 7.12)", 0}, {"(turn 6.00)", -1}, {"(dash 100.00)", 7}}},
        // Within the threshold of 10 degrees: no turn.
        DribbleCase{"ThreeCyclesNoTurn",
                    6,
                    3,
                    {{"(kick 23.60 0.00)", 0}, {"(dash 100.00)", -1}, {"(dash 100.00)", 7}}},
        DribbleCase{"TwoCyclesNeverTurn", 60, 2, {{"(kick 17.62 0.00)", 0}, {"(dash 100.00)", 7}}},
        DribbleCase{"TwelveCyclesAtMost",
                    0,
                    20,
                    {{"(kick 46.95 0.00)", 0}, {"(dash 100.00)", -1}, {"(dash 100.00)", 7}}}),
    [](const ::testing::TestParamInfo<DribbleCase>& info) { return std::string(info.param.name); });

// The run is planned over 12 cycles at most, but an opponent counts as near
// when it is nearer than the cycles asked for: the ball is then aimed 45
// degrees away from it.
TEST_F(KickSkillTest, ADribbleAimsAwayFromAnOpponentNearerThanTheRun)
{
    body();
    ball(0.5f, 0);
    opponent(5, 15, 90);
    EXPECT_EQ(ACT_LONG_DRIBBLE, agent.dribble(0, 12, ACT_LONG_DRIBBLE));
    EXPECT_EQ((Queued{"(kick 46.95 0.00)", 0}), queue().front());
    EXPECT_EQ(ACT_LONG_DRIBBLE, agent.dribble(0, 20, ACT_LONG_DRIBBLE));
    EXPECT_EQ((Queued{"(kick 46.00 -3.06)", 0}), queue().front());
}

struct StaminaCase {
    const char* name;
    float stamina;
    float effort;
    std::vector<Queued> plan;
};

class TiredDribbling : public KickSkillTest, public ::testing::WithParamInterface<StaminaCase> {};

// Five cycles, no turn: four dashes of 100 planned, with one cycle's recovery
// of 45 on top of the stamina.
TEST_P(TiredDribbling, PlansOnlyTheDashesItsStaminaAllows)
{
    const StaminaCase& c = GetParam();
    body(c.stamina, c.effort);
    ball(0.5f, 0);
    EXPECT_EQ(ACT_SIDE_DRIBBLE, agent.dribble(0, 5, ACT_SIDE_DRIBBLE));
    EXPECT_EQ(c.plan, queue());
}

INSTANTIATE_TEST_SUITE_P(
    KickSkills, TiredDribbling,
    ::testing::Values(
        // The second dash passes 60 + 45: it gets 60 + 2 x 45 - 100, the rest 45.
        StaminaCase{"SecondDashGetsWhatIsLeft",
                    60,
                    1,
                    {{"(kick 20.69 0.00)", 0}, {"(dash 100.00)", -1}, {"(dash 50.00)", 11}}},
        StaminaCase{"Exhausted",
                    0,
                    1,
                    {{"(kick 15.61 0.00)", 0}, {"(dash 45.00)", -1}, {"(dash 45.00)", 11}}},
        // The commands undo the effort the server applies; the kick counts on
        // the dashes' real effect.
        StaminaCase{"LowEffort",
                    8000,
                    0.8f,
                    {{"(kick 25.82 0.00)", 0}, {"(dash 100.00)", -1}, {"(dash 100.00)", 11}}},
        // An effort that is no positive number counts as 1.
        StaminaCase{"EffortNoNumber",
                    8000,
                    0,
                    {{"(kick 31.66 0.00)", 0}, {"(dash 100.00)", -1}, {"(dash 100.00)", 11}}}),
    [](const ::testing::TestParamInfo<StaminaCase>& info) { return std::string(info.param.name); });

// Fewer than two cycles leave no dash to meet the ball and no travel to aim
// over; an unknown direction is no direction to run in.
TEST_F(KickSkillTest, ADribbleItCannotPlanIsRefused)
{
    body();
    ball(0.5f, 0);
    queueEarlier();
    for (int cycles : {1, 0, -3})
        EXPECT_EQ(-1, agent.dribble(0, cycles, ACT_CLOSE_DRIBBLE)) << cycles;
    EXPECT_EQ(-1, agent.dribble(UNKNOWN, 5, ACT_CLOSE_DRIBBLE));
    EXPECT_EQ(-1, agent.dribble(NAN, 5, ACT_CLOSE_DRIBBLE));
    wm.ownVel = Vector(UNKNOWN, 0);
    EXPECT_EQ(-1, agent.dribble(0, 5, ACT_CLOSE_DRIBBLE));
    wm.ownVel = Vector(0, 0);
    wm.ballRel = Vector(UNKNOWN, 0);
    EXPECT_EQ(-1, agent.dribble(0, 5, ACT_CLOSE_DRIBBLE));
    wm.ballRel = Vector(0.5, 0);
    // Out of the kick's reach.
    wm.ballKickable = false;
    EXPECT_EQ(-1, agent.dribble(0, 5, ACT_CLOSE_DRIBBLE));
    EXPECT_EQ(EARLIER, queue());
}

// --- chase switches ----------------------------------------------------------------

class ChaseSwitchTest : public ActionTest {
protected:
    // A loose ball 6 m ahead in a set play of this side, team-mates around.
    ChaseSwitchTest()
    {
        wm.playState = 9;  // free_kick_l
        wm.chaseAttempt = 10;
        wm.teamPossession = false;
        wm.safeFromEnemy = false;
        wm.ballPassing = false;
        wm.ballInZone = false;
        wm.ballInEnemyHalf = false;
        wm.noTeamMatesSeen = false;
        ball(6, 0, Vector(0.2, 180));
        queueTagged("(dash 30.00)", ACT_COVER_ZONE);
    }

    // A team-mate within 8 m of the ball guards it.
    void guarded() { mateAt(7, static_cast<float>(wm.ballPos.x) + 3, 0); }

    bool chasing() { return agent.reactiveMode == TropisticAgent::MODE_CHASE; }
};

TEST_F(ChaseSwitchTest, AChaseReplacesThePlanWithARunOntoTheBall)
{
    EXPECT_EQ(1, agent.Chase());
    EXPECT_TRUE(chasing());
    const std::vector<Queued> plan = queue();
    ASSERT_FALSE(plan.empty());
    for (const Queued& q : plan) {
        EXPECT_EQ(0u, q.text.rfind("(dash", 0)) << q.text;
        EXPECT_EQ(-1, q.tag);
    }
}

struct ChaseRefusal {
    const char* name;
    int tag;  // a queued plan's tag the chase gives way to, or -1
    std::function<void(WorkingMemory&)> set;
};

void PrintTo(const ChaseRefusal& r, std::ostream* os)
{
    *os << r.name;
}

class ChaseRefused : public ChaseSwitchTest, public ::testing::WithParamInterface<ChaseRefusal> {};

TEST_P(ChaseRefused, LeavesModeAndPlanAlone)
{
    const ChaseRefusal& c = GetParam();
    if (c.tag >= 0)
        queueTagged("(dash 1.00)", c.tag);
    if (c.set)
        c.set(wm);
    const int mode = agent.reactiveMode;
    const size_t before = agent.mainQueue().size();
    EXPECT_EQ(-1, agent.Chase());
    EXPECT_EQ(-1, agent.SweepingChase());
    EXPECT_EQ(mode, agent.reactiveMode);
    EXPECT_EQ(before, static_cast<size_t>(agent.mainQueue().size()));
}

INSTANTIATE_TEST_SUITE_P(
    ChaseSwitches, ChaseRefused,
    ::testing::Values(
        ChaseRefusal{"Goalie", -1, [](WorkingMemory& w) { w.role = 16; }},
        ChaseRefusal{"Intercepting", ACT_INTERCEPT, nullptr},
        ChaseRefusal{"Sprinting", SPRINT_END_TAG, nullptr},
        ChaseRefusal{"CloseDribble", ACT_CLOSE_DRIBBLE, nullptr},
        ChaseRefusal{"LongDribbleAround", ACT_LONG_DRIBBLE_AROUND, nullptr},
        ChaseRefusal{"SideDribble", ACT_SIDE_DRIBBLE, nullptr},
        ChaseRefusal{"BackHeel", ACT_BACK_HEEL, nullptr},
        ChaseRefusal{"NotPlaying", -1, [](WorkingMemory& w) { w.playing = false; }},
        ChaseRefusal{"TeamHasIt", -1, [](WorkingMemory& w) { w.teamPossession = true; }},
        ChaseRefusal{"BallUnseen", -1, [](WorkingMemory& w) { w.ballSeen = false; }},
        ChaseRefusal{"BallKickable", -1, [](WorkingMemory& w) { w.ballKickable = true; }},
        ChaseRefusal{"BallSpeedUnknown", -1,
                     [](WorkingMemory& w) { w.ballVel = Vector(UNKNOWN, 0); }},
        ChaseRefusal{"BallPassesSafely", -1,
                     [](WorkingMemory& w) {
                         w.safeFromEnemy = true;
                         w.ballPassing = true;
                         w.passingBallKickable = true;
                         w.ballNext = Vector(0.9, 150);
                     }},
        ChaseRefusal{"TooFarOutsideTheZone", -1, [](WorkingMemory& w) { w.chaseAttempt = 5; }}),
    [](const ::testing::TestParamInfo<ChaseRefusal>& info) {
        return std::string(info.param.name);
    });

TEST_F(ChaseSwitchTest, AChaseAlreadyRunningOrAvoidingIsNotRestarted)
{
    for (int mode : {TropisticAgent::MODE_CHASE, TropisticAgent::MODE_AVOID}) {
        agent.reactiveMode = mode;
        EXPECT_EQ(-1, agent.Chase());
        EXPECT_EQ(-1, agent.SweepingChase());
    }
    EXPECT_EQ((std::vector<Queued>{{"(dash 30.00)", ACT_COVER_ZONE}}), queue());
}

TEST_F(ChaseSwitchTest, AFarBallInTheZoneIsChased)
{
    wm.chaseAttempt = 5;
    wm.ballInZone = true;
    EXPECT_EQ(1, agent.Chase());
}

// Only the sweeping chase runs for a far ball when no team-mate is in sight.
TEST_F(ChaseSwitchTest, OnlyTheSweepingChaseRunsForAFarBallWithNoTeamMateInSight)
{
    wm.chaseAttempt = 5;
    wm.noTeamMatesSeen = true;
    EXPECT_EQ(-1, agent.Chase());
    EXPECT_EQ(1, agent.SweepingChase());
}

struct GuardCase {
    const char* name;
    int playState;
    double attempts;  // the ball's distance in chase attempts
    bool enemyHalf;
    int chase;
    int sweeping;
};

class GuardedBall : public ChaseSwitchTest, public ::testing::WithParamInterface<GuardCase> {};

// A ball that a team-mate guards is chased only up to 1.2 chase attempts
// away (2.0 by Chase during a goal kick); in the opponent half the guard
// does not matter.
TEST_P(GuardedBall, IsChasedOnlyWithinTheGuardedReach)
{
    const GuardCase& c = GetParam();
    wm.playState = c.playState;
    wm.chaseAttempt = 5;
    wm.ballInZone = true;
    wm.ballInEnemyHalf = c.enemyHalf;
    ball(static_cast<float>(5 * c.attempts), 0, Vector(0.2, 180));
    guarded();
    ASSERT_TRUE(wm.isGuarded(wm.ballPos, 8));
    EXPECT_EQ(c.chase, agent.Chase());
    agent.reactiveMode = TropisticAgent::MODE_NONE;
    EXPECT_EQ(c.sweeping, agent.SweepingChase());
}

INSTANTIATE_TEST_SUITE_P(
    ChaseSwitches, GuardedBall,
    ::testing::Values(GuardCase{"FreeKickWithin", 9, 1.1, false, 1, 1},
                      GuardCase{"FreeKickBeyond", 9, 1.5, false, -1, -1},
                      GuardCase{"GoalKickWithinTwice", 7, 1.5, false, 1, -1},
                      GuardCase{"OtherGoalKickWithinTwice", 8, 1.9, false, 1, -1},
                      GuardCase{"GoalKickBeyondTwice", 7, 2.5, false, -1, -1},
                      GuardCase{"OpponentHalf", 9, 2.5, true, 1, 1}),
    [](const ::testing::TestParamInfo<GuardCase>& info) { return std::string(info.param.name); });

TEST_F(ChaseSwitchTest, AChaseGoesOnWhileTheBallIsStillToBeWon)
{
    agent.reactiveMode = TropisticAgent::MODE_CHASE;
    EXPECT_EQ(-1, agent.StopSweepingChase());
    EXPECT_EQ(-1, agent.StopChase());
    EXPECT_TRUE(chasing());
    EXPECT_EQ((std::vector<Queued>{{"(dash 30.00)", ACT_COVER_ZONE}}), queue());
}

struct StopCase {
    const char* name;
    std::function<void(WorkingMemory&)> set;
    int sweepingStops;  // StopSweepingChase's answer
    int plainStops;     // StopChase's answer
};

void PrintTo(const StopCase& c, std::ostream* os)
{
    *os << c.name;
}

class ChaseStop : public ChaseSwitchTest, public ::testing::WithParamInterface<StopCase> {};

TEST_P(ChaseStop, EndsTheChaseThatNoLongerFits)
{
    const StopCase& c = GetParam();
    c.set(wm);
    for (int plain = 0; plain < 2; plain++) {
        queueTagged("(dash 30.00)", ACT_COVER_ZONE);
        agent.reactiveMode = TropisticAgent::MODE_CHASE;
        const int expected = plain ? c.plainStops : c.sweepingStops;
        EXPECT_EQ(expected, plain ? agent.StopChase() : agent.StopSweepingChase()) << plain;
        if (expected == 1) {
            EXPECT_EQ(TropisticAgent::MODE_NONE, agent.reactiveMode);
            EXPECT_TRUE(queue().empty());
        } else {
            EXPECT_TRUE(chasing());
            EXPECT_FALSE(queue().empty());
        }
    }
}

INSTANTIATE_TEST_SUITE_P(
    ChaseSwitches, ChaseStop,
    ::testing::Values(
        StopCase{"PlayStops", [](WorkingMemory& w) { w.playing = false; }, 1, 1},
        StopCase{"BallKickable", [](WorkingMemory& w) { w.ballKickable = true; }, 1, 1},
        StopCase{"TeamHasIt", [](WorkingMemory& w) { w.teamPossession = true; }, 1, 1},
        StopCase{"BallUnseen", [](WorkingMemory& w) { w.ballSeen = false; }, 1, 1},
        StopCase{"FarOutsideTheZone", [](WorkingMemory& w) { w.chaseAttempt = 5; }, 1, 1},
        StopCase{"FarButNoTeamMateSeen",
                 [](WorkingMemory& w) {
                     w.chaseAttempt = 5;
                     w.noTeamMatesSeen = true;
                 },
                 -1, 1},
        StopCase{"BallPassesSafely",
                 [](WorkingMemory& w) {
                     w.safeFromEnemy = true;
                     w.ballPassing = true;
                 },
                 1, -1},
        // Nothing tells where the ball goes, and it was seen farther than the
        // player could have run toward it since.
        StopCase{"BallLostTrackOf",
                 [](WorkingMemory& w) {
                     w.ballVel = Vector(UNKNOWN, 0);
                     w.prevBallRel = Vector(UNKNOWN, 0);
                     w.neighbourhood = 8;
                     w.elapsed = 1;
                 },
                 1, 1},
        StopCase{"BallRecentlyClose",
                 [](WorkingMemory& w) {
                     w.ballVel = Vector(UNKNOWN, 0);
                     w.prevBallRel = Vector(UNKNOWN, 0);
                     w.neighbourhood = 6.5;
                     w.elapsed = 1;
                 },
                 -1, -1}),
    [](const ::testing::TestParamInfo<StopCase>& info) { return std::string(info.param.name); });

TEST_F(ChaseSwitchTest, TheGoalieAndAPlayerNotChasingHaveNoChaseToStop)
{
    wm.playing = false;
    agent.reactiveMode = TropisticAgent::MODE_AVOID;
    EXPECT_EQ(-1, agent.StopSweepingChase());
    EXPECT_EQ(-1, agent.StopChase());
    EXPECT_EQ(TropisticAgent::MODE_AVOID, agent.reactiveMode);
    agent.reactiveMode = TropisticAgent::MODE_CHASE;
    wm.role = WorkingMemory::GOALIE_ROLE;
    EXPECT_EQ(-1, agent.StopSweepingChase());
    EXPECT_TRUE(chasing());
    EXPECT_EQ((std::vector<Queued>{{"(dash 30.00)", ACT_COVER_ZONE}}), queue());
}

// --- shared steps --------------------------------------------------------------------

using SharedStepTest = ActionTest;

TEST_F(SharedStepTest, TheNeckTurnsBackToTheFront)
{
    agent._neckReset();
    EXPECT_STREQ("", agent.pendingNeckCmd.c_str());
    // A head angle that is no number gives no neck command.
    body(8000, 1, NAN);
    agent._neckReset();
    agent._neckToward(40);
    EXPECT_STREQ("", agent.pendingNeckCmd.c_str());
    body(8000, 1, 30);
    agent._neckReset();
    EXPECT_STREQ("(turn_neck -30.00)", agent.pendingNeckCmd.c_str());
}

TEST_F(SharedStepTest, TheNeckTurnsTowardADirectionUnlessItLooksThereAlready)
{
    body(8000, 1, 10);
    agent._neckToward(10.05);
    EXPECT_STREQ("", agent.pendingNeckCmd.c_str());
    agent._neckToward(UNKNOWN);
    agent._neckToward(NAN);
    EXPECT_STREQ("", agent.pendingNeckCmd.c_str());
    agent._neckToward(-50);
    EXPECT_STREQ("(turn_neck -60.00)", agent.pendingNeckCmd.c_str());
}

TEST_F(SharedStepTest, AWideViewIsAskedForOrDeferred)
{
    agent._wideView();  // no body report: nothing to compare with
    body(8000, 1, 0, 1);
    agent._wideView();
    EXPECT_EQ((std::vector<std::string>{"(change_view wide high)"}), wire());

    wm.deferViewChange = true;
    wm.viewRequest = -1;
    agent._wideView();
    EXPECT_EQ(2, wm.viewRequest);
    EXPECT_FALSE(wm.viewSyncRequest);

    wm.deferViewChange = false;
    wm.doubleSeeBefore = true;
    body(8000, 1, 0, 0);
    agent._wideView();
    EXPECT_TRUE(wm.viewSyncRequest);

    wm.viewSyncRequest = false;
    body(8000, 1, 0, 2);
    agent._wideView();
    EXPECT_FALSE(wm.viewSyncRequest);
    EXPECT_EQ((std::vector<std::string>{"(change_view wide high)", "(change_view wide high)"}),
              wire());
}

struct TackleSpot {
    const char* name;
    double x, y;
    double missTerm;
    bool reach;
};

class TacklePlace : public ActionTest, public ::testing::WithParamInterface<TackleSpot> {};

TEST_P(TacklePlace, MissTermAndReach)
{
    const TackleSpot& c = GetParam();
    Vector rel;
    rel.set_xy(c.x, c.y);
    wm.ballRel = rel;
    EXPECT_NEAR(c.missTerm, agent._tackleMissTerm(), 1e-9 * std::max(1.0, c.missTerm));
    EXPECT_EQ(c.reach, agent._tackleReach());
}

// Ahead the reach is 2 m, behind half a metre; aside 1 m.
INSTANTIATE_TEST_SUITE_P(
    SharedSteps, TacklePlace,
    ::testing::Values(TackleSpot{"Behind", -0.4, 0, 0.262144, true},
                      TackleSpot{"AheadAndAside", 1, 0.5, 0.015625 + 0.015625, true},
                      TackleSpot{"EdgeAhead", 2, 0, 1, true},
                      TackleSpot{"PastTheEdge", 2.1, 0, std::pow(1.05, 6), false},
                      TackleSpot{"TooFarAside", 0, 1.05, std::pow(1.05, 6), false},
                      TackleSpot{"FarBehind", -1.9, 0.9, std::pow(3.8, 6) + std::pow(0.9, 6),
                                 true}),
    [](const ::testing::TestParamInfo<TackleSpot>& info) { return std::string(info.param.name); });

TEST_F(SharedStepTest, NoTackleWhileItCoolsDownOrWithoutABall)
{
    wm.ballRel = Vector(1, 0);
    body().tackleExpires = 3;
    EXPECT_FALSE(agent._tackleReach());
    body().tackleExpires = 0;
    EXPECT_TRUE(agent._tackleReach());
    wm.ballRel = Vector(UNKNOWN, 0);
    EXPECT_FALSE(agent._tackleReach());
    EXPECT_FALSE(agent._tackleMissTerm() < 1e30);
}

// From (10, 5) a pass along +y: the point 6 m ahead is (10, 11).
TEST_F(SharedStepTest, TheCoordinationMessageTellsWhereAndWhichWay)
{
    pose(10, 5, 30);
    agent._sayCoordination(9, Point{20.5f, -3.25f}, 90);
    const std::string said =
        std::string("(say ") + HystereticAgent::encodeCoord(9, 2050, -325, 100, 110).c_str() + ")";
    EXPECT_EQ((std::vector<std::string>{said}), wire());
}

TEST_F(SharedStepTest, NoCoordinationMessageWithAnUnknownPoint)
{
    pose(10, 5, 30);
    agent._sayCoordination(9, Point{10000, 10000}, 90);
    agent._sayCoordination(9, Point{20, NAN}, 90);
    agent._sayCoordination(9, Point{20, 3}, UNKNOWN);
    pose(10000, 10000, 30);
    agent._sayCoordination(9, Point{20, 3}, 90);
    EXPECT_TRUE(wire().empty());
}

// The ball rolling at the body at 1 is stopped as by a control kick; the
// body turns only toward a direction behind it.
TEST_F(SharedStepTest, StopAndTurnStopsTheBallAndTurnsToADirectionBehind)
{
    body(8000, 1, 0);
    queueTagged("(dash 50.00)", ACT_COVER_ZONE);
    ball(0.5f, 0, Vector(1, 180));
    EXPECT_EQ(ACT_CLEAR, agent._stopAndTurn(120, ACT_CLEAR));
    EXPECT_EQ((std::vector<Queued>{{"(kick 36.31 0.00)", -1}, {"(turn 120.00)", ACT_CLEAR}}),
              queue());
    EXPECT_STREQ("(turn_neck 120.00)", agent.pendingNeckCmd.c_str());

    EXPECT_EQ(ACT_THROUGH_PASS, agent._stopAndTurn(-60, ACT_THROUGH_PASS));
    EXPECT_EQ((std::vector<Queued>{{"(kick 36.31 0.00)", -1}}), queue());
    EXPECT_STREQ("(turn_neck -60.00)", agent.pendingNeckCmd.c_str());

    queueTagged("(dash 50.00)", ACT_COVER_ZONE);
    EXPECT_EQ(-1, agent._stopAndTurn(UNKNOWN, ACT_CLEAR));
    wm.ballVel = Vector(UNKNOWN, 0);
    EXPECT_EQ(-1, agent._stopAndTurn(120, ACT_CLEAR));
    EXPECT_EQ((std::vector<Queued>{{"(dash 50.00)", ACT_COVER_ZONE}}), queue());
}

}  // namespace
