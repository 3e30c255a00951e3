// The actions with which a player moves without the ball: going home, covering
// its zone, intercepting, running to a pass, keeping onside and looking for
// the ball. Each test hands the action a working memory built by hand and
// reads the plan it queued, the neck command it left and what it sent.
#include "hystereticagent.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "cmdqueue.h"
#include "action_fixture.h"
#include "refmsgs.h"
#include "server_link.h"
#include "tvkconfig.h"
#include "utils.h"
#include "wm_fixture.h"

namespace {

// Tag for plan entries that carry no action tag. queue() sends any negative tag to the untagged
// insertAtBack, and the expected plans mark such entries with -1.
const int UNTAGGED = -1;

// Opens the protected agent state that the tests set and read directly: the reactive mode, chase
// direction, idle flag, side of the last sighting, pools and pending neck command. It also
// inherits the agent's constructors.
class TestAgent : public HystereticAgent {
public:
    using HystereticAgent::avoidSide;
    using HystereticAgent::chaseDir;
    using HystereticAgent::currentBody;
    using HystereticAgent::HystereticAgent;
    using HystereticAgent::idleFlag;
    using HystereticAgent::pendingNeckCmd;
    using HystereticAgent::poolInUse;
    using HystereticAgent::reactiveMode;
    using HystereticAgent::wm;

    // Answers the task-mask queries with no mask and a size of 0.
    const int* TaskMask() const override { return nullptr; }
    int TaskMaskSize() const override { return 0; }

    // Writes the text straight to the agent's socket. wire() hands the link a callback that sends
    // through this.
    void sendRaw(const char* text) { sock.sendMessage(text); }
};

// A field player of team Alpha (formation position 2 unless the reply says
// otherwise) standing at the centre spot facing the opponent goal, in
// play_on, with the store of the test as its perception.
class PositionTest : public ::testing::Test {
public:
    // link is declared before agent, so it is built first from the init reply, and configure()
    // fills its tables before the agent gets its parameters. Swapping the two fields would hand
    // the agent an unbuilt link.
    explicit PositionTest(const char* reply = "(init l 2 play_on)")
        : link(reply), agent(configure(link))
    {
        // Clears the agent class's static state, so nothing an earlier test left there reaches
        // this one.
        HystereticAgent::resetStatics();
        // The agent's own pool is saved in own and restored by the destructor. Both the working
        // memory and poolInUse then point at the fixture store, so whatever see adds is what the
        // actions perceive.
        own = agent.wm->pool;
        agent.wm->pool = &see.pool;
        agent.poolInUse = &see.pool;
        // Time 10 stamps every body report made by body() and the fresh coordination message in
        // CoordTest, so a coordTime of 9 is one step old.
        see.pool.timeStamp = 10;
        pose(0, 0, 0);
        wm().playState = PLAY_ON;
        wm().playing = true;
        // Cleared so that each test reads only the neck command its own action leaves.
        agent.pendingNeckCmd = "";
    }

    // The pointers are restored before any member is destroyed. see is declared after agent and is
    // destroyed before it, so without this the agent would keep pointing at a destroyed store.
    ~PositionTest() override
    {
        agent.wm->pool = own;
        agent.poolInUse = agent.wm->pool;
    }

    // Static because it runs in the initialiser list before the agent exists. The agent keeps a
    // pointer to link.params, so a formation set after construction still reaches ReturnHome.
    static AgentParameters* configure(ServerLink& link)
    {
        fillFormationTables(link.params);
        return &link.params;
    }

    WorkingMemory& wm() { return *agent.wm; }

    // Keeps the store and the working memory in step. toRelative is the negated orientation: the
    // pose at orientation 30 gives -30, the turn that CheckOffside ends with toward the line.
    void pose(float x, float y, double orientation)
    {
        see.setPose(x, y, orientation);
        wm().position = Point{x, y};
        wm().orientation = orientation;
        wm().toRelative = static_cast<float>(-orientation);
    }

    // A body report as the newest; speed counts only with elapsed set.
    BodyInfo* body(int viewWidth = 1, float headAngle = 0, float speed = 0, float stamina = 8000)
    {
        BodyInfo* b = new BodyInfo();
        // Stamped with the store's current time, so the agent takes it as the newest report.
        b->time = see.pool.timeStamp;
        b->viewWidth = viewWidth;
        b->headAngle = headAngle;
        b->speedAmount = speed;
        b->stamina = stamina;
        b->effort = 1;
        agent.ProcessBody(b);
        wm().elapsed = 1;
        return b;
    }

    // The seen ball at a body-relative distance and direction; ballDist,
    // ballDir and the field place follow it.
    Ball* ball(float dist, float dir)
    {
        Ball* b = see.addBall(dist, dir);
        wm().ball = b;
        wm().ballSeen = true;
        wm().ballRel = Vector(dist, dir);
        wm().ballDist = dist;
        wm().ballDir = dir;
        // Converts the field direction from degrees to radians. At the centre facing 0, ball(40,
        // 60) lands at (20, 34.64), since 40 cos 60 = 20 and 40 sin 60 = 34.64.
        const double field = (dir + wm().orientation) * 3.14159265358979323846 / 180;
        wm().ballPos = Point{static_cast<float>(wm().position.x + dist * std::cos(field)),
                             static_cast<float>(wm().position.y + dist * std::sin(field))};
        return b;
    }

    void queue(const char* text, int tag)
    {
        // The queue is the agent's own, so entries go in under its mutex. A negative tag inserts
        // the command untagged.
        ScopedLock lock(agent.mainQueue().mutex);
        if (tag < 0)
            agent.mainQueue().insertAtBack(text);
        else
            agent.mainQueue().insertAtBack(text, static_cast<unsigned>(tag));
    }

    // Takes the entries out, so a bare call empties the queue between cases. The gate tests take
    // the entries and queue them again, which gives them a copy to compare after the action.
    std::vector<Queued> plan() { return takeQueue(agent.mainQueue()); }

    std::string neck() const { return agent.pendingNeckCmd.c_str(); }

