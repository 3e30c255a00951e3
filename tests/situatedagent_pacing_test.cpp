// The dispatch loop and the receiving thread running together against a
// scripted server whose body reports come at irregular times: one body
// command per cycle, sent soon after the report that opened the cycle.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include "clockworkagent.h"
#include "scripted_server.h"
#include "server_link.h"

namespace {

using Millis = std::chrono::milliseconds;
using Clock = ScriptedServer::Clock;

template <typename Condition>
bool eventually(Condition condition, Millis timeout = Millis(5000))
{
    const Clock::time_point deadline = Clock::now() + timeout;
    while (!condition()) {
        if (Clock::now() > deadline)
            return false;
        std::this_thread::sleep_for(Millis(2));
    }
    return true;
}

// A top layer that keeps three numbered dashes queued: every body report
// tops the queue up. Its sent-command callback can be held, once, until the
// report after a given one has been signalled, so that a report arrives
// while the loop is sending.
class BusyAgent : public ClockWorkAgent {
public:
    using ClockWorkAgent::ClockWorkAgent;

    void ProcessBody(BodyInfo* body) override
    {
        delete body;
        CommandQueue& queue = mainQueue();
        ScopedLock lock(queue.mutex);
        while (queue.count() < 3)
            queue.insertAtBack(("(dash " + std::to_string(++_numbered) + ".00)").c_str());
    }

    void OnSentCmd(String) override
    {
        const unsigned long reports = newCycle.signalCount();
        if (reports != holdAfterReport || _held)
            return;
        _held = true;
        EXPECT_TRUE(eventually([&] { return newCycle.signalCount() > reports; }));
    }

    SensorThread& receiver() { return sensorThread; }
    CycleCondition& cycle() { return newCycle; }

    unsigned long holdAfterReport = 0;  // 0: never hold

private:
    int _numbered = 0;   // receiving thread only
    bool _held = false;  // dispatch loop only
};

// The receiving thread and the dispatch loop on threads of their own until
// stop() is called.
class RunningAgent {
public:
    RunningAgent(BusyAgent& agent, ScriptedServer& server) : _agent(agent), _server(server)
    {
        _receiver = std::thread([this] {
            while (!_stop)
                _agent.receiver().receiveOnce();
        });
        _dispatcher = std::thread([this] {
            while (!_stop)
                _agent.dispatchOnce();
            _dispatcherDone = true;
        });
    }
    ~RunningAgent() { stop(); }

    void stop()
    {
        if (!_receiver.joinable())
            return;
        _stop = true;
        // One more datagram ends the receive; signals end the wait.
        _server.at(Millis(0), "(hear 0 referee play_on)");
        _receiver.join();
        EXPECT_TRUE(eventually([&] {
            _agent.cycle().signalBody();
            return _dispatcherDone.load();
        }));
        _dispatcher.join();
    }

private:
    BusyAgent& _agent;
    ScriptedServer& _server;
    std::atomic<bool> _stop{false};
    std::atomic<bool> _dispatcherDone{false};
    std::thread _receiver;
    std::thread _dispatcher;
};

// Report offsets after the registration: 0/150/200/300 ms after the first,
// then gaps of 400 ms. The report at index kHeld wakes a dispatch whose
// callback is held until the next report has arrived.
const int kReportAt[] = {300, 450, 500, 600, 1000, 1400, 1800, 2200};
const int kReports = sizeof kReportAt / sizeof kReportAt[0];
const int kHeld = 4;
const int kEnd = 2600;

TEST(DispatchPacing, OneCommandPerCycleSoonAfterItsReport)
{
    ServerLink link;
    ASSERT_TRUE(link.server.ok());
    for (int i = 0; i < kReports; i++)
        link.server.at(Millis(kReportAt[i]), ScriptedServer::bodyReport(i));
    BusyAgent agent(&link.params);
    agent.holdAfterReport = kHeld + 1;
    // The reports as the server sent them.
    auto reportsSent = [&] {
        std::vector<Clock::time_point> reports;
        for (const ScriptedServer::Datagram& d : link.server.sent())
            if (d.text.rfind("(sense_body", 0) == 0)
                reports.push_back(d.at);
        return reports;
    };
    // The last cycle lasts as long after its report as the script says,
    // counted from when the report left: a busy machine may send it late.
    Clock::time_point end;
    {
        RunningAgent running(agent, link.server);
        ASSERT_TRUE(link.server.registered());
        ASSERT_TRUE(link.server.waitFor(
            [&] { return reportsSent().size() == static_cast<size_t>(kReports); }, Millis(20000)));
        end = reportsSent().back() + Millis(kEnd - kReportAt[kReports - 1]);
        std::this_thread::sleep_until(end);
    }

    const std::vector<Clock::time_point> reports = reportsSent();
    ASSERT_EQ(static_cast<size_t>(kReports), reports.size());

    // Commands per cycle: cycle i runs from report i to the next one.
    std::vector<int> perCycle(kReports, 0);
    std::vector<std::string> commands;
    for (const ScriptedServer::Datagram& d : link.server.received()) {
        if (isHandshakeOrMarker(d.text) || d.at > end)
            continue;
        commands.push_back(d.text);
        ASSERT_GT(d.at, reports[0]) << d.text << " before the first body report";
        int cycle = 0;
        while (cycle + 1 < kReports && reports[cycle + 1] <= d.at)
            cycle++;
        perCycle[cycle]++;
    }
    for (int i = 0; i < kReports; i++)
        EXPECT_LE(perCycle[i], 1) << "cycle " << i << " (report at " << kReportAt[i] << " ms)";

    // After a report followed by a long gap, the command leaves within it:
    // the loop waits a short while after the report, not a cycle or more.
    for (int i : {3, kReports - 2, kReports - 1})
        EXPECT_EQ(1, perCycle[i]) << "cycle " << i << " (report at " << kReportAt[i] << " ms)";

    // Commands leave in the order the top layer queued them, none twice.
    for (size_t i = 0; i < commands.size(); i++)
        EXPECT_EQ("(dash " + std::to_string(i + 1) + ".00)", commands[i]);
}

}  // namespace
