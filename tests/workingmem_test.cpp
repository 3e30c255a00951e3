/*
 * Tests the agent's WorkingMemory record: its starting values, the travel tables it precomputes,
 * localisation from flags and lines, the reading of referee words, its own speed and the ball's
 * velocity and predicted path. Each test builds a WmFixture, which supplies the object pool, pose,
 * body report and sighted objects, sets record fields directly, calls one method and checks the
 * fields that method writes. Configuration overrides must be in place before the fixture is built,
 * because the record copies the configuration when it is set up; tables depend on the settings in
 * force when they are computed, so a later override needs computePlayerTypeTables. A magnitude or
 * coordinate of 10000 is the marker the checks read as unknown.
 */
#include "workingmem.h"

#include <cmath>
#include <string>
#include <type_traits>
#include <vector>

#include <gtest/gtest.h>

#include "refmsgs.h"
#include "traces.h"
#include "stringutils.h"
#include "tvkconfig.h"
#include "utils.h"
#include "wm_fixture.h"

namespace {

// Checked at compile time, so any code that tries to copy a record fails to build rather than
// running with two records that hold the same pool, body and ball pointers.
static_assert(!std::is_copy_constructible<WorkingMemory>::value,
              "the record is owned by one agent and must not be copied");

const double BALL_DECAY = 0.9399999976158142;
// The ball's top speed, also a float widened to double; the clear and pass speeds start at it and
// sightings faster than it are cut to it.
const double BALL_SPEED_MAX = 2.700000047683716;

// Each Override lives until the end of the block that declares it; any fixture built inside that
// block reads the overridden value.
template <typename T>
using Override = ScopedSetting<T>;

double rad(double deg)
{
    // Multiplies by pi / 180.
    return deg * 0.017453292519943295;
}

// The payload of the visual message received at the given time.
std::string seeAt(const char* file, long ms)
{
    // The whole trace is reloaded on each call; the first received ('R') line at exactly that time
    // whose first word is "see" is returned.
    for (const TraceLine& line : loadTrace(file))
        if (line.ms == ms && line.direction == 'R' && firstWord(line.text) == "see")
            return line.text;
    // A non-fatal failure, so the calling test goes on and its own assertion on the loaded message
    // stops that case.
    ADD_FAILURE() << "no see at " << ms << " in " << file;
    return std::string();
}

// --------------------------------------------------------------- the record

TEST(WorkingMemoryRecord, StartsWithTheValuesTheRulesExpect)
{
    // Role 2 on the fixture's default side and team, checked below as 'l' and "Alpha".
    WmFixture f(2);
    const WorkingMemory& wm = f.wm;

    EXPECT_EQ(wm.pool, &f.pool);
    EXPECT_EQ(wm.side, 'l');
    EXPECT_EQ(wm.teamName, String("Alpha"));
    EXPECT_EQ(wm.viewRequest, -1);
    EXPECT_EQ(wm.enemyGoalieNumber, -1);
    EXPECT_EQ(wm.coordTime, -2);
    EXPECT_EQ(wm.coordReceiveX, 10000.0f);
    EXPECT_EQ(wm.coordY, 10000.0f);
    EXPECT_EQ(wm.goalDist, 105.0f);
    EXPECT_EQ(wm.lastBallSayTime, -2);
    // -2147483647 is -INT_MAX, so the first real rating of any candidate compares greater.
    EXPECT_EQ(wm.clearRating, -2147483647);
    EXPECT_EQ(wm.shotRating, -2147483647);
    EXPECT_EQ(wm.clearSteps, 15);
    EXPECT_EQ(wm.clearSpeed, BALL_SPEED_MAX);
    EXPECT_EQ(wm.passSpeed, BALL_SPEED_MAX);
    EXPECT_EQ(wm.passLimitLeft, -75);
    EXPECT_EQ(wm.passLimitRight, 75);
    EXPECT_EQ(wm.viewLeft, -45);
    EXPECT_EQ(wm.viewRight, 45);
    // The dribble limits and the nearest enemy distance start at the unknown marker, not at zero,
    // which would read as an enemy at hand.
    EXPECT_EQ(wm.dribbleLimitLeft, 10000);
    EXPECT_EQ(wm.dribbleLimitRight, 10000);
    EXPECT_EQ(wm.interceptViewWidth, 1);
    EXPECT_EQ(wm.nearestEnemyDist, 10000);
    EXPECT_EQ(wm.offsideInertia, DEFAULT_OFFSIDE_INERTIA);
    EXPECT_TRUE(wm.inZone);
    EXPECT_TRUE(wm.viewResetArmed);
    EXPECT_TRUE(wm.safeFromEnemy);
    EXPECT_TRUE(wm.passingBallKickable);
    EXPECT_FALSE(wm.projected);
    EXPECT_EQ(wm.body, nullptr);
    EXPECT_EQ(wm.ball, nullptr);

    // Unknown vectors, known zero vectors and the dribble target.
    for (const Vector* v :
         {&wm.ballRelVel, &wm.ballRel, &wm.prevBallRel, &wm.ballVel, &wm.ballNext, &wm.passVector,
          &wm.shotVector, &wm.interceptVector, &wm.enemyGoaliePos})
        EXPECT_EQ(v->mag(), 10000);
    for (const Vector* v : {&wm.ownVel, &wm.prevOwnVel, &wm.clearVector, &wm.passReception,
                            &wm.clearReception, &wm.ballPath[0], &wm.ballPath[49]})
        EXPECT_EQ(v->mag(), 0);
    // Magnitude 52.5 at heading 0: the centre of the goal on +x, half the 105 m that goalDist
    // starts at.
    EXPECT_EQ(wm.dribbleTarget.mag(), 52.5);
    EXPECT_EQ(wm.dribbleTarget.head(), 0);

    // Three free-kick points: x -38.5 on the centre line for the first, and the second and third
    // at y -7.01 and 7.01, the post y used elsewhere for the goal.
    EXPECT_EQ(wm.freeKickPoints[0].x, -38.5f);
    EXPECT_EQ(wm.freeKickPoints[0].y, 0.0f);
    EXPECT_EQ(wm.freeKickPoints[1].y, -7.01f);
    EXPECT_EQ(wm.freeKickPoints[2].y, 7.01f);
}

// A record that was never initialised (the coach's) starts as initialise()
// leaves one, not with zeros that pass for known values.
TEST(WorkingMemoryRecord, ADefaultRecordStartsWithTheSameValues)
{
    // Built without a fixture: no pool and role 0, yet the same markers as an initialised record.
    const WorkingMemory wm;
    EXPECT_EQ(wm.pool, nullptr);
    EXPECT_EQ(wm.role, 0);
    EXPECT_EQ(wm.viewRequest, -1);
    EXPECT_EQ(wm.enemyGoalieNumber, -1);
    EXPECT_EQ(wm.coordTime, -2);
    EXPECT_EQ(wm.coordX, 10000.0f);
    EXPECT_EQ(wm.goalDist, 105.0f);
    EXPECT_EQ(wm.clearRating, -2147483647);
    EXPECT_EQ(wm.nearestEnemyDist, 10000);
    EXPECT_EQ(wm.dribbleLimitLeft, 10000);
    EXPECT_EQ(wm.aggression, AGGRESSION);
    EXPECT_EQ(wm.possessionInertia, POSSESSION_INERTIA);
    EXPECT_TRUE(wm.inZone);
    for (const Vector* v : {&wm.ballRel, &wm.ballVel, &wm.ballNext, &wm.interceptVector})
        EXPECT_EQ(v->mag(), 10000);
    // The zone defaults to the whole field, -52.5 to 52.5 by -34 to 34.
    EXPECT_EQ(wm.zone.p1.x, -52.5f);
    EXPECT_EQ(wm.zone.p2.y, 34.0f);
    // The ball travel table is filled on construction as well: one cycle at unit speed covers 1.
    EXPECT_EQ(wm.ballTravel[1], 1.0);
}

// The tables are indexed by role - 1; the goalie has its own chase attempt
// and home buffer; the coach (no formation position) indexes nothing.
TEST(WorkingMemoryRecord, TakesStartHomeAndZoneOfItsRole)
{
    struct Case {
        int role;
        Point start, home;
        Rect zone;
        double chase, buffer;
    };
    // The zone given to any role that has no formation entry.
    const Rect field{{-52.5f, -34}, {52.5f, 34}};
    // For roles 1 to 16 the rows follow role r as start (-r, r/2), home (-(r + 10), r) and zone x
    // from -(r + 30) to -r with y within 20; role 16 also takes the goalie's chase attempt and
    // home buffer. Roles -1, 0 and 17 index nothing and keep the origin and the whole field.
    const Case cases[] = {
        {1, {-1, 0.5f}, {-11, 1}, {{-31, -20}, {-1, 20}}, CHASE_ATTEMPT, HOME_BUFFER},
        {2, {-2, 1}, {-12, 2}, {{-32, -20}, {-2, 20}}, CHASE_ATTEMPT, HOME_BUFFER},
        {15, {-15, 7.5f}, {-25, 15}, {{-45, -20}, {-15, 20}}, CHASE_ATTEMPT, HOME_BUFFER},
        {16,
         {-16, 8},
         {-26, 16},
         {{-46, -20}, {-16, 20}},
         GOALIE_CHASE_ATTEMPT,
         GOALIE_HOME_BUFFER},
        {-1, {0, 0}, {0, 0}, field, CHASE_ATTEMPT, HOME_BUFFER},
        {0, {0, 0}, {0, 0}, field, CHASE_ATTEMPT, HOME_BUFFER},
        {17, {0, 0}, {0, 0}, field, CHASE_ATTEMPT, HOME_BUFFER},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.role);
        WmFixture f(c.role);
        const WorkingMemory& wm = f.wm;
        EXPECT_EQ(wm.role, c.role);
        EXPECT_EQ(wm.startPosition.x, c.start.x);
        EXPECT_EQ(wm.startPosition.y, c.start.y);
        // Both the position and the model position begin at the start position, before any
        // sighting.
        EXPECT_EQ(wm.position.x, c.start.x);
        EXPECT_EQ(wm.position.y, c.start.y);
        EXPECT_EQ(wm.modelPosition.x, c.start.x);
        EXPECT_EQ(wm.modelPosition.y, c.start.y);
        EXPECT_EQ(wm.home.x, c.home.x);
        EXPECT_EQ(wm.home.y, c.home.y);
        EXPECT_EQ(wm.zone.p1.x, c.zone.p1.x);
        EXPECT_EQ(wm.zone.p1.y, c.zone.p1.y);
        EXPECT_EQ(wm.zone.p2.x, c.zone.p2.x);
        EXPECT_EQ(wm.zone.p2.y, c.zone.p2.y);
        EXPECT_EQ(wm.chaseAttempt, c.chase);
        EXPECT_EQ(wm.homeBuffer, c.buffer);
    }
}

