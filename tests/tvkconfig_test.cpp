/*
 * Tests the parameter configuration module: the table that maps each key to an int or double
 * global with its default, the server constants and the value derived from them, and LoadConfig's
 * reading of a key-and-value file. Tests of parsing use a private six-row table whose targets are
 * fixture fields, write the file into a TempDir and catch what LoadConfig prints on std::cerr.
 * Tests on the real table take a snapshot of every global when the fixture is built and restore it
 * in TearDown, so an override cannot reach later tests. The cases show that reading stops at the
 * first invalid line and keeps what earlier lines set, while a row of unknown type is reported and
 * reading goes on.
 */
#include "tvkconfig.h"

#include <gtest/gtest.h>

#include <climits>
#include <fstream>
#include <iostream>
#include <sstream>
#include <string>
#include <vector>

#include "process.h"

namespace {

// Read during the dynamic initialisation of this file, which may run before
// that of the configuration module: the values must already be in place.
const float kickableAreaAtStartup = KICKABLE_AREA;
const float speedMaxAtStartup = PLAYER_SPEED_MAX;
const double exhaustiveAttemptAtStartup = EXHAUSTIVE_ATTEMPT;

// Swaps std::cerr's buffer for a string stream until destruction. text is declared before old, so
// it is already built when old's initialiser calls text.rdbuf(); swapping the two declarations
// would use an unbuilt stream.
struct StderrCapture {
    StderrCapture() : old(std::cerr.rdbuf(text.rdbuf())) {}
    ~StderrCapture() { std::cerr.rdbuf(old); }
    std::string str() const { return text.str(); }
    std::ostringstream text;
    std::streambuf* old;
};

// Every call writes the same name, so a later case overwrites the file of the one before.
std::string writeFile(const TempDir& dir, const std::string& content)
{
    dir.write("test.conf", content);
    return dir.path() + "/test.conf";
}

// Every row's current value, so a test on the real table can put the
// defaults back.
struct GlobalsSnapshot {
    // Two parallel vectors indexed by row; the slot of the other type holds 0, so restore must
    // test the type before writing. Rows of any other type are left alone.
    GlobalsSnapshot()
    {
        for (const CFGEntry& e : TarveniCFGMap) {
            ints.push_back(e.type == 0 ? *static_cast<int*>(e.target) : 0);
            doubles.push_back(e.type == 1 ? *static_cast<double*>(e.target) : 0);
        }
    }
    void restore() const
    {
        // Walks 65 rows, the size of the real table; the vectors must come from that same table.
        for (int i = 0; i < 65; ++i) {
            const CFGEntry& e = TarveniCFGMap[i];
            if (e.type == 0)
                *static_cast<int*>(e.target) = ints[i];
            if (e.type == 1)
                *static_cast<double*>(e.target) = doubles[i];
        }
    }
    std::vector<int> ints;
    std::vector<double> doubles;
};

class RealTable : public ::testing::Test {
protected:
    // saved is built with the fixture, before the test body, so this puts back the values each
    // test started from.
    void TearDown() override { saved.restore(); }
    GlobalsSnapshot saved;
};

}  // namespace

