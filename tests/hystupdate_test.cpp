// The geometric facts the update rules work out for the hysteretic layer: the
// own pose, the point to dribble toward, the directions that bound passes and
// the formation home shifted with the ball.
#include "hystereticagent.h"

#include <gtest/gtest.h>

#include <cmath>
#include <ostream>
#include <string>

#include "server_link.h"
#include "tvkconfig.h"
#include "utils.h"
#include "wm_fixture.h"

namespace {

class TestAgent : public HystereticAgent {
public:
    using HystereticAgent::HystereticAgent;
    using HystereticAgent::wm;

    const int* TaskMask() const override { return nullptr; }
    int TaskMaskSize() const override { return 0; }

    // The domain layer's answer when the test gives one, else this layer's.
    bool freeZone() override
    {
        freeZoneAsked++;
        return freeZoneAnswer < 0 ? HystereticAgent::freeZone() : freeZoneAnswer == 1;
    }

    int freeZoneAnswer = -1;  // -1: this layer's answer
    int freeZoneAsked = 0;
};

struct Pose {
    float x, y;
    double orientation;
};

// Direction of a field point relative to the body at pose.
double relativeDirection(const Pose& p, double x, double y)
{
    return normaliseAngle(std::atan2(y - p.y, x - p.x) * RAD2DEG - p.orientation);
}

double distance(const Pose& p, double x, double y)
{
    return std::hypot(x - p.x, y - p.y);
}

class HystUpdateTest : public ::testing::Test {
protected:
    HystUpdateTest() : agent(&link.params)
    {
        HystereticAgent::resetStatics();
        own = agent.wm->pool;
        agent.wm->pool = &see.pool;
    }

    ~HystUpdateTest() override { agent.wm->pool = own; }

    WorkingMemory& wm() { return *agent.wm; }

    // A body report with the given view width (0 narrow, 1 normal, 2 wide).
    void body(int viewWidth)
    {
        BodyInfo* b = new BodyInfo();
        b->viewWidth = viewWidth;
        agent.ProcessBody(b);
    }

    // A visual message as seen from pose: the right goal line "l r" (reported at 90 - orientation
    // for a body facing it) and, when withFlag, the centre flag "f c".
    void sight(const Pose& p, bool withFlag = true)
    {
        see.pool.purge();
        see.addLine("l r", 40, static_cast<float>(90 - p.orientation));
        if (withFlag)
            see.addFlag("f c", static_cast<float>(distance(p, 0, 0)),
                        static_cast<float>(relativeDirection(p, 0, 0)));
    }

    void lineOnly(const Pose& p) { sight(p, false); }

    void nothing() { see.pool.purge(); }

    void setPose(const Pose& p)
    {
        wm().position = Point{p.x, p.y};
        wm().orientation = p.orientation;
        wm().toRelative = static_cast<float>(-p.orientation);
        wm().goalDist = static_cast<float>(distance(p, 52.5, 0));
    }

