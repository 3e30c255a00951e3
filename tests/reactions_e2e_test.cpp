// The reactions end to end: datagrams from a scripted server go through the
// agent's socket, receiving path and parser, and what the agent answers is
// read back at the server.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdlib>
#include <string>
#include <thread>
#include <vector>

#include "hystereticagent.h"
#include "process.h"
#include "scripted_server.h"
#include "server_link.h"
#include "tropisticagent.h"

namespace {

using Millis = std::chrono::milliseconds;

// Generous: the machine may be busy and the build sanitized.
const Millis kWait(10000);

// The final agent's hysteretic layer with an empty task mask.
class ReactiveAgent : public HystereticAgent {
public:
    using HystereticAgent::HystereticAgent;
    const int* TaskMask() const override { return nullptr; }
    int TaskMaskSize() const override { return 0; }
    SensorThread& receiver() { return sensorThread; }
    void sendRaw(const char* text) { sock.sendMessage(text); }
};

// The tropistic layer on top: its chase runs with the behaviour id as the
// reactive mode.
class ChaserAgent : public TropisticAgent {
public:
    using TropisticAgent::TropisticAgent;
    SensorThread& receiver() { return sensorThread; }
    CycleCondition& cycle() { return newCycle; }
};

// Everything the agent sent before the marker it sends now.
template <typename Agent>
std::vector<std::string> settled(ScriptedServer& server, Agent& agent)
{
    static int markers = 0;
    const std::string marker = "(marker " + std::to_string(++markers) + ")";
    agent.sendRaw(marker.c_str());
    return commandsSentUpTo(server, marker);
}

// The server sends text and the agent's receiving path takes it in.
template <typename Agent>
void deliver(ServerLink& link, Agent& agent, const std::string& text)
{
    link.server.at(Millis(0), text);
    agent.receiver().receiveOnce();
}

std::string bodyReport(int time, int stamina = 8000)
{
    std::string text = ScriptedServer::bodyReport(time);
    const std::string fresh = "(stamina 8000 1)";
    text.replace(text.find(fresh), fresh.size(), "(stamina " + std::to_string(stamina) + " 1)");
    return text;
}

// --- The goalie's catch --------------------------------------------------------

struct CatchCase {
    const char* name;
    const char* playMode;
    const char* ball;
    bool catches;
};

void PrintTo(const CatchCase& c, std::ostream* os)
{
    *os << c.name;
}

class GoalieCatch : public ::testing::TestWithParam<CatchCase> {};

TEST_P(GoalieCatch, CatchesACloseBallInItsAreaDuringPlay)
{
    const CatchCase& c = GetParam();
    ServerLink link("(init l 1 before_kick_off)");  // uniform number 1: formation position 16
    ReactiveAgent agent(&link.params);
    HystereticAgent::resetStatics();

    deliver(link, agent, std::string("(hear 20 referee ") + c.playMode + ")");
    deliver(link, agent, bodyReport(21));
    deliver(link, agent, std::string("(see 21 ") + c.ball + ")");

    const std::vector<std::string> sent = settled(link.server, agent);
    const bool caught = std::find(sent.begin(), sent.end(), "(catch -12.000)") != sent.end();
    EXPECT_EQ(c.catches, caught);
    for (const std::string& t : sent) {
        if (t != "(catch -12.000)") {
            EXPECT_EQ(std::string::npos, t.find("catch")) << t;
        }
    }
}

INSTANTIATE_TEST_SUITE_P(
    Reactions, GoalieCatch,
    ::testing::Values(CatchCase{"PlayOn", "play_on", "((b) 1.5 -12)", true},
                      CatchCase{"AtTwoMetres", "play_on", "((b) 2.0 -12)", false},
                      CatchCase{"BeforeKickOff", "before_kick_off", "((b) 1.5 -12)", false},
                      CatchCase{"KickOff", "kick_off_r", "((b) 1.5 -12)", false}),
    [](const ::testing::TestParamInfo<CatchCase>& info) { return std::string(info.param.name); });

// --- The chaser's plan, one command per cycle ----------------------------------

// One turn of the dispatch loop on a thread of its own, waiting for a body
// report once the constructor is done (a report given earlier wakes nothing).
class Dispatcher {
public:
    explicit Dispatcher(ChaserAgent& agent)
        : _agent(agent), _thread([this, &agent] {
              agent.dispatchOnce();
              _done = true;
          })
    {
        for (int waited = 0; agent.cycle().waiters() == 0 && waited < 5000; waited++)
            std::this_thread::sleep_for(Millis(1));
    }
    // A turn that the test's report did not end is ended by more reports,
    // so that the test fails rather than hangs.
    ~Dispatcher()
    {
        for (int waited = 0; !_done && waited < 10000; waited++)
            std::this_thread::sleep_for(Millis(1));
        if (!_done)
            ADD_FAILURE() << "the dispatch loop did not wake";
        while (!_done) {
            _agent.cycle().signalBody();
            std::this_thread::sleep_for(Millis(2));
        }
        _thread.join();
    }

private:
    ChaserAgent& _agent;
    std::atomic<bool> _done{false};
    std::thread _thread;
};

TEST(ChaserPlan, TheTurnAndTheDashesGoOutOnePerBodyReport)
{
    ServerLink link;
    link.params.behaviour = TropisticAgent::MODE_CHASE;
    ChaserAgent agent(&link.params);
    TropisticAgent::resetStatics();

    deliver(link, agent, "(hear 1 referee play_on)");
    deliver(link, agent, "(see 1 ((b) 10 30))");

    const std::vector<std::string> plan = {"(turn 30.000)", "(dash 100.000)", "(dash 100.000)",
                                           "(dash 100.000)"};
    for (size_t cycle = 1; cycle <= plan.size() + 1; cycle++) {
        {
            Dispatcher dispatcher(agent);
            deliver(link, agent, bodyReport(static_cast<int>(cycle) + 1));
        }
        const size_t expected = std::min(cycle, plan.size());
        ASSERT_TRUE(link.server.waitFor(
            [&] { return commandsSent(link.server).size() >= expected; }, kWait))
            << cycle;
        // Nothing more than one command per report, and none once the plan
        // is spent.
        std::this_thread::sleep_for(Millis(20));
        EXPECT_EQ(std::vector<std::string>(plan.begin(), plan.begin() + expected),
                  commandsSent(link.server))
            << cycle;
    }

    // Each command left after the body report that released it.
    std::vector<ScriptedServer::Clock::time_point> reports;
    for (const ScriptedServer::Datagram& d : link.server.sent())
        if (d.text.rfind("(sense_body", 0) == 0)
            reports.push_back(d.at);
    std::vector<ScriptedServer::Clock::time_point> commands;
    for (const ScriptedServer::Datagram& d : link.server.received())
        if (!isHandshakeOrMarker(d.text))
            commands.push_back(d.at);
    ASSERT_EQ(plan.size() + 1, reports.size());
    ASSERT_EQ(plan.size(), commands.size());
    for (size_t i = 0; i < commands.size(); i++) {
        EXPECT_GT(commands[i], reports[i]) << i;
        EXPECT_LT(commands[i], reports[i + 1]) << i;
    }
}

// --- The end of the game ---------------------------------------------------------

// In process: the child of the death test receives the referee's word through
// its socket from the parent's scripted server, which records the goodbye.
TEST(GameEnd, TimeOverHeardThroughTheSocketEndsTheAgent)
{
    GTEST_FLAG_SET(death_test_style, "fast");
    ServerLink link("(init l 2 play_on)");
    link.server.setParameters({"(server_param (goal_width 14.02))"});
    link.server.at(Millis(0), "(hear 300 referee time_over)");
    EXPECT_EXIT(
        {
            ReactiveAgent agent(&link.params);
            // The parameter message, then the referee's word.
            agent.receiver().receiveOnce();
            agent.receiver().receiveOnce();
            std::exit(7);
        },
        ::testing::ExitedWithCode(0), "");
    EXPECT_TRUE(link.server.waitFor(
        [&] {
            const std::vector<std::string> sent = commandsSent(link.server);
            return std::find(sent.begin(), sent.end(), "(bye)") != sent.end();
        },
        kWait));
}

// The real programs.
TEST(GameEndProgram, TimeOverSaysByeAndEndsWithStatusZero)
{
    for (const char* program : {PLAYER_BIN, PLAYER_DYN_BIN}) {
        ScriptedServer server;
        ASSERT_TRUE(server.ok());
        server.setParameters(ScriptedServer::parameterMessages("player_left.txt"));
        server.bodyReports(Millis(300), 5);
        server.at(Millis(400), "(hear 0 referee play_on)");
        server.at(Millis(900), "(hear 300 referee time_over)");
        ChildProcess child;
        ASSERT_TRUE(child.start(
            program, {"-s", "127.0.0.1", "-f", "433", "-p", std::to_string(server.port())},
            SOURCE_DIR));
        const ProcessResult result = child.finish(15.0);
        EXPECT_TRUE(result.exited) << program << "\n" << result.out << result.err;
        EXPECT_EQ(0, result.exitStatus) << program;
        // The process may end before the server has taken the datagram in.
        EXPECT_TRUE(server.waitFor(
            [&] {
                const std::vector<std::string> sent = commandsSent(server);
                return std::find(sent.begin(), sent.end(), "(bye)") != sent.end();
            },
            kWait))
            << program;
    }
}

// The goalie program catches the close ball and leaves the farther one.
TEST(GoalieCatchProgram, CatchesACloseBallDuringPlay)
{
    for (const char* program : {PLAYER_BIN, PLAYER_DYN_BIN}) {
        ScriptedServer server;
        ASSERT_TRUE(server.ok());
        server.setReply("(init l 1 before_kick_off)");
        server.setParameters(ScriptedServer::parameterMessages("goalie_left.txt"));
        server.bodyReports(Millis(300), 30);
        server.at(Millis(450), "(hear 10 referee play_on)");
        // The goalie stands at (-50, 0) facing the opponent goal, so that it
        // and the ball lie in its penalty area.
        server.at(Millis(550), "(see 11 ((f c) 50 0) ((l r) 102.5 90) ((b) 2.5 33))");
        server.at(Millis(750), "(see 13 ((f c) 50 0) ((l r) 102.5 90) ((b) 1.5 -12))");
        ChildProcess child;
        ASSERT_TRUE(child.start(
            program, {"-s", "127.0.0.1", "-f", "433", "-g", "-p", std::to_string(server.port())},
            SOURCE_DIR));
        EXPECT_TRUE(server.waitFor(
            [&] {
                const std::vector<std::string> sent = commandsSent(server);
                return std::find(sent.begin(), sent.end(), "(catch -12.000)") != sent.end();
            },
            kWait))
            << program << "\n"
            << child.stdoutText() << child.stderrText();
        for (const std::string& t : commandsSent(server)) {
            EXPECT_NE("(catch 33.000)", t) << program;
        }
    }
}

// --- The stamina report ------------------------------------------------------------

struct TiredCase {
    const char* name;
    int stamina;
    bool says;
};

void PrintTo(const TiredCase& c, std::ostream* os)
{
    *os << c.name;
}

class StaminaReportE2E : public ::testing::TestWithParam<TiredCase> {};

TEST_P(StaminaReportE2E, ATiredPlayerSaysItsStaminaWhenPlayStops)
{
    const TiredCase& c = GetParam();
    ServerLink link("(init l 2 before_kick_off)");
    ReactiveAgent agent(&link.params);
    HystereticAgent::resetStatics();

    deliver(link, agent, "(hear 50 referee play_on)");
    deliver(link, agent, bodyReport(60, c.stamina));
    const std::vector<std::string> duringPlay = settled(link.server, agent);
    EXPECT_TRUE(duringPlay.empty());

    deliver(link, agent, "(hear 61 referee kick_in_r)");
    const std::string say =
        std::string("(say ") + HystereticAgent::encodeStamina(c.stamina).c_str() + ")";
    const std::vector<std::string> expected =
        c.says ? std::vector<std::string>{say} : std::vector<std::string>{};
    EXPECT_EQ(expected, settled(link.server, agent));
    if (c.says) {
        EXPECT_EQ(0u, say.rfind("(say -g", 0));
    }
}

INSTANTIATE_TEST_SUITE_P(Reactions, StaminaReportE2E,
                         ::testing::Values(TiredCase{"Tired", 960, true},
                                           TiredCase{"Fresh", 8000, false}),
                         [](const ::testing::TestParamInfo<TiredCase>& info) {
                             return std::string(info.param.name);
                         });

// The player program says its stamina when play stops while it is tired.
TEST(StaminaReportProgram, ATiredPlayerSaysItsStaminaWhenPlayStops)
{
    for (const char* program : {PLAYER_BIN, PLAYER_DYN_BIN}) {
        ScriptedServer server;
        ASSERT_TRUE(server.ok());
        server.setParameters(ScriptedServer::parameterMessages("player_left.txt"));
        for (int i = 0; i < 20; i++)
            server.at(Millis(300 + 100 * i), bodyReport(i, 960));
        server.at(Millis(450), "(hear 1 referee play_on)");
        server.at(Millis(850), "(hear 5 referee kick_in_r)");
        ChildProcess child;
        ASSERT_TRUE(child.start(
            program, {"-s", "127.0.0.1", "-f", "433", "-p", std::to_string(server.port())},
            SOURCE_DIR));
        const std::string say =
            std::string("(say ") + HystereticAgent::encodeStamina(960).c_str() + ")";
        EXPECT_TRUE(server.waitFor(
            [&] {
                const std::vector<std::string> sent = commandsSent(server);
                return std::find(sent.begin(), sent.end(), say) != sent.end();
            },
            kWait))
            << program << "\n"
            << child.stdoutText() << child.stderrText();
    }
}

}  // namespace
