/*
 * These tests check the agent's receiving side, its dispatch loop and its helpers against loopback
 * sockets and a scripted server. The receiving thread's routing is fed real datagrams and watched
 * through a sensor that records each parsed text together with the count of body-report signals so
 * far. The situated layer's Parse is checked for the order of its virtual hooks per message kind,
 * through an agent that records each call. The dispatch loop runs one turn on its own thread,
 * woken by body reports that the test's main thread receives in place of the receiving thread.
 * Sleep, the opponent lookup and the per-opponent tactics settings close the file.
 */
#include "situatedagent.h"

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <csignal>
#include <pthread.h>
#include <chrono>
#include <cstring>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "clockworkagent.h"
#include "process.h"
#include "scripted_server.h"
#include "server_link.h"
#include "udp_socket.h"
#include "tvkconfig.h"
#include "param_names.h"

namespace {

using Millis = std::chrono::milliseconds;
using Clock = std::chrono::steady_clock;

// Polls condition until it holds or a generous time has passed.
template <typename Condition>
bool eventually(Condition condition, Millis timeout = Millis(5000))
{
    const Clock::time_point deadline = Clock::now() + timeout;
    // The condition is checked before each 2 ms sleep, and polling gives up only once the deadline
    // has passed, so a condition that already holds returns at once.
    while (!condition()) {
        if (Clock::now() > deadline)
            return false;
        std::this_thread::sleep_for(Millis(2));
    }
    return true;
}

// ---------------------------------------------------------------------------
// The receiving thread's routing, fed through a real socket.

// Records every message handed to parse, with the number of body reports
// signalled by then.
class RecordingSensor : public Sensor {
public:
    // The cycle is only read, for its signal count; the sensor neither owns nor changes it.
    explicit RecordingSensor(CycleCondition* cycle) : _cycle(cycle) {}

    // This runs on the receiving thread while the test thread reads the vectors, hence the mutex.
    // The signal count taken here shows whether a body report was signalled before its own parse.
    int parse(const String& msg) override
    {
        std::lock_guard<std::mutex> lock(_mutex);
        _texts.push_back(msg.c_str());
        _signals.push_back(_cycle->signalCount());
        return 1;
    }
    // The remaining hooks do nothing, so parse is the only call observed.
    void newData() override {}
    void idle() override {}
    void seeFlag(Flag&) override {}
    void seeGoal(Goal&) override {}
    void seeLine(Line&) override {}
    void seeBall(Ball&) override {}
    void seePlayer(Player&) override {}
    void hearMessage(const String&) override {}
    void hearReferee(const String&) override {}

    // This returns a copy taken under the lock, so the caller can compare it while parsing goes
    // on.
    std::vector<std::string> texts()
    {
        std::lock_guard<std::mutex> lock(_mutex);
        return _texts;
    }
    std::vector<unsigned long> signals()
    {
        std::lock_guard<std::mutex> lock(_mutex);
        return _signals;
    }

private:
    CycleCondition* _cycle;
    std::mutex _mutex;
    std::vector<std::string> _texts;
    std::vector<unsigned long> _signals;
};

class RouterTest : public ::testing::Test {
protected:
    // Members are built in declaration order (peer, socket, cycle, sensor, receiver), so every
    // pointer handed to sensor and receiver refers to an object already built.
    RouterTest() : sensor(&cycle), receiver(&sensor, &socket, &cycle)
    {
        // The socket is connected to the peer, whose datagrams it then receives on its local port.
        socket.initConnection("127.0.0.1", peer.port());
    }

    // Puts every datagram into the socket before anything is received, so
    // that they arrive together.
    void deliver(const std::vector<std::string>& datagrams)
    {
        for (const std::string& d : datagrams)
            peer.send(socket.localPort(), d);
        // This waits until the socket reports data ready, so the receiver finds the datagrams
        // queued together rather than arriving one at a time.
        ASSERT_TRUE(eventually([&] { return socket.Poll() == 1; }));
    }

