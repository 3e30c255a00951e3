// The ball-handling actions: the tackles, the shot, ball control, the passes
// and the clearance, with the plans and tags they queue, the messages they
// say, and the queue left alone when they do not apply.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <functional>
#include <string>
#include <vector>

#include "action_fixture.h"
#include "refmsgs.h"
#include "tvkconfig.h"
#include "wm_fixture.h"

namespace {

const double UNKNOWN = WorkingMemory::UNKNOWN;
const std::vector<Queued> EARLIER = {{"(dash 50.00)", ACT_COVER_ZONE}};

class BallActionTest : public ActionTest {
protected:
    BallActionTest()
    {
        wm.penaltySetups = 0;
        wm.passTolerance = 0;
        wm.passLimitLeft = -75;
        wm.passLimitRight = 75;
        wm.viewLeft = -45;
        wm.viewRight = 45;
        wm.clearSteps = 15;
        wm.clearRating = WorkingMemory::NO_RATING;
        wm.goalDist = 100;
    }

    void queueEarlier() { queueTagged("(dash 50.00)", ACT_COVER_ZONE); }

    // The say command of a coordination message.
    static std::string coordination(int receiver, int x, int y, int aheadX, int aheadY)
    {
        return std::string("(say ") +
               HystereticAgent::encodeCoord(receiver, x, y, aheadX, aheadY).c_str() + ")";
    }
};

// Power and direction of a queued kick.
bool readKick(const std::string& text, double& power, double& dir)
{
    return std::sscanf(text.c_str(), "(kick %lf %lf)", &power, &dir) == 2;
}

struct Setup {
    const char* name;
    std::function<void(BallActionTest&, WorkingMemory&)> set;
};

void PrintTo(const Setup& s, std::ostream* os)
{
    *os << s.name;
}

// --- Tackle --------------------------------------------------------------------

// At (-10, 0) facing +x with the ball 1 m ahead at an opponent's foot.
class TackleTest : public BallActionTest {
protected:
    TackleTest()
    {
        pose(-10, 0, 0);
        body(8000, 1, 20);
        ball(1, 0);
        opponentAt(5, -8.5f, 0.3f);
    }

