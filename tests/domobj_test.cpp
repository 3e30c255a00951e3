/*
 * Tests the agent's world-model objects: fixed flags and lines, the ball and other players. Flag
 * names are checked both ways between the parser's letters and the model's names, flag and line
 * positions are checked for each side, and each kind of object is checked when it is revised from
 * a sighting, aged by update, erased by the view cone, merged and printed. The side is the
 * process-wide StatEdomObj::side, so SideTest sets it before each test and clears it afterwards.
 * Values a sighting does not report are passed as UNKNOWN.
 */
#include "domobj.h"

#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <set>
#include <string>

#include "recording_parser.h"
#include "tvkconfig.h"
#include "wm_fixture.h"

namespace {

// The value the model's methods read as "not reported" for a distance, direction, change or kick
// power.
const double UNKNOWN = 10000.0;

// Directions are always built through here, which keeps the default eangle() free to mean an
// unknown angle in the tests.
eangle deg(double v)
{
    return eangle(v, eangle::DEG);
}

// Converts a copy, so the caller's angle keeps its own unit.
double inDeg(const eangle& a)
{
    eangle c = a;
    c.toDeg();
    return c.value;
}

// Distance first, then direction in degrees; for example, polar(1, 90) points along +y in whatever
// frame it is used.
evector polar(double dist, double dirDeg)
{
    return evector(dist, deg(dirDeg));
}

// Every test sets the side it needs; the side is a process-wide setting.
class SideTest : public ::testing::Test {
protected:
    // LEFT is the default; tests that need another side change it themselves.
    void SetUp() override { StatEdomObj::side = StatEdomObj::LEFT; }
    // Clearing to UNKNOWN_SIDE keeps the next test from inheriting a side set here.
    void TearDown() override { StatEdomObj::side = StatEdomObj::UNKNOWN_SIDE; }
};

// The letters by which the agent's parser reads a seen flag or goal.
struct Letters {
    // 'g' for goals and goal flags, ' ' for the other flags, matching the cases further down.
    char kind;
    char first;
    char second;
    // -1 when the name carries no number.
    int number;
};

// Parses a one-object see message (distance 10, direction 0) and returns the letters the parser
// produced. A goal shows up in goals() with only its side, and a flag with all four fields. The
// '?' and -99 result means nothing was parsed, which no case expects.
Letters parsedLetters(const std::string& serverName)
{
    RecordingParser parser("Alpha");
    parser.Parse(String(("(see 1 ((" + serverName + ") 10 0))").c_str()));
    if (!parser.goals().empty())
        return {'g', parser.goals()[0]->side, ' ', -1};
    if (parser.flags().empty())
        return {'?', '?', '?', -99};
    const Flag* f = parser.flags()[0];
    return {f->kind, f->letter1, f->letter2, f->number};
}

// ---------------------------------------------------------------------------
// Flag names

// Each flag's server name, its model name text and its field position for
// the left side.
struct FlagCase {
    const char* server;
    const char* text;
    double x;
    double y;
};

// clang-format off
const FlagCase FLAGS[] = {
    {"f c", "C", 0, 0},
    {"f g l t", "GLT", -52.5, -7.01}, {"g l", "GL", -52.5, 0}, {"f g l b", "GLB", -52.5, 7.01},
    {"f g r t", "GRT", 52.5, -7.01}, {"g r", "GR", 52.5, 0}, {"f g r b", "GRB", 52.5, 7.01},
    {"f p l t", "PLT", -36, -20.16}, {"f p l c", "PLC", -36, 0}, {"f p l b", "PLB", -36, 20.16},
    {"f p r t", "PRT", 36, -20.16}, {"f p r c", "PRC", 36, 0}, {"f p r b", "PRB", 36, 20.16},
    {"f l 0", "L0", -57.5, 0}, {"f r 0", "R0", 57.5, 0},
    {"f t 0", "T0", 0, -39}, {"f b 0", "B0", 0, 39},
    {"f l t", "LT", -52.5, -34}, {"f l b", "LB", -52.5, 34},
    {"f c t", "CT", 0, -34}, {"f c b", "CB", 0, 34},
    {"f r t", "RT", 52.5, -34}, {"f r b", "RB", 52.5, 34},
    {"f l t 10", "LT10", -57.5, -10}, {"f l t 20", "LT20", -57.5, -20},
    {"f l t 30", "LT30", -57.5, -30}, {"f l b 10", "LB10", -57.5, 10},
    {"f l b 20", "LB20", -57.5, 20}, {"f l b 30", "LB30", -57.5, 30},
    {"f r t 10", "RT10", 57.5, -10}, {"f r t 20", "RT20", 57.5, -20},
    {"f r t 30", "RT30", 57.5, -30}, {"f r b 10", "RB10", 57.5, 10},
    {"f r b 20", "RB20", 57.5, 20}, {"f r b 30", "RB30", 57.5, 30},
    {"f t l 10", "TL10", -10, -39}, {"f t l 20", "TL20", -20, -39}, {"f t l 30", "TL30", -30, -39},
    {"f t l 40", "TL40", -40, -39}, {"f t l 50", "TL50", -50, -39},
    {"f b l 10", "BL10", -10, 39}, {"f b l 20", "BL20", -20, 39}, {"f b l 30", "BL30", -30, 39},
    {"f b l 40", "BL40", -40, 39}, {"f b l 50", "BL50", -50, 39},
    {"f t r 10", "TR10", 10, -39}, {"f t r 20", "TR20", 20, -39}, {"f t r 30", "TR30", 30, -39},
    {"f t r 40", "TR40", 40, -39}, {"f t r 50", "TR50", 50, -39},
    {"f b r 10", "BR10", 10, 39}, {"f b r 20", "BR20", 20, 39}, {"f b r 30", "BR30", 30, 39},
    {"f b r 40", "BR40", 40, 39}, {"f b r 50", "BR50", 50, 39},
};
// clang-format on

TEST(SEdomFlagNames, EveryFlagRoundTripsLettersNameLetters)
{
    // Collects the distinct names, so that the 55 rows of FLAGS, both goals included, must map to
    // 55 different names.
    std::set<int> seen;
    for (const FlagCase& c : FLAGS) {
        SCOPED_TRACE(c.server);
        const Letters in = parsedLetters(c.server);
        // Maps the parsed letters to a model name. The oldName call further down must give back
        // exactly the same four values, which makes it a round trip.
        const SEdomFlag::s_edom_flag_name name =
            SEdomFlag::getName(in.kind, in.first, in.second, in.number);
        ASSERT_NE(name, SEdomFlag::UNKNOWN_FLAG);
        EXPECT_STREQ(SEdomFlag::names[name], c.text);
        seen.insert(name);

        SEdomFlag flag;
        flag.name = name;
        Letters out{};
        flag.oldName(out.kind, out.first, out.second, out.number);
        EXPECT_EQ(out.kind, in.kind);
        EXPECT_EQ(out.first, in.first);
        EXPECT_EQ(out.second, in.second);
        EXPECT_EQ(out.number, in.number);
    }
    // The names table also has text entries at the UNKNOWN_FLAG and FLAG_COUNT indices, so it can
    // be indexed with either one.
    EXPECT_EQ(seen.size(), 55u);
    EXPECT_STREQ(SEdomFlag::names[SEdomFlag::UNKNOWN_FLAG], "UNKNOWN");
    EXPECT_STREQ(SEdomFlag::names[SEdomFlag::FLAG_COUNT], "FLAG_COUNT");
}

TEST(SEdomFlagNames, NumbersSelectOnlyWhereTheTableHasThem)
{
    struct Case {
        Letters in;
        int name;
    };
    // A number outside the table falls back to the unnumbered flag, as with 'l','b',40 giving LB.
    // A pair that only exists with numbers, as 't','l' with 0 or 'b','r' with 60, gives
    // UNKNOWN_FLAG. For goal flags, and for '0' as the second letter, the number is not looked at.
    const Case cases[] = {
        {{' ', 'l', 'b', 40}, SEdomFlag::LB},  // only 10, 20, 30 are numbered there
        {{' ', 'l', 't', 20}, SEdomFlag::LT20},
        {{' ', 't', 'l', 40}, SEdomFlag::TL40},
        {{' ', 't', 'l', 0}, SEdomFlag::UNKNOWN_FLAG},
        {{' ', 'b', 'r', 60}, SEdomFlag::UNKNOWN_FLAG},
        {{'g', 'l', 't', 7}, SEdomFlag::GLT},  // a goal flag ignores the number
        {{' ', 'l', '0', 5}, SEdomFlag::L0},
        {{' ', ' ', ' ', -1}, SEdomFlag::UNKNOWN_FLAG},
        {{'g', 'x', ' ', -1}, SEdomFlag::UNKNOWN_FLAG},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(1, c.in.kind) + c.in.first + c.in.second + " " +
                     std::to_string(c.in.number));
        EXPECT_EQ(SEdomFlag::getName(c.in.kind, c.in.first, c.in.second, c.in.number), c.name);
    }
}