// The copies follow the configuration file's values, not the defaults.
TEST(WorkingMemoryRecord, CopiesTheConfigurationInForce)
{
    // Every value differs from its default, so each field below can only have come from the
    // configuration; role 16 is used so the goalie values reach chaseAttempt and homeBuffer.
    Override<double> a(NEIGHBOURHOOD, 4.5), b(SHOOTING_DIST, 17), c(DRIBBLING_DIST, 60),
        d(MIN_PASS_DIST, 11), e(DRIBBLE_ANGLE, 25), g(OWN_CONTROL_DISTANCE_STATIC, 4),
        h(ENEMY_CONTROL_DISTANCE, 6), i(SAFETY_RADIUS, 1.5), j(OFFSIDE_ANGLE_BUFFER, 12),
        k(AGGRESSION, 3), l(GOALIE_CHASE_ATTEMPT, 6), m(GOALIE_HOME_BUFFER, 2.5);
    Override<int> n(BALL_INERTIA, 7), o(POSSESSION_INERTIA, 4), p(SOLID_POSSESSION_INERTIA, 3),
        q(DEFAULT_OFFSIDE_INERTIA, 9);

    WmFixture f(16);
    const WorkingMemory& wm = f.wm;
    EXPECT_EQ(wm.neighbourhood, 4.5);
    EXPECT_EQ(wm.shootingDist, 17);
    EXPECT_EQ(wm.dribblingDist, 60);
    EXPECT_EQ(wm.minPassDist, 11);
    EXPECT_EQ(wm.dribbleAngle, 25);
    EXPECT_EQ(wm.ownControlDistanceStatic, 4);
    // The current control distance starts equal to the static one.
    EXPECT_EQ(wm.ownControlDistance, 4);
    EXPECT_EQ(wm.enemyControlDistance, 6);
    EXPECT_EQ(wm.safetyRadius, 1.5);
    EXPECT_EQ(wm.offsideAngleBuffer, 12);
    EXPECT_EQ(wm.aggression, 3);
    EXPECT_EQ(wm.chaseAttempt, 6);
    EXPECT_EQ(wm.homeBuffer, 2.5);
    EXPECT_EQ(wm.ballInertia, 7);
    EXPECT_EQ(wm.possessionInertia, 4);
    EXPECT_EQ(wm.solidPossessionInertia, 3);
    EXPECT_EQ(wm.offsideInertia, 9);
}

// ------------------------------------------------------ kinematic tables

