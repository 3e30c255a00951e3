// The motor primitives the actions build their plans from: sprints, turns at
// speed, kicks corrected for the ball's place, and backing round an obstacle.
#include "hystaction.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "bitmask.h"
#include "cmdqueue.h"
#include "hystereticagent.h"
#include "action_fixture.h"
#include "server_link.h"
#include "tvkconfig.h"
#include "wm_fixture.h"

namespace {

class TestAgent : public HystereticAgent {
public:
    using HystereticAgent::avoidSide;
    using HystereticAgent::HystereticAgent;
    using HystereticAgent::wm;

    const int* TaskMask() const override { return nullptr; }
    int TaskMaskSize() const override { return 0; }
};

class PrimitivesTest : public ::testing::Test {
protected:
    PrimitivesTest() : agent(&link.params) { HystereticAgent::resetStatics(); }

    // The agent moves at speed, as its working memory sees it.
    void moving(float speed)
    {
        BodyInfo* body = new BodyInfo();
        body->effort = 1;
        body->stamina = 8000;
        body->speedAmount = speed;
        agent.ProcessBody(body);
        agent.wm->elapsed = 1;
    }

    void ballAt(float dist, float dir)
    {
        Ball* ball = new Ball();
        ball->dist = dist;
        ball->dir = dir;
        agent.processEnvObj(ball);
        agent.wm->ball = ball;
        agent.wm->ballSeen = true;
    }

    std::vector<Queued> queue() { return takeQueue(agent.mainQueue()); }