    ScopedSetting<int> defence{DEFENCE, 1};
};

TEST_F(TackleTest, TacklesABallAnOpponentCanKick)
{
    queueEarlier();
    EXPECT_EQ(ACT_TACKLE, agent.Tackle());
    EXPECT_EQ((std::vector<Queued>{{"(tackle 100.00)", ACT_TACKLE}}), queue());
    EXPECT_STREQ("(turn_neck -20.00)", agent.pendingNeckCmd.c_str());
}

// Half a metre behind the body counts as 0.4 / 0.5: a miss term of 0.262.
TEST_F(TackleTest, ReachesABallJustBehind)
{
    ball(0.4f, 180);
    opponentAt(6, -10.8f, 0.2f);
    EXPECT_EQ(ACT_TACKLE, agent.Tackle());
    EXPECT_EQ((std::vector<Queued>{{"(tackle 100.00)", ACT_TACKLE}}), queue());
}

class TackleRefused : public TackleTest, public ::testing::WithParamInterface<Setup> {};

TEST_P(TackleRefused, LeavesTheQueue)
{
    queueEarlier();
    GetParam().set(*this, wm);
    const int queued = agent.mainQueue().size();
    EXPECT_EQ(-1, agent.Tackle());
    const std::vector<Queued> left = queue();
    EXPECT_EQ(queued, static_cast<int>(left.size()));
    EXPECT_EQ(EARLIER[0], left[0]);
    EXPECT_STREQ("", agent.pendingNeckCmd.c_str());
}

INSTANTIATE_TEST_SUITE_P(
    BallActions, TackleRefused,
    ::testing::Values(
        Setup{"PenaltyShootOut", [](BallActionTest&, WorkingMemory& w) { w.penaltySetups = 1; }},
        Setup{"TooFarUpWhileDefending",
              [](BallActionTest&, WorkingMemory& w) { w.position.x = 20.5f; }},
        Setup{"InTheOpponentHalfWithoutDefence",
              [](BallActionTest&, WorkingMemory& w) {
                  w.position.x = 5;
                  DEFENCE = 0;
              }},
        Setup{"BallTooFar", [](BallActionTest& t, WorkingMemory&) { t.ball(2.5f, 0); }},
        // 1.7 / 2 to the sixth: 0.377.
        Setup{"MissTermTooHigh", [](BallActionTest& t, WorkingMemory&) { t.ball(1.7f, 0); }},
        Setup{"CoolingDown",
              [](BallActionTest& t, WorkingMemory&) { t.body(8000, 1, 20).tackleExpires = 4; }},
        Setup{"AlreadyTackling",
              [](BallActionTest& t, WorkingMemory&) { t.queueTagged("(tackle 100.00)", 41); }},
        Setup{"NotPlayOn", [](BallActionTest&, WorkingMemory& w) { w.playState = 9; }},
        Setup{"NoOpponentAtTheBall",
              [](BallActionTest& t, WorkingMemory& w) {
                  w.pool->purge();
                  t.ball(1, 0);
              }},
        Setup{"OrientationUnknown",
              [](BallActionTest&, WorkingMemory& w) { w.orientation = UNKNOWN; }}),
    [](const ::testing::TestParamInfo<Setup>& info) { return std::string(info.param.name); });

// Facing the own goal, a tackle could score for the opponent: none within
// 36 m of the widened posts, a soft one farther away.
TEST_F(TackleTest, TowardTheOwnGoalOnlySoftAndFromAfar)
{
    pose(-20, 0, 180);
    ball(1, 0);
    opponentAt(6, -21.5f, 0.2f);
    EXPECT_EQ(-1, agent.Tackle());
    EXPECT_TRUE(queue().empty());

    pose(-10, 0, 180);
    ball(1, 0);
    opponentAt(6, -11.5f, 0.2f);
    EXPECT_EQ(ACT_TACKLE, agent.Tackle());
    EXPECT_EQ((std::vector<Queued>{{"(tackle 35.00)", ACT_TACKLE}}), queue());

    // Facing backward but beside the goal: a full tackle.
    pose(-10, 0, 130);
    ball(1, 0);
    EXPECT_EQ(ACT_TACKLE, agent.Tackle());
    EXPECT_EQ((std::vector<Queued>{{"(tackle 100.00)", ACT_TACKLE}}), queue());
}

// --- TacklePass and TackleShoot --------------------------------------------------

// At (30, 0) facing +x, the ball 0.8 m ahead at rest: a tackle sends it at
// 2.7 straight ahead, toward a team-mate at (45, 1) and the goal.
class TackleKickTest : public BallActionTest {
protected:
    TackleKickTest()
    {
        pose(30, 0, 0);
        body(8000, 1, -10);
        ball(0.8f, 0);
        mateAt(7, 45, 1);
    }
};

TEST_F(TackleKickTest, ATacklePassTellsTheReceiver)
{
    wm.goalDist = 24.5f;
    Vector reception;
    int receiver = -1;
    const int rating = wm.ratePassTackle(Vector(2.7f, 0), reception, receiver);
    ASSERT_GT(rating, 0);
    ASSERT_EQ(7, receiver);

    queueEarlier();
    EXPECT_EQ(ACT_TACKLE_PASS, agent.TacklePass());
    EXPECT_EQ((std::vector<Queued>{{"(tackle 100.00)", ACT_TACKLE_PASS}}), queue());
    EXPECT_STREQ("(turn_neck 10.00)", agent.pendingNeckCmd.c_str());
    EXPECT_EQ((std::vector<std::string>{coordination(
                  7, static_cast<int>(static_cast<float>(reception.x_val()) * 100.0),
                  static_cast<int>(static_cast<float>(reception.y_val()) * 100.0), 360, 0)}),
              wire());
}

// 24 m from the goal is the line between passing and shooting.
TEST_F(TackleKickTest, TheGoalDistanceSplitsPassFromShot)
{
    wm.goalDist = 24;
    EXPECT_EQ(-1, agent.TacklePass());
    EXPECT_EQ(ACT_TACKLE_SHOOT, agent.TackleShoot());
    EXPECT_EQ((std::vector<Queued>{{"(tackle 100.00)", ACT_TACKLE_SHOOT}}), queue());

    wm.goalDist = 24.01f;
    EXPECT_EQ(-1, agent.TackleShoot());
    EXPECT_EQ(ACT_TACKLE_PASS, agent.TacklePass());
    EXPECT_EQ((std::vector<Queued>{{"(tackle 100.00)", ACT_TACKLE_PASS}}), queue());
}

class TacklePassRefused : public TackleKickTest, public ::testing::WithParamInterface<Setup> {};

TEST_P(TacklePassRefused, SaysNothingAndLeavesTheQueue)
{
    wm.goalDist = 30;
    queueEarlier();
    GetParam().set(*this, wm);
    const int queued = agent.mainQueue().size();
    EXPECT_EQ(-1, agent.TacklePass());
    const std::vector<Queued> left = queue();
    EXPECT_EQ(queued, static_cast<int>(left.size()));
    EXPECT_EQ(EARLIER[0], left[0]);
    EXPECT_TRUE(wire().empty());
}

INSTANTIATE_TEST_SUITE_P(
    BallActions, TacklePassRefused,
    ::testing::Values(
        Setup{"OwnHalf", [](BallActionTest& t, WorkingMemory&) { t.pose(-1, 0, 0); }},
        Setup{"PositionUnknown",
              [](BallActionTest&, WorkingMemory& w) {
                  w.position = Point{10000, 10000};
              }},
        Setup{"OutsideThePassLimits",
              [](BallActionTest&, WorkingMemory& w) { w.passLimitRight = -5; }},
        Setup{"BallVelocityUnknown",
              [](BallActionTest&, WorkingMemory& w) { w.ballVel = Vector(UNKNOWN, 0); }},
        Setup{"NoReceiver",
              [](BallActionTest& t, WorkingMemory& w) {
                  w.pool->purge();
                  t.ball(0.8f, 0);
              }},
        Setup{"RatingNotAboveTolerance",
              [](BallActionTest&, WorkingMemory& w) { w.passTolerance = 100; }},
        Setup{"AlreadyTackling",
              [](BallActionTest& t, WorkingMemory&) { t.queueTagged("(tackle 100.00)", 42); }},
        Setup{"NotPlayOn", [](BallActionTest&, WorkingMemory& w) { w.playState = 7; }}),
    [](const ::testing::TestParamInfo<Setup>& info) { return std::string(info.param.name); });

struct ShotTackleCase {
    const char* name;
    float ballDist;
    double ballSpeed;
    int answer;
};

class TackleShot : public TackleKickTest, public ::testing::WithParamInterface<ShotTackleCase> {};

// A slow ball (1.6 or less) must lie where the miss term is below 0.5, a
// faster one below 0.99: 1.8 m ahead the term is 0.9^6 = 0.53.
TEST_P(TackleShot, NeedsACloserBallWhenItIsSlow)
{
    const ShotTackleCase& c = GetParam();
    wm.goalDist = 20;
    ball(c.ballDist, 0, Vector(c.ballSpeed, 0));
    queueEarlier();
    EXPECT_EQ(c.answer, agent.TackleShoot());
    if (c.answer == -1)
        EXPECT_EQ(EARLIER, queue());
    else
        EXPECT_EQ((std::vector<Queued>{{"(tackle 100.00)", ACT_TACKLE_SHOOT}}), queue());
}

INSTANTIATE_TEST_SUITE_P(
    BallActions, TackleShot,
    ::testing::Values(ShotTackleCase{"SlowAndClose", 1.6f, 1.6, ACT_TACKLE_SHOOT},
                      ShotTackleCase{"SlowAndFar", 1.8f, 1.6, -1},
                      ShotTackleCase{"FastAndFar", 1.8f, 1.7, ACT_TACKLE_SHOOT},
                      ShotTackleCase{"FastAndTooFar", 2.0f, 1.7, -1}),
    [](const ::testing::TestParamInfo<ShotTackleCase>& info) {
        return std::string(info.param.name);
    });

TEST_F(TackleKickTest, NoTackleShotBesideTheGoalOrFacingBack)
{
    wm.goalDist = 20;
    queueEarlier();
    // From (40, 20) straight along +x passes the post.
    pose(40, 20, 0);
    ball(0.8f, 0);
    EXPECT_EQ(-1, agent.TackleShoot());
    pose(40, 0, 100);
    ball(0.8f, 0);
    EXPECT_EQ(-1, agent.TackleShoot());
    pose(40, 0, 0);
    ball(0.8f, 0);
    queueTagged("(tackle 100.00)", ACT_TACKLE_SHOOT);
    EXPECT_EQ(-1, agent.TackleShoot());
    EXPECT_EQ((std::vector<Queued>{{"(dash 50.00)", ACT_COVER_ZONE}, {"(tackle 100.00)", 43}}),
              queue());
}

// --- Shoot -----------------------------------------------------------------------

class ShootTest : public BallActionTest {
protected:
    ShootTest()
    {
        pose(40, 0, 0);
        body();
        ball(0.5f, 0);
        wm.shotVector = Vector(2.5, 10);
        wm.shotRating = 0;
    }
};

TEST_F(ShootTest, ShootsTheChosenShotWithTheCompoundKick)
{
    EXPECT_EQ(ACT_SHOOT, agent.compoundKick(10, ACT_SHOOT));
    const std::vector<Queued> expected = queue();
    ASSERT_FALSE(expected.empty());

    queueEarlier();
    EXPECT_EQ(ACT_SHOOT, agent.Shoot());
    EXPECT_EQ(expected, queue());
    EXPECT_STREQ("(turn_neck 10.00)", agent.pendingNeckCmd.c_str());
}

TEST_F(ShootTest, NoShotWithoutAGoodEnoughOne)
{
    queueEarlier();
    wm.shotRating = -10;
    EXPECT_EQ(-1, agent.Shoot());
    wm.shotRating = -9;
    wm.shotVector = Vector(UNKNOWN, 0);
    EXPECT_EQ(-1, agent.Shoot());
    wm.shotVector = Vector(2.5, NAN);
    EXPECT_EQ(-1, agent.Shoot());
    EXPECT_EQ(EARLIER, queue());

    wm.shotVector = Vector(2.5, 10);
    EXPECT_EQ(ACT_SHOOT, agent.Shoot());
}

// A shot on its way keeps its plan while the ball still moves.
TEST_F(ShootTest, AQueuedShotStaysWhileTheBallMoves)
{
    queueTagged("(kick 100.00 10.00)", ACT_SHOOT);
    ball(0.5f, 0, Vector(0.3, 0));
    EXPECT_EQ(-1, agent.Shoot());
    wm.ballVel = Vector(UNKNOWN, 0);
    EXPECT_EQ(-1, agent.Shoot());
    EXPECT_EQ((std::vector<Queued>{{"(kick 100.00 10.00)", ACT_SHOOT}}), queue());

    queueTagged("(kick 100.00 10.00)", ACT_SHOOT);
    wm.ballVel = Vector(0.29, 0);
    EXPECT_EQ(ACT_SHOOT, agent.Shoot());
    EXPECT_NE((std::vector<Queued>{{"(kick 100.00 10.00)", ACT_SHOOT}}), queue());
}

// --- Control ---------------------------------------------------------------------

class ControlTest : public BallActionTest {
protected:
    ControlTest()
    {
        body(8000, 1, 20);
        wm.prevBallRel = Vector(UNKNOWN, 0);
    }
};

// Facing 30 degrees up the field: the field's +x lies at -30.
TEST_F(ControlTest, ABallOfUnknownMotionIsPlayedTowardTheOpponentGoal)
{
    pose(0, 0, 30);
    ball(0.5f, 0, Vector(UNKNOWN, 0));
    queueEarlier();
    EXPECT_EQ(ACT_CONTROL, agent.Control());
    EXPECT_EQ((std::vector<Queued>{{"(kick 100.00 -30.00)", ACT_CONTROL}}), queue());
}

TEST_F(ControlTest, ASlowBallIsLeftAloneButTheActionStillAnswers)
{
    ball(0.5f, 0, Vector(0.3, 180));
    queueEarlier();
    EXPECT_EQ(ACT_CONTROL, agent.Control());
    EXPECT_TRUE(queue().empty());
}

TEST_F(ControlTest, AFastBallIsStoppedAndWatched)
{
    ball(0.5f, 0, Vector(1, 180));
    EXPECT_EQ(ACT_CONTROL, agent.Control());
    EXPECT_EQ((std::vector<Queued>{{"(kick 36.31 0.00)", ACT_CONTROL}}), queue());
    // Stopped dead: the head goes to the front.
    EXPECT_STREQ("(turn_neck -20.00)", agent.pendingNeckCmd.c_str());

    // 60 degrees aside the ball keeps 0.468 back toward the player: next
    // cycle it lies at 87.89 degrees.
    ball(1, 60, Vector(2.5, 180));
    EXPECT_EQ(ACT_CONTROL, agent.Control());
    EXPECT_EQ((std::vector<Queued>{{"(kick 100.00 0.00)", ACT_CONTROL}}), queue());
    EXPECT_STREQ("(turn_neck 67.89)", agent.pendingNeckCmd.c_str());

    // At -80 it would lie at -110.56, beyond what the neck can turn to.
    ball(1, -80, Vector(2.5, 180));
    EXPECT_EQ(ACT_CONTROL, agent.Control());
    EXPECT_STREQ("(turn_neck -110.00)", agent.pendingNeckCmd.c_str());
}

TEST_F(ControlTest, AControlKickThatCannotBeMadeLeavesTheQueueEmpty)
{
    ball(1.5f, 0, Vector(1, 180));
    queueEarlier();
    EXPECT_EQ(-1, agent.Control());
    EXPECT_TRUE(queue().empty());
}

TEST_F(ControlTest, DoesNotApplyToABallUnderControlOrOverAnotherPlan)
{
    ball(0.5f, 0, Vector(1, 180));
    for (int tag : {26, 5, 6, 7, 8, 9, 10, 11, 12, 4, 1, 17, 18, 3}) {
        queueTagged("(dash 50.00)", tag);
        EXPECT_EQ(-1, agent.Control()) << tag;
        EXPECT_EQ((std::vector<Queued>{{"(dash 50.00)", tag}}), queue()) << tag;
    }
    queueEarlier();
    wm.prevBallRel = Vector(1.0, 0);
    EXPECT_EQ(-1, agent.Control());
    wm.prevBallRel = Vector(UNKNOWN, 0);
    wm.playState = 9;
    EXPECT_EQ(-1, agent.Control());
    EXPECT_EQ(EARLIER, queue());
}

// --- Pass ------------------------------------------------------------------------

TEST_F(BallActionTest, PassNeverApplies)
{
    ball(0.5f, 0);
    wm.passVector = Vector(2, 10);
    queueEarlier();
    EXPECT_EQ(-1, agent.Pass());
    EXPECT_EQ(EARLIER, queue());
}

// --- ThroughPass -----------------------------------------------------------------

// At (10, 0) facing 20 degrees up with the ball at rest 0.5 m ahead and a
// team-mate free at (25, 2).
class ThroughPassTest : public BallActionTest {
protected:
    ThroughPassTest()
    {
        pose(10, 0, 20);
        body();
        ball(0.5f, 0);
        mateAt(7, 25, 2);
    }
};

TEST_F(ThroughPassTest, KicksTheRatedPassAndTellsTheReceiver)
{
    queueEarlier();
    EXPECT_EQ(ACT_THROUGH_PASS, agent.ThroughPass());
    ASSERT_GT(wm.clearRating, 0);
    EXPECT_EQ(7, wm.clearReceiver);

    const std::vector<Queued> plan = queue();
    ASSERT_EQ(1u, plan.size());
    EXPECT_EQ(ACT_THROUGH_PASS, plan[0].tag);
    double power = 0;
    double dir = 0;
    ASSERT_TRUE(readKick(plan[0].text, power, dir));
    const double d = wm.clearVector.head();
    EXPECT_NEAR(d, dir, 0.01);
    EXPECT_NEAR(wm.clearVector.mag() / (0.027f * wm.kickEffect()), power, 0.01);

    const double rad = (d + 20) * 0.017453292519943295;
    const Point at{static_cast<float>(wm.clearReception.x_val()),
                   static_cast<float>(wm.clearReception.y_val())};
    EXPECT_EQ((std::vector<std::string>{
                  coordination(7, static_cast<int>(at.x * 100.0), static_cast<int>(at.y * 100.0),
                               static_cast<int>((10 + 6 * std::cos(rad)) * 10),
                               static_cast<int>(6 * std::sin(rad) * 10))}),
              wire());
    EXPECT_EQ(0, wm.passTolerance);
    EXPECT_EQ(15, wm.clearSteps);
}

// In a free kick of this side in the opponent half a pass 10 below the
// tolerance will do; the tolerance and the search steps are restored.
TEST_F(ThroughPassTest, AnOwnFreeKickAcceptsAWeakerPass)
{
    // Raise the tolerance to the best rating on offer.
    wm.passTolerance = -100;
    for (int i = 0; i < 50 && agent.ThroughPass() == ACT_THROUGH_PASS; i++) {
        queue();
        wm.passTolerance = wm.clearRating;
    }
    const int best = wm.passTolerance;
    ASSERT_GT(best, 0);
    EXPECT_EQ(-1, agent.ThroughPass());

    wm.playState = 9;  // free_kick_l
    EXPECT_EQ(ACT_THROUGH_PASS, agent.ThroughPass());
    EXPECT_EQ(best, wm.passTolerance);
    EXPECT_EQ(15, wm.clearSteps);
    queue();

    wm.passTolerance = 1000;
    queueEarlier();
    EXPECT_EQ(-1, agent.ThroughPass());
    EXPECT_EQ(1000, wm.passTolerance);
    EXPECT_EQ(15, wm.clearSteps);
    EXPECT_EQ(EARLIER, queue());
}

// A receiver outside the view: the ball is stopped first and the body turns
// toward the pass; nothing is said yet.
TEST_F(ThroughPassTest, AReceiverBehindIsFacedFirst)
{
    wm.pool->purge();
    pose(0, 0, 0);
    ball(0.5f, 0, Vector(1, 180));
    mateAt(7, -8, 12);
    wm.passLimitLeft = -170;
    wm.passLimitRight = 170;
    wm.passTolerance = -100;
    EXPECT_EQ(ACT_THROUGH_PASS, agent.ThroughPass());
    const double d = wm.clearVector.head();
    ASSERT_GT(std::fabs(d), 90);
    char turn[32];
    std::snprintf(turn, sizeof turn, "(turn %.2f)", d);
    EXPECT_EQ((std::vector<Queued>{{"(kick 36.31 0.00)", -1}, {turn, ACT_THROUGH_PASS}}), queue());
    EXPECT_TRUE(wire().empty());
    EXPECT_EQ(-100, wm.passTolerance);
}

// Out of the kickable area the rated kick cannot be made; a field player
// plays the strongest kick the ball's place allows instead.
TEST_F(ThroughPassTest, AFieldPlayerFallsBackOnTheStrongestKick)
{
    ball(1.2f, 0);
    ASSERT_FALSE(wm.ballKickable);
    EXPECT_EQ(ACT_THROUGH_PASS, agent.ThroughPass());
    const std::vector<Queued> plan = queue();
    ASSERT_EQ(1u, plan.size());
    double power = 0;
    double dir = 0;
    ASSERT_TRUE(readKick(plan[0].text, power, dir));
    EXPECT_DOUBLE_EQ(100, power);
    EXPECT_EQ(ACT_THROUGH_PASS, plan[0].tag);
}

TEST_F(ThroughPassTest, DoesNotApplyInAShootOutOverAnotherPlanOrWithoutReceiver)
{
    wm.penaltySetups = 1;
    queueEarlier();
    EXPECT_EQ(-1, agent.ThroughPass());
    EXPECT_EQ(EARLIER, queue());
    wm.penaltySetups = 0;
    for (int tag : {18, 26, 17, 19}) {
        queueTagged("(dash 50.00)", tag);
        EXPECT_EQ(-1, agent.ThroughPass()) << tag;
        EXPECT_EQ((std::vector<Queued>{{"(dash 50.00)", tag}}), queue()) << tag;
    }
    wm.pool->purge();
    ball(0.5f, 0);
    queueEarlier();
    EXPECT_EQ(-1, agent.ThroughPass());
    EXPECT_EQ(EARLIER, queue());
    EXPECT_TRUE(wire().empty());
}

// --- Clear -----------------------------------------------------------------------

// Facing +x with the ball at rest touching the body straight ahead; the
// clearance direction 20 degrees to the left, far from the opponent goal.
class ClearTest : public BallActionTest {
protected:
    ClearTest()
    {
        body();
        wm.clearDir = 20;
        wm.projected = false;
    }