TEST(WorkingMemoryTables, BallTravelSumsTheSinglePrecisionDecay)
{
    WmFixture f;
    const WorkingMemory& wm = f.wm;
    double sum = 0;
    for (int n = 0; n < 60; ++n) {
        SCOPED_TRACE(n);
        // ballTravel[n] is the distance a ball kicked at speed 1 rolls in n cycles, the sum of
        // decay^k for k < n; past TRAVEL_CYCLES only ballTravelSeries answers.
        if (n < WorkingMemory::TRAVEL_CYCLES) {
            EXPECT_NEAR(wm.ballTravel[n], sum, 1e-12);
        }
        EXPECT_NEAR(wm.ballTravelSeries(n), sum, 1e-12);
        // Added after the check, so entry n holds the powers 0 to n - 1 only: entry 2 is 1 + 0.94.
        sum += std::pow(BALL_DECAY, n);
    }
    EXPECT_EQ(wm.ballTravel[0], 0);
    EXPECT_EQ(wm.ballTravel[1], 1);
    EXPECT_EQ(wm.ballTravel[2], 1 + BALL_DECAY);
    // A negative cycle count covers no distance.
    EXPECT_EQ(wm.ballTravelSeries(-3), 0);
}

TEST(WorkingMemoryTables, OwnAndDashTravelFollowTheServerConstants)
{
    WmFixture f;
    const WorkingMemory& wm = f.wm;
    // Defaults: decay 0.4, dash acceleration 0.6 per cycle, top speed 1.
    EXPECT_NEAR(wm.selfTravel[1], 1, 1e-9);
    EXPECT_NEAR(wm.selfTravel[2], 1.4, 1e-6);
    EXPECT_NEAR(wm.selfTravel[3], 1.56, 1e-6);
    EXPECT_NEAR(wm.selfTravelSum[3], 1 + 1.4 + 1.56, 1e-6);
    // Row r of dashTravel fits a start at speed r / 10: each cycle the speed becomes 0.4 times
    // itself plus 0.6, so row 0 goes 0.6, then 0.6 x 0.4 + 0.6 = 0.84, and row 5 starts with 0.5 x
    // 0.4 + 0.6 = 0.8.
    EXPECT_NEAR(wm.dashTravel[0][1], 0.6, 1e-6);
    EXPECT_NEAR(wm.dashTravel[0][2], 0.6 + 0.84, 1e-6);
    EXPECT_NEAR(wm.dashTravel[5][1], 0.8, 1e-6);
    // From 1.2 the top speed caps every cycle.
    EXPECT_NEAR(wm.dashTravel[12][1], PLAYER_SPEED_MAX, 1e-6);
    // Row 12 would reach 1.2 x 0.4 + 0.6 = 1.08 in its first cycle, so every cycle is cut to the
    // top speed and 34 cycles cover 34 times it.
    EXPECT_NEAR(wm.dashTravel[12][34], 34 * PLAYER_SPEED_MAX, 1e-4);
    EXPECT_NEAR(wm.dashTravelAlt[0][2], 0.6 + 0.84, 1e-6);
    // In every row each cycle adds a positive distance no larger than the top speed.
    for (int r = 0; r < WorkingMemory::DASH_ROWS; ++r)
        for (int n = 1; n < WorkingMemory::TRAVEL_CYCLES; ++n) {
            const double step = wm.dashTravel[r][n] - wm.dashTravel[r][n - 1];
            EXPECT_LE(step, PLAYER_SPEED_MAX + 1e-9);
            EXPECT_GT(step, 0);
        }
}

// A heterogeneous type changes the own and dash tables only.
TEST(WorkingMemoryTables, PlayerTypeTablesFollowANewType)
{
    WmFixture f;
    WorkingMemory& wm = f.wm;
    // Taken before the override, to show afterwards that the ball and alternative dash tables are
    // not recomputed.
    const double ball20 = wm.ballTravel[20];
    const double alt3 = wm.dashTravelAlt[0][3];

    Override<float> decay(PLAYER_DECAY, 0.5f), rate(DASH_POWER_RATE, 0.005f),
        top(PLAYER_SPEED_MAX, 0.9f);
    // With decay 0.5 and an acceleration of 0.5 per cycle, row 0 runs 0.5, 0.75, 0.875 and would
    // reach 0.9375 next, above the top speed of 0.9, so the fourth step is cut to 0.9.
    wm.computePlayerTypeTables();
    EXPECT_NEAR(wm.selfTravel[2], 1.5, 1e-6);
    EXPECT_NEAR(wm.selfTravelSum[2], 2.5, 1e-6);
    EXPECT_NEAR(wm.dashTravel[0][1], 0.5, 1e-6);
    EXPECT_NEAR(wm.dashTravel[0][2], 0.5 + 0.75, 1e-6);
    EXPECT_NEAR(wm.dashTravel[0][3], 0.5 + 0.75 + 0.875, 1e-6);
    EXPECT_NEAR(wm.dashTravel[0][4] - wm.dashTravel[0][3], 0.9, 1e-6);  // capped
    EXPECT_EQ(wm.ballTravel[20], ball20);
    EXPECT_EQ(wm.dashTravelAlt[0][3], alt3);
}

// ---------------------------------------------------------- localisation

struct FlagSighting {
    const char* name;
    float dist;
};

TEST(WorkingMemoryLocalisation, NearestKnownFlagPicksAsTheSlotsAllow)
{
    struct Case {
        const char* what;
        std::vector<FlagSighting> flags;
        int expected;  // slot, -1 none
    };
    // The scan starts from slot 0, or from slot 1 when slot 0 has no name, and keeps a flag only
    // when strictly nearer, so ties keep the earlier one; a nameless flag after a named best ends
    // the scan, while a run of nameless flags at the start is passed over until a named one
    // appears.
    const Case cases[] = {
        {"no flag", {}, -1},
        {"nearest wins", {{"f c", 30}, {"f c t", 20}, {"f c b", 25}}, 1},
        {"a tie keeps the earlier", {{"f c", 20}, {"f c t", 20}}, 0},
        {"flags after an unnamed one are ignored", {{"f c", 30}, {"F", 1}, {"f c t", 5}}, 0},
        {"slot 1 stands in for an unnamed slot 0", {{"F", 1}, {"f c", 10}, {"f c t", 20}}, 1},
        {"and is then compared as usual", {{"F", 1}, {"f c", 30}, {"f c t", 20}}, 2},
        {"only unnamed flags give none", {{"F", 1}, {"F", 2}}, -1},
        {"an unnamed stand-in gives way to a named flag", {{"F", 1}, {"F", 2}, {"f r 0", 40}}, 2},
        {"a lone unnamed flag gives none", {{"F", 1}}, -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        WmFixture f;
        std::vector<Flag*> added;
        for (const FlagSighting& s : c.flags)
            added.push_back(f.addFlag(s.name, s.dist, 0));
        // The result is a pointer into the pool, compared by identity with what the fixture added.
        Flag* found = f.wm._nearestKnownFlag();
        if (c.expected < 0)
            EXPECT_EQ(found, nullptr);
        else
            EXPECT_EQ(found, added[c.expected]);
    }
}

TEST(WorkingMemoryLocalisation, TriangulatesFromOneFlagAndTheOrientation)
{
    struct Case {
        const char* flag;
        char side;
        float dist, dir;
        double orientation;
        float x, y;
    };
    // The own place is the flag's place minus the seen distance along the heading orientation +
    // dir; in the second case -90 + 90 = 0, so the agent is 10 m short of the post in x at (42.5,
    // -7.01).
    const Case cases[] = {
        // From (-3, 0.5) facing the opponent goal: the centre spot.
        {"f c", 'l', 3.04f, -9.46f, 0, -3, 0.5f},
        // The right goal's upper post, seen 90 degrees to the left while
        // facing down the field.
        {"f g r t", 'l', 10, 90, -90, 42.5f, -7.01f},
        // For side 'r' the landmarks are mirrored: the same flag lies at
        // (-52.5, 7.01) in the own frame.
        {"f g r t", 'r', 10, 0, 180, -42.5f, 7.01f},
        {"f t l 10", 'l', 5, -45, -45, -10, -34},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.flag);
        WmFixture f(2, c.side);
        // Only the orientation matters here; triangulate gives a new position rather than reading
        // the old one.
        f.setPose(0, 0, c.orientation);
        Flag* flag = f.addFlag(c.flag, c.dist, c.dir);
        ASSERT_NE(flag, nullptr);
        const Point p = f.wm.triangulate(flag);
        EXPECT_NEAR(p.x, c.x, 0.02);
        EXPECT_NEAR(p.y, c.y, 0.02);
    }
}