    // What the agent sent since the last call.
    std::vector<std::string> wire()
    {
        return link.sentSinceLast([&](const std::string& m) { agent.sendRaw(m.c_str()); });
    }

    ServerLink link;
    TestAgent agent;
    WmFixture see;
    EnvObjPool* own = nullptr;
};

// --- ReturnHome -------------------------------------------------------------------

TEST_F(PositionTest, GoingHomeInThe433MovesAlongTheRemappedPositions)
{
    // Set after construction; the agent reads the formation through its pointer to link.params.
    link.params.formation = "433";
    // The head is turned 20 off the body, and ReturnHome brings it back with turn_neck -20.
    body(1, 20);
    ASSERT_EQ(2, wm().role);
    // Offside state that going home must clear: the flag, the line and the out-of-zone mark.
    wm().offside = true;
    wm().offsideLine = 12;
    wm().inZone = false;

    EXPECT_EQ(ACT_RETURN_HOME, agent.ReturnHome());
    // In the 433 each run remaps the position: 2 becomes 15, then 9. In these tables role r moves
    // to (-r, r/2), so 15 gives (-15.00 7.50) and 9 gives (-9.00 4.50).
    EXPECT_EQ(15, wm().role);
    const std::vector<Queued> first = {{"(move -15.00 7.50)", UNTAGGED},
                                       {"(move -15.00 7.50)", UNTAGGED},
                                       {"(move -15.00 7.50)", ACT_RETURN_HOME}};
    // Removing the first copy clears no bit, so the third shows the tag.
    EXPECT_EQ(first, plan());
    EXPECT_TRUE(wm().inZone);
    EXPECT_FALSE(wm().offside);
    EXPECT_EQ(0, wm().offsideLine);
    EXPECT_EQ("(turn_neck -20.00)", neck());

    EXPECT_EQ(ACT_RETURN_HOME, agent.ReturnHome());
    EXPECT_EQ(9, wm().role);
    EXPECT_EQ("(move -9.00 4.50)", plan().back().text);

    // The table of positions by uniform number went round twice as well.
    const int expected[11] = {16, 9, 8, 12, 5, 6, 2, 4, 11, 10, 14};
    // The table is indexed by uniform number minus one. Each run changes other players' entries,
    // not only this player's.
    for (int n = 0; n < 11; n++)
        EXPECT_EQ(expected[n], link.params.positions[n]) << "uniform number " << n + 1;
}

// Ten runs bring every position back: the remapping keeps the team's shape.
TEST_F(PositionTest, TheRemappingIsAPermutationOfTheOutfieldPositions)
{
    link.params.formation = "433att";
    // Snapshot of the table by uniform number, compared after the ten runs.
    const std::vector<int> before(link.params.positions, link.params.positions + 11);
    std::vector<int> seen;
    for (int run = 0; run < 10; run++) {
        ASSERT_EQ(ACT_RETURN_HOME, agent.ReturnHome());
        plan();
        seen.push_back(wm().role);
        // No two uniform numbers ever share a position.
        std::vector<int> now(link.params.positions, link.params.positions + 11);
        std::sort(now.begin(), now.end());
        EXPECT_EQ(now.end(), std::adjacent_find(now.begin(), now.end())) << run;
    }
    // The player starting at 2 passes through ten distinct positions and is at 2 again after the
    // tenth run. Every other uniform number is back at its start too.
    EXPECT_EQ((std::vector<int>{15, 9, 3, 11, 8, 14, 4, 7, 12, 2}), seen);
    EXPECT_EQ(before, std::vector<int>(link.params.positions, link.params.positions + 11));
}

TEST_F(PositionTest, GoingHomeKeepsThePositionInOtherFormationsAndWhilePlanned)
{
    // The 442 is not remapped: position 2 stays and moves to (-2.00 1.00).
    link.params.formation = "442";
    EXPECT_EQ(ACT_RETURN_HOME, agent.ReturnHome());
    EXPECT_EQ(2, wm().role);
    EXPECT_EQ("(move -2.00 1.00)", plan().back().text);

    // A ReturnHome already queued makes a second call answer -1 and leave that single entry alone.
    queue("(move -2.00 1.00)", ACT_RETURN_HOME);
    EXPECT_EQ(-1, agent.ReturnHome());
    EXPECT_EQ(1u, plan().size());
}

TEST(ReturnHomeFivePosition, PositionFiveKeepsItsStartPoint)
{
    // Uniform number 5 starts in position 5, and in the 433 the run leaves that position
    // unchanged.
    ServerLink link("(init l 5 play_on)");
    fillFormationTables(link.params);
    TestAgent agent(&link.params);
    link.params.formation = "433";
    ASSERT_EQ(5, agent.wm->role);
    EXPECT_EQ(ACT_RETURN_HOME, agent.ReturnHome());
    EXPECT_EQ(5, agent.wm->role);
    EXPECT_EQ("(move -5.00 2.50)", takeQueue(agent.mainQueue()).back().text);
}

// --- CoverZone ----------------------------------------------------------------------

class CoverZoneTest : public PositionTest {
public:
    CoverZoneTest()
    {
        // Home straight ahead, the ball far to the left and far ahead.
        wm().home = Point{20, 0};
        wm().homeDir = 0;
        wm().atHome = false;
        ball(40, 60);
        // Moves the ball's field place to (50, about 34.6), beyond home at (20, 0), while its seen
        // distance of 40 and direction of 60 stay.
        wm().ballPos.x = 50;
    }
};

// A named arrangement applied to the fixture before the action runs. PrintTo lets gtest show the
// name of each instance.
struct Gate {
    const char* name;
    void (*arrange)(PositionTest&);
};

void PrintTo(const Gate& g, std::ostream* os)
{
    *os << g.name;
}

class CoverZoneGates : public CoverZoneTest, public ::testing::WithParamInterface<Gate> {};

TEST_P(CoverZoneGates, DoNotLetItApplyNorTouchTheQueue)
{
    // A plain turn is already queued, so any change the action makes to the queue shows in the
    // comparison.
    queue("(turn 1.00)", UNTAGGED);
    GetParam().arrange(*this);
    const std::vector<Queued> before = plan();
    for (const Queued& q : before)
        queue(q.text.c_str(), q.tag);
    // Every gate must make CoverZone answer -1 and leave the queue exactly as it was.
    EXPECT_EQ(-1, agent.CoverZone());
    EXPECT_EQ(before, plan());
}

// Each arrangement stands alone. "planned" puts the action's own tag in the queue, "chasing" and
// "avoiding" set a reactive mode, and 10000 marks an unknown orientation, way home or ball
// direction.
INSTANTIATE_TEST_SUITE_P(
    Cases, CoverZoneGates,
    ::testing::Values(
        Gate{"shoot-out", [](PositionTest& t) { t.wm().penaltySetups = 1; }},
        Gate{"planned", [](PositionTest& t) { t.queue("(dash 45.00)", ACT_COVER_ZONE); }},
        Gate{"offside", [](PositionTest& t) { t.wm().offside = true; }},
        Gate{"ball close in play", [](PositionTest& t) { t.wm().ball->dist = 3; }},
        Gate{"no orientation", [](PositionTest& t) { t.wm().toRelative = 10000; }},
        Gate{"no way home", [](PositionTest& t) { t.wm().homeDir = 10000; }},
        Gate{"no ball direction", [](PositionTest& t) { t.wm().ballDir = 10000; }},
        Gate{"chasing", [](PositionTest& t) { t.agent.reactiveMode = TropisticAgent::MODE_CHASE; }},
        Gate{"avoiding",
             [](PositionTest& t) { t.agent.reactiveMode = TropisticAgent::MODE_AVOID; }},
        Gate{"ball unseen",
             [](PositionTest& t) {
                 t.wm().ballSeen = false;
                 t.wm().ball = nullptr;
             }},
        Gate{"kick-off", [](PositionTest& t) { t.wm().playState = 1; }},
        Gate{"at home", [](PositionTest& t) { t.wm().atHome = true; }}));

// With the ball far away the view widens; near it, it stays.
TEST_F(CoverZoneTest, WithNothingInTheWayItAppliesAndWidensTheViewForAFarBall)
{
    // At width 1 a ballDist of 40 sends a widening, while 25 sends nothing. So the distance that
    // widens the view lies above 25 and at most 40.
    body();
    EXPECT_EQ(ACT_COVER_ZONE, agent.CoverZone());
    EXPECT_EQ((std::vector<Queued>{{"(dash 45.00)", UNTAGGED}, {"(dash 45.00)", ACT_COVER_ZONE}}),
              plan());
    EXPECT_EQ(std::vector<std::string>{"(change_view wide high)"}, wire());

    wm().ballDist = 25;
    EXPECT_EQ(ACT_COVER_ZONE, agent.CoverZone());
    plan();
    EXPECT_TRUE(wire().empty());
}

// By play state, the player covers in its own corner and free kick, and in the opponent's indirect
// free kick at 25. In the opponent's corner it covers only when the ball is farther than 20 (20
// stays, 21 covers). It never covers on the opponent's foul or offside, even at 40.
TEST_F(CoverZoneTest, InSetPlaysItCoversOnlyForItsSideOrAwayFromTheBall)
{
    struct Case {
        const char* name;
        int playState;
        float ballDist;
        int answer;
    };
    const Case cases[] = {
        {"our corner", 5, 5, ACT_COVER_ZONE},
        {"their corner, ball near", 6, 20, -1},
        {"their corner, ball away", 6, 21, ACT_COVER_ZONE},
        {"our free kick", 9, 5, ACT_COVER_ZONE},
        {"their indirect free kick", 12, 25, ACT_COVER_ZONE},
        {"their foul", 22, 40, -1},
        {"their offside", 16, 40, -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        wm().playing = false;
        wm().playState = c.playState;
        wm().ballDist = c.ballDist;
        EXPECT_EQ(c.answer, agent.CoverZone());
        // Discards what the case queued, so the next case starts from an empty queue.
        plan();
    }
}

// Position 3 behind the ball runs with full power within 18 m of it; the
// sim powers are kept beyond that.
TEST_F(CoverZoneTest, NearTheBallItRunsWithTheDashThatReachesTopSpeed)
{
    // Each case posts a fresh body at speed 0.3 and moves the player along x only, so the place
    // relative to the ball at (0, 30) is all that differs. At x 10 the dashes become 83.33 and
    // 80.00; at x 20 they stay 45.
    ScopedSetting<float> top(PLAYER_SPEED_MAX, 0.8f);
    struct Case {
        float x;
        std::vector<Queued> plan;
    };
    const Case cases[] = {
        {10, {{"(dash 83.33)", UNTAGGED}, {"(dash 80.00)", ACT_COVER_ZONE}}},
        {20, {{"(dash 45.00)", UNTAGGED}, {"(dash 45.00)", ACT_COVER_ZONE}}},
    };
    wm().role = 3;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.x);
        body(1, 0, 0.3f);
        pose(c.x, 0, 0);
        wm().ballPos = Point{0, 30};
        EXPECT_EQ(ACT_COVER_ZONE, agent.CoverZone());
        EXPECT_EQ(c.plan, plan());
    }
}

