/*
 * Tests for EdomObjPool, an agent's model of the field, driven through the PoolTest fixture and
 * GoogleTest. Commands given through action() stay pending until a body report's turn, dash or
 * kick count confirms them, and only then change the pose or the ball. Body reports also move the
 * agent and age every object, while visual and heard messages revise the own pose, the ball, the
 * goals and the players. project() writes the model back into an EnvObjPool store. The fixture
 * sets the shared static StatEdomObj::side before each test and resets it afterwards, and its
 * helpers place model objects and queue perceived objects in `seen` in call order.
 */
#include "domobjpool.h"

#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <vector>

#include "tvkconfig.h"
#include "wm_fixture.h"

namespace {

const double UNKNOWN = 10000.0;
// The value EnvObj uses for an unmeasured reading; the tests compare distances, directions and
// changes against it exactly.
const float UNSEEN = EnvObj::UNKNOWN;

eangle deg(double v)
{
    return eangle(v, eangle::DEG);
}

// Works on a copy, so the angle passed in keeps its own unit.
double inDeg(const eangle& a)
{
    eangle c = a;
    c.toDeg();
    return c.value;
}

// A vector given by its length and its direction in degrees, such as a speed of 0.2 along the
// body.
evector polar(double dist, double dirDeg)
{
    return evector(dist, deg(dirDeg));
}

ActionCmd command(int kind, double a = 0, double b = 0)
{
    ActionCmd cmd;
    cmd.kind = kind;
    cmd.a = a;
    cmd.b = b;
    return cmd;
}

// View width and quality are both set to code 1, which reviseSelf turns into a 90 degree width,
// the same width SetUp gives the pool.
BodyInfo report(int time, int turns = 0, int dashes = 0, int kicks = 0, float speed = 0,
                float speedDir = 0, float head = 0)
{
    BodyInfo b;
    b.time = time;
    b.turnCount = turns;
    b.dashCount = dashes;
    b.kickCount = kicks;
    b.speedAmount = speed;
    b.speedDir = speedDir;
    b.headAngle = head;
    b.viewWidth = 1;
    b.viewQuality = 1;
    return b;
}

// A model of an agent on the left standing at the centre spot facing +x,
// standing still, with the normal view.
class PoolTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The side must be set because the projected goals depend on it: with RIGHT, the model's
        // left goal appears ahead of a point at x = 40.
        StatEdomObj::side = StatEdomObj::LEFT;
        pool.ownTeam = "Alpha";
        pool.selfPos = evector(0.0, 0.0);
        pool.selfBody = deg(0);
        pool.selfHead = deg(0);
        pool.selfVel = polar(0.0, 0.0);
        pool.viewWidth = deg(90);
    }
    // The side is static and shared by every pool, so it is reset here to keep it from leaking
    // into the next test.
    void TearDown() override { StatEdomObj::side = StatEdomObj::UNKNOWN_SIDE; }

    // A model player at a field point, as seen from the current pose.
    MEdomPlayer& addModel(MEdomPlayer::m_edom_player_team team, int num, double x, double y,
                          int age)
    {
        MEdomPlayer p;
        p.team = team;
        p.num = num;
        p.absPos = evector(x, y);
        // The relative position is worked out once, from the pose at the time of the call; a later
        // change of pose leaves it stale until recalcRelPos is called.
        p.determineRelPos(pool.selfPos, pool.selfBody);
        p.age = age;
        pool.players.push_back(p);
        // The reference points into the vector and holds only until the next add, since push_back
        // may move the elements.
        return pool.players.back();
    }

    MEdomBall& addBall(double x, double y, int age, const evector& vel = evector())
    {
        MEdomBall b;
        b.absPos = evector(x, y);
        b.velocity = vel;
        b.determineRelPos(pool.selfPos, pool.selfBody);
        b.age = age;
        pool.balls.push_back(b);
        return pool.balls.back();
    }

    // Perceived objects, added to `seen` in call order.
    void seeFlag(char kind, char first, char second, int number, float dist, float dir)
    {
        Flag* f = new Flag;
        f->kind = kind;
        f->letter1 = first;
        f->letter2 = second;
        f->number = number;
        f->dist = dist;
        f->dir = dir;
        seen.addFlag(f);
    }
    void seeLine(char letter, float dist, float dir)
    {
        Line* l = new Line;
        l->letter = letter;
        l->dist = dist;
        l->dir = dir;
        seen.addLine(l);
    }
    void seePlayer(const char* team, int unum, float dist, float dir)
    {
        Player* p = new Player;
        p->team = team;
        p->unum = unum;
        p->dist = dist;
        p->dir = dir;
        seen.addPlayer(p);
    }
    // A player at a field point, seen from the current pose.
    void seePlayerAt(const char* team, int unum, double x, double y)
    {
        // Turns the field offset into the body frame; for example, from (0, 0) facing +x, the
        // point (10, 1.5) is seen at about 10.11 m and 8.53 degrees.
        const evector rel = (evector(x, y) - pool.selfPos).turned(-pool.selfBody);
        seePlayer(team, unum, static_cast<float>(rel.dist()), static_cast<float>(inDeg(rel.dir())));
    }
    // Distance and direction changes default to unmeasured, as in a sight that gives no motion.
    void seeBall(float dist, float dir, float distChg = UNSEEN, float dirChg = UNSEEN)
    {
        Ball* b = new Ball;
        b->dist = dist;
        b->dir = dir;
        b->distChg = distChg;
        b->dirChg = dirChg;
        seen.addBall(b);
    }
    void seeGoal(char side, float dist, float dir)
    {
        Goal* g = new Goal;
        g->side = side;
        g->dist = dist;
        g->dir = dir;
        seen.addGoal(g);
    }

    EdomObjPool pool;
    EnvObjPool seen;
};

// ---------------------------------------------------------------------------
// Commands