TEST(ConfigTable, RowsNameTheirGlobalsWithTheirDefaults)
{
    struct Row {
        const char* key;
        int type;
        const void* target;
        double value;
    };
    // Rows in table order; type 0 rows give their default as a double that is converted to int
    // before comparing. Both the key and the target address are checked, so a row pointing at the
    // wrong global fails.
    const Row expected[65] = {
        {"BALL_SPEED_ERROR", 1, &BALL_SPEED_ERROR, 0.3},
        {"CMD_LATENCY", 0, &CMD_LATENCY, 3},
        {"CMD_IN_NETWORK", 0, &CMD_IN_NETWORK, 1},
        {"TIME_BUF_DEC", 0, &TIME_BUF_DEC, 10},
        {"CONTROL_SPEED", 1, &CONTROL_SPEED, 0.5},
        {"MINTURN", 1, &MINTURN, 5.0},
        {"GOAL_BUFFER", 1, &GOAL_BUFFER, 5.0},
        {"TWIST_DRIBBLE_SPEED", 1, &TWIST_DRIBBLE_SPEED, 0.5},
        {"TWIST_CLEARANCE", 1, &TWIST_CLEARANCE, 0.5},
        {"FLANK_BUFFER", 1, &FLANK_BUFFER, 5.0},
        {"DEFAULT_OFFSIDE_INERTIA", 0, &DEFAULT_OFFSIDE_INERTIA, 10},
        {"URGENT_OFFSIDE_INERTIA", 0, &URGENT_OFFSIDE_INERTIA, 6},
        {"FIELD_INTERCEPT_SPEED", 1, &FIELD_INTERCEPT_SPEED, 0.5},
        {"GOALIE_INTERCEPT_SPEED", 1, &GOALIE_INTERCEPT_SPEED, 0.7},
        {"MAX_INTERCEPT_ERROR", 1, &MAX_INTERCEPT_ERROR, 90.0},
        {"HALF_TIME", 0, &HALF_TIME, 3000},
        {"KILL_TIME", 0, &KILL_TIME, 80},
        {"COVER_ATTEMPT", 1, &COVER_ATTEMPT, 20.0},
        {"GOALIE_COVER_ATTEMPT", 1, &GOALIE_COVER_ATTEMPT, 0.0},
        {"NEIGHBOURHOOD", 1, &NEIGHBOURHOOD, 3.0},
        {"SHOOTING_DIST", 1, &SHOOTING_DIST, 20.0},
        {"DRIBBLING_DIST", 1, &DRIBBLING_DIST, 65.0},
        {"BALL_INERTIA", 0, &BALL_INERTIA, 6},
        {"MIN_PASS_DIST", 1, &MIN_PASS_DIST, 9.0},
        {"DRIBBLE_ANGLE", 1, &DRIBBLE_ANGLE, 30.0},
        {"OWN_CONTROL_DISTANCE_STATIC", 1, &OWN_CONTROL_DISTANCE_STATIC, 5.0},
        {"ENEMY_CONTROL_DISTANCE", 1, &ENEMY_CONTROL_DISTANCE, 7.5},
        {"CHASE_ATTEMPT", 1, &CHASE_ATTEMPT, 10.0},
        {"CHASE_CONE", 1, &CHASE_CONE, 25.0},
        {"POSSESSION_INERTIA", 0, &POSSESSION_INERTIA, 6},
        {"SOLID_POSSESSION_INERTIA", 0, &SOLID_POSSESSION_INERTIA, 2},
        {"HOME_BUFFER", 1, &HOME_BUFFER, 2.0},
        {"OFFSIDE_ANGLE_BUFFER", 1, &OFFSIDE_ANGLE_BUFFER, 15.0},
        {"PASS_SAFETY_ANGLE", 1, &PASS_SAFETY_ANGLE, 15.0},
        {"CRITICAL_RANGE", 1, &CRITICAL_RANGE, 10.0},
        {"SAFETY_RADIUS", 1, &SAFETY_RADIUS, 1.0},
        {"GOALIE_HOME_BUFFER", 1, &GOALIE_HOME_BUFFER, 1.5},
        {"GOALIE_CHASE_ATTEMPT", 1, &GOALIE_CHASE_ATTEMPT, 4.0},
        {"GOALIE_CATCH_CONFIDENCE", 1, &GOALIE_CATCH_CONFIDENCE, 10.0},
        {"MAXJUMPS", 0, &MAXJUMPS, 2},
        {"MULTIPLEJUMPS", 0, &MULTIPLEJUMPS, 0},
        {"AVOID_WAIT", 0, &AVOID_WAIT, 0},
        {"WIDE_MIDFIELD", 0, &WIDE_MIDFIELD, 0},
        {"WIDE_ATTACK", 0, &WIDE_ATTACK, 0},
        {"AGGRESSION", 1, &AGGRESSION, 5.0},
        {"PRESSING", 0, &PRESSING, 1},
        {"SHORT_PASS_DIST", 1, &SHORT_PASS_DIST, 18.0},
        {"ALARM", 0, &ALARM, 0},
        {"PASS_TOLERANCE", 0, &PASS_TOLERANCE, 0},
        {"NEAR_MARGIN", 1, &NEAR_MARGIN, 0.7},
        {"PERFECT_MARGIN", 1, &PERFECT_MARGIN, 0.7},
        {"SAYBALL_DIST", 1, &SAYBALL_DIST, 5.0},
        {"Y_SHIFT_COEFF", 1, &Y_SHIFT_COEFF, 1.0},
        {"PRESSING_LINE", 1, &PRESSING_LINE, 13.0},
        {"PERIOD", 0, &PERIOD, 4},
        {"WEAK_UPDATE", 0, &WEAK_UPDATE, 1},
        {"EDGE", 1, &EDGE, 0.3},
        {"POINT_KICKS", 0, &POINT_KICKS, 0},
        {"LEAD_DEPTH", 1, &LEAD_DEPTH, 3.0},
        {"SHORT_PRESS", 1, &SHORT_PRESS, 25.0},
        {"LONG_PRESS", 1, &LONG_PRESS, 36.5},
        {"PASS_STOP", 1, &PASS_STOP, 2.5},
        {"DEFENCE", 0, &DEFENCE, 1},
        {"ANTICIPATION", 0, &ANTICIPATION, 0},
        {"EXTRA_DELAY", 0, &EXTRA_DELAY, 0},
    };
    GlobalsSnapshot current;
    for (int i = 0; i < 65; ++i) {
        SCOPED_TRACE(expected[i].key);
        EXPECT_STREQ(TarveniCFGMap[i].key, expected[i].key);
        EXPECT_EQ(TarveniCFGMap[i].type, expected[i].type);
        EXPECT_EQ(TarveniCFGMap[i].target, expected[i].target);
        if (expected[i].type == 0)
            EXPECT_EQ(current.ints[i], static_cast<int>(expected[i].value));
        else
            EXPECT_EQ(current.doubles[i], expected[i].value);
    }
}

