/*
 * Drives NetworkAgent against a ScriptedServer owned by a Link, which also writes the formation
 * position table. Building the agent performs the whole handshake: it sends the registration
 * datagram, parses the reply, sends the follow-up commands and reads the table. Each test
 * therefore sets link.params and the server's reply before it constructs the agent. Parameterised
 * suites cover the registration roles, the replies parseInitMessage accepts or rejects, failed
 * handshakes and bad tables. The fatal paths run as death tests that expect exit status 1 and a
 * message on standard error.
 */
#include "networkagent.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <chrono>
#include <string>
#include <vector>

#include "process.h"
#include "scripted_server.h"
#include "server_link.h"
#include "param_names.h"

namespace {

using Millis = std::chrono::milliseconds;

// The reply a player registering as uniform number 2 on the left would get; the Link gives the
// same reply by default.
const char* const PLAYER_REPLY = "(init l 2 before_kick_off)";
// Uniform number n plays formation position n, except 1 (the goalie, 16).
const char* const POSITIONS = "16 2 3 4 5 6 7 8 9 10 11\n";

// The network layer with its fields in view.
class TestAgent : public NetworkAgent {
public:
    using NetworkAgent::NetworkAgent;

    // Each accessor copies a protected field out. The String fields go through c_str into
    // std::string, so EXPECT_EQ compares their text.
    char agentSide() const { return side; }
    int agentUnum() const { return unum; }
    std::string agentPlayMode() const { return playMode.c_str(); }
    std::string agentTeam() const { return team.c_str(); }
};

// A player whose formation directory holds the given position table, or none.
struct Link : ServerLink {
    // A null table means no file is written, which the Missing table case relies on.
    explicit Link(const char* positions = POSITIONS)
        : ServerLink("(init l 2 before_kick_off)", positions)
    {
    }
    std::string path() const { return positionsPath(); }
};

// Death tests match only standard error. Text the agent prints to standard output reaches the
// matcher only once stdout points at stderr, and the flush stops buffered output from being lost
// or reordered by the switch.
void sendStdoutToStderr()
{
    std::fflush(stdout);
    dup2(STDERR_FILENO, STDOUT_FILENO);
}

// reply is what the server answers; registration and followUps are the datagrams the agent must
// send, in order. side, unum, playMode and formationPosition are the values expected afterwards.
struct RegistrationCase {
    const char* name;
    bool goalie;
    bool coach;
    int reconnect;
    const char* reply;
    const char* registration;
    std::vector<std::string> followUps;
    char side;
    int unum;
    const char* playMode;
    int formationPosition;
};

// Makes gtest print a failing case by its name rather than dumping the struct's bytes.
void PrintTo(const RegistrationCase& c, std::ostream* os)
{
    *os << c.name;
}

class Registration : public ::testing::TestWithParam<RegistrationCase> {};

TEST_P(Registration, SendsItsRoleAndTakesTheReply)
{
    const RegistrationCase& c = GetParam();
    Link link;
    ASSERT_TRUE(link.server.ok());
    link.server.setReply(c.reply);
    link.params.goalie = c.goalie;
    link.params.coach = c.coach;
    link.params.reconnect = c.reconnect;

    ::testing::internal::CaptureStdout();
    TestAgent agent(&link.params);
    std::string out = ::testing::internal::GetCapturedStdout();

    // This is the registration plus the role's follow-ups, so a player expects 1 + 2 = 3 datagrams
    // and a coach 1 + 1 = 2.
    const size_t expected = 1 + c.followUps.size();
    // waitFor gives the server up to three seconds to collect them. ASSERT_EQ then catches any
    // extra datagram.
    ASSERT_TRUE(link.server.waitFor([&] { return link.server.received().size() >= expected; },
                                    Millis(3000)));
    std::vector<ScriptedServer::Datagram> got = link.server.received();
    ASSERT_EQ(expected, got.size());
    EXPECT_EQ(c.registration, got[0].text);
    // The registration goes to the server's own port, while the follow-ups go to replyPort.
    EXPECT_EQ(link.server.port(), got[0].port);
    for (size_t i = 0; i < c.followUps.size(); i++) {
        EXPECT_EQ(c.followUps[i], got[i + 1].text);
        // Everything after the registration goes to the port that answered.
        EXPECT_EQ(link.server.replyPort(), got[i + 1].port);
    }
    // Every datagram must have been sent with its terminating NUL.
    for (const ScriptedServer::Datagram& d : got)
        EXPECT_TRUE(d.nulTerminated) << d.text;

    EXPECT_EQ(c.side, agent.agentSide());
    EXPECT_EQ(c.playMode, agent.agentPlayMode());
    EXPECT_EQ("Alpha", agent.agentTeam());
    // A player with uniform number 2 gets table entry 2, so position 2. The goalie with number 1
    // gets the table's first value, 16. A coach gets -1.
    EXPECT_EQ(c.formationPosition, link.params.formationPosition);
    // A coach has no uniform number, so the number and the printed position line are checked only
    // for players.
    if (!c.coach) {
        EXPECT_EQ(c.unum, agent.agentUnum());
        EXPECT_NE(std::string::npos,
                  out.find("Player " + std::to_string(c.unum) +
                           " has position: " + std::to_string(c.formationPosition) + "\n"))
            << out;
    }
}

// Players send these two after registering; a coach sends "(eye on)" instead.
const std::vector<std::string> PLAYER_FOLLOW_UPS = {"(clang (ver 8 8))", "(ear (off opp))"};

// In the Reconnect case the reply carries no number, so the agent's unum of 7 comes from
// params.reconnect and its position of 7 from entry 7 of the table.
INSTANTIATE_TEST_SUITE_P(
    NetworkAgent, Registration,
    ::testing::Values(RegistrationCase{"Player", false, false, -1, PLAYER_REPLY,
                                       "(init Alpha (version 9.000000 ))", PLAYER_FOLLOW_UPS, 'l',
                                       2, "before_kick_off", 2},
                      RegistrationCase{"Goalie", true, false, -1, "(init r 1 before_kick_off)",
                                       "(init Alpha (version 9.000000 ) (goalie))",
                                       PLAYER_FOLLOW_UPS, 'r', 1, "before_kick_off", 16},
                      RegistrationCase{"Coach",
                                       false,
                                       true,
                                       -1,
                                       "(init l ok)",
                                       "(init Alpha (version 9.000000 ))",
                                       {"(eye on)"},
                                       'l',
                                       0,
                                       "",
                                       -1},
                      // The goalie suffix follows the flag alone.
                      RegistrationCase{"CoachStartedAsGoalie",
                                       true,
                                       true,
                                       -1,
                                       "(init r ok)",
                                       "(init Alpha (version 9.000000 ) (goalie))",
                                       {"(eye on)"},
                                       'r',
                                       0,
                                       "",
                                       -1},
                      RegistrationCase{"Reconnect", false, false, 7, "(reconnect r play_on)",
                                       "(reconnect Alpha 7)", PLAYER_FOLLOW_UPS, 'r', 7, "play_on",
                                       7}),
    [](const ::testing::TestParamInfo<RegistrationCase>& info) {
        return std::string(info.param.name);
    });

// Only the first eleven values are read: number 2 still maps to position 2, the eleventh entry is
// 11, and the trailing "99 abc" is not an error.
TEST(NetworkAgentTest, AnythingAfterTheEleventhPositionIsIgnored)
{
    Link link("16 2 3 4 5 6 7 8 9 10 11 99 abc\n");
    TestAgent agent(&link.params);
    EXPECT_EQ(2, link.params.formationPosition);
    EXPECT_EQ(11, link.params.positions[10]);
}

// answer is the return value expected from parseInitMessage, 1 on success and -1 on failure.
// stdoutText and stderrText must match exactly.
struct InitCase {
    const char* reply;
    bool coach;
    int reconnect;
    int answer;
    char side;         // expected afterwards ('?' untouched)
    int unum;          // expected afterwards (-5 untouched)
    const char* mode;  // expected afterwards ("?" untouched)
    const char* stdoutText;
    const char* stderrText;
};

void PrintTo(const InitCase& c, std::ostream* os)
{
    *os << ::testing::PrintToString(c.reply);
}

class ParseInit : public ::testing::TestWithParam<InitCase> {};

// The outputs start at sentinel values so each case shows which ones the parser wrote. For
// example, "(init x 2 play_on)" leaves side as 'x' but unum at -5, so side is stored before the
// side check fails.
TEST_P(ParseInit, AnswersAndFillsAsTheReplySays)
{
    const InitCase& c = GetParam();
    Link link;
    TestAgent agent(&link.params);
    // The flags are set after construction, so they affect only the parse below.
    link.params.coach = c.coach;
    link.params.reconnect = c.reconnect;

    char side = '?';
    int unum = -5;
    String mode("?");
    ::testing::internal::CaptureStdout();
    ::testing::internal::CaptureStderr();
    int answer = agent.parseInitMessage(c.reply, side, unum, mode);
    std::string err = ::testing::internal::GetCapturedStderr();
    std::string out = ::testing::internal::GetCapturedStdout();

    EXPECT_EQ(c.answer, answer);
    EXPECT_EQ(c.side, side);
    EXPECT_EQ(c.unum, unum);
    EXPECT_STREQ(c.mode, mode.c_str());
    EXPECT_EQ(c.stdoutText, out);
    EXPECT_EQ(c.stderrText, err);
}

// A number that is not numeric ("two") or too large (twenty digits) is reported as 0. A player
// rejects the coach's three-token "(init l ok)", and both "" and "()" are reported with empty
// text.
INSTANTIATE_TEST_SUITE_P(
    NetworkAgent, ParseInit,
    ::testing::Values(
        InitCase{"(init l 2 before_kick_off)", false, -1, 1, 'l', 2, "before_kick_off", "", ""},
        InitCase{"(init r 11 play_on)", false, -1, 1, 'r', 11, "play_on", "", ""},
        InitCase{"(init x 2 play_on)", false, -1, -1, 'x', -5, "?", "", "Error unknown side: x\n"},
        InitCase{"(init l 0 before_kick_off)", false, -1, -1, 'l', -5, "?", "",
                 "Error invalid player number: 0\n"},
        // Uniform numbers beyond the team index no position.
        InitCase{"(init l 12 before_kick_off)", false, -1, -1, 'l', -5, "?", "",
                 "Error invalid player number: 12\n"},
        InitCase{"(init l -3 before_kick_off)", false, -1, -1, 'l', -5, "?", "",
                 "Error invalid player number: -3\n"},
        InitCase{"(init l two before_kick_off)", false, -1, -1, 'l', -5, "?", "",
                 "Error invalid player number: 0\n"},
        InitCase{"(init l 99999999999999999999 before_kick_off)", false, -1, -1, 'l', -5, "?", "",
                 "Error invalid player number: 0\n"},
        // A player needs four tokens, the coach three (or four, third "ok").
        InitCase{"(init l ok)", false, -1, -1, '?', -5, "?",
                 "Unrecognized or empty init string: 'init l ok'\n", ""},
        InitCase{"(init l ok)", true, -1, 1, 'l', -5, "?", "", ""},
        InitCase{"(init r ok x)", true, -1, 1, 'r', -5, "?", "", ""},
        InitCase{"(init l 2 before_kick_off)", true, -1, -1, 'l', -5, "?", "",
                 "Error. Okay missing from init message init l 2 before_kick_off\n"},
        InitCase{"(init l 2 play_on extra)", false, -1, -1, '?', -5, "?",
                 "Unrecognized or empty init string: 'init l 2 play_on extra'\n", ""},
        InitCase{"(reconnect r play_on)", false, 7, 1, 'r', 7, "play_on", "", ""},
        // A reconnect reply to a registration as a new player names nobody.
        InitCase{"(reconnect l play_on)", false, -1, -1, 'l', -5, "play_on", "",
                 "Error invalid player number: -1\n"},
        // Without its side letter a reconnect reply is not understood.
        InitCase{"(reconnect)", false, 7, -1, '?', -5, "?",
                 "Unrecognized or empty init string: 'reconnect'\n", ""},
        InitCase{"(error no_more_team)", false, -1, -1, '?', -5, "?",
                 "Unable to connect to server.  Error is: no_more_team\n", ""},
        InitCase{"", false, -1, -1, '?', -5, "?", "Unrecognized or empty init string: ''\n", ""},
        InitCase{"()", false, -1, -1, '?', -5, "?", "Unrecognized or empty init string: ''\n", ""}),
    [](const ::testing::TestParamInfo<InitCase>& info) {
        return paramName(info.param.reply, info.index);
    });

// A handshake that fails ends the process with status 1 after its message.
struct FailureCase {
    const char* name;
    const char* reply;
    bool coach;
    const char* message;
};

void PrintTo(const FailureCase& c, std::ostream* os)
{
    *os << c.name;
}

class FailedHandshake : public ::testing::TestWithParam<FailureCase> {};

// The child redirects stdout, sets the reply and constructs the agent. The Refused message is a
// regex covering both lines, so the server's error must be printed before the parse failure.
TEST_P(FailedHandshake, EndsTheProcessWithStatusOne)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    const FailureCase& c = GetParam();
    EXPECT_EXIT(
        {
            sendStdoutToStderr();
            Link link;
            link.server.setReply(c.reply);
            link.params.coach = c.coach;
            TestAgent agent(&link.params);
        },
        ::testing::ExitedWithCode(1), c.message);
}