// No flag name, no distance or no orientation: no position.
TEST(WorkingMemoryLocalisation, TriangulationWithoutItsInputsIsUnknown)
{
    WmFixture f;
    f.setPose(0, 0, 0);
    Flag* unnamed = f.addFlag("F", 2, 170);
    Flag* directionOnly = f.addFlag("f c", 10, 5);
    // A distance of 10000 leaves a direction-only sighting.
    directionOnly->dist = 10000;
    Flag* good = f.addFlag("f c t", 10, 5);

    for (const Flag* flag :
         {static_cast<const Flag*>(unnamed), static_cast<const Flag*>(directionOnly),
          static_cast<const Flag*>(nullptr)}) {
        const Point p = f.wm.triangulate(flag);
        EXPECT_EQ(p.x, 10000.0f);
        EXPECT_EQ(p.y, 10000.0f);
    }
    // An unknown orientation gives no position even from a good flag.
    f.wm.orientation = 10000;
    EXPECT_EQ(f.wm.triangulate(good).x, 10000.0f);
}

TEST(WorkingMemoryLocalisation, FieldOrientationFromOneLine)
{
    struct Case {
        const char* line;
        char side;
        float dir;  // relative to the body, neck included
        float head;
        double expected;
    };
    // A line gives two headings, one for each side it can be seen from; the sign of the reported
    // direction picks the side, as the bottom line shows with -41 giving 41 and 41 giving 139. The
    // neck angle is added before this, and side 'r' turns the result by 180.
    const Case cases[] = {
        {"l r", 'l', 90, 0, 0},                                 // facing the right line squarely
        {"l r", 'l', -90, 0, 0},     {"l b", 'l', -49, 0, 49},  // f = 139 folds to -41
        {"l b", 'l', -41, 0, 41},    {"l b", 'l', 41, 0, 139},
        {"l t", 'l', 60, 0, -60},    {"l b", 'l', -50, 29, 50},  // the neck turned 29 to the left
        {"l r", 'r', 90, 0, 180},  // mirrored: the right line is behind
        {"l r", 'r', -90, -25, 180}, {"l l", 'l', 80, 0, -170},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.line) + " " + std::to_string(c.dir));
        WmFixture f(2, c.side);
        f.setBody(1, c.head);
        Line* line = f.addLine(c.line, 40, c.dir);
        ASSERT_NE(line, nullptr);
        // The second argument is the number of lines seen; the recorded test passes the pool's
        // count.
        EXPECT_NEAR(f.wm.field_orientation(line, 1), c.expected, 1e-4);
    }
}

TEST(WorkingMemoryLocalisation, FieldOrientationUsesTheModelWhileProjected)
{
    WmFixture f;
    Line* line = f.addLine("l r", 40, 90);
    // While projected the stored model orientation is returned whatever the line shows; an unknown
    // line direction, or no line and a count of 0, gives unknown.
    f.wm.projected = true;
    f.wm.modelOrientation = 33.25;
    EXPECT_EQ(f.wm.field_orientation(line, 1), 33.25f);
    f.wm.projected = false;
    EXPECT_EQ(f.wm.field_orientation(line, 1), 0.0f);
    line->dir = 10000;
    EXPECT_EQ(f.wm.field_orientation(line, 1), 10000.0f);
    EXPECT_EQ(f.wm.field_orientation(nullptr, 0), 10000.0f);
}

// Whole visual messages of the traces against the places the players moved
// to: Alpha #2 moved to (-3, 0.5), turned by about 48 and then turned its
// neck 29 to the left; Beta #2 moved to (-10, 2) in its own frame facing its
// own goal, then turned its neck 25 to the right.
TEST(WorkingMemoryLocalisation, RecordedSightsGiveTheScriptedPlaces)
{
    struct Case {
        const char* file;
        long ms;
        char side;
        float neck;
        double orientation, tolerance;
        float x, y;
    };
    const Case cases[] = {
        {"player_left.txt", 759, 'l', 0, 0, 1, -3, 0.5f},
        {"player_left.txt", 1065, 'l', 0, 48.5, 1.5, -3, 0.5f},
        {"player_left.txt", 1217, 'l', 29, 48.5, 1.5, -3, 0.5f},
        {"player_left.txt", 1410, 'l', 29, 48.5, 1.5, -3, 0.5f},
        {"player_right.txt", 281, 'r', 0, 180, 1, -10, 2},
        {"player_right.txt", 739, 'r', -25, 180, 1, -10, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.file) + " " + std::to_string(c.ms));
        WmFixture f(2, c.side, c.side == 'l' ? "Alpha" : "Beta");
        ASSERT_EQ(f.loadSee(seeAt(c.file, c.ms), c.neck), 1);
        // The first argument differs only for the sighting at 1410.
        f.setBody(c.ms == 1410 ? 0 : 1, c.neck);
        WorkingMemory& wm = f.wm;

        // Orientation comes from the farthest line seen and is compared modulo 360 within each
        // case's tolerance.
        const float orientation = wm.field_orientation(f.pool.FarthestLine(), f.pool.lineCount);
        EXPECT_NEAR(normaliseAngle(orientation - c.orientation), 0, c.tolerance);
        // The position is set to unknown so that the flags alone, with the orientation just found,
        // must give the place.
        f.setPose(10000, 10000, orientation);

        Flag* nearest = wm._nearestKnownFlag();
        ASSERT_NE(nearest, nullptr);
        const Point p = wm.triangulate(nearest);
        EXPECT_NEAR(p.x, c.x, 1.0);
        EXPECT_NEAR(p.y, c.y, 1.0);

        // multiTri is checked against the same scripted place as the single-flag triangulation.
        const Vector mean = wm.multiTri();
        EXPECT_NEAR(mean.x_val(), c.x, 1.0);
        EXPECT_NEAR(mean.y_val(), c.y, 1.0);
    }
}

