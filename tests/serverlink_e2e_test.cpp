// The real programs against the scripted server: registration texts, the
// follow-up requests, the first view request and the pacing of queued commands by
// body reports, and the handshake failures that end the process.
#include <gtest/gtest.h>

#include <algorithm>

#include <cstdio>
#include <fstream>
#include <ostream>
#include <sstream>
#include <string>
#include <tuple>
#include <vector>

#include "domainagent.h"
#include "process.h"
#include "scripted_server.h"
#include "traces.h"
#include "view_pacer.h"

namespace {

using Millis = ScriptedServer::Millis;
using Datagram = ScriptedServer::Datagram;

// Generous: the programs may run under a sanitizer on a busy machine.
const Millis kWait(10000);
const double kExitSeconds = 10.0;

struct Program {
    const char* name;
    const char* path;
};

const Program kPrograms[] = {{"Static", PLAYER_BIN}, {"Dynamic", PLAYER_DYN_BIN}};

void PrintTo(const Program& program, std::ostream* os)
{
    *os << program.name;
}

std::string programName(const ::testing::TestParamInfo<Program>& info)
{
    return info.param.name;
}

bool startsWith(const std::string& text, const std::string& prefix)
{
    return text.compare(0, prefix.size(), prefix) == 0;
}

// Commands that travel through the command queue, one per server cycle.
bool isQueuedCommand(const std::string& text)
{
    for (const char* prefix : {"(dash ", "(turn ", "(kick ", "(move ", "(tackle "}) {
        if (startsWith(text, prefix))
            return true;
    }
    return false;
}

// A sanitized build of the programs reports its findings on standard error;
// an AddressSanitizer report even ends the process with status 1.
bool hasSanitizerReport(const std::string& err)
{
    return err.find("Sanitizer") != std::string::npos;
}

bool isBodyReport(const Datagram& d)
{
    return startsWith(d.text, "(sense_body ");
}

bool isNarrowView(const std::string& text)
{
    return text == "(change_view narrow low)";
}

// The first message of the field player's trace with that first word.
std::string traceMessage(const std::string& word)
{
    for (const TraceLine& line : loadTrace("player_left.txt")) {
        if (line.direction == 'R' && firstWord(line.text) == word)
            return line.text;
    }
    ADD_FAILURE() << "no " << word << " message in the trace";
    return std::string();
}

// The arguments that point a program at the scripted server; the coach's -c
// comes before -p, which would otherwise be overridden.
std::vector<std::string> serverArgs(const ScriptedServer& server, std::vector<std::string> role)
{
    std::vector<std::string> args = {"-s", "127.0.0.1"};
    args.insert(args.end(), role.begin(), role.end());
    args.push_back("-p");
    args.push_back(std::to_string(server.port()));
    return args;
}

// One program, one scripted server. The child is declared last, so it is
// killed and reaped before the server stops.
class ServerLinkFixture {
protected:
    bool startAgent(const char* program, const std::vector<std::string>& role)
    {
        return _child.start(program, serverArgs(_server, role), SOURCE_DIR);
    }

    std::string transcript()
    {
        return "--- stdout ---\n" + _child.stdoutText() + "--- stderr ---\n" + _child.stderrText();
    }

    // The first received datagram whose text satisfies match, or null.
    static const Datagram* find(const std::vector<Datagram>& all, bool (*match)(const std::string&))
    {
        for (const Datagram& d : all) {
            if (match(d.text))
                return &d;
        }
        return nullptr;
    }

    bool waitForQueuedCommand()
    {
        return _server.waitFor(
            [&] {
                std::vector<Datagram> got = _server.received();
                return find(got, isQueuedCommand) != nullptr;
            },
            kWait);
    }