TEST(SEdomFlagNames, UnknownNameLeavesDefaultLetters)
{
    // A default-built flag has an unknown name. oldName still writes blank letters and -1,
    // overwriting the 'x' and 99 passed in.
    SEdomFlag flag;
    char kind = 'x', first = 'x', second = 'x';
    int number = 99;
    flag.oldName(kind, first, second, number);
    EXPECT_EQ(kind, ' ');
    EXPECT_EQ(first, ' ');
    EXPECT_EQ(second, ' ');
    EXPECT_EQ(number, -1);
}

// ---------------------------------------------------------------------------
// Flag positions

TEST_F(SideTest, FlagPositionsForEitherSide)
{
    // With the left side the table positions come out as listed. With the right side both
    // coordinates change sign, a reflection through the centre spot. With an unknown side the
    // position is invalid and the flag stops being valid.
    for (const FlagCase& c : FLAGS) {
        SCOPED_TRACE(c.text);
        const Letters in = parsedLetters(c.server);
        SEdomFlag flag;
        flag.name = SEdomFlag::getName(in.kind, in.first, in.second, in.number);

        StatEdomObj::side = StatEdomObj::LEFT;
        evector p = flag.determinePos();
        EXPECT_DOUBLE_EQ(p.x(), c.x);
        EXPECT_DOUBLE_EQ(p.y(), c.y);
        EXPECT_TRUE(flag.isValid());

        StatEdomObj::side = StatEdomObj::RIGHT;
        p = flag.determinePos();
        EXPECT_DOUBLE_EQ(p.x(), -c.x);
        EXPECT_DOUBLE_EQ(p.y(), -c.y);

        StatEdomObj::side = StatEdomObj::UNKNOWN_SIDE;
        EXPECT_FALSE(flag.determinePos().valid());
        EXPECT_FALSE(flag.isValid());
    }
}