TEST(WorkingMemoryLocalisation, MultiTriWeighsNearFlagsMore)
{
    // Only flags within 15 m of the nearest one count: the second and third
    // flag, with made-up distances, would pull the mean far away.
    WmFixture f;
    f.setPose(0, 0, 0);
    f.addFlag("f c", 3.0414f, -9.4623f);  // from (-3, 0.5)
    f.addFlag("f c t", 30, 0);
    // The 30 m flag lies 26.96 m beyond the nearest 3.04 and the 18.1 m flag 15.06 beyond it, so
    // both just miss the 15 m band and the mean is the nearest flag's answer.
    f.addFlag("f p l c", 18.1f, 90);
    Vector mean = f.wm.multiTri();
    EXPECT_NEAR(mean.x_val(), -3, 0.01);
    EXPECT_NEAR(mean.y_val(), 0.5, 0.01);

    WmFixture g;
    g.setPose(0, 0, 0);
    g.addFlag("f c", 5, 180);     // gives (5, 0)
    g.addFlag("f c t", 10, -90);  // gives (0, -24)
    mean = g.wm.multiTri();
    // Weights are 1 / dist^2: 1/25 and 1/100, so the mean is (4, -4.8) from the two places (5, 0)
    // and (0, -24).
    const double w1 = 1.0 / 25, w2 = 1.0 / 100;
    EXPECT_NEAR(mean.x_val(), (w1 * 5 + w2 * 0) / (w1 + w2), 1e-4);
    EXPECT_NEAR(mean.y_val(), (w1 * 0 + w2 * -24) / (w1 + w2), 1e-4);
}

TEST(WorkingMemoryLocalisation, MultiTriWithoutUsableFlagsIsUnknown)
{
    WmFixture none;
    none.setPose(0, 0, 0);
    EXPECT_EQ(none.wm.multiTri().mag(), 10000);

    WmFixture unnamed;
    unnamed.setPose(0, 0, 0);
    unnamed.addFlag("F", 1, 180);
    EXPECT_EQ(unnamed.wm.multiTri().mag(), 10000);

    WmFixture noOrientation;
    noOrientation.setPose(0, 0, 10000);
    noOrientation.addFlag("f c", 5, 0);
    EXPECT_EQ(noOrientation.wm.multiTri().mag(), 10000);

    // Standing on a flag: its own place, not a division by zero.
    WmFixture onFlag;
    onFlag.setPose(0, 0, 0);
    onFlag.addFlag("f c", 0, 0);
    onFlag.addFlag("f c t", 34, -90);
    const Vector mean = onFlag.wm.multiTri();
    EXPECT_TRUE(std::isfinite(mean.mag()));
    EXPECT_NEAR(mean.mag(), 0, 1e-9);
}

TEST(WorkingMemoryLocalisation, EnvObjLocationTurnsAndShiftsTheRelativeSpot)
{
    struct Case {
        float x, y;
        double orientation;
        float dist, dir;
        float ex, ey;
    };
    // The point is the own place plus dist along orientation + dir in field terms: from (-3, 0.5)
    // at 30 + 60 = 90, 4 m gives (-3, 4.5); headings past 180, as 170 + 100, need no normalising.
    const Case cases[] = {
        {0, 0, 0, 10, 0, 10, 0},
        {0, 0, 0, 10, 90, 0, 10},
        {0, 0, 0, 10, -90, 0, -10},
        {0, 0, 90, 10, 0, 0, 10},
        {0, 0, -135, 10, 45, 0, -10},
        {0, 0, 0, 10, 180, -10, 0},
        {-3, 0.5f, 30, 4, 60, -3, 4.5f},
        {20, -10, 170, 5, 100, 20 + 5 * static_cast<float>(std::cos(rad(270))),
         -10 + 5 * static_cast<float>(std::sin(rad(270)))},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.orientation) + " " + std::to_string(c.dir));
        WmFixture f;
        f.setPose(c.x, c.y, c.orientation);
        Ball b;
        b.dist = c.dist;
        b.dir = c.dir;
        // Preset so that a point left unwritten is seen as such.
        Point p{123, 456};
        ASSERT_TRUE(f.wm.EnvObjLocation(&b, p));
        EXPECT_NEAR(p.x, c.ex, 1e-4);
        EXPECT_NEAR(p.y, c.ey, 1e-4);
    }
}

// An unknown distance, and with the mended behaviour an unknown own place or
// orientation, leaves the point as it was.
TEST(WorkingMemoryLocalisation, EnvObjLocationNeedsDistanceAndPose)
{
    struct Case {
        const char* what;
        float x, y;
        double orientation;
        float dist;
    };
    const Case cases[] = {
        {"distance unknown", 0, 0, 0, 10000},
        {"distance not a number", 0, 0, 0, NAN},
        {"orientation unknown", 0, 0, 10000, 5},
        {"position unknown", 10000, 10000, 0, 5},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        WmFixture f;
        f.setPose(c.x, c.y, c.orientation);
        Ball b;
        b.dist = c.dist;
        b.dir = 10;
        Point p{123, 456};
        EXPECT_FALSE(f.wm.EnvObjLocation(&b, p));
        EXPECT_EQ(p.x, 123);
        EXPECT_EQ(p.y, 456);
    }
}

// ----------------------------------------------------------- play state

TEST(WorkingMemoryPlayState, RefereeWordsMapToTheirTableEntry)
{
    struct Case {
        const char* word;
        int expected;
    };
    // A word matches an entry when either begins with the other, and the first such entry in table
    // order wins: "goal_r_12" begins with the entry for index 24, while "goal" is itself the
    // beginning of entry 7's word; -1 means no entry matched.
    const Case cases[] = {
        {"play_on", 17},
        {"before_kick_off", 0},
        {"kick_off_l", 1},
        {"kick_off_r", 2},
        {"kick_in_l", 3},
        {"free_kick_l", 9},
        {"goal_kick_r", 8},
        {"goalie_catch_ball_l", 13},
        {"half_time", 18},
        {"time_up", 19},
        {"goal_l_1", 23},  // the score follows the table's word
        {"goal_r_12", 24},
        {"foul_r_7", 22},
        {"penalty_taken_r", 32},
        {"drop_ball", -1},  // neither a beginning nor begun by an entry
        {"time_over", -1},
        {"free_kick_fault_l", -1},
        {"", 0},      // matches the first entry
        {"goal", 7},  // the beginning of "goal_kick_l"
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.word);
        EXPECT_EQ(WorkingMemory::determinePlayState(String(c.word)), c.expected);
    }
}