    ServerLink link;
    TestAgent agent;
    WmFixture see;
    EnvObjPool* own = nullptr;
};

// --- Own pose -----------------------------------------------------------------

TEST_F(HystUpdateTest, LocalisesFromTheFarthestLineAndTheNearestNamedFlag)
{
    body(1);
    wm().ownVel = Vector(0.4, 12);

    const Pose first{-10, 5, 30};
    sight(first);
    agent.updateFieldLocation();
    EXPECT_NEAR(wm().orientation, 30, 1e-3);
    EXPECT_NEAR(wm().toRelative, -30, 1e-3);
    EXPECT_NEAR(wm().orientationChange, 30, 1e-3);  // from the 0 kept at start
    EXPECT_NEAR(wm().position.x, -10, 1e-3);
    EXPECT_NEAR(wm().position.y, 5, 1e-3);
    EXPECT_EQ(0.4, wm().prevOwnVel.mag());
    EXPECT_EQ(12, wm().prevOwnVel.head());

    // The change is the plain difference from the last orientation.
    const Pose second{20, -12, -20};
    sight(second);
    agent.updateFieldLocation();
    EXPECT_NEAR(wm().orientation, -20, 1e-3);
    EXPECT_NEAR(wm().orientationChange, -50, 1e-3);
    EXPECT_NEAR(wm().position.x, 20, 1e-3);
    EXPECT_NEAR(wm().position.y, -12, 1e-3);
}

TEST_F(HystUpdateTest, TheModelPoseWinsAndBecomesTheLastKnownPosition)
{
    body(1);
    sight(Pose{-10, 5, 30});
    wm().modelPoseValid = true;
    wm().modelOrientation = 75;
    wm().modelPosition = Point{12, -3};
    agent.updateFieldLocation();
    EXPECT_EQ(75, wm().orientation);
    EXPECT_EQ(-75, wm().toRelative);
    EXPECT_EQ(75, wm().orientationChange);
    EXPECT_EQ(12, wm().position.x);
    EXPECT_EQ(-3, wm().position.y);

    // Later, lines but no flag in a narrow view: the model's place is kept.
    wm().modelPoseValid = false;
    body(0);
    lineOnly(Pose{0, 0, 10});
    agent.updateFieldLocation();
    EXPECT_NEAR(wm().orientation, 10, 1e-3);
    EXPECT_NEAR(wm().orientationChange, -65, 1e-3);
    EXPECT_EQ(12, wm().position.x);
    EXPECT_EQ(-3, wm().position.y);
}

TEST_F(HystUpdateTest, WithoutAUsableFlagOnlyANarrowViewKeepsTheLastPosition)
{
    struct Case {
        const char* name;
        int viewWidth;
        bool unnamedFlag;  // a flag is seen, but without a name
        float x, y;
    };
    const Case cases[] = {
        {"narrow", 0, false, -10, 5},
        {"normal", 1, false, 10000, 10000},
        {"wide", 2, false, 10000, 10000},
        {"narrow, unnamed flag", 0, true, -10, 5},
        {"normal, unnamed flag", 1, true, 10000, 10000},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        agent.resetFieldLocation();
        body(1);
        sight(Pose{-10, 5, 30});
        agent.updateFieldLocation();

        body(c.viewWidth);
        lineOnly(Pose{3, 3, -40});
        if (c.unnamedFlag)
            see.addFlag("F", 3, 20);
        agent.updateFieldLocation();
        EXPECT_NEAR(wm().orientation, -40, 1e-3);
        EXPECT_EQ(c.x, wm().position.x);
        EXPECT_EQ(c.y, wm().position.y);
    }
}

TEST_F(HystUpdateTest, WithoutALineTheOrientationIsUnknownAndThePositionKept)
{
    body(1);
    wm().position = Point{-7, 2};
    wm().orientation = 15;
    wm().orientationChange = 4;
    nothing();
    see.addFlag("f c", 10, 0);  // no line: flags are not used
    agent.updateFieldLocation();
    EXPECT_EQ(10000, wm().orientation);
    EXPECT_EQ(10000, wm().toRelative);
    EXPECT_EQ(4, wm().orientationChange);
    EXPECT_EQ(-7, wm().position.x);
    EXPECT_EQ(2, wm().position.y);

    // The previous orientation is still the one of the last line seen (0
    // at start), not the unknown one.
    sight(Pose{0, 0, 25});
    agent.updateFieldLocation();
    EXPECT_NEAR(wm().orientationChange, 25, 1e-3);
}

TEST_F(HystUpdateTest, AnUnknownPositionInANarrowViewTakesTheLastLocalisedOne)
{
    body(1);
    sight(Pose{-10, 5, 30});
    agent.updateFieldLocation();

    body(0);
    wm().position = Point{10000, 10000};
    nothing();
    agent.updateFieldLocation();
    EXPECT_EQ(10000, wm().orientation);
    EXPECT_NEAR(wm().position.x, -10, 1e-3);
    EXPECT_NEAR(wm().position.y, 5, 1e-3);
}

// Unknown values must not pass for known ones: a line without a direction
// gives no orientation (and no turn of ten thousand degrees to the next
// update), and a flag without a distance gives no position to remember.
TEST_F(HystUpdateTest, UnknownLineDirectionOrFlagDistanceIsNotTakenAsKnown)
{
    body(1);
    sight(Pose{-10, 5, 30});
    agent.updateFieldLocation();

    Pose p{0, 0, 0};
    sight(p);
    see.pool.lines[0]->dir = 10000;
    agent.updateFieldLocation();
    EXPECT_EQ(10000, wm().orientation);
    EXPECT_EQ(10000, wm().toRelative);
    EXPECT_NEAR(wm().orientationChange, 30, 1e-3);
    EXPECT_NEAR(wm().position.x, -10, 1e-3);

    sight(Pose{5, 5, 40});
    agent.updateFieldLocation();
    EXPECT_NEAR(wm().orientationChange, 10, 1e-3);  // from 30, the last known

    body(0);
    sight(Pose{5, 5, 40});
    see.pool.flags[0]->dist = 10000;
    agent.updateFieldLocation();
    EXPECT_NEAR(wm().orientation, 40, 1e-3);
    EXPECT_NEAR(wm().position.x, 5, 1e-3);  // the last known position, still
    EXPECT_NEAR(wm().position.y, 5, 1e-3);
}

TEST_F(HystUpdateTest, ResettingForgetsTheKeptOrientationAndPosition)
{
    body(1);
    sight(Pose{-10, 5, 30});
    agent.updateFieldLocation();
    agent.resetFieldLocation();

    body(0);
    lineOnly(Pose{0, 0, 20});
    agent.updateFieldLocation();
    EXPECT_NEAR(wm().orientationChange, 20, 1e-3);
    EXPECT_EQ(0, wm().position.x);
    EXPECT_EQ(0, wm().position.y);
}

// --- Dribble target --------------------------------------------------------------

struct TargetCase {
    const char* name;
    Pose pose;
    int role;
    int wideAttack, wideMidfield;
    double tx, ty;  // the field point aimed at
    bool visible;
};

void PrintTo(const TargetCase& c, std::ostream* os)
{
    *os << c.name;
}

class DribbleTarget : public HystUpdateTest, public ::testing::WithParamInterface<TargetCase> {};

TEST_P(DribbleTarget, AimsAtTheSidePointOrTheGoalMouth)
{
    const TargetCase& c = GetParam();
    ScopedSetting<int> wide(WIDE_ATTACK, c.wideAttack);
    ScopedSetting<int> midfield(WIDE_MIDFIELD, c.wideMidfield);
    body(1);
    wm().role = c.role;
    setPose(c.pose);
    agent.updateDribbleTarget();
    EXPECT_NEAR(wm().dribbleTarget.mag(), distance(c.pose, c.tx, c.ty), 1e-3);
    EXPECT_NEAR(wm().dribbleTarget.head(), relativeDirection(c.pose, c.tx, c.ty), 1e-3);
    EXPECT_EQ(c.visible, wm().dribbleTargetVisible);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, DribbleTarget,
    ::testing::Values(
        // -4 < y <= 4: the side point nearer the body direction; a tie goes
        // to the right-hand one.
        TargetCase{"CentreTie", {0, 0, 0}, 2, 0, 0, 38.5, -6, true},
        TargetCase{"CentreLeft", {0, 0.5f, 0}, 2, 0, 0, 38.5, 6, true},
        TargetCase{"CentreFacingRight", {0, 4, -30}, 2, 0, 0, 38.5, -6, true},
        TargetCase{"LeftHalf", {0, 4.5f, -30}, 2, 0, 0, 38.5, 6, true},
        TargetCase{"RightHalf", {0, -4, 30}, 2, 0, 0, 38.5, -6, true},
        TargetCase{"Behind", {10, 20, 180}, 2, 0, 0, 38.5, 6, false},
        TargetCase{"WideAttackWing", {10, 20, 0}, 2, 1, 0, 38.5, 24, true},
        TargetCase{"WideAttackRole4", {10, -20, 0}, 4, 1, 0, 38.5, -24, true},
        TargetCase{"WideAttackCentreForward", {10, 20, 0}, 3, 1, 0, 38.5, 6, true},
        TargetCase{"WideAttackNearTheMiddle", {10, 17, 0}, 2, 1, 0, 38.5, 6, true},
        TargetCase{"WideMidfield", {-10, 10, 0}, 7, 0, 1, 35, 24, true},
        TargetCase{"WideMidfieldFromTheMiddle", {-1, 10, 0}, 7, 0, 1, 38.5, 6, true},
        // The goal mouth: near the goal, near the target, or far up facing it.
        TargetCase{"GoalStraightAhead", {40, 0, 0}, 2, 0, 0, 52.5, 0, true},
        TargetCase{"UpperPost", {34, 10, 0}, 2, 0, 0, 52.5, 6.01, true},
        TargetCase{"UpWithoutFacingTheGoal", {34, 10, 70}, 2, 0, 0, 38.5, 6, false},
        TargetCase{"SidePointTooNear", {36, -9, 90}, 2, 0, 0, 52.5, 6.01, false},
        TargetCase{"LowerPost", {45, -12, 20}, 2, 0, 0, 52.5, -6.01, true}),
    [](const ::testing::TestParamInfo<TargetCase>& info) { return info.param.name; });

TEST_F(HystUpdateTest, WithoutAnOwnPoseThereIsNoDribbleTarget)
{
    body(1);
    const Pose poses[] = {{10000, 0, 0}, {0, 10000, 0}, {0, 0, 10000}};
    for (const Pose& p : poses) {
        wm().dribbleTarget = Vector(5, 5);
        wm().dribbleTargetVisible = true;
        setPose(p);
        agent.updateDribbleTarget();
        EXPECT_EQ(10000, wm().dribbleTarget.mag());
        EXPECT_FALSE(wm().dribbleTargetVisible);
    }
}

// --- Pass limits ----------------------------------------------------------------

struct LimitCase {
    const char* name;
    Pose pose;
    Vector target;  // relative to the body
    bool beyondShootingDist;
    double left, right;
};

void PrintTo(const LimitCase& c, std::ostream* os)
{
    *os << c.name;
}

class PassLimits : public HystUpdateTest, public ::testing::WithParamInterface<LimitCase> {};

TEST_P(PassLimits, SpreadAroundTheDribbleTarget)
{
    const LimitCase& c = GetParam();
    setPose(c.pose);
    wm().homeBuffer = 5;
    wm().dribbleTarget = c.target;
    wm().beyondShootingDist = c.beyondShootingDist;
    agent.updatePassLimitVectors();
    EXPECT_NEAR(wm().passLimitLeft, c.left, 1e-3);
    EXPECT_NEAR(wm().passLimitRight, c.right, 1e-3);
}

Vector toward(const Pose& p, double x, double y)
{
    return Vector(distance(p, x, y), relativeDirection(p, x, y));
}

double fieldDir(const Pose& p, double x, double y)
{
    return std::atan2(y - p.y, x - p.x) * RAD2DEG;
}

INSTANTIATE_TEST_SUITE_P(
    Cases, PassLimits,
    ::testing::Values(
        // Own half: spread 60, which also bounds the left limit.
        LimitCase{"OwnHalf",
                  {0, 0, 0},
                  toward({0, 0, 0}, 38.5, -6),
                  false,
                  -60,
                  fieldDir({0, 0, 0}, 38.5, -6) + 60},
        // Spread 75, the right limit bounded by it.
        LimitCase{"Midfield",
                  {10, 0, 40},
                  toward({10, 0, 40}, 38.5, 6),
                  false,
                  fieldDir({10, 0, 0}, 38.5, 6) - 75,
                  75},
        // Spread 85, the left limit bounded by it.
        LimitCase{"Attack",
                  {30, 0, -60},
                  toward({30, 0, -60}, 38.5, -6),
                  false,
                  -85,
                  fieldDir({30, 0, 0}, 38.5, -6) + 85},
        // Beyond x = 38.5 nothing bounds the spread.
        LimitCase{"NearGoal", {40, 0, 0}, toward({40, 0, 0}, 52.5, 0), false, -85, 85},
        LimitCase{
            "BeyondShootingGoalMouth", {37, 0, 0}, toward({37, 0, 0}, 52.5, 0), true, -90, 90},
        // Spread 35 for a side point; left and right end up crossed.
        LimitCase{"BeyondShootingSidePoint",
                  {37, 0, 0},
                  toward({37, 0, 0}, 38.5, 6),
                  true,
                  fieldDir({37, 0, 0}, 38.5, 6) - 35,
                  35},
        // Facing up the field, the body-relative target plus the position,
        // turned by the orientation, lies far from x = 50: the narrow spread.
        LimitCase{"BeyondShootingFacingUp",
                  {45, 10, 90},
                  toward({45, 10, 90}, 52.5, 6.01),
                  true,
                  fieldDir({45, 10, 0}, 52.5, 6.01) - 35,
                  fieldDir({45, 10, 0}, 52.5, 6.01) + 35},
        // Deep in the own half both are scaled by 1 + x / 72 before the
        // spread bounds them: -100 and 20 halved at x = -36.
        LimitCase{"DeepHalved", {-36, 0, 0}, Vector(20, -40), false, -50, 10},
        LimitCase{"DeepScaled", {-45, 5, 0}, Vector(20, 10), false, -50 * 0.375, 70 * 0.375},
        // Near a touch line (home buffer 5) the limit toward it points back.
        LimitCase{"LeftTouchLine", {10, 30, 0}, toward({10, 30, 0}, 38.5, 6), false, -75, -5},
        LimitCase{"RightTouchLine", {10, -30, 0}, toward({10, -30, 0}, 38.5, -6), false, 5, 75},
        LimitCase{"LeftTouchLineAhead",
                  {40, 30, 0},
                  toward({40, 30, 0}, 52.5, 6.01),
                  false,
                  fieldDir({40, 30, 0}, 52.5, 6.01) - 85,
                  -5}),
    [](const ::testing::TestParamInfo<LimitCase>& info) { return info.param.name; });

TEST_F(HystUpdateTest, TheGoalieHoldingTheBallPassesAwayFromItsPost)
{
    struct Case {
        const char* name;
        float x, y;
        int playState;
        int holdCount;
        double left, right;
    };
    const Case cases[] = {
        {"right point", -38.5f, -7.01f, 17, 5, -75, 15},
        {"near the right point", -38, -6, 17, 5, -75, 15},
        {"left point", -38.5f, 7.01f, 17, 5, -15, 75},
        {"elsewhere", -45, 0, 17, 5, -45, 45},
        {"goal kick l", -45, 0, 7, 5, -60, 60},
        {"goal kick r", -45, 0, 8, 5, -60, 60},
        {"hold count out", -45, 0, 17, 0, -60, 60},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        wm().role = 16;
        wm().ownGoalieCatch = true;
        wm().homeBuffer = 1.5;
        setPose(Pose{c.x, c.y, 0});
        wm().dribbleTarget = Vector(10000, 0);
        wm().playState = c.playState;
        wm().goalieHoldCount = c.holdCount;
        agent.updatePassLimitVectors();
        EXPECT_EQ(c.left, wm().passLimitLeft);
        EXPECT_EQ(c.right, wm().passLimitRight);
    }

    // Without the caught ball the goalie spreads round its target.
    wm().ownGoalieCatch = false;
    setPose(Pose{-45, 0, 0});
    wm().dribbleTarget = Vector(10, 0);
    agent.updatePassLimitVectors();
    EXPECT_NEAR(-60 * (1 - 45.0 / 72), wm().passLimitLeft, 1e-9);
}

// Field directions need a target and an orientation; without them the
// limits stay as they were instead of becoming 0 or -5.
TEST_F(HystUpdateTest, WithoutATargetOrOrientationTheLimitsStay)
{
    struct Case {
        const char* name;
        Pose pose;
        Vector target;
    };
    const Case cases[] = {
        {"no target", {10, 30, 0}, Vector(10000, 0)},
        {"no orientation", {10, 30, 10000}, Vector(20, 0)},
        {"no position", {10000, 10000, 0}, Vector(20, 0)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        setPose(c.pose);
        wm().dribbleTarget = c.target;
        wm().passLimitLeft = -33;
        wm().passLimitRight = 44;
        agent.updatePassLimitVectors();
        EXPECT_EQ(-33, wm().passLimitLeft);
        EXPECT_EQ(44, wm().passLimitRight);
    }
}

TEST_F(HystUpdateTest, PassLimitsFollowTheDribbleTargetJustWorkedOut)
{
    // From (40, 10) the upper post is the target; spread 85, unbounded.
    body(1);
    setPose(Pose{40, 10, 0});
    wm().homeBuffer = 2;
    agent.updateDribbleTarget();
    agent.updatePassLimitVectors();
    const double d = std::atan2(6.01 - 10, 12.5) * RAD2DEG;
    EXPECT_NEAR(d - 85, wm().passLimitLeft, 1e-3);
    EXPECT_NEAR(d + 85, wm().passLimitRight, 1e-3);
}

// --- Conservative home ------------------------------------------------------------

struct HomeCase {
    const char* name;
    int role;
    Point home;
    float zoneX;  // x of the zone's first corner
    Point ball;
    int playState;
    bool playing;
    int defence;
    Point expected;
};

void PrintTo(const HomeCase& c, std::ostream* os)
{
    *os << c.name;
}

class ConservativeHome : public HystUpdateTest, public ::testing::WithParamInterface<HomeCase> {};

TEST_P(ConservativeHome, ShiftsTheFormationHomeWithTheBall)
{
    const HomeCase& c = GetParam();
    ScopedSetting<int> defence(DEFENCE, c.defence);
    wm().ballPos = c.ball;
    wm().playState = c.playState;
    wm().playing = c.playing;
    wm().aggression = 0;
    wm().offsideLine = 35;
    wm().position = Point{0, 0};
    const Rect zone{{c.zoneX, -20}, {c.zoneX + 30, 20}};
    const Point home = agent.updateConservativePositioning(c.role, c.home, zone);
    EXPECT_NEAR(c.expected.x, home.x, 1e-4);
    EXPECT_NEAR(c.expected.y, home.y, 1e-4);
    EXPECT_EQ(0, agent.freeZoneAsked);
}

const int PLAY_ON = 17;
const int FREE_KICK_L = 9;
const int FREE_KICK_R = 10;

INSTANTIATE_TEST_SUITE_P(
    Cases, ConservativeHome,
    ::testing::Values(
        // Forwards keep their flank (6 m out, no share of the ball's y) and
        // stay level with the ball.
        HomeCase{"ForwardBallAhead", 2, {10, 10}, -30, {20, 5}, PLAY_ON, true, 1, {22, 16}},
        HomeCase{"ForwardUpToTheBall", 4, {10, 10}, -30, {26, -5}, PLAY_ON, true, 1, {26, 4}},
        HomeCase{"ForwardOnTheOffsideLine", 2, {10, 10}, -30, {30, -5}, PLAY_ON, true, 1, {35, 4}},
        HomeCase{"ForwardBallBehind", 2, {10, 10}, -30, {-20, -10}, PLAY_ON, true, 1, {-2, 1}},
        HomeCase{"CentreForwardBallBehind", 3, {5, 0}, -30, {-20, -10}, PLAY_ON, true, 1, {-6, -9}},
        HomeCase{"ForwardWideZone", 2, {10, 10}, -53, {20, 5}, PLAY_ON, true, 1, {20, 16}},
        // Midfield: 5 m deeper with DEFENCE when the ball is ahead; the
        // centre one follows the ball less.
        HomeCase{"CentreMidfield", 8, {0, 0}, -30, {20, 10}, PLAY_ON, true, 1, {2.5f, 3}},
        HomeCase{"CentreMidfieldNoDefence", 8, {0, 0}, -30, {20, 10}, PLAY_ON, true, 0, {7.5f, 3}},
        HomeCase{"WingMidfield", 7, {0, 10}, -30, {20, 10}, PLAY_ON, true, 1, {7, 16}},
        HomeCase{"WingMidfieldNoDefence", 7, {0, 10}, -30, {20, 10}, PLAY_ON, true, 0, {12, 16}},
        HomeCase{"WingMidfieldWideZone", 9, {0, -10}, -53, {20, -10}, PLAY_ON, true, 1, {1, -16}},
        HomeCase{"MidfieldBallBehind", 8, {0, 0}, -30, {-20, 10}, PLAY_ON, true, 1, {-12, 3}},
        HomeCase{"MidfieldPastTheOffsideLine", 8, {40, 0}, -30, {10, 0}, PLAY_ON, true, 1, {35, 0}},
        // Defenders never stand ahead of the ball in play, and not deeper
        // than -49 for it.
        HomeCase{"Defender", 12, {-30, 5}, -30, {-40, 8}, PLAY_ON, true, 1, {-54, 7.4f}},
        HomeCase{"DefenderBehindTheBall", 12, {20, 0}, -30, {-40, 0}, PLAY_ON, true, 1, {-42, 0}},
        HomeCase{"DefenderNotBelow49", 15, {15, 0}, -30, {-50, 4}, PLAY_ON, true, 1, {-49, 1.2f}},
        HomeCase{"DefenderBallAhead", 11, {-20, 0}, -30, {10, 10}, PLAY_ON, true, 1, {-14, 3}},
        // Own set play with the ball behind the home: defenders 0.4, others 0.3.
        HomeCase{
            "OwnFreeKickDefender", 12, {-20, 0}, -30, {-30, 10}, FREE_KICK_L, true, 1, {-32, 3}},
        HomeCase{"OwnFreeKickGoalie", 16, {-48, 0}, -30, {-50, 10}, FREE_KICK_L, true, 1, {-63, 3}},
        HomeCase{"OwnFreeKickForward", 2, {10, 0}, -30, {5, 10}, FREE_KICK_L, true, 1, {11.5f, 9}},
        HomeCase{"OwnFreeKickBallAhead", 2, {10, 0}, -30, {20, 10}, FREE_KICK_L, true, 1, {22, 6}},
        HomeCase{
            "OwnFreeKickDefenderAhead", 12, {20, 0}, -30, {-40, 0}, FREE_KICK_L, true, 1, {4, 0}},
        // Their set play: forwards drop 3 m, to 31 near the goal mouth.
        HomeCase{"TheirFreeKickForward", 2, {10, 0}, -30, {20, 10}, FREE_KICK_R, false, 1, {19, 6}},
        HomeCase{"TheirFreeKickNearGoal", 3, {10, 0}, -30, {40, 5}, FREE_KICK_R, false, 1, {31, 6}},
        HomeCase{
            "TheirFreeKickNearCorner", 3, {10, 0}, -30, {40, 25}, FREE_KICK_R, false, 1, {32, 6}},
        HomeCase{
            "TheirFreeKickDefender", 12, {20, 0}, -30, {-40, 0}, FREE_KICK_R, false, 1, {-42, 0}}),
    [](const ::testing::TestParamInfo<HomeCase>& info) { return info.param.name; });

TEST_F(HystUpdateTest, AnAggressiveForwardAsksForAFreeZoneWhenTheBallIsAhead)
{
    struct Case {
        const char* name;
        int answer;  // -1: this layer's
        float ownX;
        int playState;
        bool asked;
        Point expected;
    };
    // Forward 2 at home (10, 0), ball (20, 0), aggression 2, offside line 35:
    // 10 + 0.6 * 20 + 2 = 24; the y goes 6 toward the right for a ball on the
    // middle line.
    const Case cases[] = {
        {"this layer answers no", -1, 10, PLAY_ON, true, {24, -6}},
        {"free zone", 1, 10, PLAY_ON, true, {31, -6}},
        {"no free zone", 0, 10, PLAY_ON, true, {24, -6}},
        {"ball not 3 m ahead", 1, 17, PLAY_ON, false, {24, -6}},
        {"not play on", 1, 10, FREE_KICK_L, false, {24, -6}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        agent.freeZoneAnswer = c.answer;
        agent.freeZoneAsked = 0;
        wm().ballPos = Point{20, 0};
        wm().playState = c.playState;
        wm().playing = true;
        wm().aggression = 2;
        wm().offsideLine = 35;
        wm().position = Point{c.ownX, 0};
        const Point home =
            agent.updateConservativePositioning(2, Point{10, 0}, Rect{{-20, -20}, {10, 20}});
        EXPECT_EQ(c.asked, agent.freeZoneAsked == 1);
        EXPECT_NEAR(c.expected.x, home.x, 1e-4);
        EXPECT_NEAR(c.expected.y, home.y, 1e-4);
    }
}

TEST_F(HystUpdateTest, TheConservativeHomeIsNeverBeyond42)
{
    wm().playState = PLAY_ON;
    wm().playing = true;
    wm().aggression = 3;
    wm().position = Point{50, 0};
    const float offsideLines[] = {10000, 48, 43};
    for (float line : offsideLines) {
        SCOPED_TRACE(line);
        wm().offsideLine = line;
        for (float bx = -50; bx <= 52.5f; bx += 2.5f) {
            for (int role = 1; role <= 16; role++) {
                wm().ballPos = Point{bx, 10};
                const Point home = agent.updateConservativePositioning(role, Point{40, 0},
                                                                       Rect{{-30, -20}, {0, 20}});
                EXPECT_LE(home.x, 42) << "role " << role << " ball " << bx;
            }
        }
    }
}

}  // namespace
