/*
 * Runs the player program as a child process and pins down its start-up by exit status and exact
 * standard output and error. The suite parameter picks the static or the dynamic build. It covers
 * help text, option parsing and numeric checks, formation and configuration file handling, and
 * length limits on the host and formation names. A run that gets through start-up is pointed at a
 * host that cannot resolve, so it ends at the connection step with status 1 and its output up to
 * then can be compared. Formation directories are copied into temporary directories and altered
 * one file at a time. A second fixture reads the shipped "433" tables itself and checks their
 * geometry against the roles of the positions.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <fstream>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "geom2d.h"
#include "process.h"

namespace {

// Limit handed to runProcess for each child; a run that outlasts it fails the timedOut check in
// run.
const double TIME_OUT = 20.0;

// Every file copyFormation copies, so a test can break exactly one of them and leave the rest as
// shipped.
const char* const FORMATION_FILES[] = {"start_pos.dat",    "attack_home.dat",  "attack_zone.dat",
                                       "defense_home.dat", "defense_zone.dat", "players.dat"};

// The exact text -h must print on standard output; it is compared whole, so a change to the
// program's help text must be made here too.
const std::string USAGE =
    "\n\nOptions:\n-s <server>\n-p <port number>\n-n <team name>\n"
    "-r <reconnect number>\n-b <behaviour id>\n"
    "-x <x starting position> (float)\n-y <y starting position> (float)\n"
    "-f <formation directory>\n-h help (this)\n\n";

// Reads in binary mode so the copy matches byte for byte; a file that cannot be opened gives an
// empty string, since nothing is inserted into text.
std::string readFile(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

// A working directory holding a copy of the shipped formation as dir.
void copyFormation(const TempDir& tmp, const std::string& dir)
{
    // Sources always come from the 433 directory of the source tree, whatever name dir gives the
    // copy.
    for (const char* name : FORMATION_FILES)
        tmp.write(dir + "/" + name, readFile(std::string(SOURCE_DIR "/433/") + name));
}

// Builds count lines of two numbers each, "-1.5" and i % 9, so count lines stand for count points;
// e.g. numbers(3) is "-1.5 0\n-1.5 1\n-1.5 2\n". The tests below treat 16 lines as a full point
// table and 32 as a full zone table, and use one line fewer to make loading fail.
std::string numbers(int count)
{
    std::string text;
    for (int i = 0; i < count; ++i)
        text += "-1.5 " + std::to_string(i % 9) + "\n";
    return text;
}

// A host that fails to resolve at once, without asking any name server: a
// run that gets through start-up ends at the connection step with status 1.
const std::string NOWHERE = "no such host!";
// What the program prints on standard output when the connection step fails; every run that passes
// start-up here ends with it.
const std::string NO_CONNECTION = "Error connecting to server\n";

bool contains(const std::string& text, const std::string& part)
{
    return text.find(part) != std::string::npos;
}

// Value-parameterised on the program path, so each TEST_P runs once for each binary listed in
// INSTANTIATE_TEST_SUITE_P.
class Startup : public ::testing::TestWithParam<const char*> {
protected:
    // Runs the program in workdir and checks that it started, ended by itself within TIME_OUT and
    // was not killed by a signal. These checks are non-fatal, so the caller still gets the result
    // and checks status and output. The default working directory is the source tree, where "-f
    // 433" finds the shipped formation.
    ProcessResult run(const std::vector<std::string>& args, const std::string& workdir = SOURCE_DIR)
    {
        ProcessResult r = runProcess(GetParam(), args, workdir, TIME_OUT);
        EXPECT_TRUE(r.started);
        EXPECT_FALSE(r.timedOut);
        EXPECT_TRUE(r.exited) << "signal " << r.termSignal << "\n" << r.err;
        return r;
    }
};

}  // namespace

TEST_P(Startup, HelpPrintsUsage)
{
    ProcessResult r = run({"-h"});
    EXPECT_EQ(r.exitStatus, 0);
    EXPECT_EQ(r.out, USAGE);
    EXPECT_EQ(r.err, "");

    // Help ends the run where it stands, even for a player without formation.
    r = run({"-s", "otherhost", "-h", "-f", "missing"});
    EXPECT_EQ(r.exitStatus, 0);
    EXPECT_EQ(r.out, USAGE);
}

TEST_P(Startup, PlayerReadsFormationAndConfiguration)
{
    // "FORMATION 433" comes before the connection error, so standard output shows that loading the
    // formation finished.
    ProcessResult r = run({"-s", NOWHERE, "-f", "433"});
    EXPECT_EQ(r.exitStatus, 1);
    EXPECT_EQ(r.out, "FORMATION 433\n" + NO_CONNECTION);
    EXPECT_EQ(r.err, "");

    // Every option of the command line, -t and -w with arguments they ignore.
    r = run({"-s", "localhost", "-p", "6001",  "-n", "Team", "-r", "3",
             "-b", "2",         "-x", "-10.5", "-y", "3",    "-t", "1",
             "-w", "2",         "-d", "-g",    "-f", "433",  "-s", NOWHERE});
    // The final -s NOWHERE takes the place of the earlier localhost, so this run ends at the
    // connection step like the first.
    EXPECT_EQ(r.exitStatus, 1);
    EXPECT_EQ(r.out, "FORMATION 433\n" + NO_CONNECTION);
}

TEST_P(Startup, PlayerNeedsFormation)
{
    // Whatever else is given, a player without -f stops before writing anything to standard
    // output, even though the source tree holding "433" is the working directory.
    for (std::vector<std::string> args :
         {std::vector<std::string>{}, {"-g"}, {"-s", "localhost", "-d"}}) {
        ProcessResult r = run(args);
        EXPECT_EQ(r.exitStatus, 1);
        EXPECT_EQ(r.err, "\nFatal: No formation specified.\n");
        EXPECT_EQ(r.out, "");
    }
}

TEST_P(Startup, CoachNeedsNoFormationNorConfiguration)
{
    TempDir empty;
    // The coach (-c) skips the formation, even a missing one named with -f, and the configuration
    // file: in an empty directory it prints no error for either.
    for (std::vector<std::string> args :
         {std::vector<std::string>{"-c"}, {"-c", "-f", "nowhere"}, {"-p", "7000", "-c"}}) {
        // NOWHERE goes last so that every case ends at the connection step.
        args.push_back("-s");
        args.push_back(NOWHERE);
        ProcessResult r = run(args, empty.path());
        EXPECT_EQ(r.exitStatus, 1);
        EXPECT_EQ(r.out, NO_CONNECTION);
        EXPECT_EQ(r.err, "");
    }
}

TEST_P(Startup, BadOptionsEndTheRun)
{
    // An unknown option, and below a trailing -s with no value, each end the run with status 1 and
    // some message on standard error; the exact text is not pinned down.
    ProcessResult r = run({"-q", "-f", "433"});
    EXPECT_EQ(r.exitStatus, 1);
    EXPECT_NE(r.err, "");
    EXPECT_EQ(r.out, "");

    r = run({"-f", "433", "-s"});
    EXPECT_EQ(r.exitStatus, 1);
    EXPECT_NE(r.err, "");
    EXPECT_EQ(r.out, "");
}

// Every numeric option is read whole and checked; a bad value stops the run
// before anything else with one line, whatever the role.
TEST_P(Startup, BadNumericOptionsAreFatal)
{
    struct Case {
        std::vector<std::string> args;
        std::string error;
    };
    const std::string port = "expected a port number from 1 to 65535.\n";
    const std::string unum = "expected a uniform number from 1 to 11.\n";
    const std::string whole = "expected a whole number.\n";
    const std::string finite = "expected a finite number.\n";
    // Each case holds only the options under test; the loop appends "-f 433 -s NOWHERE" so that,
    // without the bad value, the run would reach the connection step. "4294973296" is larger than
    // 2^32 and fails like any other out-of-range port; the "-c" case shows the coach checks -p
    // too.
    const Case cases[] = {
        {{"-p", "70000"}, "Fatal: Invalid value \"70000\" for -p: " + port},
        {{"-p", "0"}, "Fatal: Invalid value \"0\" for -p: " + port},
        {{"-p", "-5"}, "Fatal: Invalid value \"-5\" for -p: " + port},
        {{"-p", "abc"}, "Fatal: Invalid value \"abc\" for -p: " + port},
        {{"-p", "6000x"}, "Fatal: Invalid value \"6000x\" for -p: " + port},
        {{"-p", " 6000"}, "Fatal: Invalid value \" 6000\" for -p: " + port},
        {{"-p", ""}, "Fatal: Invalid value \"\" for -p: " + port},
        {{"-p", "4294973296"}, "Fatal: Invalid value \"4294973296\" for -p: " + port},
        {{"-c", "-p", "65536"}, "Fatal: Invalid value \"65536\" for -p: " + port},
        {{"-r", "99"}, "Fatal: Invalid value \"99\" for -r: " + unum},
        {{"-r", "0"}, "Fatal: Invalid value \"0\" for -r: " + unum},
        {{"-r", "-1"}, "Fatal: Invalid value \"-1\" for -r: " + unum},
        {{"-r", "3.5"}, "Fatal: Invalid value \"3.5\" for -r: " + unum},
        {{"-b", "x"}, "Fatal: Invalid value \"x\" for -b: " + whole},
        {{"-b", "2147483648"}, "Fatal: Invalid value \"2147483648\" for -b: " + whole},
        {{"-b", "1e3"}, "Fatal: Invalid value \"1e3\" for -b: " + whole},
        {{"-x", "nan"}, "Fatal: Invalid value \"nan\" for -x: " + finite},
        {{"-x", "inf"}, "Fatal: Invalid value \"inf\" for -x: " + finite},
        {{"-x", "1e39"}, "Fatal: Invalid value \"1e39\" for -x: " + finite},
        {{"-y", "0x10"}, "Fatal: Invalid value \"0x10\" for -y: " + finite},
        {{"-y", "-3..5"}, "Fatal: Invalid value \"-3..5\" for -y: " + finite},
        {{"-y", "two"}, "Fatal: Invalid value \"two\" for -y: " + finite},
        // A bad value stops the run even when a later option would fix it.
        {{"-p", "x", "-p", "6000"}, "Fatal: Invalid value \"x\" for -p: " + port},
    };
    for (const Case& c : cases) {
        std::vector<std::string> args = c.args;
        // The trace names the last option and its value, e.g. -p "6000x"; for the final case that
        // is the later -p 6000, not the bad one.
        SCOPED_TRACE(args[args.size() - 2] + " \"" + args.back() + "\"");
        for (const char* more : {"-f", "433", "-s", NOWHERE.c_str()})
            args.push_back(more);
        ProcessResult r = run(args);
        EXPECT_EQ(r.exitStatus, 1);
        EXPECT_EQ(r.err, c.error);
        EXPECT_EQ(r.out, "");
    }

    // The limits themselves and the other written forms of a number pass.
    for (std::vector<std::string> args :
         {std::vector<std::string>{"-p", "1", "-r", "1", "-b", "-7", "-x", "-52.5", "-y", "+3e1"},
          {"-p", "65535", "-r", "11", "-b", "+0", "-x", "1e-400", "-y", "-3e38"}}) {
        // The accepted forms include both ends of each range (ports 1 and 65535, uniform numbers 1
        // and 11), a leading plus, exponents, 1e-400, which is too small for a double yet still
        // accepted, and -3e38, which fits a float where 1e39 above does not.
        for (const char* more : {"-f", "433", "-s", NOWHERE.c_str()})
            args.push_back(more);
        ProcessResult r = run(args);
        EXPECT_EQ(r.exitStatus, 1);
        EXPECT_EQ(r.out, "FORMATION 433\n" + NO_CONNECTION);
        EXPECT_EQ(r.err, "");
    }
}

TEST_P(Startup, FormationNameIsCheckedAfterTheFilesAreRead)
{
    // The right directory under another name, absolute or relative.
    ProcessResult r = run({"-f", "./433"});
    // The files load, so the only error left is the name check, and nothing reaches standard
    // output before it.
    EXPECT_EQ(r.exitStatus, 1);
    EXPECT_EQ(r.err, "Check FORMATION or else! \n\n");
    EXPECT_EQ(r.out, "");

    r = run({"-f", SOURCE_DIR "/433"});
    EXPECT_EQ(r.exitStatus, 1);
    EXPECT_EQ(r.err, "Check FORMATION or else! \n\n");

    // Under a wrong name a broken file is still reported first.
    TempDir tmp;
    // A copy named "other" with a short defense_home.dat: the format error is reported rather than
    // the unknown name, because files are read before the name is checked.
    copyFormation(tmp, "other");
    // numbers(3) gives 3 points where 16 are read.
    tmp.write("other/defense_home.dat", numbers(3));
    r = run({"-f", "other"}, tmp.path());
    EXPECT_EQ(r.exitStatus, 1);
    EXPECT_EQ(r.err, "Format error in file: other/defense_home.dat\n");
}

TEST_P(Startup, BrokenFormationFilesAreFatal)
{
    struct Case {
        const char* file;
        std::string content;  // empty: the file is missing
        std::string error;
    };
    const Case cases[] = {
        {"start_pos.dat", "", "Error opening: 433/start_pos.dat\n"},
        {"attack_zone.dat", "", "Error opening: 433/attack_zone.dat\n"},
        {"defense_zone.dat", "", "Error opening: 433/defense_zone.dat\n"},
        {"start_pos.dat", numbers(15), "Format error in file: 433/start_pos.dat\n"},
        {"attack_home.dat", numbers(8) + "x 1\n" + numbers(7),
         "Format error in file: 433/attack_home.dat\n"},
        {"defense_home.dat", "1 2 3", "Format error in file: 433/defense_home.dat\n"},
        {"attack_zone.dat", numbers(31), "Format error in file; 433/attack_zone.dat\n"},
        {"defense_zone.dat", numbers(10) + "1 2 3 four\n" + numbers(20),
         "Format error in file; 433/defense_zone.dat\n"},
    };
    // Each case gets a fresh copy so that only one file is broken at a time.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.error);
        TempDir tmp;
        copyFormation(tmp, "433");
        if (c.content.empty())
            std::remove((tmp.path() + "/433/" + c.file).c_str());
        else
            tmp.write(std::string("433/") + c.file, c.content);
        // Paths in the messages are relative to the working directory, hence "433/..." in the
        // expected text.
        ProcessResult r = run({"-f", "433"}, tmp.path());
        EXPECT_EQ(r.exitStatus, 1);
        EXPECT_EQ(r.err, c.error);
        EXPECT_EQ(r.out, "");
    }
}

TEST_P(Startup, SurplusFormationDataIsIgnored)
{
    TempDir tmp;
    copyFormation(tmp, "433");
    // An empty configuration file leaves standard error empty, so any message would have to come
    // from the formation files.
    tmp.write("cm_tvk.conf", "");
    // Here start_pos.dat holds 17 points where 16 are read, and the zone file has a line of words
    // after the 32 lines read: data past what the program reads is not checked.
    tmp.write("433/start_pos.dat", numbers(17));
    tmp.write("433/attack_zone.dat", numbers(32) + "trailing words\n");
    ProcessResult r = run({"-s", NOWHERE, "-f", "433"}, tmp.path());
    EXPECT_EQ(r.exitStatus, 1);
    EXPECT_EQ(r.out, "FORMATION 433\n" + NO_CONNECTION);
    EXPECT_EQ(r.err, "");
}

TEST_P(Startup, ConfigurationFileNeverEndsTheRun)
{
    TempDir tmp;
    copyFormation(tmp, "433");
    // Without cm_tvk.conf in the working directory the run reports it on standard error and still
    // goes on to the connection step.
    ProcessResult r = run({"-s", NOWHERE, "-f", "433"}, tmp.path());
    EXPECT_EQ(r.exitStatus, 1);
    EXPECT_EQ(r.out, "FORMATION 433\n" + NO_CONNECTION);
    EXPECT_EQ(r.err, "Error opening parameter config file: cm_tvk.conf\n");

    tmp.write("cm_tvk.conf", "SHOOTING_DIST: 30\n  MAXJUMPS: 3\n");
    r = run({"-s", NOWHERE, "-f", "433"}, tmp.path());
    EXPECT_EQ(r.exitStatus, 1);
    EXPECT_EQ(r.out, "FORMATION 433\n" + NO_CONNECTION);
    EXPECT_EQ(r.err, "Invalid entry line: 2 file cm_tvk.conf\n");
}

TEST_P(Startup, HostNameMustFitItsBuffer)
{
    // Built from NOWHERE, so that no name server is asked.
    std::string fits = NOWHERE + std::string(267 - NOWHERE.size(), '!');
    // fits is 267 characters, the longest name accepted; tooLong is 268, the shortest refused.
    std::string tooLong = fits + "!";

    ProcessResult r = run({"-s", fits, "-f", "433"});
    EXPECT_EQ(r.exitStatus, 1);
    EXPECT_EQ(r.out, "FORMATION 433\n" + NO_CONNECTION);

    // A player and the coach are refused alike, as is a very long name, before anything is
    // printed.
    for (std::vector<std::string> args : {std::vector<std::string>{"-s", tooLong, "-f", "433"},
                                          {"-c", "-s", tooLong},
                                          {"-s", std::string(100000, 'h'), "-f", "433"}}) {
        r = run(args);
        EXPECT_EQ(r.exitStatus, 1);
        EXPECT_TRUE(contains(r.err, "host name too long")) << r.err;
        EXPECT_EQ(r.out, "");
    }

    // A later -s replaces the long one.
    r = run({"-s", tooLong, "-s", NOWHERE, "-f", "433"});
    EXPECT_EQ(r.exitStatus, 1);
    EXPECT_EQ(r.out, "FORMATION 433\n" + NO_CONNECTION);
}

TEST_P(Startup, FormationDirectoryMustFitThePathBuffer)
{
    // 254 characters and "/defense_zone.dat" just fill the 272-character
    // buffer: the run gets as far as opening the first file.
    std::string fits(254, 'd');
    // 254 characters pass the length check and fail only at opening; start_pos.dat is opened
    // first, although "/defense_zone.dat" is the longest suffix.
    ProcessResult r = run({"-f", fits});
    EXPECT_EQ(r.exitStatus, 1);
    EXPECT_EQ(r.err, "Error opening: " + fits + "/start_pos.dat\n");

    // 255 characters, one past the limit, and a far longer name are refused before any file is
    // opened.
    for (std::string dir : {std::string(255, 'd'), std::string(5000, 'd')}) {
        r = run({"-f", dir});
        EXPECT_EQ(r.exitStatus, 1);
        EXPECT_TRUE(contains(r.err, "Formation directory name too long")) << r.err;
        EXPECT_FALSE(contains(r.err, "Error opening"));
        EXPECT_EQ(r.out, "");
    }
}

// The two builds of the program under test; every TEST_P above runs against each.
INSTANTIATE_TEST_SUITE_P(Programs, Startup, ::testing::Values(PLAYER_BIN, PLAYER_DYN_BIN));

// The shipped formation as the agent reads it.
class ShippedFormation : public ::testing::Test {
protected:
    // Reads exactly 16 entries of T from the shipped 433 file, using T's operator>>. A fatal
    // failure ends only this helper, so SetUp goes on to the next file. A 17th value that parses
    // as a float is reported as surplus.
    template <typename T>
    static void load(const char* name, T (&table)[16])
    {
        std::ifstream in(std::string(SOURCE_DIR "/433/") + name);
        ASSERT_TRUE(in) << name;
        for (T& item : table)
            ASSERT_TRUE(in >> item) << name;
        float extra;
        EXPECT_FALSE(in >> extra) << name << " holds more than 16 entries";
    }

    void SetUp() override
    {
        load("start_pos.dat", start);
        load("attack_home.dat", attackHome);
        load("attack_zone.dat", attackZone);
        load("defense_home.dat", defenceHome);
        load("defense_zone.dat", defenceZone);
        // players.dat is read whole, up to its first non-integer, keeping as many values as it
        // holds.
        std::ifstream in(SOURCE_DIR "/433/players.dat");
        ASSERT_TRUE(in);
        int position;
        while (in >> position)
            positions.push_back(position);
    }

    // Closed bounds: a point on the edge, e.g. x = 52.5, counts as inside.
    static bool inField(Point p)
    {
        return p.x >= -52.5f && p.x <= 52.5f && p.y >= -34.0f && p.y <= 34.0f;
    }
    // Treats r.p1 as the lower-left and r.p2 as the upper-right corner, which
    // HomesLieInTheirZonesInsideTheField checks for every zone.
    static bool inside(Point p, Rect r)
    {
        return p.x >= r.p1.x && p.x <= r.p2.x && p.y >= r.p1.y && p.y <= r.p2.y;
    }

    // Index i holds position i + 1; index 15, position 16, is the goalie in the tests below.
    Point start[16];
    Point attackHome[16];
    Point defenceHome[16];
    Rect attackZone[16];
    Rect defenceZone[16];
    std::vector<int> positions;
};

TEST_F(ShippedFormation, StartPointsObeyTheKickOffRules)
{
    for (int i = 0; i < 16; ++i) {
        SCOPED_TRACE("position " + std::to_string(i + 1));
        EXPECT_LT(start[i].x, 0.0f);
        // The distance from the origin must exceed 9.15 by half a unit; together with x < 0, every
        // start point lies in the negative half and clear of that radius.
        EXPECT_GT(std::hypot(start[i].x, start[i].y), 9.15 + 0.5);
        EXPECT_TRUE(inField(start[i]));
    }
}

TEST_F(ShippedFormation, HomesLieInTheirZonesInsideTheField)
{
    const Point* homes[] = {attackHome, defenceHome};
    const Rect* zones[] = {attackZone, defenceZone};
    // t = 0 pairs the attack homes with the attack zones, t = 1 the defence homes with the defence
    // zones.
    for (int t = 0; t < 2; ++t) {
        for (int i = 0; i < 16; ++i) {
            SCOPED_TRACE((t ? "defence, position " : "attack, position ") + std::to_string(i + 1));
            Rect z = zones[t][i];
            EXPECT_LT(z.p1.x, z.p2.x);
            EXPECT_LT(z.p1.y, z.p2.y);
            EXPECT_TRUE(inField(z.p1));
            EXPECT_TRUE(inField(z.p2));
            EXPECT_TRUE(inside(homes[t][i], z));
        }
    }
}

TEST_F(ShippedFormation, LinesAgreeWithTheRolesOfThePositions)
{
    // Forwards 2 to 4, midfielders 7 to 9, defenders 11 to 15, in that order
    // from the opponent's goal back, in every table.
    const int forwards[] = {2, 3, 4}, midfield[] = {7, 8, 9}, defence[] = {11, 12, 14, 15};
    // Position numbers are turned into indexes as n - 1. Each line must lie at greater x than the
    // line listed after it, and every listed defender at greater x than position 16.
    const Point* tables[] = {start, attackHome, defenceHome};
    for (const Point* table : tables) {
        for (int f : forwards)
            for (int m : midfield)
                EXPECT_GT(table[f - 1].x, table[m - 1].x);
        for (int m : midfield)
            for (int d : defence)
                EXPECT_GT(table[m - 1].x, table[d - 1].x);
        for (int d : defence)
            EXPECT_GT(table[d - 1].x, table[15].x);
        // 2 and 4 are the wingers; 7 runs in the lane at negative y, 9 at
        // positive y.
        EXPECT_LT(table[1].y, -17.0f);
        EXPECT_GT(table[3].y, 17.0f);
        EXPECT_LT(table[6].y, 0.0f);
        EXPECT_GT(table[8].y, 0.0f);
    }
    // The goalie keeps to its penalty area.
    EXPECT_TRUE(inside(defenceHome[15], {{-52.5f, -20.16f}, {-36.0f, 20.16f}}));
}

TEST_F(ShippedFormation, PositionTableGivesElevenDistinctPositions)
{
    // Eleven players, the first entry being the goalie's position 16.
    ASSERT_EQ(positions.size(), 11u);
    EXPECT_EQ(positions[0], 16);
    std::set<int> distinct(positions.begin(), positions.end());
    EXPECT_EQ(distinct.size(), 11u);
    for (int p : positions) {
        EXPECT_GE(p, 1);
        EXPECT_LE(p, 16);
    }

    // After every goal the players of "433" trade positions round a fixed
    // cycle; the team keeps its shape only when it uses exactly the positions
    // of that cycle besides the goalie's.
    const int cycle[] = {2, 15, 9, 3, 11, 8, 14, 4, 7, 12};
    std::set<int> expected(std::begin(cycle), std::end(cycle));
    expected.insert(16);
    // The ten cycle positions plus 16 must be exactly the set used, so the players cover every
    // position of the cycle.
    EXPECT_EQ(distinct, expected);
}