// Every referee word the recorded player heard.
TEST(WorkingMemoryPlayState, RecordedRefereeWordsAreRecognised)
{
    int known = 0, unknown = 0;
    for (const TraceLine& line : loadTrace("referee.txt")) {
        const std::string key = " referee ";
        const std::size_t at = line.text.find(key);
        if (at == std::string::npos)
            continue;
        // The word runs from after " referee " to the closing parenthesis.
        std::string word = line.text.substr(at + key.size());
        word = word.substr(0, word.find(')'));
        const int state = WorkingMemory::determinePlayState(String(word.c_str()));
        if (word == "drop_ball" || word == "time_over") {
            EXPECT_EQ(state, -1) << word;
            ++unknown;
        } else {
            ASSERT_GE(state, 0) << word;
            const std::string entry = RefereeMessages[state];
            // The matched table entry must be the beginning of the word, so a word with a score or
            // a number still maps to its entry.
            EXPECT_EQ(word.compare(0, entry.size(), entry), 0) << word;
            ++known;
        }
    }
    // The trace holds 31 referee words, of which more than 20 must be known ones.
    EXPECT_EQ(known + unknown, 31);
    EXPECT_GT(known, 20);
}

TEST(WorkingMemoryPlayState, PlayingFollowsTheSideOfTheSetPlay)
{
    struct Case {
        char side;
        int state;
        bool expected;
    };
    // play_on counts for both sides; for the states 1 to 14 shown, odd ones are set plays of side
    // 'l' and even ones of 'r', and only the owning side is playing. States 0, 15, 16, 18, 23 and
    // -1 give false for the side tried.
    const Case cases[] = {
        {'l', 17, true},  {'r', 17, true},  {'l', 1, true},   {'l', 2, false},  {'r', 2, true},
        {'r', 1, false},  {'l', 13, true},  {'r', 13, false}, {'r', 14, true},  {'l', 9, true},
        {'l', 11, true},  {'r', 12, true},  {'r', 11, false}, {'l', 0, false},  {'l', 15, false},
        {'r', 16, false}, {'l', 23, false}, {'l', -1, false}, {'r', -1, false}, {'l', 18, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(1, c.side) + " " + std::to_string(c.state));
        WmFixture f(2, c.side);
        f.wm.playState = c.state;
        EXPECT_EQ(f.wm.determinePlaying(), c.expected);
    }
}

// ---------------------------------------------------- own speed and motion

TEST(WorkingMemoryMotion, SpeedsNeedABodyReportAndElapsedTime)
{
    WmFixture f;
    WorkingMemory& wm = f.wm;
    wm.elapsed = 1;
    // No body report gives a speed of 0 rather than unknown.
    EXPECT_EQ(wm.dec_speed(), 0);  // no body report

    f.setBody(1, 0, 0.3f, 0);
    EXPECT_NEAR(wm.dec_speed(), 0.3, 1e-6);
    // The current speed is the reported one undone by one cycle of decay: 0.3 / 0.4 = 0.75.
    EXPECT_NEAR(wm.curr_speed(), 0.3 / 0.4, 1e-6);

    wm.elapsed = 0;  // a second decision in the same cycle
    EXPECT_EQ(wm.dec_speed(), 0);
    EXPECT_EQ(wm.curr_speed(), 0);

    wm.elapsed = 2;
    f.setBody(1, 0, 0.9f, 0);  // above what decay allows
    // A report above decay times top speed, 0.4 here, is cut to that value.
    const double cap = static_cast<double>(PLAYER_DECAY) * PLAYER_SPEED_MAX;
    EXPECT_NEAR(wm.dec_speed(), cap, 1e-9);

    f.setBody(1, 0, NAN, 0);
    // A speed that is not a number reads as 0.
    EXPECT_EQ(wm.dec_speed(), 0);
}

// A type without decay cannot give the speed before decay.
TEST(WorkingMemoryMotion, CurrentSpeedWithoutDecayIsZeroNotInfinite)
{
    WmFixture f;
    f.wm.elapsed = 1;
    f.setBody(1, 0, 0.3f, 0);
    Override<float> decay(PLAYER_DECAY, 0.0f);
    // Without decay the division is not done; the result is 0.
    EXPECT_EQ(f.wm.curr_speed(), 0);
}

TEST(WorkingMemoryMotion, OwnVelocityIsTheReportTurnedIntoTheField)
{
    WmFixture f;
    WorkingMemory& wm = f.wm;
    wm.elapsed = 1;
    f.setPose(0, 0, 30);
    f.setBody(1, 20, 0.32f, 10);  // neck 20, speed direction 10 from the head
    wm.update_self_vector();
    // The magnitude is the reported speed over decay, 0.32 / 0.4 = 0.8; the heading is orientation
    // + neck + speed direction, 30 + 20 + 10 = 60.
    EXPECT_NEAR(wm.ownVel.mag(), 0.32 / 0.4, 1e-6);
    EXPECT_NEAR(wm.ownVel.head(), 60, 1e-6);

    f.setPose(0, 0, 170);
    f.setBody(1, 20, 0.32f, 10);
    wm.update_self_vector();
    // 170 + 20 + 10 = 200 is given back as -160.
    EXPECT_NEAR(wm.ownVel.head(), -160, 1e-6);

    wm.orientation = 10000;
    wm.update_self_vector();
    EXPECT_EQ(wm.ownVel.mag(), 10000);

    f.setPose(0, 0, 0);
    wm.body = nullptr;
    wm.ownVel = Vector(0.5, 0);
    wm.update_self_vector();
    // Without a body report the velocity turns unknown even though a known one was held before.
    EXPECT_EQ(wm.ownVel.mag(), 10000);
}

// ------------------------------------------------------------ ball motion

// The server reports the change of distance and direction of a moving ball;
// the velocity recovered from them must be the one that produced them
// (undone by one cycle of decay).
TEST(WorkingMemoryBall, RelativeVelocityFromTheReportedChanges)
{
    struct Case {
        float dist, dir, head;
        double vx, vy;  // relative to the body
    };
    const Case cases[] = {
        {5, 0, 0, -0.5, 0},       {5, 0, 0, 0.3, 0.4},   {10, 90, 0, -1, 0},
        {10, 120, 30, 0.2, -0.7}, {8, -35, 0, 1.2, 0.5}, {3, -70, -40, -0.4, 0.9},
        {20, 45, 60, 0.0, -1.5},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.dir) + " head " + std::to_string(c.head));
        WmFixture f;
        f.setBody(1, c.head);
        // The server's view, in the head's frame.
        const double theta = rad(c.dir - c.head);
        // The body-frame velocity turned by -head into the head's frame, the one the server
        // reports in.
        const double hx = c.vx * std::cos(rad(-c.head)) - c.vy * std::sin(rad(-c.head));
        const double hy = c.vx * std::sin(rad(-c.head)) + c.vy * std::cos(rad(-c.head));
        // The radial part of the velocity along the line of sight to the ball.
        const double distChg = hx * std::cos(theta) + hy * std::sin(theta);
        // The tangential part over the distance gives the turn of the direction in radians per
        // cycle, then in degrees.
        const double dirChg = (-hx * std::sin(theta) + hy * std::cos(theta)) / c.dist / rad(1);
        f.addBall(c.dist, c.dir, static_cast<float>(distChg), static_cast<float>(dirChg));

        f.wm.update_ball_rel_vector();
        // The record keeps the velocity before one cycle of decay, so scaling by decay gives back
        // the velocity that produced the changes.
        EXPECT_NEAR(f.wm.ballRelVel.x_val() * BALL_DECAY, c.vx, 1e-5);
        EXPECT_NEAR(f.wm.ballRelVel.y_val() * BALL_DECAY, c.vy, 1e-5);
    }
}