TEST_F(CoverZoneTest, AWideTurnComesBeforeOneDashAndTheNeckKeepsTheBall)
{
    // A home 30 off the heading is reached with one turn, which leaves room for only one dash.
    body(1, 10);
    wm().homeDir = 30;
    EXPECT_EQ(ACT_COVER_ZONE, agent.CoverZone());
    EXPECT_EQ((std::vector<Queued>{{"(turn 30.00)", UNTAGGED}, {"(dash 45.00)", ACT_COVER_ZONE}}),
              plan());
    // The ball at 60 lies 30 off the new heading; the head is at 10.
    EXPECT_EQ("(turn_neck 20.00)", neck());
}

TEST_F(CoverZoneTest, WithHomeBehindAndTheBallAheadItBacksUp)
{
    struct Case {
        float homeDir;
        const char* turn;
    };
    // Backing up puts the back toward home. The turns are 170 - 180 = -10 and -170 + 180 = 10, and
    // the dash is -22.50, half the forward 45.
    for (const Case& c : {Case{170, "(turn -10.00)"}, Case{-170, "(turn 10.00)"}}) {
        SCOPED_TRACE(c.homeDir);
        body();
        wm().homeDir = c.homeDir;
        wm().ballDir = 0;
        EXPECT_EQ(ACT_COVER_ZONE, agent.CoverZone());
        EXPECT_EQ((std::vector<Queued>{{c.turn, UNTAGGED}, {"(dash -22.50)", ACT_COVER_ZONE}}),
                  plan());
    }
}