    LoopbackPeer peer;
    Socket socket;
    CycleCondition cycle;
    RecordingSensor sensor;
    SensorThread receiver;
};

// signalsAtParse holds, for each parsed text, the body-report signals counted when it was parsed;
// out is the expected stdout.
struct RouteCase {
    const char* name;
    std::vector<std::string> datagrams;
    std::vector<std::string> parsed;
    std::vector<unsigned long> signalsAtParse;
    std::string out;
};

void PrintTo(const RouteCase& c, std::ostream* os)
{
    *os << c.name;
}

class Routing : public RouterTest, public ::testing::WithParamInterface<RouteCase> {};

TEST_P(Routing, ParsesAtOnceOrHoldsTheNewest)
{
    const RouteCase& c = GetParam();
    deliver(c.datagrams);
    ::testing::internal::CaptureStdout();
    // There is one receiveOnce per datagram sent. The final Poll of 0 shows that held, dropped and
    // parsed datagrams were all taken from the socket.
    for (size_t i = 0; i < c.datagrams.size(); i++)
        receiver.receiveOnce();
    EXPECT_EQ(c.out, ::testing::internal::GetCapturedStdout());
    EXPECT_EQ(c.parsed, sensor.texts());
    EXPECT_EQ(c.signalsAtParse, sensor.signals());
    EXPECT_EQ(0, socket.Poll());
}

// A hear or a notice is parsed at once, while visuals and body reports are held and only the
// newest of each is parsed, the body report ahead of the visual. A body report signals the cycle
// before its parse, and two reports give one signal. Warnings and errors print a line each before
// parsing. Datagrams shorter than four characters never reach parse.
INSTANTIATE_TEST_SUITE_P(
    SensorThread, Routing,
    ::testing::Values(
        RouteCase{"HearIsParsedWhileAVisualIsHeld",
                  {"(see 1 ((b) 1 2))", "(hear 1 referee play_on)"},
                  {"(hear 1 referee play_on)", "(see 1 ((b) 1 2))"},
                  {0, 0},
                  ""},
        // The body report is parsed first, after its signal.
        RouteCase{"BodyBeforeVisual",
                  {"(see 1 ((b) 1 2))", "(sense_body 1 (view_mode high normal))"},
                  {"(sense_body 1 (view_mode high normal))", "(see 1 ((b) 1 2))"},
                  {1, 1},
                  ""},
        RouteCase{"NewestVisualOnly",
                  {"(see 1 ((b) 1 2))", "(see 2 ((b) 3 4))"},
                  {"(see 2 ((b) 3 4))"},
                  {0},
                  ""},
        RouteCase{"NewestCoachVisualOnly",
                  {"(see_global 1)", "(see_global 2)"},
                  {"(see_global 2)"},
                  {0},
                  ""},
        RouteCase{"NewestBodyOnlyAndOneSignal",
                  {"(sense_body 1)", "(sense_body 2)"},
                  {"(sense_body 2)"},
                  {1},
                  ""},
        RouteCase{"NoticesAreParsedAtOnceInOrder",
                  {"(sense_body 4)", "(player_type (id 0))", "(change_player_type 2 5)",
                   "(server_param (x 1))", "(ok clang)", "(init l 2 play_on)"},
                  {"(player_type (id 0))", "(change_player_type 2 5)", "(server_param (x 1))",
                   "(ok clang)", "(init l 2 play_on)", "(sense_body 4)"},
                  {0, 0, 0, 0, 0, 1},
                  ""},
        RouteCase{"WarningsAndErrorsAreWrittenThenParsed",
                  {"(warning moving_to_opponent_field)", "(error illegal_command_form)"},
                  {"(warning moving_to_opponent_field)", "(error illegal_command_form)"},
                  {0, 0},
                  "(warning moving_to_opponent_field)\n(error illegal_command_form)\n"},
        // Nothing of fewer than four characters is a server message.
        RouteCase{"ShortDatagramsAreDropped", {"", "(", "(h", "(ok", "(ok)"}, {"(ok)"}, {0}, ""}),
    [](const ::testing::TestParamInfo<RouteCase>& info) { return std::string(info.param.name); });

TEST_F(RouterTest, AnEmptyDatagramIsDropped)
{
    // The empty datagram and the hear take one receiveOnce each, and only the hear reaches parse.
    peer.send(socket.localPort(), "", false);
    peer.send(socket.localPort(), "(hear 0 referee kick_off_l)");
    ASSERT_TRUE(eventually([&] { return socket.Poll() == 1; }));
    receiver.receiveOnce();
    receiver.receiveOnce();
    EXPECT_EQ(std::vector<std::string>{"(hear 0 referee kick_off_l)"}, sensor.texts());
}

// Stops after the datagram it receives once asked to.
class StoppableSensorThread : public SensorThread {
public:
    using SensorThread::SensorThread;
    // The sensor loop reads this on its own thread while the test thread sets it, hence the
    // atomic.
    bool stoppingCondition() override { return stop; }
    std::atomic<bool> stop{false};
};

TEST(SensorThreadTest, RunsOnItsOwnThreadAndSignalsEachBodyReport)
{
    LoopbackPeer peer;
    Socket socket;
    socket.initConnection("127.0.0.1", peer.port());
    CycleCondition cycle;
    RecordingSensor sensor(&cycle);
    StoppableSensorThread thread(&sensor, &socket, &cycle);

    ::testing::internal::CaptureStdout();
    // startSensorLoop prints its own name on stdout when it starts the thread.
    ASSERT_TRUE(thread.startSensorLoop());
    EXPECT_EQ("startSensorLoop ()\n", ::testing::internal::GetCapturedStdout());

    peer.send(socket.localPort(), "(sense_body 1)");
    peer.send(socket.localPort(), "(see 1)");
    ASSERT_TRUE(eventually([&] { return sensor.texts().size() == 2; }));
    EXPECT_EQ((std::vector<std::string>{"(sense_body 1)", "(see 1)"}), sensor.texts());
    // The body report was signalled before it was parsed, so its parse saw a count of 1.
    EXPECT_EQ(1u, sensor.signals()[0]);

    thread.stop = true;
    // The flag is set before this datagram, so the loop ends once it has received it.
    peer.send(socket.localPort(), "(ok stop)");
    ::testing::internal::CaptureStdout();
    thread.waitForSensorLoop();
    EXPECT_EQ("waitForThread ()\n", ::testing::internal::GetCapturedStdout());
    // The closing "(ok stop)" is not a body report, so the count stays at the single report.
    EXPECT_EQ(1u, cycle.signalCount());
}

TEST(SensorThreadDeathTest, AFailedReceiveEndsTheProcess)
{
    // The threadsafe style reruns the test binary for the death statement, which matters because
    // other tests in this file start threads.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    // A receive on a socket that was never connected makes the process exit with code 1 and print
    // that receiving failed.
    EXPECT_EXIT(
        {
            Socket socket;
            CycleCondition cycle;
            RecordingSensor sensor(&cycle);
            SensorThread receiver(&sensor, &socket, &cycle);
            receiver.receiveOnce();  // the socket was never opened
        },
        ::testing::ExitedWithCode(1), "Receiving from the server failed");
}

TEST(SensorThreadDeathTest, ASilentServerEndsTheProcess)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    // Nothing is sent, so no server is needed at that port.
    EXPECT_EXIT(
        {
            Socket socket;
            socket.initConnection("127.0.0.1", 6000);
            socket.setSilenceLimit(200);
            CycleCondition cycle;
            RecordingSensor sensor(&cycle);
            SensorThread receiver(&sensor, &socket, &cycle);
            receiver.receiveOnce();
        },
        ::testing::ExitedWithCode(1),
        "^No message from the server at 127.0.0.1 port 6000 for 0.2 seconds; giving up.\n$");
}