TEST(WorkingMemoryBall, RelativeVelocityWithoutChangesDependsOnTheSightings)
{
    struct Case {
        const char* what;
        bool projected;
        int interval;
        bool ownKnown;
        float prevDist;
        double expected;
    };
    // Without change fields a velocity comes only from two real sightings: a projected view, a gap
    // of three cycles, an unknown own velocity or a previous sighting without distance gives
    // unknown, while two sightings in one cycle give 0 without needing the own velocity.
    const Case cases[] = {
        {"projected", true, 1, true, 10, 10000},
        {"seen twice in one cycle", false, 0, true, 10, 0},
        {"unseen for three cycles", false, 3, true, 10, 10000},
        {"own velocity unknown", false, 1, false, 10, 10000},
        {"own velocity unknown, same cycle", false, 0, false, 10, 0},
        {"previous sighting without distance", false, 1, true, 10000, 10000},
        {"consecutive sightings of a still ball", false, 1, true, 10, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        WmFixture f;
        f.setPose(0, 0, 0);
        f.addBall(10, 0);
        f.wm.projected = c.projected;
        f.wm.ballSeenInterval = c.interval;
        f.wm.ownVel = c.ownKnown ? Vector(0, 0) : Vector(10000, 0);
        f.wm.prevBallDist = c.prevDist;
        f.wm.update_ball_rel_vector();
        EXPECT_NEAR(f.wm.ballRelVel.mag(), c.expected, 1e-9);
    }
}

// Two sightings: the ball's movement is the own movement plus the change of
// its relative place, both in field coordinates.
TEST(WorkingMemoryBall, VelocityFromTwoSightings)
{
    struct Case {
        const char* what;
        int interval;
        double orientation, turn;
        float prevDist, prevDir, dist, dir;
        Vector own, prevOwn;
        double speed, heading;  // expected ballVel
    };
    // Over two cycles the ball moves v + 0.94 v; a movement of 1 gives v = 1 / 1.94 and a present
    // speed of 0.94 / 1.94.
    const double twoCycles = BALL_DECAY / 1.9399999976158142;
    // Agent at rest: both sightings lie at field heading 30 - 30 = 0, 10 then 11 m away, so the
    // ball moved 1 along +x. After a turn of 20, the old direction -10 becomes -30 in the present
    // body frame and the case is the same.
    const Case cases[] = {
        {"agent at rest", 1, 30, 0, 10, -30, 11, -30, Vector(0, 0), Vector(0, 0), 1, 0},
        // The agent turned 20 since the last sighting: that sighting's
        // direction was relative to the body as it was then.
        {"after a turn", 1, 30, 20, 10, -10, 11, -30, Vector(0, 0), Vector(0, 0), 1, 0},
        {"agent running along", 1, 0, 0, 10, 0, 10, 0, Vector(0.5, 90), Vector(0, 0), 0.5, 90},
        {"two cycles", 2, 0, 0, 10, 0, 10, 0, Vector(0.5, 0), Vector(0.5, 0), 1 * twoCycles, 0},
        // Five metres in one cycle is faster than any ball: cut to 2.7.
        {"too fast", 1, 0, 0, 10, 0, 15, 0, Vector(0, 0), Vector(0, 0), BALL_SPEED_MAX, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        WmFixture f;
        f.setPose(0, 0, c.orientation);
        f.addBall(c.dist, c.dir);
        WorkingMemory& wm = f.wm;
        wm.ballSeenInterval = c.interval;
        wm.turnSinceBall = static_cast<float>(c.turn);
        wm.prevBallDist = c.prevDist;
        wm.prevBallDir = c.prevDir;
        wm.ownVel = c.own;
        wm.prevOwnVel = c.prevOwn;
        wm.update_ball_rel_vector();
        EXPECT_NEAR(wm.ballVel.mag(), c.speed, 1e-5);
        if (c.speed > 0) {
            EXPECT_NEAR(normaliseAngle(wm.ballVel.head() - c.heading), 0, 1e-4);
        }

        // The relative velocity is that movement seen from the moving body.
        Vector expected = wm.ballVel;
        expected *= BALL_DECAY;
        Vector own = c.own;
        own *= PLAYER_DECAY;
        expected -= own;
        expected.rotate(-c.orientation);
        expected /= BALL_DECAY;
        EXPECT_NEAR(wm.ballRelVel.x_val(), expected.x_val(), 1e-6);
        EXPECT_NEAR(wm.ballRelVel.y_val(), expected.y_val(), 1e-6);

        // And the field velocity built back from it is the same.
        const Vector fromSightings = wm.ballVel;
        // update_ball_abs_vector inverts that formula, so running it must give back the velocity
        // from the sightings.
        wm.update_ball_abs_vector();
        EXPECT_NEAR(wm.ballVel.x_val(), fromSightings.x_val(), 1e-6);
        EXPECT_NEAR(wm.ballVel.y_val(), fromSightings.y_val(), 1e-6);
    }
}

// Two cycles apart the previous own velocity is part of the sum: unknown,
// it would make the velocity up (and the cut to 2.7 would hide it).
TEST(WorkingMemoryBall, TwoCycleVelocityNeedsThePreviousOwnVelocity)
{
    WmFixture f;
    f.setPose(0, 0, 0);
    f.addBall(10, 0);
    WorkingMemory& wm = f.wm;
    wm.ballSeenInterval = 2;
    wm.prevBallDist = 10;
    wm.prevBallDir = 0;
    wm.ownVel = Vector(0.5, 0);
    wm.prevOwnVel = Vector(10000, 0);
    wm.update_ball_rel_vector();
    // The relative velocity turns unknown and the field velocity is left as it was.
    EXPECT_EQ(wm.ballRelVel.mag(), 10000);
    EXPECT_EQ(wm.ballVel.mag(), 10000);  // untouched, still unknown
}

TEST(WorkingMemoryBall, AbsoluteVelocityAddsTheOwnMotion)
{
    struct Case {
        const char* what;
        int role, state;
        double orientation;
        Vector rel, own;
        double speed, heading;
    };
    // Field player: the relative (1, 0) at body heading 90 plus the own 0.5 x 0.4 along 90 gives
    // (0.94 + 0.2) / 0.94 along 90. A field velocity of 3.0 is accepted and 3.1 becomes unknown,
    // as does any unknown input; the goalie in play_on is treated like any player.
    const Case cases[] = {
        {"field player", 2, 17, 90, Vector(1, 0), Vector(0.5, 90), (BALL_DECAY + 0.2) / BALL_DECAY,
         90},
        {"field player outside play_on", 2, 9, 0, Vector(1, 90), Vector(0, 0), 1, 90},
        {"goalie in play_on", 16, 17, 0, Vector(1, 180), Vector(0, 0), 1, 180},
        {"just under the limit", 2, 17, 0, Vector(3.0, 0), Vector(0, 0), 3.0, 0},
        {"over the limit", 2, 17, 0, Vector(3.1, 0), Vector(0, 0), 10000, 0},
        {"relative unknown", 2, 17, 0, Vector(10000, 0), Vector(0, 0), 10000, 0},
        {"own unknown", 2, 17, 0, Vector(1, 0), Vector(10000, 0), 10000, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        WmFixture f(c.role);
        f.setPose(0, 0, c.orientation);
        f.wm.playState = c.state;
        f.wm.ballRelVel = c.rel;
        f.wm.ownVel = c.own;
        f.wm.update_ball_abs_vector();
        EXPECT_NEAR(f.wm.ballVel.mag(), c.speed, 1e-6);
        if (c.speed < 10000) {
            EXPECT_NEAR(normaliseAngle(f.wm.ballVel.head() - c.heading), 0, 1e-6);
        }
    }
}

// Outside play_on the goalie takes the ball as lying still, so relative to
// its body the ball moves against its own motion.
TEST(WorkingMemoryBall, GoalieOutsidePlayOnSeesTheBallStill)
{
    WmFixture f(16);
    f.setPose(-45, 0, 90);  // facing along +y
    WorkingMemory& wm = f.wm;
    wm.playState = 13;
    wm.ballVel = Vector(1.5, 30);
    wm.ballRelVel = Vector(2, 45);
    wm.ownVel = Vector(0.6, 90);  // running the way it faces
    wm.update_ball_abs_vector();
    // Outside play_on the goalie sets the ball still whatever it held, and the relative velocity
    // becomes the own velocity reversed and turned into the body frame, with no decay scaling: 0.6
    // straight behind.
    EXPECT_EQ(wm.ballVel.mag(), 0);
    EXPECT_NEAR(wm.ballRelVel.mag(), 0.6, 1e-9);
    EXPECT_NEAR(std::fabs(wm.ballRelVel.head()), 180, 1e-9);  // straight behind

    wm.ownVel = Vector(0.6, 0);  // running to its right
    wm.update_ball_abs_vector();
    // Running along field +x while facing +y is -90 relative to the body; reversed it is 90.
    EXPECT_NEAR(wm.ballRelVel.head(), 90, 1e-9);

    wm.ownVel = Vector(10000, 0);
    wm.ballRelVel = Vector(2, 45);
    wm.update_ball_abs_vector();
    EXPECT_EQ(wm.ballVel.mag(), 0);
    // With its own velocity unknown the goalie keeps the still ball but leaves the relative
    // velocity as it was.
    EXPECT_EQ(wm.ballRelVel.mag(), 2);
}

TEST(WorkingMemoryBall, PathFollowsTheBallSeries)
{
    WmFixture f;
    f.setPose(0, 0, 90);
    f.addBall(10, 0);
    WorkingMemory& wm = f.wm;
    // Heading 90 in the field is straight ahead of a body facing 90, so every path entry lies at
    // relative heading 0.
    wm.ballVel = Vector(1, 90);  // straight ahead of the body
    wm.predict_ball_pos();
    double series = 0;
    for (int k = 0; k < WorkingMemory::BALL_PATH_LENGTH; ++k) {
        SCOPED_TRACE(k);
        series += std::pow(BALL_DECAY, k);
        // Entry k is the relative ball place plus 0.94 times the sum of 0.94^j for j up to k, at
        // the velocity's magnitude of 1.
        EXPECT_NEAR(wm.ballPath[k].mag(), 10 + BALL_DECAY * series, 1e-9);
        EXPECT_NEAR(wm.ballPath[k].head(), 0, 1e-9);
    }
    // Entry 49 uses the series up to 0.94^49.
    EXPECT_NEAR(wm.ballPath[49].mag(),
                10 + BALL_DECAY * (1 - std::pow(BALL_DECAY, 50)) / (1 - BALL_DECAY), 1e-9);

    // Across the body: the ball drifts to the left.
    wm.ballVel = Vector(1, 180);
    wm.predict_ball_pos();
    // Field heading 180 is 90 to the left of a body facing 90, so the first entry moves 0.94 in
    // relative y.
    EXPECT_NEAR(wm.ballPath[0].x_val(), 10, 1e-9);
    EXPECT_NEAR(wm.ballPath[0].y_val(), BALL_DECAY, 1e-9);

    wm.ballVel = Vector(10000, 0);
    wm.predict_ball_pos();
    // An unknown velocity makes every entry of the path unknown, the first and the last included.
    EXPECT_EQ(wm.ballPath[0].mag(), 10000);
    EXPECT_EQ(wm.ballPath[49].mag(), 10000);
}

TEST(WorkingMemoryBall, NextCycleTakesTheOwnMotionAway)
{
    for (int role : {2, 16}) {
        SCOPED_TRACE(role);
        WmFixture f(role);
        f.setPose(0, 0, 0);
        f.addBall(5, 0);
        WorkingMemory& wm = f.wm;
        wm.ballVel = Vector(1, 0);
        wm.ownVel = Vector(0.5, 0);
        wm.predict_ball_next_cycle();
        // The next relative place is the present one plus the ball's decayed step minus the
        // agent's decayed step: 5 + 0.94 - 0.5 x 0.4.
        const double first = 5 + BALL_DECAY - 0.5 * PLAYER_DECAY;
        EXPECT_NEAR(wm.ballNext.mag(), first, 1e-6);
        EXPECT_NEAR(wm.ballNext.head(), 0, 1e-9);
        if (role == 16) {
            EXPECT_NEAR(wm.ballPath[0].mag(), first, 1e-6);
            // Only the goalie fills the path here, each cycle decaying both steps once more: the
            // second entry adds 0.94^2 and takes away 0.5 x 0.4^2.
            const double second = first + BALL_DECAY * BALL_DECAY -
                                  0.5 * static_cast<double>(PLAYER_DECAY) * PLAYER_DECAY;
            EXPECT_NEAR(wm.ballPath[1].mag(), second, 1e-6);
        } else {
            EXPECT_EQ(wm.ballPath[0].mag(), 0);
            EXPECT_EQ(wm.ballPath[1].mag(), 0);
        }
    }
}

// The goalie outside play_on has a ball velocity even when its own is
// unknown; the next place relative to it is unknown then, not 4000 m away.
TEST(WorkingMemoryBall, NextCycleWithoutOwnVelocityIsUnknown)
{
    WmFixture f(16);
    f.setPose(-45, 0, 0);
    f.addBall(5, 0);
    f.wm.ballVel = Vector(0, 0);
    f.wm.ownVel = Vector(10000, 0);
    f.wm.predict_ball_next_cycle();
    // The unknown own velocity makes both the next place and the first path entry unknown, even
    // though the ball is known to be still.
    EXPECT_EQ(f.wm.ballNext.mag(), 10000);
    EXPECT_EQ(f.wm.ballPath[0].mag(), 10000);
}

}  // namespace