TEST(ServerConstants, DefaultsAndDerivedValues)
{
    EXPECT_FLOAT_EQ(DASH_POWER_RATE, 0.006f);
    EXPECT_FLOAT_EQ(STAMINA_INC_MAX, 45.0f);
    EXPECT_FLOAT_EQ(PLAYER_DECAY, 0.4f);
    EXPECT_FLOAT_EQ(INERTIA_MOMENT, 5.0f);
    EXPECT_FLOAT_EQ(KICKABLE_MARGIN, 0.7f);
    EXPECT_FLOAT_EQ(KICKABLE_AREA, 1.085f);
    EXPECT_FLOAT_EQ(PLAYER_SPEED_MAX, 1.0f);
    EXPECT_NEAR(EXHAUSTIVE_ATTEMPT, 1255.0 / 55.0, 1e-6);
}

TEST(ServerConstants, FixedBeforeAnyDynamicInitialisation)
{
    EXPECT_EQ(kickableAreaAtStartup, KICKABLE_AREA);
    EXPECT_EQ(speedMaxAtStartup, PLAYER_SPEED_MAX);
    EXPECT_EQ(exhaustiveAttemptAtStartup, EXHAUSTIVE_ATTEMPT);
    EXPECT_GT(exhaustiveAttemptAtStartup, 22.8);
}

// A small table of its own, so that nothing leaks into the real globals.
class LoadConfigCases : public ::testing::Test {
protected:
    // 47 and 48 characters long: the first is accepted as a key, the second refused, marking where
    // the key field ends.
    static constexpr const char* LONG_KEY_47 = "K23456789012345678901234567890123456789012345_7";
    static constexpr const char* LONG_KEY_48 = "K234567890123456789012345678901234567890123456_8";

    // gtest calls this once before each test; the loops call it again by hand so that each case
    // starts from 100, 200, 1.5 and the rest.
    void SetUp() override
    {
        ints = 100;
        other = 200;
        real = 1.5;
        odd = 300;
        longInt = 400;
        longerInt = 500;
    }

    // Only the LoadConfig call is captured, so errors holds exactly what this load printed.
    bool load(const std::string& content)
    {
        std::string path = writeFile(dir, content);
        StderrCapture capture;
        bool answer = LoadConfig(table, 6, path.c_str());
        errors = capture.str();
        return answer;
    }

    TempDir dir;
    int ints, other, odd, longInt, longerInt;
    double real;
    std::string errors;
    // Rows are {type, key, target}. Type 2 is neither int nor double and exercises the
    // unknown-type path.
    CFGEntry table[6] = {{0, "MAXJUMPS", &ints},     {1, "SHOOTING_DIST", &real},
                         {0, "PERIOD", &other},      {2, "ODD_TYPE", &odd},
                         {0, LONG_KEY_47, &longInt}, {0, LONG_KEY_48, &longerInt}};
};

