// Datagrams that reach the agent twice: the receiving thread drops the copy
// of a body report or visual message by its text and its arrival (as the
// kernel stamped it), keeps a message the server sent again, and a player
// whose every datagram comes twice brings its view into step and counts each
// cycle once, as without copies.
#include "sensorthread.h"

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include "domainagent.h"
#include "server_link.h"
#include "udp_socket.h"
#include "view_pace.h"
#include "wm_fixture.h"

namespace {

using Millis = std::chrono::milliseconds;
using Clock = std::chrono::steady_clock;

// --- What a copy is -----------------------------------------------------------

struct Arrival {
    const char* text;
    long long atUs;
    bool copy;
};

struct CopyCase {
    const char* name;
    std::vector<Arrival> arrivals;
};

const char* const kSee = "(see 12 ((b) 3 -9 0 0))";
const char* const kBody = "(sense_body 0 (view_mode high normal) (stamina 8000 1))";

TEST(CopyFilter, DropsARepeatThatFollowsAtOnceAndKeepsWhatTheServerSentAgain)
{
    const CopyCase cases[] = {
        {"VisualCopy", {{kSee, 0, false}, {kSee, 1000, true}}},
        // Two visual messages of one cycle with the same text, 37.5 ms apart
        // as the server sends them, or brought closer on the way.
        {"SameVisualOfTheServer", {{kSee, 0, false}, {kSee, 37500, false}, {kSee, 60000, false}}},
        {"SameVisualBroughtCloser", {{kSee, 0, false}, {kSee, 15000, false}}},
        {"OtherVisual", {{kSee, 0, false}, {"(see 12 ((b) 3 -8 0 0))", 500, false}}},
        // The copies of a body report and a visual message that left
        // together come after both.
        {"Interleaved",
         {{kBody, 0, false}, {kSee, 200, false}, {kBody, 1200, true}, {kSee, 1400, true}}},
        {"ThreeOfOne", {{kSee, 0, false}, {kSee, 1000, true}, {kSee, 2000, true}}},
        // A slow copy of a body report is still one: the next comes a cycle on.
        {"BodyCopy", {{kBody, 0, false}, {kBody, 30000, true}}},
        // While the clock stands, body reports repeat their text every cycle.
        {"BodyOfTheNextCycle", {{kBody, 0, false}, {kBody, 100000, false}, {kBody, 101000, true}}},
        // A copy is compared with the message it copies, not with a copy.
        {"CopyOfACopyLater", {{kSee, 0, false}, {kSee, 8000, true}, {kSee, 16000, false}}},
        // Hear messages and notices are never copies.
        {"HearRepeats",
         {{"(hear 3 referee play_on)", 0, false}, {"(hear 3 referee play_on)", 100, false}}},
        {"Notices", {{"(ok clang)", 0, false}, {"(ok clang)", 100, false}}},
        {"Short", {{"(h", 0, false}, {"(h", 100, false}}},
        // A clock that went back proves nothing.
        {"ClockBack", {{kSee, 50000, false}, {kSee, 49000, false}}},
    };
    for (const CopyCase& c : cases) {
        CopyFilter filter;
        for (size_t i = 0; i < c.arrivals.size(); ++i) {
            const Arrival& a = c.arrivals[i];
            EXPECT_EQ(a.copy, filter.isCopy(String(a.text), a.atUs)) << c.name << " #" << i;
        }
    }
}

// --- Arrival stamps -----------------------------------------------------------

// Microseconds of the real-time clock, as the kernel stamps arrivals.
long long nowUs()
{
    return std::chrono::duration_cast<std::chrono::microseconds>(
               std::chrono::system_clock::now().time_since_epoch())
        .count();
}

// The kernel turns arrival stamps on a little after a process first asks for
// them (until then a datagram is stamped when it is read): waits, bounded,
// until a datagram read well after it came carries its arrival.
bool stampsArrivals(const LoopbackPeer& peer, Socket& socket)
{
    const Clock::time_point deadline = Clock::now() + std::chrono::seconds(5);
    String text;
    while (Clock::now() < deadline) {
        peer.send(socket.localPort(), "(ok warm-up)");
        std::this_thread::sleep_for(Millis(30));
        if (socket.receiveMessage(&text) > 0 && nowUs() - socket.lastArrivalUs() >= 20000)
            return true;
    }
    return false;
}

// The stamps tell when the datagrams came, not when they were read: two
// sent apart and read together lie apart, two sent together and read apart
// lie together.
TEST(ArrivalStamps, AreTheArrivalNotTheReading)
{
    LoopbackPeer peer;
    Socket socket;
    ASSERT_EQ(1, socket.initConnection("127.0.0.1", peer.port()));
    ASSERT_TRUE(stampsArrivals(peer, socket));
    String text;

    peer.send(socket.localPort(), "(ok first)");
    std::this_thread::sleep_for(Millis(60));
    peer.send(socket.localPort(), "(ok second)");
    ASSERT_GT(socket.receiveMessage(&text), 0);
    const long long first = socket.lastArrivalUs();
    ASSERT_GT(socket.receiveMessage(&text), 0);
    EXPECT_GE(socket.lastArrivalUs() - first, 50000);

    peer.send(socket.localPort(), "(ok third)");
    peer.send(socket.localPort(), "(ok fourth)");
    std::this_thread::sleep_for(Millis(20));
    ASSERT_GT(socket.receiveMessage(&text), 0);
    const long long third = socket.lastArrivalUs();
    std::this_thread::sleep_for(Millis(60));
    ASSERT_GT(socket.receiveMessage(&text), 0);
    EXPECT_EQ(String("(ok fourth)"), text);
    EXPECT_LT(socket.lastArrivalUs() - third, 40000);
}

// --- A player whose every datagram comes twice ----------------------------------

class DoubledAgent : public DomainAgent {
public:
    using DomainAgent::DomainAgent;
    using DomainAgent::viewSynchronised;