// ---------------------------------------------------------------------------
// The situated layer itself, registered with a loopback server.

using Link = ServerLink;

// Records the virtual operations the situated layer calls.
class RecordingAgent : public ClockWorkAgent {
public:
    using ClockWorkAgent::ClockWorkAgent;

    // Each hook records its name, so the tests can compare the order of the calls Parse makes.
    void idle() override { calls.push_back("idle"); }
    int reason() override
    {
        calls.push_back("reason");
        return -1;
    }
    void checkEnemyId() override { calls.push_back("checkEnemyId"); }
    void seeBall(Ball&) override
    {
        calls.push_back("seeBall");
        // With ballReaction set, seeing a ball clears idleFlag, so the layer skips idle for that
        // visual message.
        if (ballReaction)
            idleFlag = false;
    }
    void seeFlag(Flag&) override { calls.push_back("seeFlag"); }
    void seePlayer(Player&) override { calls.push_back("seePlayer"); }
    void seeLine(Line&) override { calls.push_back("seeLine"); }
    void seeGoal(Goal&) override { calls.push_back("seeGoal"); }
    // Each keep hook deletes the object it is handed, as the base layer does, so nothing leaks
    // under the sanitizer run.
    void processEnvObj(Ball* ball) override
    {
        calls.push_back("keepBall");
        delete ball;
    }
    void processEnvObj(Player* player) override
    {
        calls.push_back("keepPlayer");
        delete player;
    }
    void processEnvObj(Flag* flag) override
    {
        calls.push_back("keepFlag");
        delete flag;
    }
    void processEnvObj(Line* line) override
    {
        calls.push_back("keepLine");
        delete line;
    }
    void processEnvObj(Goal* goal) override
    {
        calls.push_back("keepGoal");
        delete goal;
    }
    void ProcessAudio(String msg, int, int sender, float, long) override
    {
        // Only the sender and the text are recorded; the other arguments are ignored.
        calls.push_back("audio " + std::to_string(sender) + " " + msg.c_str());
    }
    void ProcessBody(BodyInfo* body) override
    {
        // The report's time is recorded, then the report it was handed is deleted.
        calls.push_back("body " + std::to_string(body->time));
        delete body;
    }

    // The dispatch thread's callback.
    void OnSentCmd(String cmd) override
    {
        std::lock_guard<std::mutex> lock(sentMutex);
        sent.push_back(cmd.c_str());
    }
    std::vector<std::string> sentCommands()
    {
        std::lock_guard<std::mutex> lock(sentMutex);
        return sent;
    }

    // These accessors expose the protected receiving thread, cycle condition, opponent id and idle
    // flag to the tests.
    SensorThread& receiver() { return sensorThread; }
    CycleCondition& cycle() { return newCycle; }
    void setEnemyId(int id) { enemyId = id; }
    void setIdleFlag(bool idle) { idleFlag = idle; }