TEST_F(PoolTest, TurnConfirmation)
{
    // The turn count at intake is 5; a turn of 40 at rest turns by 40.
    struct Case {
        std::vector<int> counts;  // the turn count of each following report
        int appliedAt;            // report that applies the turn, 0 for none
    };
    // Each case starts from a turn count of 5, so a count of 6 confirms the turn, a repeated 5 is
    // allowed only once, and a count below 5 ends the wait.
    const Case cases[] = {
        {{6}, 1},       {{5, 6}, 2},  // one grace report
        {{5, 5, 6}, 0},               // dropped after the grace report
        {{4, 6}, 0},                  // a count behind drops it at once
        {{6, 7}, 1},                  // applied once only
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "case " << &c - cases);
        // A new pool for each case, so a command left pending by one case cannot affect the next.
        EdomObjPool p;
        p.selfBody = deg(0);
        p.selfVel = polar(0.0, 0.0);
        p.turnCount = 5;
        p.action(command(ActionCmd::TURN, 40));
        // A command age of 0 marks a command that is given but not yet confirmed.
        EXPECT_EQ(p.cmdAge, 0);
        int at = 0;
        for (std::size_t i = 0; i < c.counts.size(); ++i) {
            p.update(report(static_cast<int>(i) + 1, c.counts[i]));
            // Records the first report after which the body points at 40 degrees, so a turn
            // applied twice would still show as applied at that report.
            if (at == 0 && std::fabs(inDeg(p.selfBody) - 40.0) < 1e-9)
                at = static_cast<int>(i) + 1;
        }
        EXPECT_EQ(at, c.appliedAt);
        EXPECT_NEAR(inDeg(p.selfBody), c.appliedAt != 0 ? 40.0 : 0.0, 1e-9);
        EXPECT_GT(p.cmdAge, 0);  // nothing pending at the end
    }
}

TEST_F(PoolTest, PendingCommandBlocksOthersButNotAMove)
{
    // While the turn waits for confirmation, the dash is refused and lastCmd still holds the turn.
    pool.action(command(ActionCmd::TURN, 40));
    pool.action(command(ActionCmd::DASH, 100));
    EXPECT_EQ(pool.lastCmd.kind, ActionCmd::TURN);

    addBall(1, 1, 0);
    addModel(MEdomPlayer::OWN, 3, 5, 5, 0);
    pool.flags.push_back(SEdomFlag());
    // A move is taken even while the turn is pending: it sets the position at once and empties the
    // ball, player and flag lists.
    pool.action(command(ActionCmd::MOVE, -10, 5));
    EXPECT_NEAR(pool.selfPos.x(), -10.0, 1e-12);
    EXPECT_NEAR(pool.selfPos.y(), 5.0, 1e-12);
    EXPECT_TRUE(pool.balls.empty());
    EXPECT_TRUE(pool.players.empty());
    EXPECT_TRUE(pool.flags.empty());
    EXPECT_EQ(pool.cmdAge, 0);  // the turn is still pending
    EXPECT_EQ(pool.lastCmd.kind, ActionCmd::TURN);

    // A NONE command does not replace the pending turn either.
    pool.action(command(ActionCmd::NONE));
    EXPECT_EQ(pool.lastCmd.kind, ActionCmd::TURN);
}

TEST_F(PoolTest, CatchIsPendingForOneReportWithoutEffect)
{
    // A catch is confirmed by no counter; one report ends its wait without changing the body, and
    // the next command is then accepted.
    pool.action(command(ActionCmd::CATCH, 30));
    EXPECT_EQ(pool.cmdAge, 0);
    pool.update(report(1));
    EXPECT_EQ(pool.cmdAge, 1);
    EXPECT_NEAR(inDeg(pool.selfBody), 0.0, 1e-12);
    pool.action(command(ActionCmd::DASH, 50));
    EXPECT_EQ(pool.lastCmd.kind, ActionCmd::DASH);
}

TEST_F(PoolTest, DashSetsThePushAlongTheBody)
{
    ScopedSetting<float> rate(DASH_POWER_RATE, 0.006f);
    pool.dashCount = 3;
    // The dash count rising from 3 to 4 in the report confirms the dash, giving a push of 100 x
    // 0.006 = 0.6 along the body at 0 degrees.
    pool.action(command(ActionCmd::DASH, 100));
    pool.update(report(1, 0, 4));
    EXPECT_EQ(pool.dashAccel.form(), 1);
    EXPECT_NEAR(pool.dashAccel.x(), 0.6, 1e-6);
    EXPECT_NEAR(pool.dashAccel.y(), 0.0, 1e-12);
}

TEST_F(PoolTest, TurnSlowsWithTheLastSpeed)
{
    // The turn made is the command divided by 1 + inertia x last speed: 90 / (1 + 5 x 0.2) = 45,
    // so the body goes from 10 to 55 degrees.
    ScopedSetting<float> inertia(INERTIA_MOMENT, 5.0f);
    pool.selfBody = deg(10);
    pool.selfVel = polar(0.2, 0.0);
    pool.dashAccel = polar(0.6, 0.0);
    pool.action(command(ActionCmd::TURN, 90));
    pool.update(report(1, 1));
    EXPECT_NEAR(inDeg(pool.selfBody), 55.0, 1e-5);
    // The stored push turns from 0 to -45 degrees, the opposite way to the body by the same 45,
    // and keeps its length of 0.6.
    EXPECT_NEAR(inDeg(pool.dashAccel.dir()), -45.0, 1e-5);
    EXPECT_NEAR(pool.dashAccel.dist(), 0.6, 1e-9);

    // Without a known speed the turn made is not known.
    EdomObjPool blind;
    blind.selfBody = deg(10);
    blind.action(command(ActionCmd::TURN, 90));
    blind.update(report(1, 1));
    EXPECT_FALSE(blind.selfBody.known());
}