TEST_F(SideTest, CountMarkersReportAndLeaveThePositionUnknown)
{
    SEdomFlag flag;
    flag.name = SEdomFlag::C;
    // A side of SIDE_COUNT, and a flag named FLAG_COUNT, are each reported on stderr as three
    // lines and give an invalid position.
    StatEdomObj::side = StatEdomObj::SIDE_COUNT;
    testing::internal::CaptureStderr();
    EXPECT_FALSE(flag.determinePos().valid());
    EXPECT_EQ(testing::internal::GetCapturedStderr(),
              "ERROR\nSEdomFlag::determinePos()\nside cannot equal side count\n");

    StatEdomObj::side = StatEdomObj::LEFT;
    flag.name = SEdomFlag::FLAG_COUNT;
    testing::internal::CaptureStderr();
    EXPECT_FALSE(flag.determinePos().valid());
    EXPECT_EQ(testing::internal::GetCapturedStderr(),
              "ERROR\nSEdomFlag::determinePos()\nflag cannot equal flag count\n");
}

TEST_F(SideTest, NameOfAFieldPointIsTheFirstFlagWithinAMetre)
{
    // (-52, 0.5) lies about 0.71 m from GL at (-52.5, 0), so it is named. (-52, 3) is 3 m from GL
    // and about 7 m from GLT, so no flag is named.
    EXPECT_EQ(SEdomFlag::determineName(evector(-52.0, 0.5)), SEdomFlag::GL);
    EXPECT_EQ(SEdomFlag::determineName(evector(-52.0, 3.0)), SEdomFlag::UNKNOWN_FLAG);
    EXPECT_EQ(SEdomFlag::determineName(evector()), SEdomFlag::UNKNOWN_FLAG);
    StatEdomObj::side = StatEdomObj::RIGHT;
    // On the right side the point is mirrored first: (52, -0.5) becomes (-52, 0.5), which is again
    // GL.
    EXPECT_EQ(SEdomFlag::determineName(evector(52.0, -0.5)), SEdomFlag::GL);
    StatEdomObj::side = StatEdomObj::UNKNOWN_SIDE;
    EXPECT_EQ(SEdomFlag::determineName(evector(-52.0, 0.5)), SEdomFlag::UNKNOWN_FLAG);
}

TEST_F(SideTest, NameOfASeenFlagFromThePose)
{
    // Standing at (-40, 0) facing +x (0 degrees), the left goal is 12.5 m
    // straight behind.
    EXPECT_EQ(SEdomFlag::getName(evector(-40.0, 0.0), deg(0), 12.5, 180), SEdomFlag::GL);
    // Facing -y the same goal lies to the right, at -90 degrees.
    EXPECT_EQ(SEdomFlag::getName(evector(-40.0, 0.0), deg(-90), 12.5, -90), SEdomFlag::GL);
    // An unknown body direction or an unknown distance leaves the flag unnamed.
    EXPECT_EQ(SEdomFlag::getName(evector(-40.0, 0.0), eangle(), 12.5, 180),
              SEdomFlag::UNKNOWN_FLAG);
    EXPECT_EQ(SEdomFlag::getName(evector(-40.0, 0.0), deg(0), UNKNOWN, 180),
              SEdomFlag::UNKNOWN_FLAG);
}

// ---------------------------------------------------------------------------
// Flag revision

TEST_F(SideTest, SightingKeepsWhatWasNotReported)
{
    SEdomFlag flag;
    // The first sighting with a known name also places the flag from the table, here GR at (52.5,
    // 0).
    flag.revise(20.0, 30.0, SEdomFlag::GR);
    EXPECT_EQ(flag.name, SEdomFlag::GR);
    EXPECT_DOUBLE_EQ(flag.absPos.x(), 52.5);
    flag.age = 3;

    // An unknown distance keeps the previous 20 m and takes the new direction. Any revision resets
    // age to 0, even one that reports no value at all.
    flag.revise(UNKNOWN, 20.0, SEdomFlag::GR);
    EXPECT_NEAR(flag.relPos.dist(), 20.0, 1e-9);
    EXPECT_NEAR(inDeg(flag.relPos.dir()), 20.0, 1e-9);
    EXPECT_EQ(flag.age, 0);

    flag.revise(15.0, UNKNOWN, SEdomFlag::UNKNOWN_FLAG);
    EXPECT_NEAR(flag.relPos.dist(), 15.0, 1e-9);
    EXPECT_NEAR(inDeg(flag.relPos.dir()), 20.0, 1e-9);
    EXPECT_EQ(flag.name, SEdomFlag::GR);  // an unknown name never renames

    flag.age = 5;
    flag.revise(UNKNOWN, UNKNOWN, SEdomFlag::GR);
    EXPECT_NEAR(flag.relPos.dist(), 15.0, 1e-9);
    EXPECT_EQ(flag.age, 0);
}

TEST_F(SideTest, RelativePositionIsMeasuredFromTheReference)
{
    SEdomFlag flag;
    // GR is then at (52.5, 0). From (42.5, 0) it lies 10 m along +x, which for a reference turned
    // to 90 degrees is at -90.
    flag.revise(1.0, 0.0, SEdomFlag::GR);  // (52.5, 0)
    flag.update(evector(42.5, 0.0), deg(90));
    EXPECT_NEAR(flag.relPos.dist(), 10.0, 1e-9);
    EXPECT_NEAR(inDeg(flag.relPos.dir()), -90.0, 1e-9);
    // update ages the flag by one cycle; recalcRelPos below recomputes relPos without ageing it.
    EXPECT_EQ(flag.age, 1);
    flag.recalcRelPos(evector(42.5, 0.0), deg(0));
    EXPECT_NEAR(inDeg(flag.relPos.dir()), 0.0, 1e-9);
    EXPECT_EQ(flag.age, 1);

    // Without a reference direction the field-frame difference stays.
    flag.determineRelPos(evector(42.5, 0.0), eangle());
    // With the reference direction unknown, relPos is the plain field-frame difference (10, 0).
    EXPECT_NEAR(flag.relPos.x(), 10.0, 1e-9);
    // Without an own position nothing relative is known.
    flag.determineRelPos(evector(), deg(0));
    EXPECT_FALSE(flag.relPos.valid());
}