    // calls has no lock because only the thread calling Parse or receiveOnce touches it.
    std::vector<std::string> calls;  // receiving thread only
    bool ballReaction = false;
    std::mutex sentMutex;
    std::vector<std::string> sent;
};

class SituatedAgentTest : public ::testing::Test {
protected:
    // link is declared before agent, so its parameters exist when the agent is built from them.
    SituatedAgentTest() : agent(&link.params) {}

    Link link;
    RecordingAgent agent;
};

struct DispatchCase {
    const char* message;
    int answer;
    std::vector<std::string> calls;
};

void PrintTo(const DispatchCase& c, std::ostream* os)
{
    *os << ::testing::PrintToString(c.message);
}

class MessageDispatch : public SituatedAgentTest,
                        public ::testing::WithParamInterface<DispatchCase> {};

// Parse's output on stdout and stderr is captured and dropped, so only the answer and the calls
// are compared.
TEST_P(MessageDispatch, CallsTheLayersInOrder)
{
    const DispatchCase& c = GetParam();
    ::testing::internal::CaptureStdout();
    ::testing::internal::CaptureStderr();
    int answer = agent.Parse(c.message);
    ::testing::internal::GetCapturedStderr();
    ::testing::internal::GetCapturedStdout();
    EXPECT_EQ(c.answer, answer);
    EXPECT_EQ(c.calls, agent.calls);
}

const std::vector<std::string> AFTER_VISUAL = {"checkEnemyId", "idle", "reason"};

// A visual message calls see then keep for each object, then checkEnemyId, idle and reason; a
// coach visual skips checkEnemyId and idle. A hear reaches ProcessAudio with sender 0, and a body
// report reaches ProcessBody with its time. Notices answer 1 with no hook called. Anything that is
// not a whole known word answers 0. In the third case the unknown object stops the parse and the
// answer is 0, so the second ball is never seen.
INSTANTIATE_TEST_SUITE_P(
    SituatedAgent, MessageDispatch,
    ::testing::Values(
        DispatchCase{
            "(see 5 ((b) 10 20))", 1, {"seeBall", "keepBall", "checkEnemyId", "idle", "reason"}},
        DispatchCase{"(see 5 ((f c) 10 20) ((p \"Beta\" 3) 5 10) ((l r) 30 80) ((g r) 40 5))",
                     1,
                     {"seeFlag", "keepFlag", "seePlayer", "keepPlayer", "seeLine", "keepLine",
                      "seeGoal", "keepGoal", "checkEnemyId", "idle", "reason"}},
        // The steps after a visual message run even when its parse stopped.
        DispatchCase{"(see 5 ((b) 1 2) ((zz) 1 2) ((b) 3 4))",
                     0,
                     {"seeBall", "keepBall", "checkEnemyId", "idle", "reason"}},
        DispatchCase{"(see_global 5 ((b) 1 2 0 0))", 1, {"seeBall", "keepBall", "reason"}},
        DispatchCase{"(hear 3 referee play_on)", 1, {"audio 0 play_on"}},
        DispatchCase{"(sense_body 7 (view_mode high normal) (stamina 8000 1) (speed 0 0) "
                     "(head_angle 0) (kick 0) (dash 0) (turn 0) (say 0) (turn_neck 0) (catch 0) "
                     "(move 0) (change_view 0) (arm (movable 0) (expires 0) (target 0 0) "
                     "(count 0)) (focus (target none) (count 0)) (tackle (expires 0) (count 0)))",
                     1,
                     {"body 7"}},
        DispatchCase{"(server_param (goal_width 14.02))", 1, {}},
        DispatchCase{"(player_param (player_types 18))", 1, {}},
        DispatchCase{"(clang (ver 8 8))", 1, {}}, DispatchCase{"(ok clang (ver 8 8))", 1, {}},
        DispatchCase{"(warning moving_to_opponent_field)", 1, {}},
        DispatchCase{"(error illegal_command_form)", 1, {}},
        DispatchCase{"(change_player_type 3)", 1, {}},
        // Words are compared whole.
        DispatchCase{"(seen 5)", 0, {}}, DispatchCase{"(score 66 1 0)", 0, {}},
        DispatchCase{"hello", 0, {}}, DispatchCase{"", 0, {}}, DispatchCase{"(5 see)", 0, {}},
        DispatchCase{"((see 5))", 0, {}}),
    [](const ::testing::TestParamInfo<DispatchCase>& info) {
        return paramName(info.param.message, info.index);
    });

TEST_F(SituatedAgentTest, AnUnknownMessageIsReportedAndTheAgentGoesOn)
{
    ::testing::internal::CaptureStdout();
    ::testing::internal::CaptureStderr();
    // An unknown message answers 0 and prints PARSE_FAIL on stdout, and the next message is parsed
    // as usual.
    EXPECT_EQ(0, agent.Parse("(score 66 1 0)"));
    std::string err = ::testing::internal::GetCapturedStderr();
    std::string out = ::testing::internal::GetCapturedStdout();
    EXPECT_NE(std::string::npos, out.find("PARSE_FAIL: Received: unknown message type.\n")) << out;
    EXPECT_EQ(1, agent.Parse("(hear 4 referee play_on)"));
}