TEST_F(PoolTest, ConfirmedKickMovesABallInReach)
{
    ScopedSetting<float> area(KICKABLE_AREA, 1.085f);
    ScopedSetting<float> margin(KICKABLE_MARGIN, 0.7f);
    // Facing +y, a kick at -90 goes toward the field's +x. The ball 0.5 m to
    // the right (-90) gets 50 x 0.027 x (1 - 90 / 720 - 0.25 x (0.5 - 0.385)
    // / 0.7) = 1.1258, moves by it in the cycle and slows to 0.94 of it; the
    // ball 1.2 m ahead is out of reach and stays where it was.
    pool.selfBody = deg(90);
    addBall(0.5, 0.0, 0, evector(0.0, 0.0));
    addBall(0.0, 1.2, 0, evector(0.0, 0.0));
    pool.action(command(ActionCmd::KICK, -90, 50));
    // The kick count rising to 1 confirms the kick.
    pool.update(report(1, 0, 0, 1));
    ASSERT_EQ(pool.balls.size(), 2u);
    const double accel = 50 * 0.027 * (1 - 90.0 / 720 - 0.25 * (0.5 - 0.385) / 0.7);
    EXPECT_NEAR(pool.balls[0].velocity.x(), accel * 0.94, 1e-6);
    EXPECT_NEAR(pool.balls[0].velocity.y(), 0.0, 1e-6);
    EXPECT_NEAR(pool.balls[0].absPos.x(), 0.5 + accel, 1e-6);
    EXPECT_NEAR(pool.balls[1].velocity.dist(), 0.0, 1e-9);
    EXPECT_NEAR(pool.balls[1].absPos.y(), 1.2, 1e-9);

    // A kick confirmed while no ball is modelled is used up: a ball taken in
    // afterwards is not kicked by a later report.
    pool.balls.clear();
    pool.action(command(ActionCmd::KICK, -90, 50));
    pool.update(report(2, 0, 0, 2));
    addBall(0.5, 0.0, 0, evector(0.0, 0.0));
    pool.update(report(3, 0, 0, 3));
    ASSERT_EQ(pool.balls.size(), 1u);
    EXPECT_NEAR(pool.balls[0].velocity.dist(), 0.0, 1e-9);
}

// ---------------------------------------------------------------------------
// Dead reckoning

TEST_F(PoolTest, OwnMovementFromTheBodyReport)
{
    // The decay is set equal to the reported speed, so the step taken works out to 0.4 / 0.4 = 1
    // m.
    ScopedSetting<float> decay(PLAYER_DECAY, 0.4f);
    pool.selfBody = deg(90);
    // The reported speed direction of 0 is taken from the head, which points along the body at 90
    // degrees, so the agent moves 1 m along +y.
    pool.update(report(1, 0, 0, 0, 0.4f, 0.0f, 0.0f));
    EXPECT_NEAR(pool.selfPos.x(), 0.0, 1e-6);
    EXPECT_NEAR(pool.selfPos.y(), 1.0, 1e-6);
    EXPECT_NEAR(pool.selfVel.dist(), 0.4, 1e-6);

    // The speed direction is relative to the head.
    pool.update(report(2, 0, 0, 0, 0.4f, -30.0f, 30.0f));
    EXPECT_NEAR(pool.selfPos.y(), 2.0, 1e-6);
    EXPECT_NEAR(inDeg(pool.selfHead), 30.0, 1e-9);
}

TEST_F(PoolTest, UnknownMovementLeavesThePosition)
{
    // With no known body direction, the reported speed cannot be placed on the field, so the
    // position stays as it is.
    pool.selfPos = evector(-10.0, -5.0);
    pool.selfBody = eangle();
    pool.update(report(1, 0, 0, 0, 0.5f, 0.0f));
    ASSERT_TRUE(pool.selfPos.valid());
    EXPECT_NEAR(pool.selfPos.x(), -10.0, 1e-12);
    EXPECT_NEAR(pool.selfPos.y(), -5.0, 1e-12);

    pool.selfBody = deg(0);
    // An unmeasured speed also leaves the position where it was.
    pool.update(report(2, 0, 0, 0, UNSEEN, 0.0f));
    EXPECT_NEAR(pool.selfPos.x(), -10.0, 1e-12);
}

TEST_F(PoolTest, ObjectsNotConfirmedForTwentyCyclesAreDropped)
{
    SEdomFlag goal;
    // The GR name fixes where the flag is on the field; the other tests find it at (52.5, 0).
    goal.revise(52.5, 0.0, SEdomFlag::GR);
    goal.age = 18;
    pool.flags.push_back(goal);
    addBall(3, 3, 17);
    // A model counts as unconfirmed at age 20: the flag goes from 18 to 19 and stays, while the
    // ball goes from 17 to 18.
    pool.update(10);
    EXPECT_EQ(pool.flags.size(), 1u);  // age 19
    EXPECT_EQ(pool.balls.size(), 1u);
    // The same time again still ages everything.
    pool.update(10);
    EXPECT_TRUE(pool.flags.empty());
    EXPECT_EQ(pool.balls.size(), 1u);
    EXPECT_EQ(pool.balls[0].age, 19);
    EXPECT_EQ(pool.time, 10);

    // An object without a place goes at once.
    pool.balls[0].absPos = evector();
    // cull removes a ball with no valid place whatever its age.
    pool.cull();
    EXPECT_TRUE(pool.balls.empty());
}

TEST(VecErase, MovesTheLastIntoTheFreedPlace)
{
    std::vector<MEdomPlayer> v(4);
    for (int i = 0; i < 4; ++i)
        v[i].num = i + 1;
    // Removing index 1 moves the last element (num 4) into the freed slot, so order is not kept.
    vec_erase(v, 1);
    ASSERT_EQ(v.size(), 3u);
    EXPECT_EQ(v[0].num, 1);
    EXPECT_EQ(v[1].num, 4);
    EXPECT_EQ(v[2].num, 3);
    // Removing the last element moves nothing.
    vec_erase(v, 2);
    EXPECT_EQ(v.size(), 2u);
    EXPECT_EQ(v[1].num, 4);
}