TEST_F(CoverZoneTest, ATiredPlayerWalksUntilItHasRested)
{
    struct Case {
        const char* name;
        float stamina;
        const char* dash;
    };
    // 45 > s - 1200 + 45 below 1200; rested again above 3345.
    const Case cases[] = {
        {"tired", 1100, "(dash 13.00)"},
        {"recovering", 3000, "(dash 13.00)"},
        {"rested", 3400, "(dash 45.00)"},
        {"still rested", 3000, "(dash 45.00)"},
    };
    // The cases share one agent and run in order, so the walking state carries over. A stamina of
    // 3000 gets 13 after the tired case but 45 after the rested one.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        body(1, 0, 0, c.stamina);
        EXPECT_EQ(ACT_COVER_ZONE, agent.CoverZone());
        EXPECT_EQ(c.dash, plan().back().text);
    }
}

TEST_F(CoverZoneTest, ATiredForwardStillRunsWhenTheBallRollsTowardItsEnd)
{
    struct Case {
        const char* name;
        Rect zone;
        double ballHeading;
        const char* dash;
    };
    // Every case is tired at 1100. A ball heading of 20 rolls toward the opponent goal and 160
    // rolls back. The forward zone reaching 55 and the defender zone starting at -55 keep the full
    // 45 when the ball rolls toward their end; the midfielder zone ending at 40 walks.
    const Case cases[] = {
        {"forward, ball toward the goal", {{10, -20}, {55, 20}}, 20, "(dash 45.00)"},
        {"forward, ball coming back", {{10, -20}, {55, 20}}, 160, "(dash 13.00)"},
        {"midfielder", {{10, -20}, {40, 20}}, 20, "(dash 13.00)"},
        {"defender, ball toward the own goal", {{-55, -20}, {-10, 20}}, 160, "(dash 45.00)"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        body(1, 0, 0, 1100);
        wm().zone = c.zone;
        wm().ballVel = Vector(1, c.ballHeading);
        EXPECT_EQ(ACT_COVER_ZONE, agent.CoverZone());
        EXPECT_EQ(c.dash, plan().back().text);
    }
}

TEST_F(CoverZoneTest, APlayerOnTheWayHomeIsSteppedRound)
{
    // An opponent 1 m away at direction 0 lies on the way home, which is also at 0.
    see.addOpponent(7, 1.0f, 0);
    wm().homeObstacle = see.pool.getPlayer(0);
    queue("(turn 1.00)", UNTAGGED);
    // The queued turn is replaced by the avoidance plan, and chaseDir is set along the way home.
    EXPECT_EQ(-1, agent.CoverZone());
    EXPECT_EQ(TropisticAgent::MODE_AVOID, agent.reactiveMode);
    EXPECT_EQ(0, agent.chaseDir);
    const std::vector<Queued> avoiding = plan();
    ASSERT_FALSE(avoiding.empty());
    EXPECT_NE("(turn 1.00)", avoiding.front().text);

    // Beside the way it is no obstacle.
    see.pool.getPlayer(0)->dir = 60;
    // Moved to 60 off the way, the same player no longer blocks, and CoverZone applies once the
    // mode is reset.
    agent.reactiveMode = TropisticAgent::MODE_NONE;
    EXPECT_EQ(ACT_COVER_ZONE, agent.CoverZone());
}

// --- Intercept ----------------------------------------------------------------------

class InterceptTest : public PositionTest {
public:
    InterceptTest()
    {
        // Defaults: a point 0.5 m straight ahead, no turns, one cycle, a normal view and the neck
        // at 0.
        wm().interceptable = true;
        wm().interceptVector = Vector(0.5, 0);
        wm().interceptTurns = 0;
        wm().interceptCycles = 1;
        wm().interceptViewWidth = 1;
        wm().interceptNeckDir = 0;
        body();
    }
};

TEST_F(InterceptTest, TurnsOntoThePointAndSprintsTaggedTwenty)
{
    wm().interceptVector = Vector(0.5, 40);
    wm().interceptTurns = 1;
    pose(0, 0, 10);
    // The run's field direction is the orientation plus the point's direction: 10 + 40 = 50.
    // Intercept commands carry four decimals.
    EXPECT_EQ(ACT_INTERCEPT, agent.Intercept());
    EXPECT_EQ(
        (std::vector<Queued>{{"(turn 40.0000)", UNTAGGED}, {"(dash 83.3333)", ACT_INTERCEPT}}),
        plan());
    EXPECT_DOUBLE_EQ(50, wm().interceptDir);
}

TEST_F(InterceptTest, DoesNotApplyWithoutAnInterceptOrWithAPlayerInTheWay)
{
    // An intercept already queued makes it answer -1 and keep that entry. plan() then empties the
    // queue for the later checks.
    queue("(dash 10.00)", ACT_INTERCEPT);
    EXPECT_EQ(-1, agent.Intercept());
    EXPECT_EQ(1u, plan().size());

    wm().interceptable = false;
    EXPECT_EQ(-1, agent.Intercept());
    wm().interceptable = true;

    // A distance of 10000 stands for no intercept point.
    wm().interceptVector = Vector(10000, 0);
    EXPECT_EQ(-1, agent.Intercept());
    wm().interceptVector = Vector(0.5, 0);

    // A teammate 0.8 m away at 10 makes it stand aside. The final check shows that none of the
    // refused calls queued anything.
    see.addMate(7, 0.8f, 10);
    EXPECT_EQ(-1, agent.Intercept());
    EXPECT_TRUE(plan().empty());
}

TEST_F(InterceptTest, TheNeckLooksWhereTheMemorySaysOrTowardTheDribbleTarget)
{
    struct Case {
        double neckDir;
        Vector target;
        float head;
        const char* neck;
    };
    // A known neck direction is used as given but clipped at 90 (150 gives 90). When it is
    // unknown, the dribble target's direction less the head angle is used (60 - 10 = 50). No
    // command goes out when the head already points there (20 at head 20) or neither direction is
    // known.
    const Case cases[] = {
        {30, Vector(10, 0), 0, "(turn_neck 30.00)"},
        {10000, Vector(10, 60), 0, "(turn_neck 60.00)"},
        {10000, Vector(10, 60), 10, "(turn_neck 50.00)"},
        {150, Vector(10, 0), 0, "(turn_neck 90.00)"},
        {20, Vector(10, 0), 20, ""},
        {10000, Vector(10000, 60), 0, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.neck);
        agent.pendingNeckCmd = "";
        body(1, c.head);
        wm().interceptNeckDir = c.neckDir;
        wm().dribbleTarget = c.target;
        EXPECT_EQ(ACT_INTERCEPT, agent.Intercept());
        plan();
        EXPECT_EQ(c.neck, neck());
    }
}

TEST_F(InterceptTest, TheViewFollowsTheWidthTheInterceptWants)
{
    struct Case {
        const char* name;
        int wanted;
        int width;
        bool doubleSeeLast;
        bool deferred;
        std::vector<std::string> sent;
        int request;
    };
    // Narrow and wide go out at once. Normal is sent from wide, but from narrow only after a
    // double see. With the change deferred on a projected model, nothing is sent and viewRequest
    // holds 2, the wide width. Only asking for narrow from a wider view disarms the reset.
    const Case cases[] = {
        {"narrow", 0, 1, false, false, {"(change_view narrow high)"}, -1},
        {"already narrow", 0, 0, false, false, {}, -1},
        {"wide from normal", 2, 1, false, false, {"(change_view wide high)"}, -1},
        {"normal from wide", 1, 2, false, false, {"(change_view normal high)"}, -1},
        {"normal from narrow after a double see",
         1,
         0,
         true,
         false,
         {"(change_view normal high)"},
         -1},
        {"normal from narrow", 1, 0, false, false, {}, -1},
        {"wide, deferred", 2, 1, true, true, {}, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        body(c.width);
        wm().interceptViewWidth = c.wanted;
        wm().doubleSeeLast = c.doubleSeeLast;
        wm().projected = c.deferred;
        wm().deferViewChange = c.deferred;
        wm().viewRequest = -1;
        // Armed before each case, so the last expectation shows whether the intercept disarmed it.
        wm().viewResetArmed = true;
        EXPECT_EQ(ACT_INTERCEPT, agent.Intercept());
        plan();
        EXPECT_EQ(c.sent, wire());
        EXPECT_EQ(c.request, wm().viewRequest);
        EXPECT_EQ(c.wanted != 0 || c.width == 0, wm().viewResetArmed);
    }
}

// --- CoordResponse ------------------------------------------------------------------

class CoordTest : public PositionTest {
public:
    CoordTest()
    {
        body();
        // Stamped with the current time, so the message counts as fresh.
        wm().coordTime = see.pool.timeStamp;
        wm().coordX = 6;
        wm().coordY = 6;
    }

    void reception(float x, float y)
    {
        wm().coordReceiveX = x;
        wm().coordReceiveY = y;
    }

    std::string dash()
    {
        // Expected dash text for a player at rest, with five decimals.
        return formatCommand("(dash %.5f)", static_cast<float>(agent._maxdash(0))).c_str();
    }
};

TEST_F(CoordTest, RunsToTheReceptionPointWithOneOrTwoDashes)
{
    struct Case {
        const char* name;
        float x;
        int answer;
        std::size_t dashes;
    };
    // Reception points lie straight ahead at x. At 1 m there is nothing to run for, and the queued
    // turn is gone afterwards anyway. Up to 2 m brings one dash; beyond 2 m, two.
    const Case cases[] = {
        {"within reach", 1.0f, -1, 0},
        {"within two metres", 1.5f, ACT_COORD_RESPONSE, 1},
        {"at two metres", 2.0f, ACT_COORD_RESPONSE, 1},
        {"just beyond two metres", 2.05f, ACT_COORD_RESPONSE, 2},
        {"farther", 5.0f, ACT_COORD_RESPONSE, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        queue("(turn 1.00)", UNTAGGED);
        reception(c.x, 0);
        EXPECT_EQ(c.answer, agent.CoordResponse());
        std::vector<Queued> expected;
        if (c.dashes == 2)
            expected.push_back({dash(), UNTAGGED});
        if (c.dashes >= 1)
            expected.push_back({dash(), ACT_COORD_RESPONSE});
        EXPECT_EQ(expected, plan());
    }
}

TEST_F(CoordTest, TurnsInTwoStepsAtSpeedAndLooksAlongThePass)
{
    // Moving at 0.4, so both the turns and the dash depend on the speed.
    body(1, 0, 0.4f);
    reception(0, 10);
    EXPECT_EQ(ACT_COORD_RESPONSE, agent.CoordResponse());
    const std::string d =
        formatCommand("(dash %.5f)", static_cast<float>(agent._maxdash(0.4))).c_str();
    // 90 at factor 3 is cut to 180, a turn of 60; the rest, 30, at the
    // decayed speed 0.16 (factor 1.8).
    EXPECT_EQ((std::vector<Queued>{{"(turn 180.00)", UNTAGGED},
                                   {"(turn 54.00)", UNTAGGED},
                                   {d, UNTAGGED},
                                   {d, ACT_COORD_RESPONSE}}),
              plan());
    // The pass runs toward (6, 6): 45 off the field's x axis, -45 from the run.
    EXPECT_EQ("(turn_neck -45.00000)", neck());
}

class CoordGates : public CoordTest, public ::testing::WithParamInterface<Gate> {};

TEST_P(CoordGates, LeaveAnOldOrUselessMessageUnanswered)
{
    // A reception 5 m ahead, which would be answered if no gate applied.
    reception(5, 0);
    GetParam().arrange(*this);
    EXPECT_EQ(-1, agent.CoordResponse());
}

// A coordTime of 9 is one step behind the store's time of 10. A receive x of 10000 stands for no
// message.
INSTANTIATE_TEST_SUITE_P(
    Cases, CoordGates,
    ::testing::Values(Gate{"old message", [](PositionTest& t) { t.wm().coordTime = 9; }},
                      Gate{"no message", [](PositionTest& t) { t.wm().coordReceiveX = 10000; }},
                      Gate{"shoot-out", [](PositionTest& t) { t.wm().penaltySetups = 1; }},
                      Gate{"intercepting",
                           [](PositionTest& t) { t.queue("(dash 50.00)", ACT_INTERCEPT); }},
                      Gate{"no orientation", [](PositionTest& t) { t.wm().orientation = 10000; }}));

// Its own tag does not stop it: it plans again on every decision.
TEST_F(CoordTest, ItPlansAgainOverItsOwnPlan)
{
    // The answer replaces the queued dash with the two dashes usual for a point 5 m away.
    reception(5, 0);
    queue("(dash 50.00)", ACT_COORD_RESPONSE);
    EXPECT_EQ(ACT_COORD_RESPONSE, agent.CoordResponse());
    EXPECT_EQ(2u, plan().size());
}

// --- Offside ------------------------------------------------------------------------

struct TurnCase {
    float toRelative;
    float speed;
    const char* first;
    const char* second;
};

class OffsideTurns : public PositionTest, public ::testing::WithParamInterface<TurnCase> {};

// At speed 0.2, a turn of 150 goes as 42.86 x 1.4 = 60 now and 180 / 2 = 90 next, 150 in all. A
// turn of 100 fits in the second command alone (140 / 1.4), so the first is 0.
TEST_P(OffsideTurns, FaceTheOpponentGoalLineInTwoTurns)
{
    const TurnCase& c = GetParam();
    body(1, 0, c.speed);
    wm().toRelative = c.toRelative;
    wm().offsideCheck = true;
    EXPECT_EQ(ACT_FOCUS_OFFSIDE_VIEW, agent.FocusOffsideView());
    EXPECT_EQ((std::vector<Queued>{{c.first, UNTAGGED}, {c.second, ACT_FOCUS_OFFSIDE_VIEW}}),
              plan());
}

// Speed 0.2 is curr_speed 0.5: factors 1.4 and 2.
INSTANTIATE_TEST_SUITE_P(Examples, OffsideTurns,
                         ::testing::Values(TurnCase{100, 0, "(turn 0.00)", "(turn 100.00)"},
                                           TurnCase{150, 0.2f, "(turn 42.86)", "(turn 180.00)"},
                                           TurnCase{-150, 0.2f, "(turn -42.86)", "(turn -180.00)"},
                                           TurnCase{100, 0.2f, "(turn 0.00)", "(turn 140.00)"}));

TEST_F(PositionTest, TheOffsideViewIsFocusedOnlyWhileACheckIsPending)
{
    struct Case {
        const char* name;
        bool check;
        float toRelative;
        bool projected;
    };
    // Each case puts the check out of reach: none pending, the body only 15 off the line, no
    // orientation, or a projected model. Nothing is queued in any of them.
    const Case cases[] = {{"no check", false, 100, false},
                          {"facing the line", true, 15, false},
                          {"no orientation", true, 10000, false},
                          {"on the model", true, 100, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        wm().offsideCheck = c.check;
        wm().toRelative = c.toRelative;
        wm().projected = c.projected;
        EXPECT_EQ(-1, agent.FocusOffsideView());
        EXPECT_TRUE(plan().empty());
    }
}

class CheckOffsideTest : public PositionTest {
public:
    CheckOffsideTest()
    {
        // Past halfway at (20, 0) facing 30, with a narrow view, a cone of ±22.5 and the ball 10 m
        // behind.
        pose(20, 0, 30);
        body(0);
        wm().offsideInertia = 0;
        wm().offsideCheck = false;
        wm().teamPossession = false;
        wm().viewLeft = -22.5;
        wm().viewRight = 22.5;
        ball(10, 180);
    }
};

TEST_F(CheckOffsideTest, WidensTheViewAndTurnsTowardTheLine)
{
    wm().doubleSeeBefore = true;
    EXPECT_EQ(ACT_CHECK_OFFSIDE, agent.CheckOffside());
    // The whole turn of -30, the negated orientation, comes in the second command after a turn of
    // 0.
    EXPECT_EQ(
        (std::vector<Queued>{{"(turn 0.00)", UNTAGGED}, {"(turn -30.00)", ACT_CHECK_OFFSIDE}}),
        plan());
    EXPECT_TRUE(wm().offsideCheck);
    EXPECT_TRUE(wm().viewSyncRequest);
    EXPECT_EQ(std::vector<std::string>{"(change_view wide high)"}, wire());

    // A deferred change waits for the domain layer.
    wm().offsideCheck = false;
    // With the pending check cleared, a deferred change sets viewRequest to 2 instead of sending.
    wm().deferViewChange = true;
    EXPECT_EQ(ACT_CHECK_OFFSIDE, agent.CheckOffside());
    EXPECT_EQ(2, wm().viewRequest);
    EXPECT_TRUE(wire().empty());
}

class CheckOffsideGates : public CheckOffsideTest, public ::testing::WithParamInterface<Gate> {};

TEST_P(CheckOffsideGates, KeepTheViewAndTheBody)
{
    GetParam().arrange(*this);
    EXPECT_EQ(-1, agent.CheckOffside());
    // No gate may start a check; only the gate that set one beforehand leaves it on.
    EXPECT_FALSE(wm().offsideCheck && GetParam().name != std::string("check pending"));
    plan();
    EXPECT_TRUE(wire().empty());
}

// "ball lately seen close" is unseen for 3 cycles at distance 4, "own half" puts the player at x
// -3, and "off the field" puts it at y 35.
INSTANTIATE_TEST_SUITE_P(
    Cases, CheckOffsideGates,
    ::testing::Values(
        Gate{"shoot-out", [](PositionTest& t) { t.wm().penaltySetups = 1; }},
        Gate{"check pending", [](PositionTest& t) { t.wm().offsideCheck = true; }},
        Gate{"checked lately", [](PositionTest& t) { t.wm().offsideInertia = 3; }},
        Gate{"no orientation", [](PositionTest& t) { t.wm().toRelative = 10000; }},
        Gate{"on the model", [](PositionTest& t) { t.wm().projected = true; }},
        Gate{"chasing", [](PositionTest& t) { t.agent.reactiveMode = TropisticAgent::MODE_CHASE; }},
        Gate{"planned", [](PositionTest& t) { t.queue("(dash 1.00)", ACT_CHECK_OFFSIDE); }},
        Gate{"intercepting", [](PositionTest& t) { t.queue("(dash 1.00)", ACT_INTERCEPT); }},
        Gate{"sprinting", [](PositionTest& t) { t.queue("(dash 1.00)", SPRINT_END_TAG); }},
        Gate{"ball close", [](PositionTest& t) { t.wm().ball->dist = 5; }},
        Gate{"ball lately seen close",
             [](PositionTest& t) {
                 t.wm().ballSeen = false;
                 t.wm().ballUnseenFor = 3;
                 t.wm().ballDist = 4;
             }},
        Gate{"own half", [](PositionTest& t) { t.pose(-3, 0, 30); }},
        Gate{"off the field", [](PositionTest& t) { t.pose(20, 35, 30); }}));

// With the team on the ball, a ball ahead or two opponents seen ahead in the
// view cone settle that the player is onside.
struct OnsideCase {
    const char* name;
    std::vector<Point> opponents;
    Point ball;
    int answer;
    bool offside;
};

void PrintTo(const OnsideCase& c, std::ostream* os)
{
    *os << c.name;
}

class OnsideSight : public CheckOffsideTest, public ::testing::WithParamInterface<OnsideCase> {};

TEST_P(OnsideSight, WithTheBallOursEndsTheOffside)
{
    const OnsideCase& c = GetParam();
    // Facing 0 at (20, 0). (30, 0) and (35, 2) lie inside the ±22.5 cone; (25, 10) lies about 63
    // degrees off, and (60, 0) is in line but too far. A settled case answers -1 with the flag
    // cleared; otherwise CheckOffside goes ahead and the flag stays.
    pose(20, 0, 0);
    wm().teamPossession = true;
    wm().offside = true;
    wm().ballPos = c.ball;
    int unum = 1;
    for (const Point& p : c.opponents)
        see.addOpponentAt(unum++, p.x, p.y);
    EXPECT_EQ(c.answer, agent.CheckOffside());
    EXPECT_EQ(c.offside, wm().offside);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, OnsideSight,
    ::testing::Values(
        OnsideCase{"ball ahead", {}, {25, 0}, -1, false},
        OnsideCase{"two ahead in view", {{30, 0}, {35, 2}}, {10, 0}, -1, false},
        OnsideCase{"one ahead in view", {{30, 0}}, {10, 0}, ACT_CHECK_OFFSIDE, true},
        OnsideCase{"the second out of view", {{30, 0}, {25, 10}}, {10, 0}, ACT_CHECK_OFFSIDE, true},
        OnsideCase{"the second too far", {{30, 0}, {60, 0}}, {10, 0}, ACT_CHECK_OFFSIDE, true}));

class GetOnsideTest : public PositionTest {
public:
    GetOnsideTest()
    {
        // Offside and facing the opponent goal, with the ball 20 m away at 40.
        wm().offside = true;
        body();
        ball(20, 40);
    }
};

TEST_F(GetOnsideTest, TurnsBackAndRunsTowardTheOwnGoal)
{
    struct Case {
        double orientation;
        float head;
        std::vector<Queued> plan;
        const char* neck;
    };
    // Turns of -150 and 150 bring orientations -30 and 30 round to 180, facing the own goal. The
    // neck moves only to undo a head angle (20 gives -20). At 178 no turn is needed, and the head
    // goes to the ball's direction of 40.
    const Case cases[] = {
        {-30, 0, {{"(turn -150.00)", UNTAGGED}, {"(dash 50.00)", ACT_GET_ONSIDE}}, ""},
        {-30,
         20,
         {{"(turn -150.00)", UNTAGGED}, {"(dash 50.00)", ACT_GET_ONSIDE}},
         "(turn_neck -20.00)"},
        {30, 0, {{"(turn 150.00)", UNTAGGED}, {"(dash 50.00)", ACT_GET_ONSIDE}}, ""},
        // Already facing back: two dashes, and the head keeps the ball.
        {178,
         0,
         {{"(dash 50.00)", UNTAGGED}, {"(dash 50.00)", ACT_GET_ONSIDE}},
         "(turn_neck 40.00)"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.orientation);
        agent.pendingNeckCmd = "";
        pose(0, 0, c.orientation);
        body(1, c.head);
        EXPECT_EQ(ACT_GET_ONSIDE, agent.GetOnside());
        EXPECT_EQ(c.plan, plan());
        EXPECT_EQ(c.neck, neck());
    }
}

TEST_F(GetOnsideTest, ATiredPlayerWalksBackOnlyNearTheBall)
{
    // Tired at 1000 and facing back. With the ball at x -20 it refuses and the queued turn is
    // gone; with the ball at -10 it walks with 22.50.
    body(1, 0, 0, 1000);
    pose(0, 0, 178);
    wm().ballPos = Point{-20, 0};
    queue("(turn 1.00)", UNTAGGED);
    EXPECT_EQ(-1, agent.GetOnside());
    EXPECT_TRUE(plan().empty());

    wm().ballPos = Point{-10, 0};
    EXPECT_EQ(ACT_GET_ONSIDE, agent.GetOnside());
    EXPECT_EQ("(dash 22.50)", plan().back().text);
}

TEST_F(GetOnsideTest, DoesNotApplyOnsideOrBusy)
{
    wm().offside = false;
    EXPECT_EQ(-1, agent.GetOnside());
    wm().offside = true;
    // A cover-zone mode blocks it, as do a cleared offside flag and a missing orientation.
    agent.reactiveMode = TropisticAgent::MODE_COVER_ZONE;
    EXPECT_EQ(-1, agent.GetOnside());
    agent.reactiveMode = TropisticAgent::MODE_NONE;
    wm().toRelative = 10000;
    EXPECT_EQ(-1, agent.GetOnside());
    EXPECT_TRUE(plan().empty());
}

TEST_F(GetOnsideTest, APlayerInFrontWhenFacingBackIsSteppedRound)
{
    // Facing 150, nearly back, with an opponent 1 m away at 5 straight in front.
    pose(0, 0, 150);
    see.addOpponent(4, 1.0f, 5);
    wm().frontObstacle = see.pool.getPlayer(0);
    EXPECT_EQ(-1, agent.GetOnside());
    EXPECT_EQ(TropisticAgent::MODE_AVOID, agent.reactiveMode);
    EXPECT_EQ(0, agent.chaseDir);
    EXPECT_FALSE(plan().empty());
}

// --- Looking ------------------------------------------------------------------------

TEST_F(PositionTest, WithoutTheBallTheAgentTurnsToTheSideItWasLastSeenOn)
{
    struct Case {
        float side;
        float head;
        const char* turn;
    };
    // The turn is 72 toward the remembered side plus the head angle: 72 for side 1 at head 0, and
    // -72 + 10 = -62 for side -1 at head 10. It is the only queued command and carries the tag.
    for (const Case& c : {Case{1, 0, "(turn 72.00)"}, Case{-1, 10, "(turn -62.00)"}}) {
        body(1, c.head);
        agent.avoidSide = c.side;
        agent.idleFlag = true;
        EXPECT_EQ(ACT_LOOK_FOR_BALL, agent.LookForBall());
        EXPECT_EQ((std::vector<Queued>{{c.turn, ACT_LOOK_FOR_BALL}}), plan());
    }
    // The head comes back to the front as the body turns.
    EXPECT_EQ("(turn_neck -10.00)", neck());
}

class LookForBallGates : public PositionTest, public ::testing::WithParamInterface<Gate> {};

TEST_P(LookForBallGates, KeepTheAgentStill)
{
    agent.idleFlag = true;
    GetParam().arrange(*this);
    // Each gate keeps the agent from acting even while idle.
    EXPECT_EQ(-1, agent.LookForBall());
}

INSTANTIATE_TEST_SUITE_P(
    Cases, LookForBallGates,
    ::testing::Values(Gate{"not idle", [](PositionTest& t) { t.agent.idleFlag = false; }},
                      Gate{"busy", [](PositionTest& t) { t.queue("(dash 1.00)", UNTAGGED); }},
                      Gate{"ball seen", [](PositionTest& t) { t.ball(10, 0); }},
                      Gate{"on the model", [](PositionTest& t) { t.wm().projected = true; }}));

TEST_F(PositionTest, TheAgentTurnsToTheBallOrScansWithItsNeck)
{
    agent.idleFlag = true;
    body();
    // A ball 30 m away at 20 is faced with one tagged turn.
    ball(30, 20);
    EXPECT_EQ(ACT_LOOK_AT_BALL, agent.LookAtBall());
    EXPECT_EQ((std::vector<Queued>{{"(turn 20.00)", ACT_LOOK_AT_BALL}}), plan());

    // Straight ahead and far: the neck scans one side, then the other.
    wm().ball->dir = 0;
    // With the ball straight ahead and far, the neck scans 30, then -30. Wide then gives 75 and
    // narrow -7.50, so the side keeps alternating and the sweep scales with the width.
    EXPECT_EQ(ACT_LOOK_AT_BALL, agent.LookAtBall());
    EXPECT_TRUE(plan().empty());
    EXPECT_EQ("(turn_neck 30.00)", neck());
    EXPECT_EQ(ACT_LOOK_AT_BALL, agent.LookAtBall());
    EXPECT_EQ("(turn_neck -30.00)", neck());

    struct Case {
        int width;
        const char* neck;
    };
    for (const Case& c : {Case{2, "(turn_neck 75.00)"}, Case{0, "(turn_neck -7.50)"}}) {
        body(c.width);
        EXPECT_EQ(ACT_LOOK_AT_BALL, agent.LookAtBall());
        EXPECT_EQ(c.neck, neck());
    }

    // A wanted view synchronisation narrows the view instead.
    wm().viewSyncRequest = true;
    wm().deferViewChange = false;
    EXPECT_EQ(ACT_LOOK_AT_BALL, agent.LookAtBall());
    EXPECT_EQ(std::vector<std::string>{"(change_view narrow high)"}, wire());

    // Close enough to see anyway: nothing to do, and nothing queued.
    wm().ball->dist = 25;
    EXPECT_EQ(-1, agent.LookAtBall());
    EXPECT_TRUE(plan().empty());
}

TEST(GoalieLooking, TheGoalieTurnsToWhereTheBallWillBe)
{
    ServerLink link("(init l 1 play_on)");
    fillFormationTables(link.params);
    TestAgent agent(&link.params);
    // Uniform number 1 plays as goalie here. It has its own store, and only the working memory's
    // pool is restored at the end.
    WmFixture see(16);
    EnvObjPool* own = agent.wm->pool;
    agent.wm->pool = &see.pool;
    see.addBall(10, 0);
    agent.wm->ball = see.pool.ball;
    agent.wm->ballSeen = true;
    // The predicted ball place one step ahead lies at 12.34. The goalie turns there, printed with
    // one decimal, even though the ball is seen straight ahead.
    agent.wm->ballVel = Vector(1, 90);
    agent.wm->ballPath[1] = Vector(9, 12.34);
    agent.idleFlag = true;
    EXPECT_EQ(ACT_LOOK_AT_BALL, agent.LookAtBall());
    EXPECT_EQ((std::vector<Queued>{{"(turn 12.3)", ACT_LOOK_AT_BALL}}),
              takeQueue(agent.mainQueue()));

    // A predicted direction of 3 is too small to turn for, so nothing is done.
    agent.wm->ballPath[1] = Vector(9, 3);
    EXPECT_EQ(-1, agent.LookAtBall());
    agent.wm->pool = own;
}

}  // namespace