TEST_F(SituatedAgentTest, AReactionKeepsTheAgentFromIdling)
{
    // Only the first visual has the ball that clears idleFlag; the second, with a flag alone,
    // idles again.
    agent.ballReaction = true;
    agent.Parse("(see 5 ((b) 10 20))");
    EXPECT_EQ((std::vector<std::string>{"seeBall", "keepBall", "checkEnemyId", "reason"}),
              agent.calls);

    // The flag is set anew for every visual message.
    agent.calls.clear();
    agent.Parse("(see 6 ((f c) 10 20))");
    EXPECT_EQ((std::vector<std::string>{"seeFlag", "keepFlag", "checkEnemyId", "idle", "reason"}),
              agent.calls);
}

TEST_F(SituatedAgentTest, RecognitionStopsOnceTheOpponentIdIsSet)
{
    // Both a positive id and -2 count as set, so checkEnemyId is skipped and only idle and reason
    // run.
    for (int id : {3, -2}) {
        agent.setEnemyId(id);
        agent.calls.clear();
        agent.Parse("(see 5)");
        EXPECT_EQ((std::vector<std::string>{"idle", "reason"}), agent.calls) << id;
    }
}

TEST_F(SituatedAgentTest, TheCoachKeepsObjectsWithoutReacting)
{
    // As coach, objects go straight to processEnvObj, with no see hook and no checkEnemyId or
    // idle.
    link.params.coach = true;
    agent.Parse("(see_global 5 ((b) 1 2 0 0) ((p \"Alpha\" 2) 3 4 0 0 10 0))");
    EXPECT_EQ((std::vector<std::string>{"keepBall", "keepPlayer", "reason"}), agent.calls);
}

TEST_F(SituatedAgentTest, TeamNameIsTheRecords)
{
    // The name comes from the parameters that ServerLink supplies.
    EXPECT_STREQ("Alpha", agent.teamName().c_str());
}

// This layer deletes what it is handed; the sanitizer run checks for leaks.
TEST(SituatedAgentObjects, TheBaseLayerDeletesWhatItIsHanded)
{
    Link link;
    ClockWorkAgent agent(&link.params);
    // The base layer answers 1 both for a visual holding every object kind, upper-case ones
    // included, and for a full body report. Whether each object is deleted is left to the leak
    // check.
    EXPECT_EQ(1,
              agent.Parse("(see 12 ((f c) 10 20) ((p \"Beta\" 3) 5 10 0 0 10 20) ((b) 3 4) "
                          "((l r) 30 80) ((g r) 40 5) ((F) 1 2) ((P) 1 2) ((B) 1 2) ((G) 1 2))"));
    EXPECT_EQ(1, agent.Parse("(sense_body 7 (view_mode high normal) (stamina 8000 1) (speed 0 0) "
                             "(head_angle 0) (kick 0) (dash 0) (turn 0) (say 0) (turn_neck 0) "
                             "(catch 0) (move 0) (change_view 0) (arm (movable 0) (expires 0) "
                             "(target 0 0) (count 0)) (focus (target none) (count 0)) "
                             "(tackle (expires 0) (count 0)))"));
}

// ---------------------------------------------------------------------------
// The dispatch loop: the test's main thread plays the receiving thread.

class DispatchTest : public SituatedAgentTest {
protected:
    // Datagrams received by the server from the agent after its handshake.
    std::vector<std::string> commandsAtServer()
    {
        // Texts starting "(init" and the two fixed handshake texts are dropped, leaving only the
        // commands.
        std::vector<std::string> texts;
        for (const ScriptedServer::Datagram& d : link.server.received()) {
            std::string t = d.text;
            if (t.rfind("(init", 0) != 0 && t != "(clang (ver 8 8))" && t != "(ear (off opp))")
                texts.push_back(t);
        }
        return texts;
    }

    bool serverHas(size_t count)
    {
        // This waits up to five seconds because datagrams reach the scripted server
        // asynchronously.
        return link.server.waitFor([&] { return commandsAtServer().size() >= count; },
                                   Millis(5000));
    }

    // The server sends text and the receiving thread takes it in.
    void receive(const std::string& text)
    {
        // The server sends at once. Then one receiveOnce on the test thread parses the text, and
        // signals the cycle if it is a body report.
        link.server.at(Millis(0), text);
        agent.receiver().receiveOnce();
    }
};