TEST_F(PoolTest, ReviseSelfTakesTimeViewAndCounts)
{
    BodyInfo b = report(42, 7, 8, 9);
    struct Case {
        int code;
        double width;
    };
    // View codes 0, 1 and 2 give widths of 45, 90 and 180 degrees, and code 5 also gives 180.
    for (const Case& c : {Case{0, 45}, Case{1, 90}, Case{2, 180}, Case{5, 180}}) {
        b.viewWidth = c.code;
        pool.reviseSelf(b);
        EXPECT_NEAR(inDeg(pool.viewWidth), c.width, 1e-12) << c.code;
    }
    EXPECT_EQ(pool.time, 42);
    EXPECT_EQ(pool.turnCount, 7);
    EXPECT_EQ(pool.dashCount, 8);
    EXPECT_EQ(pool.kickCount, 9);
}

// ---------------------------------------------------------------------------
// Own pose from a visual message

TEST_F(PoolTest, BodyDirectionFromTheFarthestLine)
{
    struct Case {
        char letter;
        float dir;
        double body;
    };
    // A bottom line seen 5 m away sits beside a second line seen 40 m away in each case, and only
    // the farther line sets the body.
    const Case cases[] = {
        {'r', 30.0f, 60.0},    // b = 90 - 30
        {'r', -30.0f, -60.0},  // b = 120, folded back by a half turn
        {'t', 90.0f, -90.0},   // facing the top line head on
        {'l', 80.0f, -170.0},  // b = 10, plus the half turn of the left line
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.letter);
        seen.purge();
        // The near line is also queued before the far one, so the choice is by distance and not by
        // the order of sight.
        seeLine('b', 5.0f, 10.0f);
        seeLine(c.letter, 40.0f, c.dir);
        pool.triangulate(seen);
        EXPECT_NEAR(inDeg(pool.selfBody), c.body, 1e-5);
    }
}

TEST_F(PoolTest, PositionFromTheNearestNamedFlag)
{
    struct SeenFlag {
        bool named;
        float dist;
    };
    struct Case {
        std::vector<SeenFlag> flags;
        double x;  // expected; the flag (f r t) stands at (52.5, -34) seen
                   // straight ahead, and the unnamed ones at the centre
    };
    // The agent faces +x from (-7, 0), with the named flag straight ahead; the position becomes
    // the flag's place minus the distance along +x, so a flag at 5 m gives 52.5 - 5 = 47.5.
    const Case cases[] = {
        {{{true, 20}, {false, 1}, {true, 5}}, 32.5},  // the scan ends at the unnamed one
        {{{true, 20}, {true, 5}}, 47.5},
        {{{false, 1}, {true, 20}, {true, 5}}, 47.5},  // an unnamed first slot is skipped
        {{{false, 1}, {false, 2}, {true, 5}}, 47.5},  // never placed by an unnamed flag
        {{{false, 1}, {false, 2}}, -7.0},             // nothing named: the old position
        {{{false, 1}}, -7.0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "case " << &c - cases);
        seen.purge();
        pool.selfPos = evector(-7.0, 0.0);
        // A right line seen at 90 degrees gives a body of 90 - 90 = 0, which the ASSERT below
        // checks before the position is checked.
        seeLine('r', 40.0f, 90.0f);  // facing +x
        for (const SeenFlag& f : c.flags) {
            if (f.named)
                seeFlag(' ', 'r', 't', -1, f.dist, 0.0f);
            else
                seeFlag(' ', ' ', ' ', -1, f.dist, 0.0f);
        }
        pool.triangulate(seen);
        ASSERT_NEAR(inDeg(pool.selfBody), 0.0, 1e-5);
        EXPECT_NEAR(pool.selfPos.x(), c.x, 1e-5);
        EXPECT_NEAR(pool.selfPos.y(), c.x == -7.0 ? 0.0 : -34.0, 1e-5);
    }
}

TEST_F(PoolTest, PoseStaysWithoutALineOrADistance)
{
    pool.selfPos = evector(-7.0, 3.0);
    pool.selfBody = deg(20);
    SEdomFlag goal;
    // The GR name places this flag at (52.5, 0) whatever numbers are passed to revise; 454 checks
    // that.
    goal.revise(10.0, 0.0, SEdomFlag::GR);
    pool.flags.push_back(goal);

    // Flags but no line: the pose stays, relative positions are recomputed.
    seeFlag(' ', 'r', 't', -1, 20.0f, 0.0f);
    pool.triangulate(seen);
    EXPECT_NEAR(pool.selfPos.x(), -7.0, 1e-12);
    EXPECT_NEAR(inDeg(pool.selfBody), 20.0, 1e-12);
    EXPECT_NEAR(pool.flags[0].relPos.dist(), (evector(52.5, 0.0) - pool.selfPos).dist(), 1e-9);

    // A low-quality view gives directions only: no distance, no position.
    seen.purge();
    // A line with no distance still gives the direction, so the body becomes 90 - 90 = 0.
    seeLine('r', UNSEEN, 90.0f);
    seeFlag(' ', 'r', 't', -1, UNSEEN, 0.0f);
    pool.triangulate(seen);
    EXPECT_NEAR(inDeg(pool.selfBody), 0.0, 1e-5);
    ASSERT_TRUE(pool.selfPos.valid());
    EXPECT_NEAR(pool.selfPos.x(), -7.0, 1e-12);
}

// ---------------------------------------------------------------------------
// Ball, goals and players from a visual message

