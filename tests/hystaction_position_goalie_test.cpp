// The goalie's zone cover and intercept: the plans they queue toward home or
// the intercept point, the neck they leave, and when they stand aside.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "hystaction.h"
#include "action_fixture.h"
#include "refmsgs.h"
#include "tvkconfig.h"
#include "wm_fixture.h"

namespace {

using Plan = std::vector<Queued>;

const int UNTAGGED = -1;
const int GZ = ACT_GOALIE_COVER_ZONE;
const int GI = ACT_GOALIE_INTERCEPT;

// A command queued before the action, so that a flush shows.
const Queued EARLIER = {"(dash 30.00)", UNTAGGED};

// The tropistic layer's chase direction, reached through a member pointer
// since the shared action fixture does not open it.
struct ChaseDirection : ActionAgent {
    static float TropisticAgent::*member() { return &ChaseDirection::chaseDir; }
};

// The goalie at (-50, 0) facing the field, its zone the penalty area, home
// 5 m straight ahead and the ball seen 30 m away slightly to the left, in
// play_on.
class GoalieMoveTest : public ActionTest {
public:
    GoalieMoveTest()
    {
        wm.role = WorkingMemory::GOALIE_ROLE;
        wm.chaseAttempt = GOALIE_CHASE_ATTEMPT;
        pose(-50, 0, 0);
        wm.zone = Rect{{-52.5f, -20.16f}, {-36, 20.16f}};
        wm.home = Point{-45, 0};
        wm.homeDir = 0;
        wm.atHome = false;
        wm.ballInEnemyHalf = false;
        body();
        ball(30, 10);
        agent.pendingNeckCmd = "";
    }

    // A body report of a goalie moving at speed, its head at head.
    void moving(float speed, float head = 0)
    {
        body(8000, 1, head).speedAmount = speed;
        wm.elapsed = 1;
    }

    void earlierPlan() { queueTagged(EARLIER.text.c_str(), EARLIER.tag); }

    std::string neck() const { return agent.pendingNeckCmd.c_str(); }
    float chaseDir() { return agent.*ChaseDirection::member(); }