// One turn of the dispatch loop on a thread of its own, waiting for a body
// report once the constructor is done.
class Dispatcher {
public:
    // The thread runs a single dispatchOnce and stores its answer. done and dispatched are
    // declared before _thread, so they exist when the thread starts.
    explicit Dispatcher(RecordingAgent& agent)
        : _agent(agent), _thread([this, &agent] {
              dispatched = agent.dispatchOnce();
              done = true;
          })
    {
        // This waits until the thread is blocked on the cycle condition, because a body report
        // received before that would wake nothing, as ReportsWhileTheLoopIsBusyWakeNothing shows.
        EXPECT_TRUE(eventually([&] { return agent.cycle().waiters() == 1; }));
    }
    // Joining in the destructor makes the end of a block wait for the turn to finish.
    ~Dispatcher() { join(); }
    // Waits for the turn to end; one that the test's report did not end is
    // ended by more reports, so that the test fails rather than hangs.
    void join()
    {
        if (!_thread.joinable())
            return;
        // Ten seconds without a wake counts as a failure, after which repeated signals end the
        // turn so that join cannot hang.
        if (!eventually([&] { return done.load(); }, Millis(10000))) {
            ADD_FAILURE() << "the dispatch loop did not wake";
            while (!done) {
                _agent.cycle().signalBody();
                std::this_thread::sleep_for(Millis(2));
            }
        }
        _thread.join();
    }

    std::atomic<bool> done{false};
    std::atomic<bool> dispatched{false};

private:
    RecordingAgent& _agent;
    std::thread _thread;
};

TEST_F(DispatchTest, NothingIsDispatchedWithoutABodyReport)
{
    // Visual and hear messages do not wake the loop, so after 250 ms it is still waiting and
    // nothing has left. Only the body report ends the turn, and the command then reaches the
    // server at its reply port.
    agent.insertCommand("(dash 50.00)");
    Dispatcher dispatcher(agent);
    receive("(see 1 ((b) 10 0))");
    receive("(hear 1 referee play_on)");
    std::this_thread::sleep_for(Millis(250));
    EXPECT_FALSE(dispatcher.done);
    EXPECT_TRUE(agent.sentCommands().empty());
    EXPECT_TRUE(commandsAtServer().empty());

    receive(ScriptedServer::bodyReport(1));
    dispatcher.join();
    EXPECT_TRUE(dispatcher.dispatched);
    EXPECT_EQ(std::vector<std::string>{"(dash 50.00)"}, agent.sentCommands());
    ASSERT_TRUE(serverHas(1));
    EXPECT_EQ(std::vector<std::string>{"(dash 50.00)"}, commandsAtServer());
    EXPECT_EQ(link.server.replyPort(), link.server.received().back().port);
}

TEST_F(DispatchTest, OneCommandPerBodyReport)
{
    // Three commands meet two reports. One command leaves per report, in queue order, and the
    // third stays at the front.
    agent.insertCommand("(turn 30.00)");
    agent.insertCommand("(dash 40.00)");
    agent.insertCommand("(dash 60.00)");
    for (int cycle = 1; cycle <= 2; cycle++) {
        Dispatcher dispatcher(agent);
        receive(ScriptedServer::bodyReport(cycle));
        dispatcher.join();
        EXPECT_TRUE(dispatcher.dispatched);
    }
    ASSERT_TRUE(serverHas(2));
    EXPECT_EQ((std::vector<std::string>{"(turn 30.00)", "(dash 40.00)"}), commandsAtServer());
    EXPECT_EQ((std::vector<std::string>{"(turn 30.00)", "(dash 40.00)"}), agent.sentCommands());
    EXPECT_STREQ("(dash 60.00)", agent.peekCommand().c_str());
}

// Reports that came while the loop was busy elsewhere (sleeping, sending)
// wake nothing: the loop sent that cycle's command already, and the server
// takes one body command per cycle.
TEST_F(DispatchTest, ReportsWhileTheLoopIsBusyWakeNothing)
{
    agent.insertCommand("(dash 10.00)");
    agent.insertCommand("(dash 20.00)");
    // Both reports are signalled before any dispatch waits, so the count reads 2, yet the turn
    // started afterwards still waits for a third report.
    receive(ScriptedServer::bodyReport(1));
    receive(ScriptedServer::bodyReport(2));
    EXPECT_EQ(2u, agent.cycle().signalCount());

    Dispatcher dispatcher(agent);
    std::this_thread::sleep_for(Millis(250));
    EXPECT_FALSE(dispatcher.done);
    EXPECT_TRUE(agent.sentCommands().empty());

    receive(ScriptedServer::bodyReport(3));
    dispatcher.join();
    EXPECT_TRUE(dispatcher.dispatched);
    EXPECT_EQ(std::vector<std::string>{"(dash 10.00)"}, agent.sentCommands());
}

TEST_F(DispatchTest, ASpuriousWakeUpDispatchesNothing)
{
    agent.insertCommand("(dash 50.00)");
    Dispatcher dispatcher(agent);
    CycleCondition& cycle = agent.cycle();
    // A broadcast with no new body report ends the turn: dispatchOnce answers false, no callback
    // runs and the command stays queued.
    bool woke = eventually([&] {
        pthread_mutex_lock(&cycle.mutex);
        pthread_cond_broadcast(&cycle.cond);
        pthread_mutex_unlock(&cycle.mutex);
        return dispatcher.done.load();
    });
    ASSERT_TRUE(woke);
    dispatcher.join();
    EXPECT_FALSE(dispatcher.dispatched);
    EXPECT_TRUE(agent.sentCommands().empty());
    EXPECT_TRUE(agent.PendingCmds());
}