TEST_F(PoolTest, SeenBallRevisesAndMergesEveryBallModel)
{
    // Two ball models at different places and ages are both revised by one sight and merged into
    // one, of age 0, at the seen place 10 m ahead.
    addBall(5, 0, 3);
    addBall(20, 0, 6);
    seeBall(10.0f, 0.0f);
    pool.reviseBalls(seen);
    ASSERT_EQ(pool.balls.size(), 1u);
    EXPECT_EQ(pool.balls[0].age, 0);
    EXPECT_NEAR(pool.balls[0].absPos.x(), 10.0, 1e-5);

    // None in the model: one is made.
    pool.balls.clear();
    // The same sighting with no ball in the model adds one.
    pool.reviseBalls(seen);
    ASSERT_EQ(pool.balls.size(), 1u);
    EXPECT_NEAR(pool.balls[0].absPos.x(), 10.0, 1e-5);
}

TEST_F(PoolTest, UnseenBallInTheViewConeIsRemoved)
{
    // With the 90 degree view of SetUp, a model ball inside the view cone that was not seen is
    // dropped, while the one behind the agent is kept.
    addBall(10, 0, 1);   // ahead: should have been seen
    addBall(-10, 0, 1);  // behind
    pool.reviseBalls(seen);
    ASSERT_EQ(pool.balls.size(), 1u);
    EXPECT_NEAR(pool.balls[0].absPos.x(), -10.0, 1e-9);
}

TEST_F(PoolTest, SeenGoalsReviseOneModelPerName)
{
    pool.selfPos = evector(40.0, 0.0);
    // From (40, 0), 12.5 m ahead is (52.5, 0), so both sightings name the right goal and revise
    // the same single model.
    seeGoal('r', 12.5f, 0.0f);
    seeGoal(' ', 12.5f, 0.0f);  // no side letter: named from the pose
    seen.timeStamp = 7;
    pool.revise(seen);
    ASSERT_EQ(pool.flags.size(), 1u);
    EXPECT_EQ(pool.flags[0].name, SEdomFlag::GR);
    // The see time is taken from the store's time stamp.
    EXPECT_EQ(pool.seeTime, 7);

    // A goal that cannot be named is skipped.
    seen.purge();
    // 30 m ahead is (70, 0), near no goal, so this sighting is not named.
    seeGoal(' ', 30.0f, 0.0f);
    pool.flags.clear();
    pool.revise(seen);
    EXPECT_TRUE(pool.flags.empty());
}

// From (40, 0) facing +x a goal seen without its side letter is named by
// where it stands: 0.9 m beyond the right goal it is that goal, 1.1 m beyond
// it is no goal and is skipped.
TEST_F(PoolTest, AGoalWithoutItsSideLetterIsNamedOnlyWithinAMetre)
{
    pool.selfPos = evector(40.0, 0.0);
    // 40 + 13.4 = 53.4, 0.9 m beyond the right goal at 52.5.
    seeGoal(' ', 13.4f, 0.0f);
    pool.revise(seen);
    ASSERT_EQ(pool.flags.size(), 1u);
    EXPECT_EQ(pool.flags[0].name, SEdomFlag::GR);

    seen.purge();
    pool.flags.clear();
    // 40 + 13.6 = 53.6, 1.1 m beyond, too far to be named.
    seeGoal(' ', 13.6f, 0.0f);
    pool.revise(seen);
    EXPECT_TRUE(pool.flags.empty());
}

TEST_F(PoolTest, PlayerMergesByIdentityAgeAndCloseness)
{
    // An unknown view width turns off the removal of unseen models in the cone, so only merging
    // changes the count.
    pool.viewWidth = eangle();  // no view-cone test here
    struct Model {
        MEdomPlayer::m_edom_player_team team;
        int num;
        double x, y;
        int age;
    };
    struct Sight {
        const char* team;
        int unum;
        double x, y;
    };
    struct Case {
        const char* what;
        std::vector<Model> models;
        std::vector<Sight> sights;
        std::size_t left;
        int num;  // of the first model afterwards
    };
    const Case cases[] = {
        {"two unnumbered opponents in one see stay two",
         {},
         {{"Beta", 0, 10, 0}, {"Beta", 0, 10, 1}},
         2,
         0},
        {"unnumbered opponent 1.5 m from an older #7 at 10 m",
         {{MEdomPlayer::ENEMY, 7, 10, 0, 3}},
         {{"Beta", 0, 10, 1.5}},
         1,
         7},
        {"2.5 m away it is another player",
         {{MEdomPlayer::ENEMY, 7, 10, 0, 3}},
         {{"Beta", 0, 10, 2.5}},
         2,
         7},
        {"own 5 and own 7 stay apart",
         {{MEdomPlayer::OWN, 5, 10, 0, 3}},
         {{"Alpha", 7, 10, 0.5}},
         2,
         5},
        {"own 5 and an own player without number merge",
         {{MEdomPlayer::OWN, 5, 10, 0, 3}},
         {{"Alpha", 0, 10, 0.5}},
         1,
         5},
        {"an opponent never merges with a team-mate",
         {{MEdomPlayer::OWN, 5, 10, 0, 3}},
         {{"Beta", 0, 10, 0.5}},
         2,
         5},
        {"a player without team merges with an unnumbered model",
         {{MEdomPlayer::OWN, 0, 10, 0, 3}},
         {{"", 0, 10, 0.5}},
         1,
         0},
        {"two players without team and with other numbers stay apart",
         {{MEdomPlayer::UNKNOWN_TEAM, 7, 10, 0, 3}},
         {{"", 5, 10, 0.5}},
         2,
         7},
        {"two players without team and without numbers merge",
         {{MEdomPlayer::UNKNOWN_TEAM, 0, 10, 0, 3}},
         {{"", 0, 10, 0.5}},
         1,
         0},
        {"a numbered player without team and an opponent stay apart",
         {{MEdomPlayer::UNKNOWN_TEAM, 7, 10, 0, 3}},
         {{"Beta", 0, 10, 0.5}},
         2,
         7},
        {"an opponent and a numbered player without team stay apart",
         {{MEdomPlayer::ENEMY, 7, 10, 0, 3}},
         {{"", 5, 10, 0.5}},
         2,
         7},
        {"the same player is revised in place",
         {{MEdomPlayer::ENEMY, 9, 30, 0, 3}},
         {{"Beta", 9, 10, 0}},
         1,
         9},
    };
    // players and seen are cleared for each case; the fixture pose is shared and stays the same.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        seen.purge();
        pool.players.clear();
        for (const Model& m : c.models)
            addModel(m.team, m.num, m.x, m.y, m.age);
        for (const Sight& s : c.sights)
            seePlayerAt(s.team, s.unum, s.x, s.y);
        pool.revise(seen);
        ASSERT_EQ(pool.players.size(), c.left);
        // num is the number of the model at index 0 afterwards; a merge revises a model in place
        // and does not reorder the list.
        EXPECT_EQ(pool.players[0].num, c.num);
    }
}