    ServerLink link;
    TestAgent agent;
};

// --- Sprint --------------------------------------------------------------------

struct SprintCase {
    const char* name;
    int role;
    float distance;
    int count;
    std::vector<Queued> plan;
    double ownSpeed = 0;  // along the body
};

void PrintTo(const SprintCase& c, std::ostream* os)
{
    *os << c.name;
}

class Sprinting : public PrimitivesTest, public ::testing::WithParamInterface<SprintCase> {};

// A standing agent's full dashes run 0.6, 0.84 and 0.936 m in their cycles.
TEST_P(Sprinting, QueuesTheDashesThatCoverTheDistance)
{
    const SprintCase& c = GetParam();
    agent.wm->role = c.role;
    agent.wm->ownVel = Vector(c.ownSpeed, 0);
    agent.Sprint(c.distance, ACT_INTERCEPT, c.count);
    EXPECT_EQ(c.plan, queue());
}

INSTANTIATE_TEST_SUITE_P(
    HystereticAgent, Sprinting,
    ::testing::Values(
        SprintCase{"FullDashesTaggedFirstAndLast",
                   2,
                   10,
                   3,
                   {{"(dash 100.0000)", 20}, {"(dash 100.0000)", -1}, {"(dash 100.0000)", 25}}},
        SprintCase{"CountOneTagsOnlyTheCallers", 2, 10, 1, {{"(dash 100.0000)", 20}}},
        // 1 - 0.6 = 0.4 left after the first; the decayed 0.24 leaves 0.16.
        SprintCase{
            "FinalDashCoversTheRest", 2, 1, 3, {{"(dash 100.0000)", 20}, {"(dash 26.6667)", 25}}},
        SprintCase{"OneDashSuffices", 2, 0.5f, 3, {{"(dash 83.3333)", 20}}},
        SprintCase{"TheGoalieEndsAtFullPower",
                   16,
                   1,
                   3,
                   {{"(dash 100.0000)", 20}, {"(dash 100.0000)", 25}}},
        SprintCase{"NoDashesAllowed", 2, 10, 0, {}},
        SprintCase{"ANegativeCountAllowsNone", 2, 10, -1, {}},
        // 10000 along the body would ask for a dash of about -666500.
        SprintCase{"AnUnknownOwnVelocityCountsAsRest",
                   2,
                   1,
                   3,
                   {{"(dash 100.0000)", 20}, {"(dash 26.6667)", 25}},
                   WorkingMemory::UNKNOWN},
        SprintCase{"ANonFiniteOwnVelocityCountsAsRest",
                   2,
                   0.5f,
                   3,
                   {{"(dash 83.3333)", 20}},
                   std::nan("")},
        SprintCase{"NoDistance", 2, 0, 3, {}}, SprintCase{"BackwardsIsNoSprint", 2, -3, 3, {}}),
    [](const ::testing::TestParamInfo<SprintCase>& info) { return std::string(info.param.name); });

// The own velocity is taken into the body frame: 0.5 along the body decays to
// 0.2, so 0.5 m need a dash of (0.5 - 0.2) / 0.006.
TEST_F(PrimitivesTest, ASprintCountsOnTheSpeedAlongTheBody)
{
    agent.wm->orientation = 90;
    agent.wm->ownVel = Vector(0.5, 90);
    agent.Sprint(0.5f, ACT_RETURN_HOME, 3);
    EXPECT_EQ((std::vector<Queued>{{"(dash 50.0000)", 16}}), queue());
}

// --- Turning at speed ----------------------------------------------------------

// A turn by no number is refused, and the plan already queued stays as it is.
TEST_F(PrimitivesTest, ATurnByAnAngleThatIsNoNumberIsRefused)
{
    agent.Moving_Turn(30.0f, ACT_LOOK_FOR_BALL);
    EXPECT_FLOAT_EQ(-1.0f, agent.Moving_Turn(std::nanf(""), ACT_LOOK_AT_BALL));
    EXPECT_FLOAT_EQ(-1.0f, agent.Moving_Turn(HUGE_VALF, ACT_LOOK_AT_BALL));
    EXPECT_FLOAT_EQ(-1.0f, agent.Moving_Turn(-INFINITY, 0.2, ACT_TURN_BALL, 4));
    EXPECT_FLOAT_EQ(-1.0f, agent.Moving_Turn(std::nan(""), 0.2, ACT_TURN_BALL, 2));
    EXPECT_EQ((std::vector<Queued>{{"(turn 30.00)", 14}}), queue());
}

// A speed that is not known counts as rest: the angle is turned as it is.
TEST_F(PrimitivesTest, ATurnAtAnUnknownSpeedIsTheAngleItself)
{
    EXPECT_FLOAT_EQ(30.0f, agent.Moving_Turn(30.0, WorkingMemory::UNKNOWN, ACT_TURN_BALL, 4));
    EXPECT_FLOAT_EQ(-20.0f, agent.Moving_Turn(-20.0, std::nan(""), ACT_TWIST_DRIBBLE, 2));
    EXPECT_EQ((std::vector<Queued>{{"(turn 30.0000)", 4}, {"(turn -20.00)", 12}}), queue());
}

TEST_F(PrimitivesTest, ATurnStandingStillIsTheAngleItself)
{
    EXPECT_FLOAT_EQ(30.0f, agent.Moving_Turn(30.0f, ACT_LOOK_FOR_BALL));
    EXPECT_FLOAT_EQ(-5.0f, agent.Moving_Turn(-5.0f, -1));
    EXPECT_FLOAT_EQ(0.0f, agent.Moving_Turn(4.9f, ACT_LOOK_FOR_BALL));
    EXPECT_FLOAT_EQ(180.0f, agent.Moving_Turn(200.0f, ACT_LOOK_AT_BALL));
    EXPECT_EQ(
        (std::vector<Queued>{{"(turn 30.00)", 14}, {"(turn -5.00)", -1}, {"(turn 180.00)", 15}}),
        queue());
}

// At speed 0.2 the inertia doubles every turn.
TEST_F(PrimitivesTest, AtSpeedTheTurnIsScaledAndLimited)
{
    moving(0.2f);
    EXPECT_FLOAT_EQ(30.0f, agent.Moving_Turn(30.0f, ACT_COVER_ZONE));
    EXPECT_FLOAT_EQ(90.0f, agent.Moving_Turn(100.0f, ACT_LOOK_AT_BALL));
    EXPECT_FLOAT_EQ(3.0f, agent.Moving_Turn(3.0f, ACT_RETURN_HOME));
    // 2 degrees need a turn of 4, too small to queue.
    EXPECT_FLOAT_EQ(0.0f, agent.Moving_Turn(2.0f, ACT_COVER_ZONE));
    EXPECT_EQ(
        (std::vector<Queued>{{"(turn 60.00)", 13}, {"(turn 180.00)", 15}, {"(turn 6.00)", 16}}),
        queue());
}

TEST_F(PrimitivesTest, TheTurnAtAGivenSpeedHasTwoPrecisions)
{
    EXPECT_FLOAT_EQ(30.0f, agent.Moving_Turn(30.0, 0.2, ACT_TURN_BALL, 4));
    EXPECT_FLOAT_EQ(-15.0f, agent.Moving_Turn(-15.0, 0.2, ACT_TWIST_DRIBBLE, 2));
    EXPECT_EQ((std::vector<Queued>{{"(turn 60.0000)", 4}, {"(turn -30.00)", 12}}), queue());
}

// A turn whose number is huge still fits its command: the limit keeps it in
// range, and no buffer is fixed in size.
TEST_F(PrimitivesTest, AHugeTurnIsLimitedToAHalfTurn)
{
    EXPECT_FLOAT_EQ(180.0f, agent.Moving_Turn(1e30, 0, -1, 4));
    EXPECT_EQ((std::vector<Queued>{{"(turn 180.0000)", -1}}), queue());
}

// A turn that is no number would reach the server as "(turn nan)"; the
// caller learns of it from the answer instead: -1 for an angle that is none,
// NaN for a turn that the inertia makes none.
TEST_F(PrimitivesTest, ATurnThatIsNoNumberQueuesNothing)
{
    EXPECT_EQ(-1, agent.Moving_Turn(NAN, 0, ACT_INTERCEPT, 4));
    {
        ScopedSetting<float> inertia(INERTIA_MOMENT, NAN);
        EXPECT_TRUE(std::isnan(agent.Moving_Turn(30.0f, ACT_LOOK_AT_BALL)));
    }
    EXPECT_TRUE(queue().empty());
}

TEST(FormatCommand, NumbersOfAnySizeFitTheirText)
{
    EXPECT_STREQ("(turn 45.00)", formatCommand("(turn %.2f)", 45).c_str());
    const String huge = formatCommand("(turn %.2f)", 1e30);
    EXPECT_EQ(std::string("(turn 1000000000000000019884624838656.00)"), huge.c_str());
    const String two = formatCommand("(kick %.2f %.2f)", -1e300, 1e300);
    double power = 0;
    double direction = 0;
    ASSERT_EQ(2, std::sscanf(two.c_str(), "(kick %lf %lf)", &power, &direction));
    EXPECT_DOUBLE_EQ(-1e300, power);
    EXPECT_DOUBLE_EQ(1e300, direction);
    EXPECT_EQ(')', two.c_str()[two.length() - 1]);
}

// --- Kicks -------------------------------------------------------------------

TEST_F(PrimitivesTest, AKickIsCorrectedForTheBallsPlace)
{
    // Touching the body straight ahead: full effect.
    ballAt(0.385f, 0);
    EXPECT_NEAR(50, agent.Accurate_Kick(50, 30, ACT_PASS), 1e-4);
    // At the edge of the kickable area, 90 degrees aside:
    // 1 - 90 / 720 - 0.25 = 0.625.
    ballAt(1.085f, 90);
    EXPECT_NEAR(50, agent.Accurate_Kick(50, -45, -1), 1e-4);
    EXPECT_NEAR(62.5, agent.Accurate_Kick(100, -45, ACT_CLEAR), 1e-4);
    EXPECT_EQ(
        (std::vector<Queued>{
            {"(kick 50.00 30.00)", 17}, {"(kick 80.00 -45.00)", -1}, {"(kick 100.00 -45.00)", 2}}),
        queue());
}

// A ball beyond reach would make the power a division by nothing or by a
// negative number: the kick is refused.
TEST_F(PrimitivesTest, AKickThatCannotReachTheBallIsRefused)
{
    for (float dist : {5.0f, 3.2f}) {
        ballAt(dist, 0);
        EXPECT_EQ(0, agent.Accurate_Kick(50, 0, ACT_SHOOT)) << dist;
    }
    agent.wm->ball = nullptr;
    EXPECT_EQ(0, agent.Accurate_Kick(50, 0, ACT_SHOOT));
    EXPECT_TRUE(queue().empty());
}

TEST_F(PrimitivesTest, APredictedKickIsCorrectedOrLeftAlone)
{
    Vector out = agent.Pred_Accurate_Kick(Vector(0.385, 0), Vector(50, 20), ACT_PASS);
    EXPECT_NEAR(50, out.mag(), 1e-4);
    EXPECT_NEAR(20, out.head(), 1e-9);
    out = agent.Pred_Accurate_Kick(Vector(1.085, 90), Vector(50, -10), -1);
    EXPECT_NEAR(50, out.mag(), 1e-4);
    out = agent.Pred_Accurate_Kick(Vector(1.085, -90), Vector(100, -10), ACT_CLEAR);
    EXPECT_NEAR(62.5, out.mag(), 1e-4);
    EXPECT_NEAR(-10, out.head(), 1e-9);
    EXPECT_EQ(
        (std::vector<Queued>{
            {"(kick 50.00 20.00)", 17}, {"(kick 80.00 -10.00)", -1}, {"(kick 100.00 -10.00)", 2}}),
        queue());

    // Behind the body and beyond the edge: 0.46 is too little.
    out = agent.Pred_Accurate_Kick(Vector(1.2, 180), Vector(50, 20), ACT_PASS);
    EXPECT_DOUBLE_EQ(50, out.mag());
    EXPECT_DOUBLE_EQ(20, out.head());
    EXPECT_TRUE(queue().empty());
}

TEST(KickEffectiveness, FallsWithDistanceAndAngle)
{
    EXPECT_NEAR(1.0f, kickEffectiveness(0, 0.385f), 1e-6);
    EXPECT_NEAR(0.625f, kickEffectiveness(-90, 1.085f), 1e-6);
    EXPECT_NEAR(0.75f, kickEffectiveness(180, 0.385f), 1e-6);
    EXPECT_LT(kickEffectiveness(0.0f, 5.0f), 0);
}

// --- Backing round an obstacle -------------------------------------------------

struct BackCase {
    const char* name;
    float dist;
    float dir;
    std::vector<Queued> plan;
    float sideAfter;
};

void PrintTo(const BackCase& c, std::ostream* os)
{
    *os << c.name;
}

class BackingAway : public PrimitivesTest, public ::testing::WithParamInterface<BackCase> {};

TEST_P(BackingAway, BacksRoundTheObstacleOnItsSide)
{
    const BackCase& c = GetParam();
    Player* obstacle = new Player();
    obstacle->dist = c.dist;
    obstacle->dir = c.dir;
    agent.processEnvObj(obstacle);
    agent.wm->homeObstacle = obstacle;
    agent.insertCommand("(dash 10.00)");
    agent._backAvoidance();
    std::vector<Queued> plan = {{"(dash 10.00)", -1}};
    plan.insert(plan.end(), c.plan.begin(), c.plan.end());
    EXPECT_EQ(plan, queue());
    EXPECT_EQ(c.sideAfter, agent.avoidSide);
}

// asin(0.63) = 39.05 degrees at 1 m.
INSTANTIATE_TEST_SUITE_P(
    HystereticAgent, BackingAway,
    ::testing::Values(
        BackCase{"AheadNoTurn", 1, 30, {{"(dash -100.00)", -1}}, -1},
        BackCase{"Aside", 1, 100, {{"(turn -40.95)", -1}, {"(dash -100.00)", -1}}, -1},
        BackCase{
            "CloseOnTheOtherSide", 0.5f, -120, {{"(turn -30.00)", -1}, {"(dash -100.00)", -1}}, 1}),
    [](const ::testing::TestParamInfo<BackCase>& info) { return std::string(info.param.name); });

TEST_F(PrimitivesTest, WithoutAnObstacleThereIsNothingToBackFrom)
{
    agent.wm->homeObstacle = nullptr;
    agent._backAvoidance();
    EXPECT_TRUE(queue().empty());
}

}  // namespace