    int _decision() override { return -1; }
    SensorThread& receiver() { return sensorThread; }
    CycleCondition& cycle() { return newCycle; }
};

AgentParameters* withFormation(ServerLink& link)
{
    fillFormationTables(link.params);
    return &link.params;
}

// The server's script with every datagram sent twice, the copy 1 ms after
// its original: body reports from time 1 and the narrow low view's visual
// messages, those of one cycle all of the same text.
void doubledScript(ScriptedServer& server, Millis start, int cycles)
{
    for (int k = 0; k < cycles; ++k) {
        const Millis cycleStart = start + Millis(100 * k);
        std::vector<std::pair<Millis, std::string>> texts;
        texts.emplace_back(cycleStart, ScriptedServer::bodyReport(k + 1));
        for (int i = 0; i < seesInCycle(ViewMode::narrowLow(), k); ++i)
            texts.emplace_back(cycleStart + seeOffset(i),
                               "(see " + std::to_string(k + 1) + " ((f c) 3 -9) ((b) 3 -9 0 0))");
        for (const auto& t : texts) {
            server.at(t.first, t.second);
            server.at(t.first + Millis(1), t.second);
        }
    }
}

TEST(DoubledDatagrams, ThePlayerBringsItsViewIntoStepAndCountsEachCycleOnce)
{
    HystereticAgent::resetStatics();
    ServerLink link("(init l 4 before_kick_off)");
    DoubledAgent agent(withFormation(link));
    agent.OnSentCmd(String("(move -10.00 0.00)"));
    const int cycles = 15;
    doubledScript(link.server, Millis(200), cycles);

    std::atomic<bool> stop{false};
    std::thread receiving([&] {
        while (!stop)
            agent.receiver().receiveOnce();
    });
    // The last report and its copy have come, and nothing more is due.
    const bool allCame = link.server.waitFor(
        [&] { return link.server.sent().size() >= 2u * (cycles + 8 * cycles / 3) + 1; },
        Millis(10000));
    std::this_thread::sleep_for(Millis(300));
    stop = true;
    link.server.at(Millis(0), "(hear 0 referee play_on)");
    receiving.join();
    ASSERT_TRUE(allCame);

    // Each report once; a copy parsed as a report of its own would count
    // twice and empty the counts of visual messages. (On a busy machine two
    // reports that wait together count once, and a copy held up past the
    // window may count: a little room either way.)
    EXPECT_LE(agent.cycle().signalCount(), static_cast<unsigned long>(cycles + 1));
    EXPECT_GE(agent.cycle().signalCount(), static_cast<unsigned long>(cycles - 2));
    EXPECT_TRUE(agent.viewSynchronised);
    std::vector<std::string> views;
    for (const std::string& text : commandsSent(link.server))
        if (text.rfind("(change_view", 0) == 0)
            views.push_back(text);
    ASSERT_GE(views.size(), 2u);
    EXPECT_EQ("(change_view narrow low)", views.front());
    EXPECT_EQ("(change_view normal high)", views.back());
    HystereticAgent::resetStatics();
}

}  // namespace