TEST_F(PoolTest, SeenPlayerTeams)
{
    // "Alpha" matches ownTeam and is taken as a team-mate, "Beta" as an opponent, and an empty
    // name as unknown.
    seePlayer("Alpha", 4, 10.0f, 0.0f);
    seePlayer("Beta", 4, 10.0f, 90.0f);
    seePlayer("", 0, 10.0f, -90.0f);
    pool.revise(seen);
    ASSERT_EQ(pool.players.size(), 3u);
    EXPECT_EQ(pool.players[0].team, MEdomPlayer::OWN);
    EXPECT_EQ(pool.players[1].team, MEdomPlayer::ENEMY);
    EXPECT_EQ(pool.players[2].team, MEdomPlayer::UNKNOWN_TEAM);
    // The opponent 10 m away at 90 degrees, with the body at 0, lands at y = 10.
    EXPECT_NEAR(pool.players[1].absPos.y(), 10.0, 1e-5);

    // Before the own team's name is known, an unnamed player is not taken
    // for a team-mate.
    EdomObjPool fresh;
    fresh.selfPos = pool.selfPos;
    fresh.selfBody = pool.selfBody;
    fresh.revise(seen);
    ASSERT_FALSE(fresh.players.empty());
    EXPECT_EQ(fresh.players.back().team, MEdomPlayer::UNKNOWN_TEAM);
}

TEST_F(PoolTest, SeeWithoutPlayersStillTestsTheConeAndTheLimit)
{
    // Even with no players in the sighting, revise drops the unseen model ahead and trims the
    // list.
    addModel(MEdomPlayer::ENEMY, 3, 10, 0, 2);  // ahead, unseen: lost
    // 22 models behind the agent, one more than the limit of 21, so exactly one is removed: the
    // oldest, age 9, at index 5.
    for (int i = 0; i < 22; ++i)
        addModel(MEdomPlayer::ENEMY, 0, -10 - i, 0, i == 5 ? 9 : 1);  // behind
    pool.revise(seen);
    ASSERT_EQ(pool.players.size(), 21u);
    for (const MEdomPlayer& p : pool.players) {
        EXPECT_NE(p.num, 3);
        EXPECT_NE(p.age, 9);
    }
}

TEST_F(PoolTest, TruncateRemovesTheOldestFirstInOrderOnTies)
{
    // 23 models, three of them of age 8 (nums 5, 10 and 16); the limit of 21 removes two.
    for (int i = 0; i < 23; ++i)
        addModel(MEdomPlayer::ENEMY, i + 1, -10, i, i == 4 || i == 9 || i == 15 ? 8 : 1);
    pool.truncatePlayers();
    ASSERT_EQ(pool.players.size(), 21u);
    std::vector<int> nums;
    for (const MEdomPlayer& p : pool.players)
        nums.push_back(p.num);
    // The tie is broken by vector order: the first two age-8 models, 5 and 10, go and 16 stays.
    EXPECT_EQ(std::count(nums.begin(), nums.end(), 5), 0);
    EXPECT_EQ(std::count(nums.begin(), nums.end(), 10), 0);
    EXPECT_EQ(std::count(nums.begin(), nums.end(), 16), 1);
}

// ---------------------------------------------------------------------------
// Heard reports

TEST_F(PoolTest, HeardBallIsTakenOnlyWhenFresher)
{
    struct Case {
        int modelAge;
        int reportAge;
        int reportTime;
        bool taken;
        int ageAfter;
    };
    // A heard ball's age now is model time - report time + report age, and it replaces the model
    // only when that is smaller than the model's age.
    const Case cases[] = {
        {4, 2, 100, true, 3},   // 101 + 2 - 100 = 3 < 4
        {3, 2, 100, false, 3},  // not fresher
        {5, 0, 101, true, 0},
        {19, 0, INT_MIN, false, 19},  // a wild time stamp is simply stale
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.modelAge);
        pool.balls.clear();
        pool.time = 101;
        addBall(1, 1, c.modelAge);
        // The ball is heard at (20, 5), so x above 10 shows that the report replaced the model at
        // (1, 1).
        pool.reviseBalls(evector(20.0, 5.0), evector(0.0, 0.0), c.reportAge, c.reportTime);
        EXPECT_EQ(pool.balls[0].absPos.x() > 10.0, c.taken);
        EXPECT_EQ(pool.balls[0].age, c.ageAfter);
    }
}

TEST_F(PoolTest, HeardBallWithoutAModelIsBroughtUpToTheModelTime)
{
    // The report's age now is 103 - 100 + 1 = 4; it is moved forward the 3 cycles from 100 to 103,
    // at a speed of 1 that decays by 0.94 each cycle.
    pool.time = 103;
    pool.reviseBalls(evector(20.0, 5.0), evector(1.0, 0.0), 1, 100);
    ASSERT_EQ(pool.balls.size(), 1u);
    EXPECT_EQ(pool.balls[0].age, 4);
    EXPECT_NEAR(pool.balls[0].absPos.x(), 20.0 + 1.0 + 0.94 + 0.94 * 0.94, 1e-6);

    // A report from a time stamp far in the past does not keep the agent
    // stepping for billions of cycles.
    pool.balls.clear();
    // A time stamp of INT_MIN leaves the ball at or beyond the maximum age, and the model time is
    // not stepped toward it.
    pool.reviseBalls(evector(20.0, 5.0), evector(0.0, 0.0), 0, INT_MIN);
    ASSERT_EQ(pool.balls.size(), 1u);
    EXPECT_GE(pool.balls[0].age, EdomObjPool::MAX_AGE);
}