TEST_F(DispatchTest, ADroppedTurnReachesTheCallbackEmptyAndIsNotSent)
{
    // (turn 0.00) is dropped: the callback gets an empty command and nothing is sent for that
    // cycle, while the next report sends the dash.
    agent.insertCommand("(turn 0.00)");
    agent.insertCommand("(dash 10.00)");
    {
        Dispatcher dispatcher(agent);
        receive(ScriptedServer::bodyReport(1));
    }
    EXPECT_EQ(std::vector<std::string>{""}, agent.sentCommands());
    {
        Dispatcher dispatcher(agent);
        receive(ScriptedServer::bodyReport(2));
    }
    EXPECT_EQ((std::vector<std::string>{"", "(dash 10.00)"}), agent.sentCommands());
    ASSERT_TRUE(serverHas(1));
    // The pause gives a stray datagram time to arrive before the check that only the dash reached
    // the server.
    std::this_thread::sleep_for(Millis(100));
    EXPECT_EQ(std::vector<std::string>{"(dash 10.00)"}, commandsAtServer());
}

TEST_F(DispatchTest, AnEmptyQueueStillReachesTheCallback)
{
    {
        Dispatcher dispatcher(agent);
        // With nothing queued, the turn still calls the callback, with an empty command, and sends
        // nothing.
        receive(ScriptedServer::bodyReport(1));
    }
    EXPECT_EQ(std::vector<std::string>{""}, agent.sentCommands());
    std::this_thread::sleep_for(Millis(100));
    EXPECT_TRUE(commandsAtServer().empty());
}

// ---------------------------------------------------------------------------
// Sleep

TEST(SleepTest, SleepsAtLeastTheTimeAsked)
{
    // Sleep answers 0 once the whole time has passed, and Sleep(30) lasts at least 30 ms.
    EXPECT_EQ(0, Sleep(0));
    Clock::time_point start = Clock::now();
    EXPECT_EQ(0, Sleep(30));
    EXPECT_GE(Clock::now() - start, Millis(30));
}

void ignoreSignal(int) {}

TEST(SleepTest, ASignalCutsTheSleepShortAndTheRestIsAnswered)
{
    // sa_flags stays zero, so SA_RESTART is not set and the signal interrupts the sleep instead of
    // resuming it. The handler does nothing, and the previous action is restored afterwards.
    struct sigaction action {};
    struct sigaction previous {};
    action.sa_handler = ignoreSignal;
    sigemptyset(&action.sa_mask);
    sigaction(SIGUSR1, &action, &previous);

    // pthread_kill aims the signal at this thread, the one sleeping, rather than at any thread of
    // the process.
    pthread_t sleeper = pthread_self();
    std::thread waker([sleeper] {
        std::this_thread::sleep_for(Millis(100));
        pthread_kill(sleeper, SIGUSR1);
    });
    long rest = Sleep(10000);
    waker.join();
    sigaction(SIGUSR1, &previous, nullptr);

    // The answer is the time left: more than 0 and less than the 10000 ms asked for, since the
    // signal came after about 100 ms.
    EXPECT_GT(rest, 0);
    EXPECT_LT(rest, 10000);
}

TEST(SleepDeathTest, AnImpossibleSleepStopsTheProcess)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    // A negative time kills the process with a message naming nanosleep and the source file.
    EXPECT_DEATH(Sleep(-5), "nanosleep: .*src/situatedagent.cpp");
}

// ---------------------------------------------------------------------------
// The opponent table

struct EnemyCase {
    const char* name;
    int row;
};

void PrintTo(const EnemyCase& c, std::ostream* os)
{
    *os << c.name;
}

class EnemyLookup : public ::testing::TestWithParam<EnemyCase> {};

TEST_P(EnemyLookup, FindsTheFirstRowWithAFragment)
{
    // getEnemyId answers the first row whose fragment occurs in the name, or -1 if none does. A
    // fragment may sit anywhere in the name, and matching is case-sensitive, so the lower-case
    // name matches only because row 0 also holds a lower-case fragment.
    EXPECT_EQ(GetParam().row, SituatedAgent::getEnemyId(GetParam().name));
}