// The view-cone test is one rule for every kind of model object.
template <typename T>
bool erasedByCone(double dirDeg, int age, double centre, double width)
{
    T obj;
    obj.absPos = evector(1.0, 1.0);
    obj.relPos = polar(10.0, dirDeg);
    obj.age = age;
    obj.revise(deg(centre), deg(width));
    return !obj.isValid();
}

TEST(ViewCone, UnseenObjectsInsideTheConeAreLost)
{
    struct Case {
        double dir;
        int age;
        double centre;
        double width;
        bool lost;
    };
    // For a 90-degree cone centred on 0, 43.5 degrees off centre is lost but 44 is already kept,
    // so the edge lies inside the 45-degree half width. An age of 0 is never erased. A cone
    // centred on 150 spans 105 to 195, across the ±180 seam, and erases nothing. In the 45-degree
    // cone at 30, 8 is 22 degrees off centre and is kept.
    const Case cases[] = {
        {10, 1, 0, 90, true},     {43.5, 1, 0, 90, true},  {-43.5, 1, 0, 90, true},
        {44, 1, 0, 90, false},    {44.5, 1, 0, 90, false}, {45, 1, 0, 90, false},
        {10, 0, 0, 90, false},     // revised this cycle
        {160, 1, 150, 90, false},  // a cone across the seam holds nothing
        {30, 3, 30, 45, true},    {8, 3, 30, 45, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.dir << " age " << c.age << " centre " << c.centre
                                        << " width " << c.width);
        EXPECT_EQ(erasedByCone<SEdomFlag>(c.dir, c.age, c.centre, c.width), c.lost);
        EXPECT_EQ(erasedByCone<MEdomBall>(c.dir, c.age, c.centre, c.width), c.lost);
        EXPECT_EQ(erasedByCone<MEdomPlayer>(c.dir, c.age, c.centre, c.width), c.lost);
    }
}

TEST(ViewCone, UnknownRelativePositionOrConeLosesNothing)
{
    MEdomBall ball;
    ball.absPos = evector(1.0, 1.0);
    ball.age = 2;
    // The ball's relative position has not been set yet, so the cone cannot place it.
    ball.revise(deg(0), deg(90));
    EXPECT_TRUE(ball.isValid());
    ball.relPos = polar(10.0, 0.0);
    // An unknown cone centre or width erases nothing either.
    ball.revise(eangle(), deg(90));
    ball.revise(deg(0), eangle());
    EXPECT_TRUE(ball.isValid());
}

// ---------------------------------------------------------------------------
// Lines (the model builds none; the class still works)

TEST_F(SideTest, LinePositionsAndNames)
{
    SEdomLine line;
    line.name = SEdomLine::TOP;
    // For the left side the top line lies at y = -34. On the right side it is mirrored to +34,
    // which shows as distance 34 in direction 90.
    EXPECT_NEAR(line.determinePos().y(), -34.0, 1e-9);
    StatEdomObj::side = StatEdomObj::RIGHT;
    const evector mirrored = line.determinePos();
    EXPECT_NEAR(mirrored.dist(), 34.0, 1e-9);
    EXPECT_NEAR(inDeg(mirrored.dir()), 90.0, 1e-9);
    line.name = SEdomLine::UNKNOWN_LINE;
    EXPECT_FALSE(line.determinePos().valid());

    StatEdomObj::side = StatEdomObj::LEFT;
    line.absPos = evector(-52.3, 5.0);
    // A point near x = -52.5 names the left line and also snaps absPos onto the line.
    EXPECT_EQ(line.determineName(), SEdomLine::LEFT_LINE);
    EXPECT_NEAR(line.absPos.x(), -52.5, 1e-9);
    line.absPos = evector(10.0, 5.0);
    // A point on no line gives UNKNOWN_LINE and leaves the line invalid.
    EXPECT_EQ(line.determineName(), SEdomLine::UNKNOWN_LINE);
    EXPECT_FALSE(line.isValid());
}

TEST_F(SideTest, LineRelativePosition)
{
    SEdomLine bottom;
    bottom.name = SEdomLine::BOTTOM;
    bottom.determinePos();
    // Facing 45 degrees from the centre spot the bottom line is 34 / sin 45 away.
    bottom.determineRelPos(evector(0.0, 0.0), deg(45), deg(0));
    EXPECT_NEAR(bottom.relPos.dist(), 34.0 / std::sin(M_PI / 4), 1e-9);
    // Behind the agent it is not measured.
    bottom.determineRelPos(evector(0.0, 0.0), deg(-45), deg(0));
    EXPECT_FALSE(bottom.relPos.valid());

    testing::internal::CaptureStdout();
    // With an unknown own position, update prints the message to stdout and leaves relPos invalid,
    // but the line still ages.
    bottom.update(evector(), deg(45));
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "can't calc line rel pos\n");
    EXPECT_FALSE(bottom.relPos.valid());
    EXPECT_EQ(bottom.age, 1);
}

// ---------------------------------------------------------------------------
// Ball