    ScopedSetting<int> noDefence{DEFENCE, 0};
};

struct PowerCase {
    const char* name;
    float x;
    const char* kick;
};

class ClearPower : public ClearTest, public ::testing::WithParamInterface<PowerCase> {};

TEST_P(ClearPower, FallsFromTheOwnHalfUpTheField)
{
    const PowerCase& c = GetParam();
    pose(c.x, 0, 0);
    ball(0.385f, 0);
    queueEarlier();
    EXPECT_EQ(ACT_CLEAR, agent.Clear());
    EXPECT_EQ((std::vector<Queued>{{c.kick, ACT_CLEAR}}), queue());
}

INSTANTIATE_TEST_SUITE_P(BallActions, ClearPower,
                         ::testing::Values(PowerCase{"Forty", 40, "(kick 25.00 20.00)"},
                                           PowerCase{"FarUp", 48, "(kick 25.00 20.00)"},
                                           PowerCase{"Thirty", 30, "(kick 45.00 20.00)"},
                                           PowerCase{"Centre", 0, "(kick 100.00 20.00)"},
                                           PowerCase{"OwnHalf", -30, "(kick 100.00 20.00)"}),
                         [](const ::testing::TestParamInfo<PowerCase>& info) {
                             return std::string(info.param.name);
                         });

// With nobody near in play_on a defending player dribbles the ball clear.
TEST_F(ClearTest, ADefenderWithRoomDribblesTheBallAway)
{
    DEFENCE = 1;
    wm.clearDir = 0;
    ball(0.5f, 0);
    EXPECT_EQ(ACT_CLEAR, agent.Clear());
    EXPECT_EQ((std::vector<Queued>{{"(kick 17.62 0.00)", 0}, {"(dash 100.00)", ACT_CLEAR}}),
              queue());

    // An opponent within 2.5 m: the ball is kicked.
    opponent(4, 2, 90);
    pose(40, 0, 0);
    ball(0.385f, 0);
    EXPECT_EQ(ACT_CLEAR, agent.Clear());
    EXPECT_EQ((std::vector<Queued>{{"(kick 25.00 0.00)", ACT_CLEAR}}), queue());
}

TEST_F(ClearTest, ADirectionOutOfSightIsFacedFirst)
{
    wm.clearDir = 120;
    ball(0.5f, 0, Vector(1, 180));
    EXPECT_EQ(ACT_CLEAR, agent.Clear());
    EXPECT_EQ((std::vector<Queued>{{"(kick 36.31 0.00)", -1}, {"(turn 120.00)", ACT_CLEAR}}),
              queue());
    EXPECT_STREQ("(turn_neck 120.00)", agent.pendingNeckCmd.c_str());
}

// Close to the goal with an opponent at hand: the compound kick.
TEST_F(ClearTest, NearTheGoalUnderPressureItKicksTwice)
{
    pose(40, 0, 0);
    ball(0.5f, 0);
    opponent(4, 1.9f, -90);
    wm.nearestEnemyDist = 1.9;
    wm.goalDist = 12.5f;
    wm.shootingDist = 20;
    wm.clearDir = 180;
    EXPECT_EQ(ACT_CLEAR, agent.compoundKick(180, ACT_CLEAR));
    const std::vector<Queued> expected = queue();
    ASSERT_EQ(2u, expected.size());
    EXPECT_EQ(ACT_CLEAR, agent.Clear());
    EXPECT_EQ(expected, queue());
}

// From (20, 0) the clearance point straight ahead is (33, 0): the ball rolls
// out there with 12.5 x 0.06 = 0.75, a power of 27.78, 28.97 at 0.5 m.
TEST_F(ClearTest, PointKicksAimAtTheClearancePoint)
{
    ScopedSetting<int> pointKicks(POINT_KICKS, 1);
    wm.clearDir = 0;
    pose(20, 0, 0);
    ball(0.5f, 0);
    EXPECT_EQ(ACT_CLEAR, agent.Clear());
    EXPECT_EQ((std::vector<Queued>{{"(kick 28.97 0.00)", ACT_CLEAR}}), queue());
}

// A ball out of every kick's reach: the queue was emptied and stays so.
TEST_F(ClearTest, AClearanceNoKickCanMakeLeavesTheQueueEmpty)
{
    ball(4, 0);
    queueEarlier();
    EXPECT_EQ(-1, agent.Clear());
    EXPECT_TRUE(queue().empty());
}

class ClearRefused : public ClearTest, public ::testing::WithParamInterface<Setup> {};

TEST_P(ClearRefused, LeavesTheQueue)
{
    ball(0.5f, 0);
    queueEarlier();
    GetParam().set(*this, wm);
    const int queued = agent.mainQueue().size();
    EXPECT_EQ(-1, agent.Clear());
    const std::vector<Queued> left = queue();
    EXPECT_EQ(queued, static_cast<int>(left.size()));
    EXPECT_EQ(EARLIER[0], left[0]);
}

INSTANTIATE_TEST_SUITE_P(
    BallActions, ClearRefused,
    ::testing::Values(
        Setup{"AlreadyClearing",
              [](BallActionTest& t, WorkingMemory&) { t.queueTagged("(kick 9.00 0.00)", 2); }},
        Setup{"Controlling",
              [](BallActionTest& t, WorkingMemory&) { t.queueTagged("(kick 9.00 0.00)", 26); }},
        Setup{"OnTheProjectedModel", [](BallActionTest&, WorkingMemory& w) { w.projected = true; }},
        Setup{"GoalieInItsArea",
              [](BallActionTest& t, WorkingMemory& w) {
                  w.role = WorkingMemory::GOALIE_ROLE;
                  t.pose(-45, 10, 0);
                  t.ball(0.5f, 0);
              }},
        // The clearance direction of an unknown orientation is unknown.
        Setup{"DirectionUnknown", [](BallActionTest&, WorkingMemory& w) { w.clearDir = UNKNOWN; }},
        Setup{"DirectionNoNumber", [](BallActionTest&, WorkingMemory& w) { w.clearDir = NAN; }}),
    [](const ::testing::TestParamInfo<Setup>& info) { return std::string(info.param.name); });

TEST_F(ClearTest, TheGoalieClearsFromOutsideItsAreaAndWithAlarmOnTheModel)
{
    wm.role = WorkingMemory::GOALIE_ROLE;
    pose(-45, 10, 0);
    ball(0.5f, 180);   // at (-45.5, 10): in the area too
    pose(-30, 10, 0);  // the player outside it
    EXPECT_EQ(ACT_CLEAR, agent.Clear());
    queue();

    ScopedSetting<int> alarm(ALARM, 1);
    wm.projected = true;
    EXPECT_EQ(ACT_CLEAR, agent.Clear());
}

}  // namespace