TEST_F(LoadConfigCases, AcceptedLinesSetTheirGlobal)
{
    struct Case {
        const char* text;
        double real;
        int ints;
    };
    // The value is read as a leading number: "1.2.3" gives 1.2, "8abc" gives 8, "." gives 0. Int
    // rows truncate (2.9 to 2, .5 to 0) and an overlong number gives INT_MAX. A repeated key keeps
    // the last value, and unknown or lower-case keys are skipped without a message.
    const Case cases[] = {
        {"SHOOTING_DIST:5\n", 5.0, 100},
        {"SHOOTING_DIST : 5   # five metres\n", 5.0, 100},
        {"SHOOTING_DIST:\t7.25\n", 7.25, 100},
        {"SHOOTING_DIST: .5\n", 0.5, 100},
        {"SHOOTING_DIST: 1.2.3\n", 1.2, 100},
        {"SHOOTING_DIST: 8abc\n", 8.0, 100},
        {"SHOOTING_DIST: .\n", 0.0, 100},
        {"MAXJUMPS: 2.9\n", 1.5, 2},
        {"MAXJUMPS: .5\n", 1.5, 0},
        {"MAXJUMPS: 4\r\n", 1.5, 4},
        {"MAXJUMPS: 99999999999999999999\n", 1.5, INT_MAX},
        {"MAXJUMPS: 3", 1.5, 3},  // no line break at the end
        {"MAXJUMPS: 3\nMAXJUMPS: 6\n", 1.5, 6},
        {"# comment\n\n   \t\n   # indented comment\n\r\nMAXJUMPS: 7\n", 1.5, 7},
        {"UNKNOWN_KEY: 4\nshooting_dist: 9\n", 1.5, 100},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        SetUp();
        EXPECT_TRUE(load(c.text));
        EXPECT_DOUBLE_EQ(real, c.real);
        EXPECT_EQ(ints, c.ints);
        EXPECT_EQ(errors, "");
    }
}

TEST_F(LoadConfigCases, InvalidLineStopsReadingAndKeepsEarlierLines)
{
    struct Case {
        const char* text;
        int line;
        int ints;   // MAXJUMPS afterwards
        int other;  // PERIOD afterwards
    };
    const Case cases[] = {
        {"SHOOTING_DIST: -3\n", 1, 100, 200},
        {"  SHOOTING_DIST: 3\n", 1, 100, 200},
        {"\tMAXJUMPS: 3\n", 1, 100, 200},
        {"MAXJUMPS 3\n", 1, 100, 200},
        {"MAXJUMPS:\n", 1, 100, 200},
        {"MAXJUMPS: x\n", 1, 100, 200},
        {"-MAXJUMPS: 3\n", 1, 100, 200},
        {"MAXJUMPS: 7\nPERIOD: 9\nbogus line\nPERIOD: 11\n", 3, 7, 9},
        {"# fine\n\nMAXJUMPS: 7\n= 3\nPERIOD: 9\n", 4, 7, 200},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        SetUp();
        EXPECT_FALSE(load(c.text));
        // The message must match exactly, ending in the file's full path and a line break.
        EXPECT_EQ(errors, "Invalid entry line: " + std::to_string(c.line) + " file " + dir.path() +
                              "/test.conf\n");
        EXPECT_DOUBLE_EQ(real, 1.5);
        EXPECT_EQ(ints, c.ints);
        EXPECT_EQ(other, c.other);
    }
}

TEST_F(LoadConfigCases, KeysAndValuesMustFitTheirFields)
{
    // Values of 47 and 48 characters test the value field the same way the long keys test the key
    // field.
    std::string value47 = std::string(46, '0') + "5";
    std::string value48 = std::string(47, '0') + "6";

    EXPECT_TRUE(load(std::string(LONG_KEY_47) + ": 5\nSHOOTING_DIST: " + value47 + "\n"));
    EXPECT_EQ(longInt, 5);
    EXPECT_DOUBLE_EQ(real, 5.0);

    SetUp();
    EXPECT_FALSE(load(std::string(LONG_KEY_48) + ": 5\nMAXJUMPS: 1\n"));
    EXPECT_EQ(longerInt, 500);
    EXPECT_EQ(ints, 100);
    EXPECT_NE(errors.find("Invalid entry line: 1 file "), std::string::npos);

    SetUp();
    EXPECT_FALSE(load("MAXJUMPS: 1\nSHOOTING_DIST: " + value48 + "\n"));
    EXPECT_EQ(ints, 1);
    EXPECT_DOUBLE_EQ(real, 1.5);
    EXPECT_NE(errors.find("Invalid entry line: 2 file "), std::string::npos);

    // A run of key characters far beyond the field is refused just the same.
    SetUp();
    EXPECT_FALSE(load(std::string(5000, 'K') + ": 1\n"));
    EXPECT_NE(errors.find("Invalid entry line: 1 file "), std::string::npos);
}