TEST(MEdomBall, UpdateCapsTheSpeedBeforeTheMoveAndDecaysAfter)
{
    struct Case {
        double speed;
        double moved;
        double left;
    };
    // The speed is capped at 2.7 before the ball moves, then decays by 0.94. For 3.0 the ball
    // moves 2.7 and 2.538 is left; for 1.0 it moves 1.0 and 0.94 is left. The observer stands at
    // the origin, so relPos distance equals the distance moved.
    const Case cases[] = {
        {3.0, 2.7, 2.7 * 0.94},
        {2.7, 2.7, 2.7 * 0.94},  // the cap itself is kept
        {1.0, 1.0, 0.94},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.speed);
        MEdomBall ball;
        ball.absPos = evector(0.0, 0.0);
        ball.velocity = polar(c.speed, 90.0);
        ball.update(evector(0.0, 0.0), deg(0));
        EXPECT_NEAR(ball.absPos.x(), 0.0, 1e-9);
        EXPECT_NEAR(ball.absPos.y(), c.moved, 1e-6);
        EXPECT_NEAR(ball.velocity.dist(), c.left, 1e-6);
        EXPECT_NEAR(inDeg(ball.velocity.dir()), 90.0, 1e-9);
        EXPECT_EQ(ball.age, 1);
        EXPECT_NEAR(ball.relPos.dist(), c.moved, 1e-6);
    }
}

TEST(MEdomBall, UnplacedBallIsNeitherMovedNorAged)
{
    MEdomBall ball;
    ball.velocity = polar(1.0, 0.0);
    // A ball with no position is not moved and does not age.
    ball.update(evector(0.0, 0.0), deg(0));
    EXPECT_FALSE(ball.isValid());
    EXPECT_EQ(ball.age, 0);

    // A placed ball of unknown speed stays where it is but ages.
    ball.absPos = evector(3.0, 4.0);
    ball.velocity = evector();
    ball.update(evector(0.0, 0.0), deg(0));
    EXPECT_NEAR(ball.absPos.x(), 3.0, 1e-9);
    EXPECT_EQ(ball.age, 1);
}

TEST(MEdomBall, MeasuredSpeedLimit)
{
    // With a speed error of 0.3, a measured 2.82 is kept and 2.83 dropped, so the limit lies
    // between them.
    ScopedSetting<double> error(BALL_SPEED_ERROR, 0.3);
    struct Case {
        double speed;
        bool kept;
    };
    for (const Case& c : {Case{2.82, true}, Case{2.83, false}, Case{1.0, true}}) {
        SCOPED_TRACE(c.speed);
        MEdomBall ball;
        // Straight ahead, moving away: the distance change is the speed.
        ball.revise(evector(0.0, 0.0), deg(0), evector(0.0, 0.0), 10.0, 0.0, c.speed, 0.0);
        EXPECT_EQ(ball.velocity.valid(), c.kept);
        if (c.kept) {
            EXPECT_NEAR(ball.velocity.x(), c.speed, 1e-9);
        }
    }
}

TEST(MEdomBall, SightingVelocityCases)
{
    ScopedSetting<float> decay(PLAYER_DECAY, 0.4f);
    const evector origin(0.0, 0.0);
    const evector still(0.0, 0.0);

    // All four values while the own velocity is unknown: the old velocity stays.
    MEdomBall ball;
    ball.velocity = evector(0.5, 0.0);
    // The own velocity is unknown, so the four values cannot give a velocity and the earlier 0.5
    // stays.
    ball.revise(origin, deg(0), evector(), 10.0, 0.0, 1.0, 0.0);
    EXPECT_NEAR(ball.velocity.x(), 0.5, 1e-9);

    // The measured velocity is turned into the field frame and includes the
    // own velocity: seen 1.0 away along the body, body at 90, own 0.2 along it.
    ball.revise(origin, deg(90), polar(0.2, 0.0), 10.0, 0.0, 1.0, 0.0);
    EXPECT_NEAR(ball.velocity.x(), 0.0, 1e-9);
    EXPECT_NEAR(ball.velocity.y(), 1.2, 1e-9);
    EXPECT_NEAR(ball.absPos.y(), 10.0, 1e-9);

    // Without changes one cycle after the last sighting: from the position change.
    MEdomBall moving;
    moving.revise(origin, deg(0), still, 10.0, 0.0, UNKNOWN, UNKNOWN);
    EXPECT_FALSE(moving.velocity.valid());
    moving.age = 1;
    // The ball was seen at 10 one cycle ago and is now at 11. The 1 m change is taken as the
    // velocity and decayed once.
    moving.revise(origin, deg(0), still, 11.0, 0.0, UNKNOWN, UNKNOWN);
    EXPECT_NEAR(moving.velocity.x(), 1.0 * MEdomBall::DECAY, 1e-9);
    // The own movement of the cycle adds to the ball's: 0.4 / 0.4 = 1 m.
    moving.age = 1;
    // The ball is again at 11, where it was last seen, so the whole 1 m comes from the own
    // movement: own velocity 0.4 divided by the decay 0.4.
    moving.revise(origin, deg(0), polar(0.4, 0.0), 11.0, 0.0, UNKNOWN, UNKNOWN);
    EXPECT_NEAR(moving.velocity.x(), 1.0 * MEdomBall::DECAY, 1e-6);
    // Two cycles later only the old velocity decays.
    const double before = moving.velocity.x();
    moving.age = 2;
    // With age 2 the position change is not used, and the old velocity only decays.
    moving.revise(origin, deg(0), still, 30.0, 0.0, UNKNOWN, UNKNOWN);
    EXPECT_NEAR(moving.velocity.x(), before * MEdomBall::DECAY, 1e-9);
    // A jump beyond 3.2 per cycle is a misreading.
    moving.age = 1;
    // A change from 11 to 35 in one cycle is beyond 3.2 and leaves the velocity unknown.
    moving.revise(origin, deg(0), still, 35.0, 0.0, UNKNOWN, UNKNOWN);
    EXPECT_FALSE(moving.velocity.valid());
}