TEST_F(PoolTest, TeamMateReportIsUsedWhenTheModelIsOlder)
{
    struct Case {
        int modelAge;
        bool used;
    };
    // The report ends at age 2 and is taken only by a model older than that: a model of age 2
    // keeps its own place, one of age 3 takes the report's place.
    for (const Case& c : {Case{2, false}, Case{3, true}}) {
        SCOPED_TRACE(c.modelAge);
        pool.players.clear();
        addModel(MEdomPlayer::OWN, 8, -10, 0, c.modelAge);
        pool.reviseTeamPlayers(8, evector(-20.0, 0.0), evector(0.0, 0.0), deg(0), MEdomPlayer::OWN,
                               1);
        ASSERT_EQ(pool.players.size(), 1u);
        EXPECT_EQ(pool.players[0].absPos.x() < -15.0, c.used);
        EXPECT_EQ(pool.players[0].age, c.used ? 2 : c.modelAge);
    }
}

TEST_F(PoolTest, TeamMateReportAbsorbsACloseVagueModel)
{
    addModel(MEdomPlayer::ENEMY, 0, -20, 0.5, 4);         // the other team: never
    addModel(MEdomPlayer::UNKNOWN_TEAM, 0, -20, 0.5, 4);  // absorbed
    // Team-mate #6 is reported at (-20, 0); the unnumbered model of unknown team 0.5 m away takes
    // it over and becomes own #6, while the opponent model just as close is left alone.
    pool.reviseTeamPlayers(6, evector(-20.0, 0.0), evector(0.0, 0.0), deg(0), MEdomPlayer::OWN, 0);
    ASSERT_EQ(pool.players.size(), 2u);
    EXPECT_EQ(pool.players[0].team, MEdomPlayer::ENEMY);
    EXPECT_EQ(pool.players[1].team, MEdomPlayer::OWN);
    EXPECT_EQ(pool.players[1].num, 6);

    // A report of no known place makes no model.
    pool.reviseTeamPlayers(7, evector(), evector(), deg(0), MEdomPlayer::OWN, 0);
    EXPECT_EQ(pool.players.size(), 2u);
}

TEST_F(PoolTest, CoachReportAppendsPlacedPlayersOnly)
{
    // Each coach report is appended as a new player, but only when it has a place.
    pool.revisePlayersOnCoach(3, evector(5.0, 5.0), evector(), deg(0), MEdomPlayer::ENEMY, 0);
    pool.revisePlayersOnCoach(4, evector(), evector(), deg(0), MEdomPlayer::ENEMY, 0);
    ASSERT_EQ(pool.players.size(), 1u);
    EXPECT_EQ(pool.players[0].num, 3);
    // cleanPlayers empties the list.
    pool.cleanPlayers();
    EXPECT_TRUE(pool.players.empty());
}

// ---------------------------------------------------------------------------
// Projection

TEST_F(PoolTest, EmptyModelProjectsAnEmptyStore)
{
    // project clears the ball queued in the store before writing, and with nothing in the model
    // only the time stamp is set.
    pool.time = 55;
    seeBall(1.0f, 0.0f);
    pool.project(seen);
    EXPECT_EQ(seen.timeStamp, 55);
    EXPECT_EQ(seen.total, 0);
    EXPECT_EQ(seen.ball, nullptr);
}

TEST_F(PoolTest, ProjectedLandmarks)
{
    SEdomFlag gl, gr, plc, lost;
    gl.revise(1.0, 0.0, SEdomFlag::GL);
    gr.revise(1.0, 0.0, SEdomFlag::GR);
    plc.revise(1.0, 0.0, SEdomFlag::PLC);
    lost.name = SEdomFlag::T0;
    pool.flags = {gl, gr, plc, lost};
    pool.selfPos = evector(-40.0, 0.0);
    // From (-40, 0) the left goal is 12.5 m behind at 180 degrees, and the right goal 92.5 m
    // ahead.
    pool.recalcRelPos();
    // The lost flag's relative position is made invalid after recalcRelPos so that it projects as
    // unmeasured.
    pool.flags[3].relPos = evector();
    pool.project(seen);

    // Goals go to the goal list, not to the flag list, so two goals and two flags come out.
    ASSERT_EQ(seen.goalCount, 2);
    EXPECT_EQ(seen.goals[0]->side, 'l');
    EXPECT_NEAR(seen.goals[0]->dist, 12.5f, 1e-4);
    EXPECT_NEAR(seen.goals[0]->dir, 180.0f, 1e-4);
    EXPECT_EQ(seen.goals[1]->side, 'r');
    EXPECT_NEAR(seen.goals[1]->dist, 92.5f, 1e-4);
    ASSERT_EQ(seen.flagCount, 2);
    EXPECT_EQ(seen.flags[0]->kind, 'p');
    EXPECT_EQ(seen.flags[0]->letter1, 'l');
    EXPECT_EQ(seen.flags[0]->letter2, 'c');
    EXPECT_EQ(seen.flags[0]->number, -1);
    // The PLC flag is written with kind 'p', letters 'l' and 'c', and no number, 4 m from (-40,
    // 0).
    EXPECT_NEAR(seen.flags[0]->dist, 4.0f, 1e-4);
    // A flag whose relative position is unknown still appears, unknown.
    EXPECT_EQ(seen.flags[1]->letter1, 't');
    EXPECT_EQ(seen.flags[1]->letter2, '0');
    EXPECT_EQ(seen.flags[1]->dist, UNSEEN);
    EXPECT_EQ(seen.flags[1]->dir, UNSEEN);
}

