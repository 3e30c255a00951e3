/*
 * Checks the player-related queries of WorkingMemory: team and solid possession with their inertia
 * counters, the goalie's side preference and pass-lane check, obstacle and opponent searches, view
 * cones, turn limits, and behaviour on non-finite store data. Each test builds a WmFixture, sets
 * the agent's pose, places the ball and players by distance and direction from the agent or by
 * field position, then calls one determine or query method and checks the fields it sets or the
 * value it returns. Table-driven tests give each case a fresh fixture and a SCOPED_TRACE label.
 * The inertia tests reuse one fixture so the counters carry over from call to call.
 */
#include "workingmem.h"

#include <cmath>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "tvkconfig.h"
#include "wm_fixture.h"

namespace {

// Passed where a body or head direction is not reported.
const float UNK = EnvObj::UNKNOWN;

// ------------------------------------------------------------ possession

// The agent at the centre facing +x, the ball 5 m straight ahead.
TEST(WorkingMemoryPossession, TeamMateNearTheBallHasIt)
{
    // Ball and one player are placed by distance and direction from the agent; mate picks the
    // team, expected is the teamPossession that must result.
    struct Case {
        const char* what;
        float ballDist, ballDir;
        bool mate;
        float dist, dir;
        bool expected;
    };
    // Together the cases pin two limits: the team-mate must be less than 5 m farther out than the
    // ball (4.9 passes, 5 fails), and less than 90 degrees from it in direction, measured across
    // the ±180 wrap. With both at 1 m, 90 versus 89 degrees changes their separation only from
    // about 1.41 m to 1.40 m, so the direction limit, not distance, decides those two cases.
    const Case cases[] = {
        {"team-mate 1 m behind the ball", 5, 0, true, 6, 0, true},
        {"team-mate 4.9 m beyond", 5, 0, true, 9.9f, 0, true},
        {"team-mate 5 m beyond: not nearer than 5", 5, 0, true, 10, 0, false},
        {"opponent on the ball", 5, 0, false, 6, 0, false},
        {"team-mate 90 degrees off the ball", 1, 0, true, 1, 90, false},
        {"team-mate 89 degrees off the ball", 1, 0, true, 1, 89, true},
        // Both behind the agent, 4 degrees apart across the +-180 seam.
        {"across the seam behind", 2, -178, true, 2.2f, 178, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        WmFixture f;
        f.setPose(0, 0, 0);
        f.addBall(c.ballDist, c.ballDir);
        if (c.mate)
            f.addMate(3, c.dist, c.dir);
        else
            f.addOpponent(3, c.dist, c.dir);
        // Reads the ball and the pooled players and sets teamPossession.
        f.wm.determinePossession();
        EXPECT_EQ(f.wm.teamPossession, c.expected);
    }
}

TEST(WorkingMemoryPossession, PossessionOutlastsTheBallForItsInertia)
{
    // ballSeen chooses whether wm.ball points at the ball for that update; projected marks an
    // update made on the projection.
    struct Step {
        bool ballSeen;
        bool projected;
        bool expected;
    };
    // possessionInertia 6: six updates without the ball keep it, the seventh
    // drops it; updates on the projection do not count.
    const std::vector<Step> steps = {
        {true, false, true},  {false, false, true},  {false, true, true},   {false, true, true},
        {false, false, true}, {false, false, true},  {false, false, true},  {false, false, true},
        {false, false, true}, {false, false, false}, {false, false, false}, {true, false, true},
        {false, false, true},
    };
    WmFixture f;
    f.setPose(0, 0, 0);
    Ball* ball = f.addBall(5, 0);
    f.addMate(3, 6, 0);
    // The step table is built for an inertia of exactly 6, so the test stops here if the default
    // differs.
    ASSERT_EQ(f.wm.possessionInertia, 6);
    for (std::size_t i = 0; i < steps.size(); ++i) {
        SCOPED_TRACE(i);
        // A null ball pointer stands for an update in which the ball is not seen; the Ball object
        // itself stays in the pool and is restored on later steps.
        f.wm.ball = steps[i].ballSeen ? ball : nullptr;
        f.wm.projected = steps[i].projected;
        f.wm.determinePossession();
        EXPECT_EQ(f.wm.teamPossession, steps[i].expected);
    }
}

// The counter lives for the run, not for one record; resetting it gives
// the next run the whole inertia again.
TEST(WorkingMemoryPossession, CountersCanBeReset)
{
    WmFixture f;
    f.setPose(0, 0, 0);
    f.addBall(5, 0);
    f.addMate(3, 6, 0);
    // One update with the ball seen sets possession and arms the counter.
    f.wm.determinePossession();
    f.wm.ball = nullptr;
    for (int i = 0; i < 4; ++i)
        f.wm.determinePossession();  // two updates of inertia left

    // Called on the class, not on the instance. Without it, the six-update loop below would lose
    // possession at its third update, since only two updates were left.
    WorkingMemory::resetRunCounters();
    // Forced on so that the loop measures only how many ball-less updates the restored inertia
    // allows.
    f.wm.teamPossession = true;
    for (int i = 0; i < 6; ++i) {
        f.wm.determinePossession();
        EXPECT_TRUE(f.wm.teamPossession) << i;
    }
    // The seventh update without the ball clears the flag, matching an inertia of 6.
    f.wm.determinePossession();
    EXPECT_FALSE(f.wm.teamPossession);
}

// The ball 5 m ahead; a team-mate 1 m or 2 m beyond it, facing away from it
// (body 0) or towards it (body 180).
TEST(WorkingMemoryPossession, SolidTeamPossessionNeedsReachOrFacing)
{
    struct Case {
        const char* what;
        float ballDist;
        float mateDist;
        float bodyDir, headDir;
        bool expected;
    };
    // Read together: a team-mate about 1 m from the ball holds it whatever its facing (1.08 m
    // still passes). At 2 m it needs its body or head turned toward the ball, within a limit
    // between 40 and 50 degrees. Unknown facing at 2 m fails. Past 2.3 m nothing helps. When the
    // ball is only 1.5 m from the agent the allowed gap shrinks, so 2 m fails but 1.4 m passes.
    const Case cases[] = {
        {"1 m away facing away", 5, 6, 0, 0, true},
        {"1.08 m away facing away", 5, 6.08f, 0, 0, true},
        {"2 m away facing away", 5, 7, 0, 0, false},
        {"2 m away body towards the ball", 5, 7, 180, 0, true},
        {"2 m away head towards the ball", 5, 7, 0, 180, true},
        {"2 m away, facing unknown", 5, 7, UNK, UNK, false},
        {"2 m away body 40 off the ball", 5, 7, 140, UNK, true},
        {"2 m away body 50 off the ball", 5, 7, 130, UNK, false},
        {"2.4 m away beyond 2.3", 5, 7.4f, 180, 180, false},
        {"ball 1.5 m from the agent: 2 m is too far", 1.5f, 3.5f, 180, 180, false},
        {"ball 1.5 m from the agent: 1.4 m will do", 1.5f, 2.9f, 180, UNK, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        WmFixture f;
        f.setPose(0, 0, 0);
        f.addBall(c.ballDist, 0);
        // Body and head directions are in the agent's frame: the ball lies behind a team-mate
        // placed beyond it, so 180 faces it.
        f.addMate(3, c.mateDist, 0, c.bodyDir, c.headDir);
        f.wm.determineSolidPossession();
        EXPECT_EQ(f.wm.teamSolidPossession, c.expected);
        // Only a team-mate is placed, so the enemy flag must stay off in every case.
        EXPECT_FALSE(f.wm.enemySolidPossession);
    }

    // A team-mate 2 m to the left of the ball: the ball lies at -90 of the
    // observer's frame from it, so it must face -90 (head or body).
    for (float facing : {-90.0f, 90.0f}) {
        SCOPED_TRACE(facing);
        // One fixture reports only the head direction, the other only the body, so each facing
        // source is checked on its own.
        WmFixture head, body;
        for (WmFixture* f : {&head, &body}) {
            f->setPose(0, 0, 0);
            f->addBall(5, 0);
        }
        // distanceTo and directionTo turn the field point (5, 2) into distance and direction from
        // the agent's pose.
        head.addMate(3, head.distanceTo(5, 2), head.directionTo(5, 2), UNK, facing);
        body.addMate(3, body.distanceTo(5, 2), body.directionTo(5, 2), facing, UNK);
        head.wm.determineSolidPossession();
        body.wm.determineSolidPossession();
        // facing < 0 holds only for -90, the one facing that points at the ball.
        EXPECT_EQ(head.wm.teamSolidPossession, facing < 0);
        EXPECT_EQ(body.wm.teamSolidPossession, facing < 0);
    }
}

TEST(WorkingMemoryPossession, SolidEnemyPossessionOnlyWithinTwoMetres)
{
    // ownX moves the agent along x; the ball and opponent, placed relative to it, move with it.
    struct Case {
        const char* what;
        float ownX;
        float ballDist;
        float oppDist;
        bool expected;
    };
    // An opponent must be within 2 m of the ball (2.1 fails). With the ball at field x 30 it still
    // counts, at x 31 it does not. With the ball 1 m from the agent the radius shrinks to about 1
    // m (0.9 passes, 1.5 fails).
    const Case cases[] = {
        {"2 m from the ball", 0, 5, 7, true},
        {"2.1 m from the ball", 0, 5, 7.1f, false},
        {"at the press line", 25, 5, 5.5f, true},
        {"beyond the press line", 26, 5, 5.5f, false},
        {"ball 1 m away: within 1", 0, 1, 1.9f, true},
        {"ball 1 m away: 1.5 m is too far", 0, 1, 2.5f, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        WmFixture f;
        f.setPose(c.ownX, 0, 0);
        f.addBall(c.ballDist, 0);
        f.addOpponent(5, c.oppDist, 0);
        f.wm.determineSolidPossession();
        EXPECT_EQ(f.wm.enemySolidPossession, c.expected);
        EXPECT_FALSE(f.wm.teamSolidPossession);
    }
}

TEST(WorkingMemoryPossession, SolidFlagsClearAfterTheirInertiaEveryTime)
{
    // Set before the fixture is built; the assert below checks that the fixture picked up the
    // value.
    ScopedSetting<int> inertia(SOLID_POSSESSION_INERTIA, 2);
    WmFixture f;
    ASSERT_EQ(f.wm.solidPossessionInertia, 2);
    f.setPose(0, 0, 0);
    Ball* ball = f.addBall(5, 0);
    f.addOpponent(5, 6, 0);
    // Both players lie within 1 m of the ball and the team-mate faces it, so each sighting sets
    // both flags together.
    f.addMate(3, 5.5f, 0, 180, 180);

    // Trace with inertia 2: seen at 0, held through 1 and 2, cleared at 3. The sighting at 4
    // restarts the count: held through 5 and 6, cleared at 7, still clear at 8.
    const bool seen[] = {true, false, false, false, true, false, false, false, false};
    const bool held[] = {true, true, true, false, true, true, true, false, false};
    for (int i = 0; i < 9; ++i) {
        SCOPED_TRACE(i);
        f.wm.ball = seen[i] ? ball : nullptr;
        f.wm.determineSolidPossession();
        EXPECT_EQ(f.wm.enemySolidPossession, held[i]);
        EXPECT_EQ(f.wm.teamSolidPossession, held[i]);
    }
}

// ------------------------------------------------------ side preference

// The goalie at (-50, 0) facing up the field.
struct SideFixture : WmFixture {
    // Built with 16 and posed at (-50, 0) facing +x, the agent stands in front of its own goal for
    // the side tests.
    SideFixture() : WmFixture(16) { setPose(-50, 0, 0); }
};

// Counts (left, right, centre) = (0, 1, 0) while an opponent 10 degrees off
// the left lane blocks it; the cone narrows 20, 18, ... 10.63 without a
// decision, and at 9.57 the lane opens: a tie, decided for the left.
TEST(WorkingMemorySidePreference, TiesNarrowTheConeUntilItIsTen)
{
    SideFixture f;
    f.addMateAt(2, -25, -20);
    f.addMateAt(3, -25, 20);
    // Halfway along the lane from (-38.5, -7.01), 10 degrees to its left.
    const double lane = std::atan2(-20 + 7.01, -25 + 38.5);
    // Half the lane length, so the opponent sits midway between kicker and receiver.
    const double half = std::hypot(13.5, 12.99) / 2;
    // Adds 10 degrees, converted to radians, so the opponent sits 10 degrees off the lane line.
    const double a = lane + 10 * 0.017453292519943295;
    f.addOpponentAt(7, static_cast<float>(-38.5 + half * std::cos(a)),
                    static_cast<float>(-7.01 + half * std::sin(a)));

    // 10.63 and 9.57 are the last two cones of the sequence in the comment above, each 0.9 of the
    // one before. The lane is still blocked at the first and clear at the second, which is why the
    // narrowing stops at 9.57.
    EXPECT_FALSE(f.wm.clearPass(f.pool.players[0], 10.63, f.wm.freeKickPoints[1]));
    EXPECT_TRUE(f.wm.clearPass(f.pool.players[0], 9.57, f.wm.freeKickPoints[1]));

    // The second argument is the starting cone, narrowed on each tie.
    f.wm.determineSidePreference(20, 20);
    EXPECT_EQ(f.wm.sidePreference, -1);

    // Counts that differ decide at once.
    SideFixture g;
    g.addMateAt(2, -25, -20);
    g.addMateAt(3, -25, 20);
    g.addMateAt(4, -22, 21);
    g.wm.determineSidePreference(20, 20);
    EXPECT_EQ(g.wm.sidePreference, 1);
}

TEST(WorkingMemorySidePreference, CountsTeamMatesInFrontOfTheirPoint)
{
    struct Case {
        const char* what;
        std::vector<Point> mates;
        int expected;
    };
    // Team-mates farther up the field than about x -18 do not count, nor do those within a few
    // metres of their free-kick point. With nobody counted, the all-zero tie still resolves to the
    // left.
    const Case cases[] = {
        {"nobody: a tie decided left", {}, -1},
        {"one right", {{-25, 20}}, 1},
        {"one centre", {{-25, 0}}, 0},
        {"centre two, left one", {{-25, 0}, {-28, 3}, {-25, -20}}, 0},
        {"right two, left one", {{-25, 20}, {-20, 15}, {-25, -20}}, 1},
        {"beyond the depth they do not count", {{-18, 20}, {-10, 20}, {-25, -20}}, -1},
        {"closer than half a pass", {{-36, 10}, {-35, 9}, {-25, -20}}, -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        SideFixture f;
        // Each team-mate gets its own uniform number, starting at 2.
        int unum = 2;
        for (Point p : c.mates)
            f.addMateAt(unum++, p.x, p.y);
        f.wm.determineSidePreference(20, 20);
        EXPECT_EQ(f.wm.sidePreference, c.expected);
    }
}

// The regions are bounded by 7.01 itself: a team-mate level with a free-kick
// point (7.01 as a single-precision field coordinate, a hair beyond 7.01)
// lies in that point's side region.
TEST(WorkingMemorySidePreference, ATeamMateLevelWithASidePointCountsForThatSide)
{
    const float post = 7.01f;

    // Straight ahead of a goalie standing level with the right point.
    WmFixture right(16);
    right.setPose(-50, post, 0);
    right.addMate(2, 25, 0);
    Point f;
    // EnvObjLocation writes the player's field position into f and returns whether it could.
    ASSERT_TRUE(right.wm.EnvObjLocation(right.pool.players[0], f));
    ASSERT_EQ(f.y, post);
    // The only team-mate lies exactly on the boundary y and is counted for the right.
    right.wm.determineSidePreference(20, 20);
    EXPECT_EQ(right.wm.sidePreference, 1);

    // Level with the left point, against one team-mate on the right: a tie,
    // which goes to the left.
    WmFixture left(16);
    left.setPose(-50, -post, 0);
    left.addMate(2, 25, 0);
    // One team-mate on each side gives a 1–1 tie.
    left.addMateAt(3, -25, 20);
    left.wm.determineSidePreference(20, 20);
    EXPECT_EQ(left.wm.sidePreference, -1);
}

TEST(WorkingMemorySidePreference, RepeatsCountTheSameSideInARow)
{
    SideFixture f;
    f.addMateAt(2, -25, 20);
    // Preset to centre so the first call is a change, which leaves the repeat count at 0.
    f.wm.sidePreference = 0;
    f.wm.determineSidePreference(20, 20);
    EXPECT_EQ(f.wm.sidePreference, 1);
    EXPECT_EQ(f.wm.sidePreferenceRepeats, 0);
    f.wm.determineSidePreference(20, 20);
    f.wm.determineSidePreference(20, 20);
    // Each further call that yields the same side adds one: two repeats after three calls.
    EXPECT_EQ(f.wm.sidePreferenceRepeats, 2);

    // After the purge, the one team-mate added next is on the left. The preference flips, and the
    // repeat count restarts at 0.
    f.pool.purge();
    f.addMateAt(2, -25, -20);
    f.wm.determineSidePreference(20, 20);
    EXPECT_EQ(f.wm.sidePreference, -1);
    EXPECT_EQ(f.wm.sidePreferenceRepeats, 0);
}

// A cone that never gets narrower than ten would loop for ever.
TEST(WorkingMemorySidePreference, AConeThatIsNotANumberStillDecides)
{
    // Infinity and NaN never fall below ten by narrowing, and 1e300 takes many steps. Each call
    // must still return, and with one team-mate on each side the tie goes left.
    for (double cone : {static_cast<double>(INFINITY), static_cast<double>(NAN), 1e300}) {
        SCOPED_TRACE(cone);
        SideFixture f;
        f.addMateAt(2, -25, 20);
        f.addMateAt(3, -25, -20);
        f.wm.determineSidePreference(20, cone);
        EXPECT_EQ(f.wm.sidePreference, -1);
    }
}

// From the centre free-kick point (-38.5, 0) to a team-mate straight ahead.
TEST(WorkingMemorySidePreference, ClearPassLooksForOpponentsInTheLane)
{
    struct Case {
        const char* what;
        Point mate;
        std::vector<Point> opponents;
        bool expected;
    };
    // From the centre point, 4 m is too short and 5 m is enough. An opponent blocks when it is in
    // the lane or just past the receiver (2 m beyond, 1 m off). It does not block when behind the
    // kicker, far beyond the receiver, or 12 m to the side.
    const Case cases[] = {
        {"4 m: closer than half the pass distance", {-34.5f, 0}, {}, false},
        {"5 m, free", {-33.5f, 0}, {}, true},
        {"opponent in the lane", {-20, 0}, {{-30, 1}}, false},
        {"opponent behind the kicker", {-20, 0}, {{-45, 0}}, true},
        {"opponent just beyond the receiver", {-20, 0}, {{-18, 1}}, false},
        {"opponent far beyond the receiver", {-20, 0}, {{-5, 0}}, true},
        {"opponent well wide of the lane", {-20, 0}, {{-30, 12}}, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        SideFixture f;
        Player* mate = f.addMateAt(2, c.mate.x, c.mate.y);
        int unum = 5;
        for (Point o : c.opponents)
            f.addOpponentAt(unum++, o.x, o.y);
        f.addMateAt(9, -30, 0.5f);  // team-mates never block
        // freeKickPoints[0] is the centre point (-38.5, 0) that the cases are measured from.
        EXPECT_EQ(f.wm.clearPass(mate, 20, f.wm.freeKickPoints[0]), c.expected);
    }
    SideFixture f;
    // A null receiver is never a clear pass.
    EXPECT_FALSE(f.wm.clearPass(nullptr, 20, f.wm.freeKickPoints[0]));
}

// -------------------------------------------------------------- near things

TEST(WorkingMemoryPlayers, GuardedAndKickableCountTheRightTeam)
{
    WmFixture f;
    f.setPose(0, 0, 0);
    f.addMate(2, 3, 0);      // at (3, 0)
    f.addOpponent(5, 6, 0);  // at (6, 0)
    WorkingMemory& wm = f.wm;

    // Only team-mates guard a point, and the radius is inclusive: the team-mate at (3, 0) is
    // exactly 2 from (5, 0).
    EXPECT_TRUE(wm.isGuarded(Point{5, 0}, 2));  // exactly 2 away
    EXPECT_FALSE(wm.isGuarded(Point{5, 0}, 1.9));
    // The opponent is 1 m from (6, 1), but the team-mate is about 3.2 m away, so the point is
    // unguarded.
    EXPECT_FALSE(wm.isGuarded(Point{6, 1}, 1.5));  // only the opponent is near

    wm.ballPos = Point{5, 0};
    // The opponent at (6, 0) is exactly 1 from the ball, but without a known ball velocity the
    // answer is false.
    EXPECT_FALSE(wm.enemyKickable(1));  // ball velocity unknown
    wm.ballVel = Vector(0.5, 0);
    EXPECT_TRUE(wm.enemyKickable(1));
    EXPECT_FALSE(wm.enemyKickable(0.9));
    wm.ballPos = Point{3, 0.5f};
    // The team-mate is 0.5 m from the ball and does not count; the opponent is about 3 m off.
    EXPECT_FALSE(wm.enemyKickable(1));  // the team-mate does not count
}

TEST(WorkingMemoryPlayers, ObstaclesInACone)
{
    struct Case {
        const char* what;
        float direction, cone, reach;
        bool any, enemy;
    };
    // A team-mate 2 m away at 10 degrees, an opponent 4 m away at -30.
    const Case cases[] = {
        {"team-mate in the cone", 0, 15, 3, true, false},
        {"cone boundary excluded", 0, 10, 3, false, false},
        {"reach boundary excluded", 0, 15, 2, false, false},
        {"opponent in the cone", -25, 10, 5, true, true},
        {"opponent out of reach", -25, 10, 3.9f, false, false},
        {"direction folded", 335, 10, 5, true, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        WmFixture f;
        f.setPose(0, 0, 0);
        Player* mate = f.addMate(2, 2, 10);
        Player* opp = f.addOpponent(7, 4, -30);
        const WorkingMemory& wm = f.wm;
        EXPECT_EQ(wm.nearObstacle(c.direction, c.cone, c.reach), c.any);
        EXPECT_EQ(wm.nearEnemyObstacle(c.direction, c.cone, c.reach), c.enemy);
        // Null when nothing is in the cone, otherwise the opponent or the team-mate, matching the
        // two flags.
        Player* expected = !c.any ? nullptr : c.enemy ? opp : mate;
        EXPECT_EQ(wm.obstaclePlayer(c.direction, c.cone, c.reach), expected);
    }
    // Both in the cone: the earlier slot.
    WmFixture f;
    f.setPose(0, 0, 0);
    Player* first = f.addOpponent(7, 4, -5);
    f.addMate(2, 2, 5);
    // Both players are 5 degrees off and within reach; the opponent, added first, is returned
    // though it is farther.
    EXPECT_EQ(f.wm.obstaclePlayer(0, 10, 5), first);
}

// The opponent goalie, last seen 10 m ahead, is an obstacle while it was seen
// within the last 10 cycles.
TEST(WorkingMemoryPlayers, RememberedGoalieIsAnObstacleForTenCycles)
{
    struct Case {
        const char* what;
        int age;
        double orientation;
        float direction, cone, goalieCone, reach;
        bool expected;
    };
    // Age up to 10 counts and 11 does not. The reach is strict, so 10 excludes a goalie exactly 10
    // m away. The goalie cone is separate from the player cone and strict (25 includes 20 degrees
    // off, 20 does not). With the body at 90, direction -90 points along field +x toward the
    // goalie.
    const Case cases[] = {
        {"seen 10 cycles ago", 10, 0, 0, 5, 5, 15, true},
        {"seen 11 cycles ago", 11, 0, 0, 5, 5, 15, false},
        {"out of reach", 0, 0, 0, 5, 5, 10, false},
        {"wider goalie cone", 0, 0, 20, 5, 25, 15, true},
        {"goalie cone boundary", 0, 0, 20, 5, 20, 15, false},
        {"turned body", 0, 90, -90, 5, 5, 15, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        WmFixture f;
        f.setPose(0, 0, c.orientation);
        // The goalie's position is not turned with the body, while the cone direction is taken
        // relative to it, as the turned-body case shows.
        f.wm.enemyGoaliePos = Vector(10, 0);
        f.wm.enemyGoalieAge = c.age;
        EXPECT_EQ(f.wm.nearObstacle(c.direction, c.cone, c.goalieCone, c.reach), c.expected);
        EXPECT_EQ(f.wm.nearEnemyObstacle(c.direction, c.cone, c.goalieCone, c.reach), c.expected);
    }
    // The three-argument form uses the player cone for the goalie too.
    WmFixture f;
    f.setPose(0, 0, 0);
    f.wm.enemyGoaliePos = Vector(10, 0);
    // No age is set, and the fixture's default counts as recent. Direction 20 with a cone of 5
    // misses the goalie; a cone of 25 reaches it.
    EXPECT_FALSE(f.wm.nearObstacle(20, 5, 15));
    EXPECT_TRUE(f.wm.nearObstacle(20, 25, 15));
    // 10000 marks an unknown position, which is never an obstacle even under a wide cone.
    f.wm.enemyGoaliePos = Vector(10000, 0);
    EXPECT_FALSE(f.wm.nearObstacle(0, 25, 15));
}

TEST(WorkingMemoryPlayers, NearestOpponents)
{
    WmFixture none;
    // With no opponents, 10000 comes back as the distance and nullptr as the player.
    EXPECT_EQ(none.wm.nearestEnemy(), 10000);
    EXPECT_EQ(none.wm.nearestEnemyPlayer(), nullptr);
    EXPECT_FALSE(none.wm.nearEnemy(100));

    WmFixture f;
    f.setPose(0, 0, 0);
    f.addMate(2, 1, 0);
    Player* first = f.addOpponent(7, 5, 40);
    Player* second = f.addOpponent(8, 5, -20);
    Player* far = f.addOpponent(9, 6, 0);
    const WorkingMemory& wm = f.wm;
    EXPECT_EQ(wm.nearestEnemy(), 5);
    // Two opponents tie at 5 m, and the one added first wins.
    EXPECT_EQ(wm.nearestEnemyPlayer(), first);
    EXPECT_FALSE(wm.nearEnemy(5));
    // nearEnemy is strict: exactly 5 is not near.
    EXPECT_TRUE(wm.nearEnemy(5.01f));

    // Arguments read as cone, reach, direction. Cone 30 around 0 holds the players at -20 and 0,
    // and the nearer one at 5 m wins. Cone 10 holds only the one at 0. A reach of 6 excludes it.
    // Direction 10 with cone 50 holds both 5 m players, 30 degrees off each, and the earlier one
    // wins.
    EXPECT_EQ(wm.nearestConeEnemyPlayer(30, 10, 0), second);
    EXPECT_EQ(wm.nearestConeEnemyPlayer(10, 10, 0), far);
    EXPECT_EQ(wm.nearestConeEnemyPlayer(10, 6, 0), nullptr);
    EXPECT_EQ(wm.nearestConeEnemyPlayer(50, 10, 10), first);  // tie: earlier

    // A player without a team name counts as an opponent.
    Player* anonymous = f.addPlayer("", 0, 3, 0);
    EXPECT_EQ(wm.nearestEnemyPlayer(), anonymous);
    EXPECT_EQ(wm.nearestEnemy(), 3);
}

TEST(WorkingMemoryPlayers, ClearPointAlongTheDirection)
{
    struct Case {
        const char* what;
        float x, y;
        double orientation, direction;
        float ex, ey;
    };
    // A forward search starts at the agent's x or at 33, whichever is greater. Points that leave
    // the field stop at a touch line (44), the own goal line (-51) or the far goal line (56). The
    // box edge at y 21.16 is inside. From (30, 0) at 45 degrees the point is 5 m along. An unknown
    // position or orientation yields (0, 0).
    const Case cases[] = {
        {"from x 40 the search starts at the agent", 40, 0, 0, 0, 40, 0},
        {"from x 0 it starts 33 m out", 0, 0, 0, 0, 33, 0},
        {"from far back", -40, 0, 0, 0, 33, 0},
        {"across the field: out over the touch line", 0, 0, 0, 90, 0, 44},
        {"the body turned instead", 0, 0, 90, 0, 0, 44},
        {"backwards: out over the own goal line", 0, 0, 0, 180, -51, 0},
        {"into the box at an angle", 30, 0, 0, 45, 33.5355f, 3.5355f},
        {"outside the box, out over the goal line", 45, 25, 0, 0, 56, 25},
        {"on the box edge", 40, 21.16f, 0, 0, 40, 21.16f},
        {"just off the box edge", 40, 21.17f, 0, 0, 51, 21.17f},
        {"position unknown", 10000, 10000, 0, 0, 0, 0},
        {"orientation unknown", 0, 0, 10000, 0, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        WmFixture f;
        f.setPose(c.x, c.y, c.orientation);
        const Point p = f.wm.clearPoint(c.direction);
        EXPECT_NEAR(p.x, c.ex, 1e-3);
        EXPECT_NEAR(p.y, c.ey, 1e-3);
    }
}

TEST(WorkingMemoryPlayers, EnemyGoalieByMarkOrNumber)
{
    WmFixture f;
    f.setPose(0, 0, 0);
    // Arguments after distance and direction are body, head and a goalie mark; the first player
    // shares the agent's team.
    f.addPlayer("Alpha", 1, 10, 0, UNK, UNK, true);  // own goalie
    f.addPlayer("", 0, 11, 0);
    f.addOpponent(5, 12, 0);
    Player* seven = f.addOpponent(7, 14, 0);
    Player* marked = f.addPlayer("Beta", 1, 16, 0, UNK, UNK, true);
    WorkingMemory& wm = f.wm;
    // Without a goalie number, the opponent carrying the goalie mark is returned, not the own
    // goalie.
    EXPECT_EQ(wm.getEnemyGoalie(), marked);
    wm.enemyGoalieNumber = 7;
    // A set number takes precedence over the mark.
    EXPECT_EQ(wm.getEnemyGoalie(), seven);
    wm.enemyGoalieNumber = 0;  // not a number: never matches an unnumbered player
    EXPECT_EQ(wm.getEnemyGoalie(), marked);

    WmFixture g;
    g.addOpponent(5, 12, 0);
    g.addPlayer("", 0, 20, 0);
    // Neither an unmarked opponent nor an anonymous player is taken as the goalie.
    EXPECT_EQ(g.wm.getEnemyGoalie(), nullptr);
    EXPECT_EQ(g.wm.count_team_mates(), 0);

    // Only the own goalie is a team-mate in f; anonymous players and opponents are not counted.
    EXPECT_EQ(f.wm.count_team_mates(), 1);
}

TEST(WorkingMemoryPlayers, VisibleDirections)
{
    struct Case {
        int view;  // -1: no body report
        float head;
        double direction;
        bool expected;
    };
    // Half widths follow the view: 45 with no body report, about 22.5 for 0, 45 for 1 and 90 for
    // 2, each exclusive at its edge. The head angle shifts the cone: 30 makes it -15..75, and 90
    // with view 2 makes it 0..180, so -179 lies outside.
    const Case cases[] = {
        {-1, 0, 44.9, true},  {-1, 0, 45, false},  {-1, 0, -44.9, true}, {0, 0, 22, true},
        {0, 0, 23, false},    {0, 0, -22.4, true}, {1, 0, 44, true},     {1, 0, -46, false},
        {2, 0, 89, true},     {2, 0, 91, false},   {2, 0, -89, true},    {1, 30, 74, true},
        {1, 30, 76, false},   {1, 30, -14, true},  {1, 30, -16, false},  {2, 90, 179, true},
        {2, 90, -179, false}, {2, 90, 1, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.view) + " " + std::to_string(c.head) + " " +
                     std::to_string(c.direction));
        WmFixture f;
        if (c.view >= 0)
            f.setBody(c.view, c.head);
        EXPECT_EQ(f.wm.is_visible(c.direction), c.expected);
    }
    WmFixture f;
    f.setBody(1, 0);
    // (20, 30) counts as visible and (20, 50) does not; 10000 marks an unknown target, which is
    // never visible.
    f.wm.dribbleTarget = Vector(20, 30);
    EXPECT_TRUE(f.wm.is_dribble_target_visible());
    f.wm.dribbleTarget = Vector(20, 50);
    EXPECT_FALSE(f.wm.is_dribble_target_visible());
    f.wm.dribbleTarget = Vector(10000, 0);
    EXPECT_FALSE(f.wm.is_dribble_target_visible());
}

TEST(WorkingMemoryPlayers, WithinView2IsTheViewConeOrTheNeighbourhood)
{
    struct Case {
        double left, right;
        float dist, dir;
        bool expected;
    };
    // A player within 3 m counts whatever its direction, even an unreported one, while 3.01 m
    // outside the cone fails. The cone spans viewLeft to viewRight with both edges included. The
    // plain withinView accepts every case.
    const Case cases[] = {
        {-45, 45, 3, 170, true},                                // exactly the neighbourhood
        {-45, 45, 3.01f, 170, false}, {-45, 45, 20, 45, true},  // the cone's edges belong to it
        {-45, 45, 20, -45, true},     {-45, 45, 20, 45.1f, false},
        {-15, 75, 20, 70, true},                                    // neck turned 30
        {-15, 75, 20, -20, false},    {0, 180, 20, 179, true},      // wide view, neck 90
        {0, 180, 20, -179, false},    {-45, 45, 20, 10000, false},  // direction not reported
        {-45, 45, 2, 10000, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.dist) + " " + std::to_string(c.dir));
        WmFixture f;
        f.wm.viewLeft = c.left;
        f.wm.viewRight = c.right;
        Player* p = f.addOpponent(3, c.dist, c.dir);
        EXPECT_EQ(f.wm.withinView2(p), c.expected);
        EXPECT_TRUE(f.wm.withinView(p));
        EXPECT_TRUE(f.wm.withinView(c.dist, c.dir));
    }
}

TEST(WorkingMemoryPlayers, MaxTurnShrinksWithSpeed)
{
    WmFixture f;
    // Zero and negative speeds both give the full 180; the turn then shrinks to 90 at 0.2 and to
    // 30 at 1.
    EXPECT_EQ(f.wm.maxTurn(0), 180);
    EXPECT_NEAR(f.wm.maxTurn(1), 30, 1e-9);
    EXPECT_NEAR(f.wm.maxTurn(0.2), 90, 1e-6);
    EXPECT_EQ(f.wm.maxTurn(-1), 180);
}

// ------------------------------------------------- the queries nothing calls

TEST(WorkingMemoryPlayers, FreeSpaceAndThreats)
{
    WmFixture f;
    f.setPose(0, 0, 0);
    f.addOpponentAt(5, 10, 0);
    f.addMateAt(2, 0, 5);
    const WorkingMemory& wm = f.wm;
    // Distance to the nearest opponent; from (300, 0) it is capped at 100.
    EXPECT_NEAR(wm.freeDistance(Point{10, 3}), 3, 1e-4);
    EXPECT_NEAR(wm.freeDistance(Point{300, 0}), 100, 1e-9);
    EXPECT_TRUE(wm.underThreat(Point{10, 2}, 2));
    EXPECT_FALSE(wm.underThreat(Point{10, 2}, 1.9));
    // The team-mate stands on the point, yet the point is not under threat.
    EXPECT_FALSE(wm.underThreat(Point{0, 5}, 1));  // a team-mate is no threat

    // Candidates (10, -5) .. (10, 5); the most free one above 3, the first
    // on a tie.
    Point p = wm.freePoint(Point{10, 0}, 5);
    EXPECT_NEAR(p.x, 10, 1e-6);
    EXPECT_NEAR(p.y, -5, 1e-5);

    WmFixture crowded;
    crowded.setPose(0, 0, 0);
    crowded.addOpponentAt(5, 10, -3);
    crowded.addOpponentAt(6, 10, 0);
    crowded.addOpponentAt(7, 10, 3);
    p = crowded.wm.freePoint(Point{10, 0}, 5);
    // Every candidate has an opponent within 3 m, so 10000 marks that no point was found.
    EXPECT_EQ(p.x, 10000);
    EXPECT_EQ(p.y, 10000);
}

TEST(WorkingMemoryPlayers, OpponentsAroundTheBall)
{
    WmFixture f;
    f.setPose(0, 0, 0);
    f.wm.ballPos = Point{0, 0};
    f.addOpponentAt(5, 3, 0);
    f.addOpponentAt(6, -4, 0);
    Player* c = f.addOpponentAt(7, 2, 2);
    f.addMateAt(2, 0.5f, 0);
    WorkingMemory& wm = f.wm;
    // Without a known ball velocity, nothing is returned.
    EXPECT_EQ(wm.closestEnemyToBall(5, 10), nullptr);  // ball velocity unknown
    wm.ballVel = Vector(0, 0);
    EXPECT_EQ(wm.closestEnemyToBall(5, 10), c);
    // Pool slots follow insertion order, so players[1] is the opponent at (-4, 0).
    EXPECT_EQ(wm.closestEnemyToBall(5, 1), f.pool.players[1]);
    EXPECT_EQ(wm.closestEnemyToBall(3.5, 1), nullptr);
    EXPECT_EQ(wm.closestEnemyToBall(5, 2.5), c);

    // The opponent nearest to a point, leaving out the one pressing the
    // ball in the own half and those without a team name.
    WmFixture g;
    g.setPose(0, 0, 0);
    g.wm.ballPos = Point{-20, 0};
    g.wm.ballVel = Vector(0, 0);
    g.addOpponentAt(5, -18, 0);
    g.addPlayer("", 0, g.distanceTo(-16, 0), g.directionTo(-16, 0));
    Player* b = g.addOpponentAt(6, -10, 0);
    // The opponent at -18 is left out as the one pressing the ball in the own half, and the
    // anonymous one at -16 as having no team name. That leaves b, 8 m from the point: within 10
    // but not within 7.
    EXPECT_EQ(g.wm.targetEnemy(Point{-18, 0}, 10), b);
    EXPECT_EQ(g.wm.targetEnemy(Point{-18, 0}, 7), nullptr);
}

TEST(WorkingMemoryPlayers, CountsAndRanksByFieldX)
{
    WmFixture f;
    f.setPose(0, 0, 0);
    f.addOpponentAt(5, 5, 0);
    f.addOpponentAt(6, -5, 0);
    f.addOpponentAt(7, -45, 0);  // farther than 40.5
    f.addMateAt(3, 5, 1);
    f.addMateAt(4, 8, 0);
    f.addMateAt(5, 12, 0);
    f.addMateAt(6, -2, 0);
    const WorkingMemory& wm = f.wm;
    // The opponent at -45 never counts. Only the one at -5 is counted against 0, and both nearer
    // ones against 10.
    EXPECT_EQ(wm.xEnemy(0), 1);
    EXPECT_EQ(wm.xEnemy(10), 2);
    EXPECT_EQ(wm.xAlly(10), 3);
    EXPECT_EQ(wm.rankToBall(10, 11), 3);
    EXPECT_EQ(wm.rankToBall(10, 4), 2);
    EXPECT_EQ(wm.rankToBall(-1, 11), -1);

    // players[2] is the opponent at -45 and players[6] the team-mate at -2, the rearmost of each
    // team.
    EXPECT_EQ(wm.primaryEnemy(), f.pool.players[2]);
    EXPECT_EQ(wm.sweeperAlly(), f.pool.players[6]);
}

TEST(WorkingMemoryPlayers, PressureAndSmallObstacles)
{
    WmFixture f;
    f.setPose(0, 0, 0);
    Player* mate = f.addMate(2, 5, 0);
    Player* opp = f.addOpponent(7, 6, 0);
    const WorkingMemory& wm = f.wm;
    // The opponent is exactly 1 m from the team-mate; the radius is inclusive.
    EXPECT_TRUE(wm.isPressed(mate, 1));
    EXPECT_FALSE(wm.isPressed(mate, 0.9));
    EXPECT_FALSE(wm.isPressed(opp, 0.5));  // not pressed by itself

    // Without a body report the view's half width is 45.
    EXPECT_TRUE(wm.obstacle(50));
    EXPECT_TRUE(wm.obstacle(8));
    EXPECT_FALSE(wm.obstacle(12));

    // Directions relative to 170, folded above -180: -175 is 15 past it.
    WmFixture g;
    g.addOpponent(7, 3, -175);
    // The opponent is 3 m away and 15 past 170; reach is strict, so a reach of 3 misses it.
    EXPECT_TRUE(g.wm.orientedObstacle(15, 1, 5, 170));
    EXPECT_FALSE(g.wm.orientedObstacle(0, 10, 5, 170));
    EXPECT_FALSE(g.wm.orientedObstacle(15, 1, 3, 170));
}

TEST(WorkingMemoryPlayers, AltSidePreferenceAvoidsOpponents)
{
    SideFixture f;
    f.addOpponentAt(7, -25, -20);
    f.addOpponentAt(8, -26, -21);
    f.addOpponentAt(9, -25, 20);
    // Opponents left two, right one, centre none: the centre, holding no opponent, is chosen.
    f.wm.determineAltSidePreference(20, 20);
    EXPECT_EQ(f.wm.sidePreference, 0);

    SideFixture g;
    g.addOpponentAt(7, -25, 0);
    g.addOpponentAt(8, -25, 20);
    g.addOpponentAt(9, -25, 21);
    // Opponents centre one, right two, left none: the empty left wins.
    g.wm.determineAltSidePreference(20, 20);
    EXPECT_EQ(g.wm.sidePreference, -1);
}

// --------------------------------------------------------------- robustness

// Numbers that are not finite in the store, and an unknown pose, give no
// crash, no endless loop and no not-a-number in the answers.
TEST(WorkingMemoryPlayers, GarbageInTheStoreStaysContained)
{
    for (bool poseKnown : {true, false}) {
        SCOPED_TRACE(poseKnown);
        WmFixture f;
        // 10000 in every pose field marks the pose as unknown.
        if (poseKnown)
            f.setPose(0, 0, 0);
        else
            f.setPose(10000, 10000, 10000);
        f.addBall(NAN, INFINITY, NAN, INFINITY);
        f.addMate(2, INFINITY, NAN, NAN, INFINITY);
        f.addOpponent(3, NAN, 10, INFINITY, NAN);
        f.addOpponent(4, 10000, 10000);
        f.setBody(1, NAN, NAN, NAN);
        WorkingMemory& wm = f.wm;
        // A non-zero elapsed time and a known ball velocity make the velocity and prediction steps
        // run rather than return early.
        wm.elapsed = 1;
        wm.ballVel = Vector(1, 0);

        wm.determinePossession();
        wm.determineSolidPossession();
        wm.determineSidePreference(20, 20);
        wm.update_self_vector();
        wm.update_ball_rel_vector();
        wm.update_ball_abs_vector();
        wm.predict_ball_next_cycle();
        wm.predict_ball_pos();
        EXPECT_FALSE(std::isnan(wm.ownVel.mag()));
        EXPECT_FALSE(std::isnan(wm.ballNext.mag()));
        // Index 49 of the predicted ball path must come out finite despite the non-finite ball
        // data.
        EXPECT_FALSE(std::isnan(wm.ballPath[49].mag()));
        EXPECT_FALSE(std::isnan(wm.nearestEnemy()));
        EXPECT_FALSE(std::isnan(wm.dec_speed()));
        const Point p = wm.clearPoint(0);
        EXPECT_TRUE(std::isfinite(p.x) && std::isfinite(p.y));
        EXPECT_FALSE(wm.isGuarded(Point{0, 0}, 5));
        EXPECT_FALSE(wm.nearEnemy(5));
        EXPECT_EQ(wm.obstaclePlayer(10, 30, 20), nullptr);
        EXPECT_FALSE(wm.withinView2(f.pool.players[0]));
        EXPECT_LE(wm.freeDistance(Point{0, 0}), 100);
    }
}

}  // namespace