TEST(MEdomBall, SightingWithOneValueKeepsTheOther)
{
    MEdomBall ball;
    ball.revise(evector(0.0, 0.0), deg(0), evector(0.0, 0.0), 10.0, 30.0, UNKNOWN, UNKNOWN);
    // A sighting with only a distance keeps the 30-degree direction; the next, with only a
    // direction, keeps the 12 m distance.
    ball.revise(evector(0.0, 0.0), deg(0), evector(0.0, 0.0), 12.0, UNKNOWN, UNKNOWN, UNKNOWN);
    EXPECT_NEAR(ball.relPos.dist(), 12.0, 1e-9);
    EXPECT_NEAR(inDeg(ball.relPos.dir()), 30.0, 1e-9);
    ball.revise(evector(0.0, 0.0), deg(0), evector(0.0, 0.0), UNKNOWN, -40.0, UNKNOWN, UNKNOWN);
    EXPECT_NEAR(ball.relPos.dist(), 12.0, 1e-9);
    EXPECT_NEAR(inDeg(ball.relPos.dir()), -40.0, 1e-9);
}

TEST(MEdomBall, KickActsOnlyWithinTheKickableArea)
{
    ScopedSetting<float> area(KICKABLE_AREA, 1.085f);
    ScopedSetting<float> margin(KICKABLE_MARGIN, 0.7f);
    // The kickable area of 1.085 minus the margin of 0.7 leaves 0.385, the distance used as the
    // body's edge below.
    const double r = static_cast<double>(KICKABLE_AREA);

    MEdomBall far;
    far.relPos = polar(r, 0.0);
    far.velocity = evector(0.0, 0.0);
    // A ball exactly at the kickable area is out of reach, so its velocity stays zero.
    far.kick(100.0, deg(0));
    EXPECT_NEAR(far.velocity.dist(), 0.0, 1e-12);

    // Straight ahead at the body's edge the whole power rate applies.
    MEdomBall near;
    near.relPos = polar(0.385f, 0.0);
    near.velocity = evector(0.0, 0.0);
    near.kick(50.0, deg(90));
    EXPECT_NEAR(near.velocity.x(), 0.0, 1e-9);
    // The whole rate is 0.027 per unit of power: 50 gives 1.35, along the kick direction of 90
    // degrees.
    EXPECT_NEAR(near.velocity.y(), 50 * 0.027, 1e-6);

    // At the edge of the area and to the side the kick is weaker.
    MEdomBall edge;
    edge.relPos = polar(r - 0.01, -90.0);
    edge.velocity = evector(0.0, 0.0);
    edge.kick(50.0, deg(0));
    // The factor is 1 - 90/720 - 0.25 × (1.075 - 0.385)/0.7 ≈ 0.6286, so the ball gets about
    // 0.8486.
    const double expected = 50 * 0.027 * (1 - 90.0 / 720 - 0.25 * ((r - 0.01) - 0.085 - 0.3) / 0.7);
    EXPECT_NEAR(edge.velocity.x(), expected, 1e-5);

    // The speed is capped.
    near.kick(100.0, deg(90));
    // Another 100 × 0.027 = 2.7 on top of the 1.35 already there is capped at BALL_VEL_MAX.
    EXPECT_NEAR(near.velocity.dist(), MEdomBall::BALL_VEL_MAX, 1e-9);
}

TEST(MEdomBall, KickOnABallOfUnknownSpeedStartsFromRest)
{
    ScopedSetting<float> area(KICKABLE_AREA, 1.085f);
    MEdomBall ball;
    ball.relPos = polar(0.385f, 0.0);
    ASSERT_FALSE(ball.velocity.valid());
    // An unknown velocity is treated as zero, so only the kick's 1.35 along x remains.
    ball.kick(50.0, deg(0));
    ASSERT_TRUE(ball.velocity.valid());
    EXPECT_NEAR(ball.velocity.x(), 50 * 0.027, 1e-6);
    EXPECT_NEAR(ball.velocity.y(), 0.0, 1e-9);

    // An unknown kick direction or power changes nothing.
    MEdomBall other;
    other.relPos = polar(0.5, 0.0);
    // An unknown direction, and next an unknown power, each leave the velocity unknown.
    other.kick(50.0, eangle());
    other.kick(UNKNOWN, deg(0));
    EXPECT_FALSE(other.velocity.valid());
}

TEST(MEdomBall, MergeOfEqualAgesKeepsTheAbsorbingBall)
{
    MEdomBall a, b;
    a.absPos = evector(1.0, 1.0);
    b.absPos = evector(2.0, 2.0);
    b.velocity = evector(0.3, 0.0);
    a.age = b.age = 2;
    // With equal ages the absorbing ball keeps its position and age and takes only the velocity it
    // lacked.
    a.merge(b);
    EXPECT_NEAR(a.absPos.x(), 1.0, 1e-12);
    EXPECT_NEAR(a.velocity.x(), 0.3, 1e-12);  // unknown filled in
    EXPECT_EQ(a.age, 2);

    // A fresher ball replaces what it knows.
    MEdomBall old, fresh;
    old.absPos = evector(1.0, 1.0);
    old.velocity = evector(0.5, 0.0);
    old.age = 4;
    fresh.absPos = evector(2.0, 2.0);
    fresh.age = 1;
    // The fresher ball's position and age replace the old ones. The old ball keeps the velocity
    // the fresh one did not know.
    old.merge(fresh);
    EXPECT_NEAR(old.absPos.x(), 2.0, 1e-12);
    EXPECT_NEAR(old.velocity.x(), 0.5, 1e-12);  // the fresh one did not know it
    EXPECT_EQ(old.age, 1);
}