INSTANTIATE_TEST_SUITE_P(SituatedAgent, EnemyLookup,
                         ::testing::Values(EnemyCase{"Quorvik", 0}, EnemyCase{"FC_QUORVIK_2", 0},
                                           EnemyCase{"quorvik", 0}, EnemyCase{"Pindlewhisk", 38},
                                           EnemyCase{"Karrowgate", 14},
                                           // Two rows' fragments: the lower row wins.
                                           EnemyCase{"Pindlewhisk-Lindmoor", 1},
                                           // Fragments are compared case-sensitively.
                                           EnemyCase{"qUORVIK", -1},
                                           // The trace teams and our own default name are unknown.
                                           EnemyCase{"Alpha", -1}, EnemyCase{"Beta", -1},
                                           EnemyCase{"Gamma", -1}, EnemyCase{"Tarvenik2003", -1},
                                           EnemyCase{"", -1}),
                         [](const ::testing::TestParamInfo<EnemyCase>& info) {
                             return paramName(info.param.name, info.index);
                         });

// An empty fragment would match every opponent, and a fragment inside
// another row's would take that row's opponents.
TEST(EnemyTable, EveryFragmentIsFoundInItsOwnRow)
{
    // Each row holds three fragments, read as knownEnemies[row][0] to [2]. Each must be non-empty
    // and must look up to its own row.
    for (int row = 0; row < KNOWN_ENEMY_ROWS; row++) {
        for (int i = 0; i < 3; i++) {
            const String& fragment = knownEnemies[row][i];
            ASSERT_GT(fragment.length(), 0) << row;
            EXPECT_EQ(row, SituatedAgent::getEnemyId(fragment)) << fragment.c_str();
        }
    }
}

class EnemyParams : public ::testing::Test {
protected:
    // The nine tactics globals are saved here and restored by the destructor, so no test leaves
    // its settings behind for another.
    EnemyParams()
        : aggression(AGGRESSION),
          defence(DEFENCE),
          shortPress(SHORT_PRESS),
          longPress(LONG_PRESS),
          shootingDist(SHOOTING_DIST),
          passStop(PASS_STOP),
          wideAttack(WIDE_ATTACK),
          anticipation(ANTICIPATION),
          extraDelay(EXTRA_DELAY)
    {
    }
    ~EnemyParams() override
    {
        AGGRESSION = aggression;
        DEFENCE = defence;
        SHORT_PRESS = shortPress;
        LONG_PRESS = longPress;
        SHOOTING_DIST = shootingDist;
        PASS_STOP = passStop;
        WIDE_ATTACK = wideAttack;
        ANTICIPATION = anticipation;
        EXTRA_DELAY = extraDelay;
    }

    // No row sets the value 9, so any global that a call leaves unchanged still reads 9.
    void scramble()
    {
        AGGRESSION = 9;
        DEFENCE = 9;
        SHORT_PRESS = 9;
        LONG_PRESS = 9;
        SHOOTING_DIST = 9;
        PASS_STOP = 9;
        WIDE_ATTACK = 9;
        ANTICIPATION = 9;
        EXTRA_DELAY = 9;
    }

    double aggression;
    int defence;
    double shortPress;
    double longPress;
    double shootingDist;
    double passStop;
    int wideAttack;
    int anticipation;
    int extraDelay;
};

TEST_F(EnemyParams, EachRowSetsTheTactics)
{
    for (int row = 0; row < KNOWN_ENEMY_ROWS; row++) {
        scramble();
        SituatedAgent::setEnemyParam(row);
        // Rows 12 to 15 set both presses to 0 and every other row sets them to 30; the remaining
        // settings are the same for all rows.
        const double press = (row >= 12 && row <= 15) ? 0.0 : 30.0;
        EXPECT_EQ(0.0, AGGRESSION) << row;
        EXPECT_EQ(0, DEFENCE) << row;
        EXPECT_EQ(press, SHORT_PRESS) << row;
        EXPECT_EQ(press, LONG_PRESS) << row;
        EXPECT_EQ(8.0, SHOOTING_DIST) << row;
        EXPECT_EQ(2.5, PASS_STOP) << row;
        EXPECT_EQ(0, WIDE_ATTACK) << row;
        EXPECT_EQ(0, ANTICIPATION) << row;
        EXPECT_EQ(0, EXTRA_DELAY) << row;
    }
}

TEST_F(EnemyParams, RowsOutsideTheTableChangeNothing)
{
    // Rows below 0, or from KNOWN_ENEMY_ROWS up, leave all nine globals as scramble set them.
    for (int row : {-2, -1, KNOWN_ENEMY_ROWS, 1000}) {
        scramble();
        SituatedAgent::setEnemyParam(row);
        EXPECT_EQ(9.0, AGGRESSION);
        EXPECT_EQ(9, DEFENCE);
        EXPECT_EQ(9.0, SHORT_PRESS);
        EXPECT_EQ(9.0, LONG_PRESS);
        EXPECT_EQ(9.0, SHOOTING_DIST);
        EXPECT_EQ(9.0, PASS_STOP);
        EXPECT_EQ(9, WIDE_ATTACK);
        EXPECT_EQ(9, ANTICIPATION);
        EXPECT_EQ(9, EXTRA_DELAY);
    }
}

}  // namespace
