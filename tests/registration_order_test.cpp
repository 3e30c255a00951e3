// Registration when the server's first datagrams come out of order: the
// parameters and player types that overtake the reply are read after it, as
// if they had followed it; anything else that comes first still fails.
#include <gtest/gtest.h>

#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <utility>
#include <vector>

#include "clockworkagent.h"
#include "process.h"
#include "scripted_server.h"
#include "server_link.h"

namespace {

using Millis = std::chrono::milliseconds;

// Opens up the agent's protected state so the tests can read what registration filled in and drive
// its receiving thread by hand; constructing one runs the whole handshake.
class TypesAgent : public ClockWorkAgent {
public:
    using ClockWorkAgent::ClockWorkAgent;

    const PlayerType& type(int id) const { return playerTypes[id]; }
    char agentSide() const { return side; }
    int agentUnum() const { return unum; }
    std::string agentPlayMode() const { return playMode.c_str(); }
    // receiveOnce on this thread handles one message at a time, so a test can check the agent's
    // state between messages.
    SensorThread& receiver() { return sensorThread; }
};

// The value of "(name VALUE)" in a server message.
float valueIn(const std::string& message, const std::string& name)
{
    // The value starts two characters past the match, after the "(" and the space: in
    // "(player_decay 0.4)" that is the "0.4".
    const std::size_t at = message.find("(" + name + " ");
    if (at == std::string::npos) {
        // A missing name is a nonfatal failure, and the 0 returned makes the caller's comparison
        // fail as well while the test goes on.
        ADD_FAILURE() << name << " not in " << message;
        return 0;
    }
    return std::strtof(message.c_str() + at + name.size() + 2, nullptr);
}

// One registration to replay: the trace whose recorded parameters are sent, the scripted reply,
// the three values put into the agent's parameters, and the side, number and play mode the agent
// must report.
struct HandshakeCase {
    const char* name;
    const char* trace;
    const char* reply;
    bool goalie;
    bool coach;
    // -1 in every case here but the reconnection, which passes 1.
    int reconnect;
    char side;
    int unum;  // 0: the coach, which has none
    const char* playMode;
};

// gtest prints a failing parameter through this overload, so it shows the case's name and not its
// raw bytes.
void PrintTo(const HandshakeCase& c, std::ostream* os)
{
    *os << c.name;
}

class EarlyParameters : public ::testing::TestWithParam<HandshakeCase> {};

// The recorded server_param and the type with id 3 come before the reply,
// the other recorded parameters after it.
TEST_P(EarlyParameters, AreReadRightAfterTheReply)
{
    const HandshakeCase& c = GetParam();
    const std::vector<std::string> recorded = ScriptedServer::parameterMessages(c.trace);
    std::vector<std::string> early, later;
    std::string typeThree;
    for (const std::string& m : recorded) {
        // The closing parenthesis in the prefix keeps a longer id such as 30 from counting as type
        // 3.
        if (m.rfind("(server_param ", 0) == 0 || m.rfind("(player_type (id 3)", 0) == 0)
            early.push_back(m);
        else
            later.push_back(m);
        if (m.rfind("(player_type (id 3)", 0) == 0)
            typeThree = m;
    }
    // One server_param and one type 3 per trace; a second run of messages in a trace would show up
    // here.
    ASSERT_EQ(2u, early.size());
    ASSERT_FALSE(later.empty());
    // The type goes first: the server's own order is not kept either.
    std::swap(early[0], early[1]);

    ServerLink link(c.reply);
    link.server.setEarly(early);
    link.server.setParameters(later);
    link.params.goalie = c.goalie;
    link.params.coach = c.coach;
    link.params.reconnect = c.reconnect;
    // The constructor returns only after the reply is parsed, with side and number known, although
    // two messages came before that reply.
    TypesAgent agent(&link.params);
    EXPECT_EQ(c.side, agent.agentSide());
    if (c.unum != 0) {
        EXPECT_EQ(c.unum, agent.agentUnum());
        EXPECT_EQ(c.playMode, agent.agentPlayMode());
    }
    // Type 3 is not read during registration: the early message is kept for later.
    EXPECT_NE(3, agent.type(3).id);

    // The two kept ones are the first the agent reads.
    for (std::size_t i = 0; i < early.size(); i++)
        agent.receiver().receiveOnce();
    // Two receives are enough for type 3, which shows the kept messages are handed out before
    // anything sent after the reply.
    EXPECT_EQ(3, agent.type(3).id);
    EXPECT_FLOAT_EQ(valueIn(typeThree, "stamina_inc_max"), agent.type(3).staminaIncMax);
    EXPECT_FLOAT_EQ(valueIn(typeThree, "player_decay"), agent.type(3).playerDecay);

    // Then what came after the reply, every type among it.
    for (std::size_t i = 0; i < later.size(); i++)
        agent.receiver().receiveOnce();
    for (const std::string& m : later) {
        if (m.rfind("(player_type (id ", 0) == 0) {
            // 17 is the length of "(player_type (id ", so atoi reads the number that follows it.
            const int id = std::atoi(m.c_str() + 17);
            EXPECT_EQ(id, agent.type(id).id) << m;
        }
    }
}

// The coach's case has unum 0, so its number and play mode are not checked.
INSTANTIATE_TEST_SUITE_P(
    Handshakes, EarlyParameters,
    ::testing::Values(HandshakeCase{"player", "player_left.txt", "(init l 2 before_kick_off)",
                                    false, false, -1, 'l', 2, "before_kick_off"},
                      HandshakeCase{"goalie", "goalie_left.txt", "(init l 1 before_kick_off)", true,
                                    false, -1, 'l', 1, "before_kick_off"},
                      HandshakeCase{"coach", "coach_left.txt", "(init l ok)", false, true, -1, 'l',
                                    0, ""},
                      HandshakeCase{"reconnect", "reconnect.txt", "(reconnect l before_kick_off)",
                                    false, false, 1, 'l', 1, "before_kick_off"}),
    [](const ::testing::TestParamInfo<HandshakeCase>& info) {
        // Each instance is named after its case, such as
        // "Handshakes/EarlyParameters.AreReadRightAfterTheReply/coach".
        return std::string(info.param.name);
    });

// --- What still fails ------------------------------------------------------------------

struct FailureCase {
    const char* name;
    std::vector<std::string> early;
    const char* reply;
    const char* message;
};

void PrintTo(const FailureCase& c, std::ostream* os)
{
    *os << c.name;
}

class EarlyFailure : public ::testing::TestWithParam<FailureCase> {};

TEST_P(EarlyFailure, EndsTheProcessWithStatusOneAsBefore)
{
    // The threadsafe style runs the statement in a new run of the test binary instead of forking
    // this process, which gtest advises when threads exist.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    const FailureCase& c = GetParam();
    // In the child, stdout is flushed and then redirected to stderr, because gtest matches the
    // regular expression only against stderr and part of the error text goes to stdout.
    EXPECT_EXIT(
        {
            std::fflush(stdout);
            dup2(STDERR_FILENO, STDOUT_FILENO);
            ServerLink link(c.reply);
            link.server.setEarly(c.early);
            TypesAgent agent(&link.params);
        },
        ::testing::ExitedWithCode(1), c.message);
}

// A complete type 0 message, sent before the reply as filler.
const std::string TYPE_ZERO =
    "(player_type (id 0)(player_speed_max 1.05)(stamina_inc_max 45)(player_decay 0.4)"
    "(inertia_moment 5)(dash_power_rate 0.006)(player_size 0.3)(kickable_margin 0.7)"
    "(kick_rand 0.1)(extra_stamina 50)(effort_max 1)(effort_min 0.6))";

// The expected texts are regular expressions, so parentheses are escaped; 65 types are more than
// the 20 messages a recorded registration holds.
INSTANTIATE_TEST_SUITE_P(
    Handshakes, EarlyFailure,
    ::testing::Values(
        FailureCase{"visual_message_first",
                    {"(see 0 ((f c) 10 0))"},
                    "(init l 2 before_kick_off)",
                    "Unrecognized or empty init string: 'see 0 \\(\\(f c\\) 10 0\\)'\n"
                    "Error parsing init message: \\(see 0"},
        FailureCase{"refusal_after_parameters",
                    {"(server_param (goal_width 14.02))", TYPE_ZERO},
                    "(error no_more_team)",
                    "Unable to connect to server.  Error is: no_more_team\n"
                    "Error parsing init message: \\(error no_more_team\\)"},
        // More than a registration's worth of them.
        FailureCase{"endless_types", std::vector<std::string>(65, TYPE_ZERO),
                    "(init l 2 before_kick_off)",
                    "Unrecognized or empty init string: 'player_type \\(id 0\\)"}),
    [](const ::testing::TestParamInfo<FailureCase>& info) { return std::string(info.param.name); });

// --- The program ---------------------------------------------------------------------

// A third of the recorded parameters overtake the reply: the player program
// registers, plays and leaves at time over with status 0.
TEST(EarlyParametersProgram, ThePlayerRegistersPlaysAndEndsWithStatusZero)
{
    const std::vector<std::string> recorded = ScriptedServer::parameterMessages("player_left.txt");
    // With the 20 recorded messages, third is 6: server_param, player_param and types 0 to 3 come
    // before the reply, and the other 14 come after it.
    const std::size_t third = recorded.size() / 3;
    ScriptedServer server;
    ASSERT_TRUE(server.ok());
    server.setEarly(std::vector<std::string>(recorded.begin(), recorded.begin() + third));
    server.setParameters(std::vector<std::string>(recorded.begin() + third, recorded.end()));
    // Five body reports from 300 ms on, play_on at 400 ms and time_over at 900 ms; time_over is
    // what lets the player end with status 0.
    server.bodyReports(Millis(300), 5);
    server.at(Millis(400), "(hear 0 referee play_on)");
    server.at(Millis(900), "(hear 300 referee time_over)");
    ChildProcess child;
    ASSERT_TRUE(child.start(PLAYER_BIN,
                            {"-s", "127.0.0.1", "-f", "433", "-p", std::to_string(server.port())},
                            SOURCE_DIR));
    // If the player is still running after 30 seconds, finish gives up.
    const ProcessResult result = child.finish(30.0);
    EXPECT_TRUE(result.exited) << result.out << result.err;
    EXPECT_EQ(0, result.exitStatus) << result.out << result.err;
    // The clang follow-up shows the registration went through, and the bye shows the player left
    // by itself; the server may record them a little after the process ends, so the check waits up
    // to ten seconds.
    EXPECT_TRUE(server.waitFor(
        [&] {
            bool clang = false, bye = false;
            for (const ScriptedServer::Datagram& d : server.received()) {
                clang = clang || d.text == "(clang (ver 8 8))";
                bye = bye || d.text == "(bye)";
            }
            return clang && bye;
        },
        Millis(10000)));
}

}  // namespace