INSTANTIATE_TEST_SUITE_P(
    NetworkAgent, FailedHandshake,
    ::testing::Values(FailureCase{"Refused", "(error no_more_team)", false,
                                  "Unable to connect to server.  Error is: no_more_team\n"
                                  "Error parsing init message: \\(error no_more_team\\)"},
                      FailureCase{"Unparsable", "(hello)", false,
                                  "Error parsing init message: \\(hello\\)"},
                      FailureCase{"UniformNumberZero", "(init l 0 before_kick_off)", false,
                                  "Error invalid player number: 0"},
                      FailureCase{"UniformNumberTwelve", "(init l 12 before_kick_off)", false,
                                  "Error invalid player number: 12"},
                      FailureCase{"CoachWithoutOk", "(init l 3 before_kick_off)", true,
                                  "Error. Okay missing from init message"}),
    [](const ::testing::TestParamInfo<FailureCase>& info) { return std::string(info.param.name); });

// The server host is a 400-character name; construction must exit with status 1 and report the
// failed connection.
TEST(NetworkAgentDeathTest, NoConnectionEndsTheProcess)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(
        {
            sendStdoutToStderr();
            Link link;
            link.params.serverHost = std::string(400, 'h').c_str();
            TestAgent agent(&link.params);
        },
        ::testing::ExitedWithCode(1), "Error connecting to server");
}