TEST_F(PoolTest, ProjectedLinesAreTheYoungest)
{
    SEdomLine top, left, stale;
    top.name = SEdomLine::TOP;
    top.relPos = polar(30.0, -90.0);
    top.age = 3;
    left.name = SEdomLine::LEFT_LINE;
    left.relPos = polar(40.0, 180.0);
    left.age = 5;
    // Only the line of least age is projected: the top line at age 3, not the left line at age 5.
    pool.lines = {top, left};
    pool.project(seen);
    ASSERT_EQ(seen.lineCount, 1);
    EXPECT_EQ(seen.lines[0]->letter, 't');
    EXPECT_NEAR(seen.lines[0]->dist, 30.0f, 1e-5);

    stale.name = SEdomLine::RIGHT_LINE;
    stale.relPos = polar(10.0, 0.0);
    // A line at the maximum age is not projected, even when it is the only line.
    stale.age = EdomObjPool::MAX_AGE;
    pool.lines = {stale};
    pool.project(seen);
    EXPECT_EQ(seen.lineCount, 0);
}

TEST_F(PoolTest, ProjectedGoalsFollowTheSide)
{
    // On the right side the model's left goal is written 12.5 m straight ahead of (40, 0), the
    // mirror of the left-side result in ProjectedLandmarks.
    StatEdomObj::side = StatEdomObj::RIGHT;
    SEdomFlag gl;
    gl.revise(1.0, 0.0, SEdomFlag::GL);
    pool.flags = {gl};
    pool.selfPos = evector(40.0, 0.0);
    pool.recalcRelPos();
    pool.project(seen);
    ASSERT_EQ(seen.goalCount, 1);
    EXPECT_NEAR(seen.goals[0]->dist, 12.5f, 1e-4);
    EXPECT_NEAR(seen.goals[0]->dir, 0.0f, 1e-4);
}

TEST_F(PoolTest, ProjectedPlayers)
{
    // With the body at 90, the mate at (0, 10) lies straight ahead at 10 m, and its body and head
    // are written relative to the agent's body: 30 - 90 = -60 and 60 - 90 = -30.
    pool.selfBody = deg(90);
    MEdomPlayer& mate = addModel(MEdomPlayer::OWN, 0, 0, 10, 1);
    mate.body = deg(30);
    mate.head = deg(60);
    mate.velocity = evector(0.0, -0.5);
    // The opponent gets the team name "Enemy", and its unset body and motion project as
    // unmeasured.
    addModel(MEdomPlayer::ENEMY, 9, 10, 0, 0);
    addModel(MEdomPlayer::UNKNOWN_TEAM, 0, -10, 0, 0);
    // A player whose relative position is invalid is left out of the store.
    addModel(MEdomPlayer::ENEMY, 4, 5, 5, 0).relPos = evector();  // not projected
    pool.project(seen);

    ASSERT_EQ(seen.playerCount, 3);
    const Player& m = *seen.players[0];
    EXPECT_STREQ(m.team.c_str(), "Alpha");
    EXPECT_EQ(m.unum, 0);
    EXPECT_NEAR(m.dist, 10.0f, 1e-5);
    EXPECT_NEAR(m.dir, 0.0f, 1e-4);
    EXPECT_NEAR(m.bodyDir, -60.0f, 1e-4);
    EXPECT_NEAR(m.headDir, -30.0f, 1e-4);
    EXPECT_NEAR(m.speed, 0.5f, 1e-6);
    EXPECT_NEAR(m.speedDir, -90.0f, 1e-4);  // field frame
    EXPECT_NEAR(m.distChg, -0.5f, 1e-5);    // coming straight at the agent
    EXPECT_NEAR(m.dirChg, 0.0f, 1e-4);

    EXPECT_STREQ(seen.players[1]->team.c_str(), "Enemy");
    EXPECT_EQ(seen.players[1]->unum, 9);
    EXPECT_EQ(seen.players[1]->bodyDir, UNSEEN);
    EXPECT_EQ(seen.players[1]->distChg, UNSEEN);
    EXPECT_EQ(seen.players[2]->team.length(), 0);
}

TEST_F(PoolTest, ProjectionKeepsTheFreshestPlayersWithinTheStore)
{
    // Ages 29 down to 0 in vector order; the 22 freshest are ages 0 to 21.
    for (int i = 0; i < 30; ++i)
        addModel(MEdomPlayer::ENEMY, i + 1, -20, i - 15, 29 - i);
    pool.project(seen);
    ASSERT_EQ(seen.playerCount, EnvObjPool::MAX_PLAYERS);
    for (int k = 0; k < EnvObjPool::MAX_PLAYERS; ++k)
        EXPECT_EQ(seen.players[k]->unum, 9 + k);  // vector order kept
}

TEST_F(PoolTest, ProjectedBall)
{
    pool.time = 12;
    // A ball seen this cycle is always projected, at the model time, with its change unmeasured.
    addBall(10, 0, 0);  // seen this cycle, speed unknown
    pool.project(seen);
    ASSERT_NE(seen.ball, nullptr);
    EXPECT_NEAR(seen.ball->dist, 10.0f, 1e-5);
    EXPECT_EQ(seen.ball->time, 12);
    EXPECT_EQ(seen.ball->distChg, UNSEEN);

    // Not seen this cycle: only while its speed and the own one are known.
    pool.balls[0].age = 2;
    pool.project(seen);
    EXPECT_EQ(seen.ball, nullptr);
    pool.balls[0].velocity = evector(1.0, 0.0);
    pool.project(seen);
    ASSERT_NE(seen.ball, nullptr);
    // The ball moves away along +x at 1 while the agent stands still facing +x, so its distance
    // grows by 1.
    EXPECT_NEAR(seen.ball->distChg, 1.0f, 1e-5);
    pool.selfVel = evector();
    pool.project(seen);
    EXPECT_EQ(seen.ball, nullptr);
}

}  // namespace