    bool viewChanged()
    {
        for (const std::string& sent : wire()) {
            if (sent.rfind("(change_view", 0) == 0)
                return true;
        }
        return false;
    }
};

struct Situation {
    const char* name;
    void (*arrange)(GoalieMoveTest&);
};

void PrintTo(const Situation& s, std::ostream* os)
{
    *os << s.name;
}

// --- GoalieCoverZone ---------------------------------------------------------

struct CoverCase {
    const char* name;
    void (*arrange)(GoalieMoveTest&);
    Plan plan;
    const char* neck;
};

void PrintTo(const CoverCase& c, std::ostream* os)
{
    *os << c.name;
}

class GoalieCoverPlans : public GoalieMoveTest, public ::testing::WithParamInterface<CoverCase> {};

TEST_P(GoalieCoverPlans, TurnAndDashOrDashTwiceTowardHome)
{
    ScopedSetting<float> top(PLAYER_SPEED_MAX, 0.8f);
    earlierPlan();
    GetParam().arrange(*this);
    EXPECT_EQ(GZ, agent.GoalieCoverZone());
    EXPECT_EQ(GetParam().plan, queue());
    EXPECT_EQ(GetParam().neck, neck());
    // The goalie's cover leaves the view alone, however far the ball.
    EXPECT_FALSE(viewChanged());
}

INSTANTIATE_TEST_SUITE_P(
    Cases, GoalieCoverPlans,
    ::testing::Values(CoverCase{"home straight ahead",
                                [](GoalieMoveTest&) {},
                                {{"(dash 100.00)", UNTAGGED}, {"(dash 100.00)", GZ}},
                                "(turn_neck 10.00)"},
                      // At speed 0.3 the turn is scaled by 2.5 and the ball, at 10, lies
                      // 10 to the right of the new heading.
                      CoverCase{"home aside at speed",
                                [](GoalieMoveTest& t) {
                                    t.moving(0.3f);
                                    t.wm.homeDir = 20;
                                },
                                {{"(turn 50.00)", UNTAGGED}, {"(dash 83.33)", GZ}},
                                "(turn_neck -10.00)"},
                      CoverCase{"a turn too small to make",
                                [](GoalieMoveTest& t) { t.wm.homeDir = 4; },
                                {{"(dash 100.00)", UNTAGGED}, {"(dash 100.00)", GZ}},
                                "(turn_neck 6.00)"},
                      // 0.5 m away at rest: (0.5 - 0) x 100.
                      CoverCase{"half a metre from home",
                                [](GoalieMoveTest& t) {
                                    t.wm.home = Point{-49.5f, 0};
                                },
                                {{"(dash 50.00)", UNTAGGED}, {"(dash 50.00)", GZ}},
                                "(turn_neck 10.00)"},
                      // (0.5 - 0.3) x 83.33.
                      CoverCase{"half a metre from home at speed",
                                [](GoalieMoveTest& t) {
                                    t.moving(0.3f);
                                    t.wm.home = Point{-49.5f, 0};
                                },
                                {{"(dash 16.67)", UNTAGGED}, {"(dash 16.67)", GZ}},
                                "(turn_neck 10.00)"},
                      CoverCase{"ball in the opponent half",
                                [](GoalieMoveTest& t) { t.wm.ballInEnemyHalf = true; },
                                {{"(dash 45.00)", UNTAGGED}, {"(dash 45.00)", GZ}},
                                "(turn_neck 10.00)"},
                      CoverCase{"own goal kick",
                                [](GoalieMoveTest& t) {
                                    t.wm.playing = false;
                                    t.wm.playState = 7;
                                },
                                {{"(dash 45.00)", UNTAGGED}, {"(dash 45.00)", GZ}},
                                "(turn_neck 10.00)"},
                      // The goalie's attempt is 0: any opponent set play away from it.
                      CoverCase{"opponent corner",
                                [](GoalieMoveTest& t) {
                                    t.wm.playing = false;
                                    t.wm.playState = 6;
                                },
                                {{"(dash 45.00)", UNTAGGED}, {"(dash 45.00)", GZ}},
                                "(turn_neck 10.00)"},
                      // Home behind, the ball ahead: the back turns toward home.
                      CoverCase{"home behind",
                                [](GoalieMoveTest& t) {
                                    t.wm.homeDir = 170;
                                    t.wm.ballDir = 0;
                                },
                                {{"(turn -10.00)", UNTAGGED}, {"(dash -50.00)", GZ}},
                                "(turn_neck 10.00)"},
                      CoverCase{"home behind on the other side",
                                [](GoalieMoveTest& t) {
                                    t.wm.homeDir = -170;
                                    t.wm.ballDir = 0;
                                },
                                {{"(turn 10.00)", UNTAGGED}, {"(dash -50.00)", GZ}},
                                "(turn_neck -10.00)"},
                      // Unlike a field player, the goalie covers while chasing.
                      CoverCase{"while chasing",
                                [](GoalieMoveTest& t) {
                                    t.agent.reactiveMode = TropisticAgent::MODE_CHASE;
                                },
                                {{"(dash 100.00)", UNTAGGED}, {"(dash 100.00)", GZ}},
                                "(turn_neck 10.00)"},
                      CoverCase{"head already on the ball",
                                [](GoalieMoveTest& t) { t.moving(0, 10); },
                                {{"(dash 100.00)", UNTAGGED}, {"(dash 100.00)", GZ}},
                                ""}));

class GoalieCoverGates : public GoalieMoveTest, public ::testing::WithParamInterface<Situation> {};

TEST_P(GoalieCoverGates, DoNotLetItApplyNorTouchTheQueue)
{
    earlierPlan();
    GetParam().arrange(*this);
    const Plan before = queue();
    for (const Queued& q : before)
        queueTagged(q.text.c_str(), q.tag);
    EXPECT_EQ(-1, agent.GoalieCoverZone());
    EXPECT_EQ(before, queue());
    EXPECT_EQ("", neck());
}

INSTANTIATE_TEST_SUITE_P(
    Cases, GoalieCoverGates,
    ::testing::Values(
        Situation{"planned", [](GoalieMoveTest& t) { t.queueTagged("(dash 45.00)", GZ); }},
        Situation{
            "goal kick planned",
            [](GoalieMoveTest& t) { t.queueTagged("(kick 100.00 0.00)", ACT_GOALIE_GOAL_KICK); }},
        Situation{"avoiding",
                  [](GoalieMoveTest& t) { t.agent.reactiveMode = TropisticAgent::MODE_AVOID; }},
        Situation{"ball unseen",
                  [](GoalieMoveTest& t) {
                      t.wm.ballSeen = false;
                      t.wm.ball = nullptr;
                  }},
        Situation{"kick-off left", [](GoalieMoveTest& t) { t.wm.playState = 1; }},
        Situation{"kick-off right", [](GoalieMoveTest& t) { t.wm.playState = 2; }},
        Situation{"foul",
                  [](GoalieMoveTest& t) {
                      t.wm.playing = false;
                      t.wm.playState = 22;
                  }},
        Situation{"at home", [](GoalieMoveTest& t) { t.wm.atHome = true; }},
        Situation{"no orientation", [](GoalieMoveTest& t) { t.wm.toRelative = 10000; }},
        Situation{"no way home", [](GoalieMoveTest& t) { t.wm.homeDir = 10000; }},
        Situation{"no position",
                  [](GoalieMoveTest& t) {
                      t.wm.position = Point{10000, 10000};
                  }},
        Situation{"home no number",
                  [](GoalieMoveTest& t) {
                      t.wm.home = Point{NAN, 0};
                  }},
        Situation{"no ball direction", [](GoalieMoveTest& t) { t.wm.ballDir = 10000; }}));

// A player on the way home: stepped round when going forward, backed away
// from when backing up (once: a cover already under way keeps its plan).
TEST_F(GoalieMoveTest, APlayerOnTheWayHomeLeavesTheAvoidancePlan)
{
    struct Case {
        const char* name;
        float homeDir;
        int modeBefore;
        int modeAfter;
        bool replanned;
    };
    const Case cases[] = {
        {"forward", 20, TropisticAgent::MODE_NONE, TropisticAgent::MODE_AVOID, true},
        {"backing", 170, TropisticAgent::MODE_NONE, TropisticAgent::MODE_COVER_ZONE, true},
        {"backing, already covering", 170, TropisticAgent::MODE_COVER_ZONE,
         TropisticAgent::MODE_COVER_ZONE, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        wm.homeDir = c.homeDir;
        wm.ballDir = 0;
        wm.homeObstacle = opponent(7, 1.0f, c.homeDir);
        agent.reactiveMode = c.modeBefore;
        earlierPlan();
        EXPECT_EQ(-1, agent.GoalieCoverZone());
        EXPECT_EQ(c.modeAfter, agent.reactiveMode);
        const Plan left = queue();
        ASSERT_FALSE(left.empty());
        EXPECT_EQ(c.replanned, !(left.front() == EARLIER));
        for (const Queued& q : left)
            EXPECT_NE(GZ, q.tag) << q.text;
    }
    // Stepping round keeps running along the way home.
    EXPECT_EQ(20, chaseDir());
}

// --- GoalieIntercept ---------------------------------------------------------

class GoalieInterceptTest : public GoalieMoveTest {
public:
    GoalieInterceptTest()
    {
        wm.interceptable = true;
        wm.interceptVector = Vector(0.5, 0);
        wm.interceptTurns = 0;
        wm.interceptCycles = 1;
        wm.interceptViewWidth = 1;
        wm.interceptNeckDir = 0;
        // Far from the penalty area: only the intercept point decides.
        wm.ballPos = Point{-20, 0};
    }
};

// The goalie's sprint ends with a full dash; the turns come first.
TEST_F(GoalieInterceptTest, TurnsOntoThePointAndSprintsTaggedTwentyFour)
{
    wm.interceptVector = Vector(0.5, 40);
    wm.interceptTurns = 1;
    wm.interceptNeckDir = 30;
    wm.interceptViewWidth = 2;
    pose(-50, 0, 10);
    EXPECT_EQ(GI, agent.GoalieIntercept());
    EXPECT_EQ((Plan{{"(turn 40.0000)", UNTAGGED}, {"(dash 100.0000)", GI}}), queue());
    EXPECT_DOUBLE_EQ(50, wm.interceptDir);
    EXPECT_EQ("(turn_neck 30.00)", neck());
    // No view change for the goalie.
    EXPECT_FALSE(viewChanged());
}

TEST_F(GoalieInterceptTest, KeepsTheQueueUnlessASprintIsEnding)
{
    earlierPlan();
    EXPECT_EQ(GI, agent.GoalieIntercept());
    EXPECT_EQ((Plan{EARLIER, {"(dash 100.0000)", GI}}), queue());

    queueTagged("(dash 30.00)", SPRINT_END_TAG);
    EXPECT_EQ(GI, agent.GoalieIntercept());
    EXPECT_EQ((Plan{{"(dash 100.0000)", GI}}), queue());

    // The ending sprint goes even when the goalie then stays.
    queueTagged("(dash 30.00)", SPRINT_END_TAG);
    wm.interceptVector = Vector(20, 0);
    EXPECT_EQ(-1, agent.GoalieIntercept());
    EXPECT_TRUE(queue().empty());
}

struct Reach {
    const char* name;
    Vector intercept;
    double orientation;
    Point ballPos;
    float ballDist;
    int answer;
};

void PrintTo(const Reach& r, std::ostream* os)
{
    *os << r.name;
}

class GoalieReach : public GoalieInterceptTest, public ::testing::WithParamInterface<Reach> {};

TEST_P(GoalieReach, GoesOnlyForAPointInItsAreaOrANearBall)
{
    const Reach& r = GetParam();
    pose(-50, 0, r.orientation);
    wm.interceptVector = r.intercept;
    wm.ballPos = r.ballPos;
    wm.ball->dist = r.ballDist;
    earlierPlan();
    EXPECT_EQ(r.answer, agent.GoalieIntercept());
    const Plan left = queue();
    ASSERT_FALSE(left.empty());
    EXPECT_EQ(EARLIER, left.front());
    if (r.answer == -1)
        EXPECT_EQ(1u, left.size());
    else
        EXPECT_EQ(GI, left.at(1).tag);
}

const Point AWAY = {-20, 0};

INSTANTIATE_TEST_SUITE_P(
    Cases, GoalieReach,
    ::testing::Values(
        Reach{"point in the area", Vector(2, 0), 0, AWAY, 30, GI},
        Reach{"point on the area's edge", Vector(14, 0), 0, AWAY, 30, GI},
        Reach{"point beyond the edge", Vector(14.5, 0), 0, AWAY, 30, -1},
        // (-50, 0) + 19 at 90 degrees: |y| 19 is within 20.16.
        Reach{"point to the side", Vector(19, 0), 90, AWAY, 30, GI},
        Reach{"point wide of the area", Vector(21, 0), -90, AWAY, 30, -1},
        Reach{"point outside, ball in the area", Vector(20, 0), 0, {-40, 5}, 30, GI},
        Reach{"point outside, ball on the area's line", Vector(20, 0), 0, {-35.5f, 5}, 30, -1},
        Reach{"point outside, ball wide", Vector(20, 0), 0, {-40, 20}, 30, -1},
        Reach{"point outside, ball close", Vector(20, 0), 0, AWAY, 4, GI},
        Reach{"point outside, ball not so close", Vector(20, 0), 0, AWAY, 4.5f, -1},
        // Without an orientation the point cannot be placed at all.
        Reach{"no orientation", Vector(2, 0), 10000, AWAY, 30, -1},
        Reach{"no orientation, ball close", Vector(2, 0), 10000, AWAY, 3, GI},
        Reach{"ball place unknown", Vector(20, 0), 0, {10000, 10000}, 30, -1}));

TEST_F(GoalieInterceptTest, WithoutAnOrientationTheRunHasNoFieldDirection)
{
    pose(-50, 0, 10000);
    wm.ball->dist = 3;
    // 10000 - 30 would pass for a direction.
    wm.interceptVector = Vector(2, -30);
    EXPECT_EQ(GI, agent.GoalieIntercept());
    EXPECT_EQ(10000, wm.interceptDir);
}

class GoalieInterceptGates : public GoalieInterceptTest,
                             public ::testing::WithParamInterface<Situation> {};

TEST_P(GoalieInterceptGates, DoNotLetItApplyNorTouchTheQueue)
{
    queueTagged("(dash 30.00)", SPRINT_END_TAG);
    GetParam().arrange(*this);
    const Plan before = queue();
    for (const Queued& q : before)
        queueTagged(q.text.c_str(), q.tag);
    EXPECT_EQ(-1, agent.GoalieIntercept());
    EXPECT_EQ(before, queue());
    EXPECT_EQ("", neck());
}

INSTANTIATE_TEST_SUITE_P(
    Cases, GoalieInterceptGates,
    ::testing::Values(
        Situation{"planned", [](GoalieMoveTest& t) { t.queueTagged("(dash 100.00)", GI); }},
        Situation{"catching",
                  [](GoalieMoveTest& t) { t.queueTagged("(catch 0.00)", ACT_CATCH_BALL); }},
        Situation{"not interceptable", [](GoalieMoveTest& t) { t.wm.interceptable = false; }},
        Situation{"no intercept point",
                  [](GoalieMoveTest& t) { t.wm.interceptVector = Vector(10000, 10000); }},
        Situation{"intercept direction no number",
                  [](GoalieMoveTest& t) { t.wm.interceptVector = Vector(2, NAN); }}));

// A turn that goes non-finite (an inertia that is no number) ends either
// intercept with -1: the turns made before stay queued, the sprint never
// comes, and no turn that is no number reaches the queue. An endless inertia
// turns by nothing at every step, so no number of turns faces the ball: the
// intercept gives up at its bound and takes its own turns back.
struct Runaway {
    const char* name;
    int (HystereticAgent::*action)();
    float inertia;
    float speed;
    bool turnsBefore;
};

void PrintTo(const Runaway& r, std::ostream* os)
{
    *os << r.name;
}

class RunawayTurns : public GoalieInterceptTest, public ::testing::WithParamInterface<Runaway> {};

TEST_P(RunawayTurns, EndTheInterceptWithTheTurnsSoFar)
{
    const Runaway& r = GetParam();
    moving(r.speed);
    wm.interceptVector = Vector(2, 60);
    wm.interceptTurns = 1;
    earlierPlan();
    Plan left;
    {
        ScopedSetting<float> inertia(INERTIA_MOMENT, r.inertia);
        EXPECT_EQ(-1, (agent.*r.action)());
        left = queue();
    }
    // The goalie's intercept keeps what was queued; the field player's
    // replaces it.
    const bool keeps = r.action == &HystereticAgent::GoalieIntercept;
    std::size_t turns = 0;
    for (std::size_t i = 0; i < left.size(); i++) {
        if (keeps && i == 0) {
            EXPECT_EQ(EARLIER, left[i]);
            continue;
        }
        EXPECT_EQ((Queued{"(turn 180.0000)", UNTAGGED}), left[i]);
        turns++;
    }
    EXPECT_EQ(r.turnsBefore, turns > 0);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, RunawayTurns,
    ::testing::Values(
        Runaway{"goalie, inertia no number", &HystereticAgent::GoalieIntercept, NAN, 0, false},
        Runaway{"goalie, endless inertia", &HystereticAgent::GoalieIntercept, INFINITY, 0.3f,
                false},
        Runaway{"field player, inertia no number", &HystereticAgent::Intercept, NAN, 0, false},
        Runaway{"field player, endless inertia", &HystereticAgent::Intercept, INFINITY, 0.3f,
                false}));

}  // namespace