// ---------------------------------------------------------------------------
// Player

TEST(MEdomPlayer, UpdateMovesOnlyPlausibleSpeeds)
{
    struct Case {
        double speed;
        int weak;
        double moved;
        double left;
    };
    // A speed of 1.5 counts as a misreading: the player neither moves nor slows. Speeds it accepts
    // move the player. With WEAK_UPDATE 0 the speed is kept; with 1 it decays by 0.4.
    const Case cases[] = {
        {1.5, 1, 0.0, 1.5},  // a misreading: neither moved nor slowed
        {1.4, 0, 1.4, 1.4},
        {1.4, 1, 1.4, 1.4 * 0.4},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.speed << " weak " << c.weak);
        ScopedSetting<int> weak(WEAK_UPDATE, c.weak);
        MEdomPlayer p;
        p.absPos = evector(10.0, 0.0);
        p.velocity = evector(c.speed, 0.0);
        p.update(evector(0.0, 0.0), deg(0));
        EXPECT_NEAR(p.absPos.x(), 10.0 + c.moved, 1e-9);
        EXPECT_NEAR(p.velocity.dist(), c.left, 1e-9);
        EXPECT_EQ(p.age, 1);
    }
}

TEST(MEdomPlayer, CollisionPushesOutAndBounces)
{
    MEdomPlayer p;
    p.absPos = evector(0.0, 0.4);
    p.velocity = evector(0.5, 0.0);
    // The player is 0.4 from the observer at the origin. It is pushed out to 0.6 along the same
    // direction, and its velocity is reversed and scaled by 0.1, so 0.5 becomes -0.05.
    p.determineRelPos(evector(0.0, 0.0), deg(0));
    EXPECT_TRUE(p.collided());
    EXPECT_NEAR(p.relPos.dist(), 0.6, 1e-9);
    EXPECT_NEAR(inDeg(p.relPos.dir()), 90.0, 1e-9);
    EXPECT_NEAR(p.absPos.x(), 0.0, 1e-9);
    EXPECT_NEAR(p.absPos.y(), 0.6, 1e-9);
    EXPECT_NEAR(p.velocity.x(), -0.05, 1e-12);
    EXPECT_NEAR(p.velocity.y(), 0.0, 1e-12);

    p.absPos = evector(0.0, 0.6);
    // At 0.6 there is no collision, and none is found when the position is unknown.
    p.determineRelPos(evector(0.0, 0.0), deg(0));
    EXPECT_FALSE(p.collided());
    p.absPos = evector();
    p.determineRelPos(evector(0.0, 0.0), deg(0));
    EXPECT_FALSE(p.collided());
}

TEST(MEdomPlayer, SightingTakesOnlyKnownIdentityAndFieldDirections)
{
    MEdomPlayer p;
    const evector origin(0.0, 0.0);
    // With the own body at 90, the seen body direction of 30 gives a field direction of 120 and
    // the head's -20 gives 70. The team and number are taken as given.
    p.revise(origin, deg(90), evector(0.0, 0.0), 10.0, 0.0, UNKNOWN, UNKNOWN, 30.0, -20.0,
             MEdomPlayer::ENEMY, 7);
    EXPECT_EQ(p.team, MEdomPlayer::ENEMY);
    EXPECT_EQ(p.num, 7);
    EXPECT_NEAR(inDeg(p.body), 120.0, 1e-9);
    EXPECT_NEAR(inDeg(p.head), 70.0, 1e-9);
    EXPECT_NEAR(p.absPos.y(), 10.0, 1e-9);

    // An unknown team, number or direction keeps what was known before.
    p.revise(origin, deg(90), evector(0.0, 0.0), 10.0, 0.0, UNKNOWN, UNKNOWN, UNKNOWN, UNKNOWN,
             MEdomPlayer::UNKNOWN_TEAM, MEdomPlayer::UNKNOWN_NUM);
    EXPECT_EQ(p.team, MEdomPlayer::ENEMY);
    EXPECT_EQ(p.num, 7);
    EXPECT_NEAR(inDeg(p.body), 120.0, 1e-9);

    // A measured speed beyond 1.5 is a misreading.
    p.revise(origin, deg(0), evector(0.0, 0.0), 10.0, 0.0, 1.6, 0.0, UNKNOWN, UNKNOWN,
             MEdomPlayer::ENEMY, 7);
    EXPECT_FALSE(p.velocity.valid());
    p.revise(origin, deg(0), evector(0.0, 0.0), 10.0, 0.0, 1.4, 0.0, UNKNOWN, UNKNOWN,
             MEdomPlayer::ENEMY, 7);
    EXPECT_NEAR(p.velocity.x(), 1.4, 1e-9);
}