    ScriptedServer _server;
    ChildProcess _child;
};

// --- Registration and the start move, for each role ------------------------

struct RoleCase {
    const char* name;
    std::vector<std::string> args;
    const char* reply;
    const char* parameterTrace;
    const char* registration;
    std::vector<std::string> followUps;
    const char* startMove;  // null: the role queues nothing
};

// 433/players.dat gives uniform numbers 1, 2, 3 and 4 the formation positions
// 16, 15, 11 and 14, whose start points in 433/start_pos.dat are (-50, 0),
// (-32, 24), (-32, -24) and (-34, 9).
const RoleCase kRoles[] = {
    {"Player",
     {"-f", "433"},
     "(init l 2 before_kick_off)",
     "player_left.txt",
     "(init Tarvenik2003 (version 9.000000 ))",
     {"(clang (ver 8 8))", "(ear (off opp))"},
     "(move -32.00 24.00)"},
    {"Goalie",
     {"-f", "433", "-g"},
     "(init l 1 before_kick_off)",
     "goalie_left.txt",
     "(init Tarvenik2003 (version 9.000000 ) (goalie))",
     {"(clang (ver 8 8))", "(ear (off opp))"},
     "(move -50.00 0.00)"},
    {"RightSidePlayerOfNamedTeam",
     {"-f", "433", "-n", "Beta"},
     "(init r 4 play_on)",
     "player_right.txt",
     "(init Beta (version 9.000000 ))",
     {"(clang (ver 8 8))", "(ear (off opp))"},
     "(move -34.00 9.00)"},
    {"Reconnect",
     {"-f", "433", "-r", "3"},
     "(reconnect l before_kick_off)",
     "reconnect.txt",
     "(reconnect Tarvenik2003 3)",
     {"(clang (ver 8 8))", "(ear (off opp))"},
     "(move -32.00 -24.00)"},
    {"Coach",
     {"-c"},
     "(init l ok)",
     "coach_left.txt",
     "(init Tarvenik2003 (version 9.000000 ))",
     {"(eye on)"},
     nullptr},
};

void PrintTo(const RoleCase& role, std::ostream* os)
{
    *os << role.name;
}

class RegistrationTest : public ServerLinkFixture,
                         public ::testing::TestWithParam<std::tuple<Program, RoleCase>> {};

TEST_P(RegistrationTest, RegistersSendsItsFollowUpsAndAsksForTheNarrowViewAtTheFirstBodyReport)
{
    const Program& program = std::get<0>(GetParam());
    const RoleCase& role = std::get<1>(GetParam());
    ASSERT_TRUE(_server.ok());
    _server.setReply(role.reply);
    _server.setParameters(ScriptedServer::parameterMessages(role.parameterTrace));
    _server.bodyReports(Millis(300), 30);
    ASSERT_TRUE(startAgent(program.path, role.args));

    const size_t handshake = 1 + role.followUps.size();
    ASSERT_TRUE(_server.waitFor([&] { return _server.received().size() >= handshake; }, kWait))
        << transcript();

    std::vector<Datagram> got = _server.received();
    EXPECT_EQ(role.registration, got[0].text);
    EXPECT_EQ(_server.port(), got[0].port);
    EXPECT_TRUE(got[0].nulTerminated);
    for (size_t i = 0; i < role.followUps.size(); ++i) {
        EXPECT_EQ(role.followUps[i], got[1 + i].text) << i;
        EXPECT_EQ(_server.replyPort(), got[1 + i].port) << i;
        EXPECT_TRUE(got[1 + i].nulTerminated) << i;
    }

    if (role.startMove == nullptr) {
        // The coach queues nothing; it runs on after its handshake.
        ASSERT_TRUE(_server.waitFor(
            [&] {
                for (const Datagram& d : _server.sent())
                    if (d.text == ScriptedServer::bodyReport(4))
                        return true;
                return false;
            },
            kWait));
        EXPECT_TRUE(_child.running()) << transcript();
        EXPECT_EQ(nullptr, find(_server.received(), isQueuedCommand)) << transcript();
        EXPECT_FALSE(hasSanitizerReport(_child.stderrText())) << transcript();
        return;
    }

    // The first body report asks for the narrow view that brings the visual
    // messages into step with the cycle.
    ASSERT_TRUE(_server.waitFor(
        [&] {
            std::vector<Datagram> all = _server.received();
            return find(all, isNarrowView) != nullptr;
        },
        kWait))
        << transcript();
    // Until the script has played out.
    ASSERT_TRUE(_server.waitFor(
        [&] {
            std::vector<Datagram> all = _server.sent();
            return !all.empty() && all.back().text == ScriptedServer::bodyReport(29);
        },
        kWait));
    _server.waitFor([] { return false; }, Millis(300));
    got = _server.received();
    const Datagram* narrow = find(got, isNarrowView);
    EXPECT_EQ(_server.replyPort(), narrow->port);
    EXPECT_TRUE(narrow->nulTerminated);
    std::vector<Datagram> sent = _server.sent();
    const Datagram* firstReport = nullptr;
    for (const Datagram& d : sent) {
        if (isBodyReport(d)) {
            firstReport = &d;
            break;
        }
    }
    ASSERT_NE(nullptr, firstReport);
    EXPECT_GE(narrow->at, firstReport->at);
    EXPECT_LE(narrow->at - firstReport->at, Millis(1000));
    // Without visual messages the view never comes into step, and every body
    // report empties the queue: the start move that main queued is the only
    // command that may leave, when the dispatch loop takes it before the
    // receiving thread empties the queue. The narrow view is asked for again
    // now and then, and never the normal one.
    int views = 0;
    for (const Datagram& d : got) {
        if (isQueuedCommand(d.text)) {
            EXPECT_EQ(role.startMove, d.text);
        }
        if (startsWith(d.text, "(change_view")) {
            EXPECT_EQ("(change_view narrow low)", d.text);
            ++views;
        }
    }
    EXPECT_GE(views, 1);
    EXPECT_LE(views, 1 + 29 / DomainAgent::VIEW_RESYNC_REPORTS);
    EXPECT_TRUE(_child.running()) << transcript();
    EXPECT_FALSE(hasSanitizerReport(_child.stderrText())) << transcript();
}

std::string registrationName(const ::testing::TestParamInfo<std::tuple<Program, RoleCase>>& info)
{
    return std::string(std::get<0>(info.param).name) + std::get<1>(info.param).name;
}

INSTANTIATE_TEST_SUITE_P(Programs, RegistrationTest,
                         ::testing::Combine(::testing::ValuesIn(kPrograms),
                                            ::testing::ValuesIn(kRoles)),
                         registrationName);

// --- Pacing of queued commands by body reports ---------------------------------

class DispatchPacingTest : public ServerLinkFixture, public ::testing::TestWithParam<Program> {};

TEST_P(DispatchPacingTest, DispatchesNothingWithoutBodyReportsAndAtMostOneCommandPerReport)
{
    ASSERT_TRUE(_server.ok());
    _server.setParameters(ScriptedServer::parameterMessages());
    // A second of silence after the handshake, ten reports, another silence,
    // ten more; visual and hearing messages in both phases.
    _server.bodyReports(Millis(1200), 10);
    _server.bodyReports(Millis(3500), 10, Millis(100), 10);
    const std::string see = traceMessage("see");
    const std::string hear = traceMessage("hear");
    // The recorded visual message at the cycle t.
    auto seeAt = [see](int t) {
        std::string text = see;
        const size_t digits = text.find(' ', 5);
        return text.replace(5, digits - 5, std::to_string(t));
    };
    for (int offset : {600, 2600})
        _server.at(Millis(offset), see);
    // After each body report, the visual messages at the pace of the view
    // asked for last: the narrow low view's three, three and two a cycle
    // bring the view into step, however many rounds a busy machine needs.
    _server.setReaction(ViewPacer(seeAt));
    for (int offset : {700, 1500, 3800})
        _server.at(Millis(offset), hear);
    ASSERT_TRUE(startAgent(GetParam().path, {"-f", "433"}));

    ASSERT_TRUE(_server.waitFor([&] { return _server.received().size() >= 3; }, kWait))
        << transcript();
    ASSERT_TRUE(waitForQueuedCommand()) << transcript();
    // Until the script has played out and a little longer.
    ASSERT_TRUE(_server.waitFor(
        [&] {
            // The last report: a visual message follows it 30 ms later, so
            // it is looked for among everything sent, not only the last.
            const std::vector<Datagram> sent = _server.sent();
            return std::any_of(sent.begin(), sent.end(), [](const Datagram& d) {
                return d.text == ScriptedServer::bodyReport(19);
            });
        },
        kWait));
    std::vector<Datagram> sent = _server.sent();
    // Room for the dispatch that the last report wakes.
    _server.waitFor([] { return false; }, Millis(500));
    std::vector<Datagram> got = _server.received();

    // The agent was ready well before the first report: its follow-ups came
    // at once.
    std::vector<ScriptedServer::Clock::time_point> reports;
    for (const Datagram& d : sent) {
        if (isBodyReport(d))
            reports.push_back(d.at);
    }
    ASSERT_EQ(20u, reports.size());
    EXPECT_LT(got[2].at, reports[0]);

    int queued = 0;
    for (const Datagram& d : got) {
        if (!isQueuedCommand(d.text))
            continue;
        ++queued;
        // The k-th command needs k body reports before it, and follows one
        // of them closely: nothing leaves during a silence.
        size_t before = 0;
        while (before < reports.size() && reports[before] <= d.at)
            ++before;
        EXPECT_GE(before, static_cast<size_t>(queued)) << d.text;
        ASSERT_GT(before, 0u) << d.text << " before any body report";
        EXPECT_LE(d.at - reports[before - 1], Millis(1000)) << d.text;
    }
    EXPECT_GE(queued, 1);
    bool inStep = false;
    for (const Datagram& d : got)
        inStep = inStep || d.text == "(change_view normal high)";
    EXPECT_TRUE(inStep) << transcript();
    EXPECT_TRUE(_child.running()) << transcript();
    // The whole script, the long server_param included, was understood.
    EXPECT_EQ(std::string::npos, _child.stdoutText().find("PARSE_FAIL")) << transcript();
    EXPECT_FALSE(hasSanitizerReport(_child.stderrText())) << transcript();
}

INSTANTIATE_TEST_SUITE_P(Programs, DispatchPacingTest, ::testing::ValuesIn(kPrograms), programName);

// --- A server that answers from another address ------------------------------------

// The server's reply, from an address the player was not given, fixes where
// every later command goes.
TEST_P(DispatchPacingTest, RegistersWithAServerThatAnswersFromAnotherAddress)
{
    ScriptedServer server("127.0.0.2");
    ASSERT_TRUE(server.ok());
    server.setParameters(ScriptedServer::parameterMessages());
    server.bodyReports(Millis(300), 20);
    ChildProcess child;
    ASSERT_TRUE(child.start(GetParam().path, serverArgs(server, {"-f", "433"}), SOURCE_DIR));
    ASSERT_TRUE(server.waitFor(
        [&] {
            std::vector<Datagram> got = server.received();
            return find(got, isQueuedCommand) != nullptr;
        },
        kWait))
        << child.stdoutText() << child.stderrText();
    std::vector<Datagram> got = server.received();
    ASSERT_GE(got.size(), 4u);
    EXPECT_EQ(server.port(), got[0].port);
    for (size_t i = 1; i < got.size(); ++i)
        EXPECT_EQ(server.replyPort(), got[i].port) << got[i].text;
    EXPECT_EQ("(move -32.00 24.00)", find(got, isQueuedCommand)->text);
    EXPECT_TRUE(child.running());
}

// --- A start point of any size ---------------------------------------------------

// -3e38 is a number the formation file may hold; the start move carries all
// of its digits.
TEST_P(DispatchPacingTest, TheStartMoveCarriesAStartPointOfAnySize)
{
    TempDir dir;
    for (const char* name : {"attack_home.dat", "attack_zone.dat", "defense_home.dat",
                             "defense_zone.dat", "players.dat"}) {
        std::ifstream in(std::string(SOURCE_DIR "/433/") + name);
        std::ostringstream text;
        text << in.rdbuf();
        dir.write(std::string("433/") + name, text.str());
    }
    std::string points;
    for (int i = 0; i < 16; ++i)
        points += "-3e38 3e38\n";
    dir.write("433/start_pos.dat", points);
    dir.write("cm_tvk.conf", "");

    ASSERT_TRUE(_server.ok());
    _server.bodyReports(Millis(300), 20);
    ASSERT_TRUE(_child.start(GetParam().path, serverArgs(_server, {"-f", "433"}), dir.path()));
    ASSERT_TRUE(waitForQueuedCommand()) << transcript();
    const std::string move = find(_server.received(), isQueuedCommand)->text;
    double x = 0;
    double y = 0;
    char end = 0;
    ASSERT_EQ(3, std::sscanf(move.c_str(), "(move %lf %lf%c", &x, &y, &end)) << move;
    EXPECT_DOUBLE_EQ(-3e38f, x) << move;
    EXPECT_DOUBLE_EQ(3e38f, y) << move;
    EXPECT_EQ(')', end) << move;
    EXPECT_EQ(')', move.back()) << move;
}

// --- A server that stops answering -------------------------------------------------

struct SilenceCase {
    const char* name;
    std::vector<std::string> role;
    const char* reply;  // empty: no reply at all
    int messages;       // sent every 100 ms after the reply, then silence
};

const SilenceCase kSilences[] = {
    {"PlayerWithoutReply", {"-f", "433"}, "", 0},
    {"PlayerAfterBodyReports", {"-f", "433"}, "(init l 2 before_kick_off)", 10},
    {"CoachAfterReply", {"-c"}, "(init l ok)", 5},
};

void PrintTo(const SilenceCase& silence, std::ostream* os)
{
    *os << silence.name;
}

class LostServerTest : public ServerLinkFixture,
                       public ::testing::TestWithParam<std::tuple<Program, SilenceCase>> {};

TEST_P(LostServerTest, EndsWithStatusOneAndSaysSoAfterTenSecondsOfSilence)
{
    const Program& program = std::get<0>(GetParam());
    const SilenceCase& silence = std::get<1>(GetParam());
    ASSERT_TRUE(_server.ok());
    _server.setReply(silence.reply);
    _server.bodyReports(Millis(100), silence.messages);
    const ScriptedServer::Clock::time_point start = ScriptedServer::Clock::now();
    ASSERT_TRUE(startAgent(program.path, silence.role));

    ProcessResult result = _child.finish(40.0);
    const auto took = ScriptedServer::Clock::now() - start;
    ASSERT_TRUE(result.started);
    EXPECT_FALSE(result.timedOut) << result.out << result.err;
    EXPECT_TRUE(result.exited) << "signal " << result.termSignal;
    EXPECT_EQ(1, result.exitStatus) << result.out << result.err;
    const std::string line = "No message from the server at 127.0.0.1 port " +
                             std::to_string(_server.port()) + " for 10 seconds; giving up.\n";
    EXPECT_NE(std::string::npos, result.err.find(line)) << result.err;
    // Ten seconds after the last message, not at the first quiet moment.
    EXPECT_GE(took, Millis(9000 + 100 * silence.messages));
    EXPECT_FALSE(hasSanitizerReport(result.err)) << result.err;
}

std::string silenceName(const ::testing::TestParamInfo<std::tuple<Program, SilenceCase>>& info)
{
    return std::string(std::get<0>(info.param).name) + std::get<1>(info.param).name;
}

INSTANTIATE_TEST_SUITE_P(Programs, LostServerTest,
                         ::testing::Combine(::testing::ValuesIn(kPrograms),
                                            ::testing::ValuesIn(kSilences)),
                         silenceName);

// --- Handshakes that fail -------------------------------------------------------

struct FailureCase {
    const char* name;
    std::vector<std::string> args;
    const char* reply;
    const char* message;  // on standard output or standard error
};

const FailureCase kFailures[] = {
    {"ErrorReply",
     {"-f", "433"},
     "(error no_more_team)",
     "Unable to connect to server.  Error is: no_more_team"},
    {"UnparsableReply",
     {"-f", "433"},
     "(hello world)",
     "Unrecognized or empty init string: 'hello world'"},
    {"ReplyWithoutBrackets",
     {"-f", "433"},
     "garbage",
     "Unrecognized or empty init string: 'arbag'"},
    {"CoachReplyToAPlayer",
     {"-f", "433"},
     "(init l ok)",
     "Unrecognized or empty init string: 'init l ok'"},
    {"PlayerReplyToTheCoach",
     {"-c"},
     "(init l 2 before_kick_off)",
     "Error. Okay missing from init message"},
    {"UnknownSide", {"-f", "433"}, "(init x 2 before_kick_off)", "Error unknown side: x"},
    {"UniformNumberZero",
     {"-f", "433"},
     "(init l 0 before_kick_off)",
     "Error invalid player number: 0"},
    {"UniformNumberTwelve",
     {"-f", "433"},
     "(init l 12 before_kick_off)",
     "Error invalid player number: 12"},
    {"NegativeUniformNumber",
     {"-f", "433"},
     "(init l -1 before_kick_off)",
     "Error invalid player number: -1"},
};

void PrintTo(const FailureCase& failure, std::ostream* os)
{
    *os << failure.name;
}

class HandshakeFailureTest : public ServerLinkFixture,
                             public ::testing::TestWithParam<std::tuple<Program, FailureCase>> {};

TEST_P(HandshakeFailureTest, EndsTheProcessWithStatusOneAfterItsMessage)
{
    const Program& program = std::get<0>(GetParam());
    const FailureCase& failure = std::get<1>(GetParam());
    ASSERT_TRUE(_server.ok());
    _server.setReply(failure.reply);
    _server.bodyReports(Millis(100), 20);
    ASSERT_TRUE(startAgent(program.path, failure.args));

    ProcessResult result = _child.finish(kExitSeconds);
    ASSERT_TRUE(result.started);
    EXPECT_FALSE(result.timedOut) << result.out << result.err;
    EXPECT_TRUE(result.exited) << "signal " << result.termSignal;
    EXPECT_EQ(1, result.exitStatus) << result.out << result.err;
    EXPECT_NE(std::string::npos, (result.out + result.err).find(failure.message))
        << result.out << result.err;
    EXPECT_FALSE(hasSanitizerReport(result.err)) << result.err;

    // It registered, and sent nothing after the refused reply.
    EXPECT_FALSE(_server.waitFor([&] { return _server.received().size() > 1; }, Millis(200)));
    std::vector<Datagram> got = _server.received();
    ASSERT_EQ(1u, got.size());
    EXPECT_EQ(_server.port(), got[0].port);
}

std::string failureName(const ::testing::TestParamInfo<std::tuple<Program, FailureCase>>& info)
{
    return std::string(std::get<0>(info.param).name) + std::get<1>(info.param).name;
}

INSTANTIATE_TEST_SUITE_P(Programs, HandshakeFailureTest,
                         ::testing::Combine(::testing::ValuesIn(kPrograms),
                                            ::testing::ValuesIn(kFailures)),
                         failureName);

// --- Reconnect numbers refused at start-up ------------------------------------------

class ReconnectNumberTest : public ServerLinkFixture,
                            public ::testing::TestWithParam<std::tuple<Program, const char*>> {};

TEST_P(ReconnectNumberTest, IsRefusedBeforeAnythingIsSent)
{
    const Program& program = std::get<0>(GetParam());
    const std::string number = std::get<1>(GetParam());
    ASSERT_TRUE(_server.ok());
    ASSERT_TRUE(startAgent(program.path, {"-f", "433", "-r", number}));

    ProcessResult result = _child.finish(kExitSeconds);
    ASSERT_TRUE(result.started);
    EXPECT_FALSE(result.timedOut) << result.out << result.err;
    EXPECT_EQ(1, result.exitStatus) << result.out << result.err;
    EXPECT_EQ(
        "Fatal: Invalid value \"" + number + "\" for -r: expected a uniform number from 1 to 11.\n",
        result.err);
    EXPECT_FALSE(hasSanitizerReport(result.err)) << result.err;
    EXPECT_FALSE(_server.waitFor([&] { return !_server.received().empty(); }, Millis(200)));
}

std::string reconnectName(const ::testing::TestParamInfo<std::tuple<Program, const char*>>& info)
{
    std::string number = std::get<1>(info.param);
    if (number[0] == '-')
        number = "Minus" + number.substr(1);
    return std::string(std::get<0>(info.param).name) + number;
}

INSTANTIATE_TEST_SUITE_P(Programs, ReconnectNumberTest,
                         ::testing::Combine(::testing::ValuesIn(kPrograms),
                                            ::testing::Values("0", "-2", "-40", "12")),
                         reconnectName);

}  // namespace