// Numbers below 1 other than -1 must exit with exactly one line, since the pattern is anchored at
// both ends. -1 (new registration) and the uniform numbers 1 and 11 return normally.
TEST(NetworkAgentDeathTest, ReconnectNumbersThatNameNoPlayerAreRefused)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    for (int r : {0, -2, -100}) {
        EXPECT_EXIT((sendStdoutToStderr(), NetworkAgent::checkReconnectNumber(r)),
                    ::testing::ExitedWithCode(1),
                    "^Invalid uniform number: " + std::to_string(r) + "\n$");
    }
    // Registration as a new player and reconnections pass.
    for (int r : {-1, 1, 11})
        NetworkAgent::checkReconnectNumber(r);

    // The agent refuses it before it registers.
    EXPECT_EXIT(
        {
            sendStdoutToStderr();
            Link link;
            link.params.reconnect = 0;
            TestAgent agent(&link.params);
        },
        ::testing::ExitedWithCode(1), "Invalid uniform number: 0");
}

struct TableCase {
    const char* name;
    const char* content;  // null: no file
    const char* message;
};

void PrintTo(const TableCase& c, std::ostream* os)
{
    *os << c.name;
}

class BadPositionTable : public ::testing::TestWithParam<TableCase> {};

// There is no stdout redirect here, so these FATAL messages must be written to standard error.
TEST_P(BadPositionTable, IsFatal)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    const TableCase& c = GetParam();
    EXPECT_EXIT(
        {
            Link link(c.content);
            TestAgent agent(&link.params);
        },
        ::testing::ExitedWithCode(1), c.message);
}

// A missing file names a path ending in 433/players.dat. The $ on TenNumbers means nothing follows
// the message. Position 16 is valid but 17 and 0 are fatal, so every entry must lie between 1 and
// 16.
INSTANTIATE_TEST_SUITE_P(
    NetworkAgent, BadPositionTable,
    ::testing::Values(
        TableCase{"Missing", nullptr, "FATAL: Could not read : .*/433/players.dat\n"},
        TableCase{"TenNumbers", "16 2 3 4 5 6 7 8 9 10\n", "FATAL: Invalid players.dat file.$"},
        TableCase{"NotANumber", "16 2 x 4 5 6 7 8 9 10 11\n", "FATAL: Invalid players.dat file."},
        TableCase{"PositionSeventeen", "16 2 3 4 5 6 7 8 9 10 17\n",
                  "FATAL: Invalid players.dat file."},
        TableCase{"PositionZero", "0 2 3 4 5 6 7 8 9 10 11\n", "FATAL: Invalid players.dat file."}),
    [](const ::testing::TestParamInfo<TableCase>& info) { return std::string(info.param.name); });

}  // namespace