TEST(MEdomPlayer, MergeOfEqualAgesTakesTheAbsorbedValues)
{
    MEdomPlayer a, b;
    a.absPos = evector(1.0, 1.0);
    a.team = MEdomPlayer::ENEMY;
    a.body = deg(10);
    b.absPos = evector(1.5, 1.0);
    b.num = 9;
    b.team = MEdomPlayer::UNKNOWN_TEAM;
    a.age = b.age = 1;
    // With equal ages the absorbed values win: position 1.5 and number 9. An unknown team, or b's
    // unknown body direction, does not replace what a knows.
    a.merge(b);
    EXPECT_NEAR(a.absPos.x(), 1.5, 1e-12);
    EXPECT_EQ(a.num, 9);
    EXPECT_EQ(a.team, MEdomPlayer::ENEMY);  // an unknown team never replaces
    EXPECT_NEAR(inDeg(a.body), 10.0, 1e-9);

    // The fresher model only fills its gaps.
    MEdomPlayer fresh, old;
    fresh.absPos = evector(5.0, 5.0);
    fresh.age = 0;
    old.absPos = evector(6.0, 6.0);
    old.velocity = evector(0.2, 0.0);
    old.team = MEdomPlayer::OWN;
    old.num = 4;
    old.age = 3;
    // The fresher player keeps its position and age of 0 and fills only its gaps from the old one:
    // velocity, team and number.
    fresh.merge(old);
    EXPECT_NEAR(fresh.absPos.x(), 5.0, 1e-12);
    EXPECT_NEAR(fresh.velocity.x(), 0.2, 1e-12);
    EXPECT_EQ(fresh.team, MEdomPlayer::OWN);
    EXPECT_EQ(fresh.num, 4);
    EXPECT_EQ(fresh.age, 0);
}

// ---------------------------------------------------------------------------
// Changes of distance and direction

TEST(MobEdomObj, DistDirChgInvertsVel)
{
    // The fixed seed makes the 500 random cases the same on every run. Own speeds are drawn at
    // half the ball's range.
    std::mt19937 rng(20261212);
    std::uniform_real_distribution<double> distance(0.5, 60.0);
    std::uniform_real_distribution<double> direction(-180.0, 180.0);
    std::uniform_real_distribution<double> speed(0.0, 2.5);
    for (int i = 0; i < 500; ++i) {
        MEdomBall ball;
        const double d = distance(rng);
        const double dir = direction(rng);
        const eangle ref = deg(direction(rng));
        const evector ownVel = polar(speed(rng) / 2, direction(rng));
        ball.relPos = polar(d, dir);
        ball.velocity = polar(speed(rng), direction(rng));

        double distChg, dirChg;
        // distDirChg turns the ball's velocity, less the own velocity, into the changes of
        // distance and direction a sighting would report. vel, plus the own velocity, turned by
        // ref, must give the velocity back.
        const evector w = ball.distDirChg(ownVel, ref, distChg, dirChg);
        ASSERT_TRUE(w.valid());
        // What a sighting with these changes tells is the velocity again.
        const evector back = (MobEdomObj::vel(d, dir, distChg, dirChg) + ownVel).turned(ref);
        EXPECT_NEAR(back.x(), ball.velocity.x(), 1e-9) << i;
        EXPECT_NEAR(back.y(), ball.velocity.y(), 1e-9) << i;
    }
}

TEST(MobEdomObj, ChangesThatCannotBeKnownStayUnknown)
{
    MEdomBall ball;
    ball.velocity = evector(1.0, 0.0);
    double distChg, dirChg;

    // On the object itself there is no direction to change.
    ball.relPos = evector(0.0, 0.0);
    // At zero distance there is no direction to change, so dirChg is UNKNOWN while distChg stays a
    // finite number.
    ball.distDirChg(evector(0.0, 0.0), deg(0), distChg, dirChg);
    EXPECT_DOUBLE_EQ(dirChg, UNKNOWN);
    EXPECT_TRUE(std::isfinite(distChg));

    ball.relPos = polar(5.0, 0.0);
    // An unknown reference makes both changes UNKNOWN; an unknown own velocity makes the distance
    // change UNKNOWN.
    ball.distDirChg(evector(0.0, 0.0), eangle(), distChg, dirChg);
    EXPECT_DOUBLE_EQ(distChg, UNKNOWN);
    EXPECT_DOUBLE_EQ(dirChg, UNKNOWN);
    ball.distDirChg(evector(), deg(0), distChg, dirChg);
    EXPECT_DOUBLE_EQ(distChg, UNKNOWN);

    // vel gives an invalid vector when the distance change or the distance is unknown.
    EXPECT_FALSE(MobEdomObj::vel(10.0, 0.0, UNKNOWN, 1.0).valid());
    EXPECT_FALSE(MobEdomObj::vel(UNKNOWN, 0.0, 1.0, 1.0).valid());
}

// ---------------------------------------------------------------------------
// Text forms

TEST_F(SideTest, TextForms)
{
    SEdomFlag flag;
    flag.revise(10.0, 0.0, SEdomFlag::C);
    char buf[600];
    // dump writes into the buffer and returns it. The checks compare only the start of each text;
    // an unset vector prints as INVALID.
    EXPECT_EQ(std::string(flag.dump(buf, sizeof buf)).rfind("Flag::( C, Evector::( 0.000000", 0),
              0u);
    MEdomPlayer p;
    p.team = MEdomPlayer::ENEMY;
    p.num = 7;
    EXPECT_EQ(std::string(p.dump(buf, sizeof buf)).rfind("Player::( E7, Evector::( INVALID )", 0),
              0u);
    MEdomBall b;
    EXPECT_EQ(std::string(b.dump(buf, sizeof buf)),
              "Ball::( Evector::( INVALID ), Evector::( INVALID ), Evector::( INVALID ), 0 )");
    // A copy equals its source, while a ball never equals a flag.
    MEdomBall c(b);
    EXPECT_TRUE(b.equals(c));
    EXPECT_FALSE(b.equals(flag));
}

}  // namespace