TEST_F(LoadConfigCases, LongLinesAreReadWhole)
{
    // A 152-character comment and an entry padded past 200 characters check that each line is
    // taken whole; the padding and the trailing comment after the value are ignored.
    std::string longComment = "# " + std::string(150, 'x') + "\n";
    std::string longEntry = "PERIOD: 9" + std::string(200, ' ') + "# padded\n";
    EXPECT_TRUE(load("MAXJUMPS: 7\n" + longComment + longEntry + "SHOOTING_DIST: 3\n"));
    EXPECT_EQ(ints, 7);
    EXPECT_EQ(other, 9);
    EXPECT_DOUBLE_EQ(real, 3.0);
    EXPECT_EQ(errors, "");

    // A long line that is not a comment is an invalid entry like any other.
    SetUp();
    EXPECT_FALSE(load("MAXJUMPS: 7\n" + std::string(120, '=') + "\nPERIOD: 9\n"));
    EXPECT_EQ(ints, 7);
    EXPECT_EQ(other, 200);
    EXPECT_NE(errors.find("Invalid entry line: 2 file "), std::string::npos);
}

TEST_F(LoadConfigCases, RowOfUnknownTypeIsReportedAndReadingGoesOn)
{
    EXPECT_TRUE(load("ODD_TYPE: 3\nMAXJUMPS: 4\n"));
    EXPECT_EQ(errors, "Invalid type.\n");
    EXPECT_EQ(odd, 300);
    EXPECT_EQ(ints, 4);
}

TEST_F(LoadConfigCases, MissingFileChangesNothing)
{
    // A path that does not exist: the load returns false, prints the path and leaves every target
    // unchanged.
    std::string path = dir.path() + "/absent.conf";
    StderrCapture capture;
    EXPECT_FALSE(LoadConfig(table, 6, path.c_str()));
    EXPECT_EQ(capture.str(), "Error opening parameter config file: " + path + "\n");
    EXPECT_EQ(ints, 100);
    EXPECT_DOUBLE_EQ(real, 1.5);
}

TEST_F(RealTable, ShippedFileListsEveryKeyAtItsDefault)
{
    // SOURCE_DIR comes from the build, so the file is read from the source tree.
    std::ifstream in(SOURCE_DIR "/cm_tvk.conf");
    ASSERT_TRUE(in);
    std::string line;
    std::string uncommented;
    std::vector<std::string> listed;
    // A line counts as a listed setting when it starts with "# " and its first space after that
    // prefix lies past the colon, so the key has no spaces and prose comments are not taken.
    while (std::getline(in, line)) {
        // "# KEY: value" is a setting shown at its default.
        if (line.rfind("# ", 0) == 0 && line.find(':') != std::string::npos &&
            line.find(' ', 2) > line.find(':')) {
            // Dropping "# " turns the listed default into a live entry for the second load.
            std::string entry = line.substr(2);
            listed.push_back(entry.substr(0, entry.find(':')));
            uncommented += entry + "\n";
        } else {
            uncommented += line + "\n";
        }
    }
    // Each key of the real table must be listed exactly once; with the count of 65 below, no extra
    // keys are listed either.
    for (const CFGEntry& e : TarveniCFGMap) {
        int times = 0;
        for (const std::string& key : listed)
            times += key == e.key;
        EXPECT_EQ(times, 1) << e.key;
    }
    EXPECT_EQ(listed.size(), 65u);

    // The shipped file itself changes nothing.
    StderrCapture capture;
    // The shipped file has only comments and blank lines, so it must load without error.
    EXPECT_TRUE(LoadConfig(TarveniCFGMap, 65, SOURCE_DIR "/cm_tvk.conf"));

    // Nor does it with every setting switched on.
    TempDir dir;
    // Every listed setting is now applied, and the globals must still equal the snapshot: each
    // listed value is the default. The capture covers both loads, so the empty text shows that
    // neither printed anything.
    std::string path = writeFile(dir, uncommented);
    EXPECT_TRUE(LoadConfig(TarveniCFGMap, 65, path.c_str()));
    EXPECT_EQ(capture.str(), "");
    GlobalsSnapshot after;
    EXPECT_EQ(after.ints, saved.ints);
    EXPECT_EQ(after.doubles, saved.doubles);
}

TEST_F(RealTable, FileOverridesTheGlobalsItNames)
{
    TempDir dir;
    // 3.9 is truncated to 3 for the int row; AGGRESSION is not named and keeps 5.0.
    std::string path = writeFile(dir, "SHOOTING_DIST: 30\nMAXJUMPS: 3.9\n");
    EXPECT_TRUE(LoadConfig(TarveniCFGMap, 65, path.c_str()));
    EXPECT_DOUBLE_EQ(SHOOTING_DIST, 30.0);
    EXPECT_EQ(MAXJUMPS, 3);
    EXPECT_DOUBLE_EQ(AGGRESSION, 5.0);
    // The server constants are not in the table and keep their values.
    EXPECT_FLOAT_EQ(KICKABLE_AREA, 1.085f);
}
