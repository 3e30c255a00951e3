// The scripted server that the end-to-end tests play the simulation server
// with: registration on one port, answers from another, timed scripts,
// recording of everything received.
#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <string>
#include <vector>

#include "scripted_server.h"
#include "traces.h"
#include "view_pacer.h"

namespace {

using Millis = ScriptedServer::Millis;
using Clock = ScriptedServer::Clock;

const Millis kTimeout(5000);

bool startsWith(const std::string& text, const std::string& prefix)
{
    return text.compare(0, prefix.size(), prefix) == 0;
}

// A bare UDP client on a free loopback port.
class UdpClient {
public:
    struct Reply {
        std::string bytes;  // the whole payload, NUL included
        int fromPort = -1;
        Clock::time_point at;
    };

    UdpClient()
    {
        _fd = socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
        sockaddr_in addr = loopback(0);
        if (_fd >= 0)
            bind(_fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr);
    }
    ~UdpClient()
    {
        if (_fd >= 0)
            close(_fd);
    }

    bool send(int port, const std::string& text, bool withNul = true)
    {
        sockaddr_in to = loopback(port);
        size_t n = text.size() + (withNul ? 1 : 0);
        return sendto(_fd, text.c_str(), n, 0, reinterpret_cast<sockaddr*>(&to), sizeof to) ==
               static_cast<ssize_t>(n);
    }

    // The next datagram, or false when none arrives within timeout.
    bool receive(Reply* reply, Millis timeout = kTimeout)
    {
        pollfd pfd{_fd, POLLIN, 0};
        if (poll(&pfd, 1, static_cast<int>(timeout.count())) != 1)
            return false;
        char buffer[65536];
        sockaddr_in from{};
        socklen_t len = sizeof from;
        ssize_t n =
            recvfrom(_fd, buffer, sizeof buffer, 0, reinterpret_cast<sockaddr*>(&from), &len);
        if (n < 0)
            return false;
        reply->bytes.assign(buffer, static_cast<size_t>(n));
        reply->fromPort = ntohs(from.sin_port);
        reply->at = Clock::now();
        return true;
    }

    UdpClient(const UdpClient&) = delete;
    UdpClient& operator=(const UdpClient&) = delete;

private:
    static sockaddr_in loopback(int port)
    {
        sockaddr_in addr{};
        addr.sin_family = AF_INET;
        addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        addr.sin_port = htons(static_cast<uint16_t>(port));
        return addr;
    }

    int _fd = -1;
};

// The payload's text when it ends with exactly one NUL, else a marker that
// matches no expected text.
std::string textOf(const UdpClient::Reply& reply)
{
    const std::string& b = reply.bytes;
    if (b.empty() || b.back() != '\0' || b.find('\0') != b.size() - 1)
        return "<not NUL-terminated>";
    return b.substr(0, b.size() - 1);
}

TEST(ScriptedServerTest, AnswersTheRegistrationFromASecondPortAndRecordsBothPorts)
{
    ScriptedServer server;
    ASSERT_TRUE(server.ok());
    ASSERT_NE(server.port(), server.replyPort());
    server.setReply("(init l 2 before_kick_off)");
    server.setParameters({"(server_param (a 1))", "(player_param (b 2))"});

    UdpClient client;
    ASSERT_TRUE(client.send(server.port(), "(init Team (version 9))"));

    UdpClient::Reply reply;
    const char* expected[] = {"(init l 2 before_kick_off)", "(server_param (a 1))",
                              "(player_param (b 2))"};
    for (const char* text : expected) {
        ASSERT_TRUE(client.receive(&reply)) << text;
        EXPECT_EQ(text, textOf(reply));
        EXPECT_EQ(server.replyPort(), reply.fromPort);
    }

    // Later sends go to the reply port; one comes without its NUL.
    ASSERT_TRUE(client.send(server.replyPort(), "(clang (ver 8 8))"));
    ASSERT_TRUE(client.send(server.replyPort(), "(ear (off opp))", false));
    ASSERT_TRUE(server.waitFor([&] { return server.received().size() == 3; }, kTimeout));

    std::vector<ScriptedServer::Datagram> got = server.received();
    ASSERT_EQ(3u, got.size());
    EXPECT_EQ("(init Team (version 9))", got[0].text);
    EXPECT_EQ(server.port(), got[0].port);
    EXPECT_TRUE(got[0].nulTerminated);
    EXPECT_EQ("(clang (ver 8 8))", got[1].text);
    EXPECT_EQ(server.replyPort(), got[1].port);
    EXPECT_TRUE(got[1].nulTerminated);
    EXPECT_EQ("(ear (off opp))", got[2].text);
    EXPECT_EQ(server.replyPort(), got[2].port);
    EXPECT_FALSE(got[2].nulTerminated);
    EXPECT_LE(got[0].at, got[1].at);
    EXPECT_LE(got[1].at, got[2].at);

    EXPECT_TRUE(server.registered());
    EXPECT_EQ(got[0].at, server.registrationTime());
    std::vector<ScriptedServer::Datagram> sent = server.sent();
    ASSERT_EQ(3u, sent.size());
    EXPECT_EQ("(init l 2 before_kick_off)", sent[0].text);
    EXPECT_GE(sent[0].at, got[0].at);
}

TEST(ScriptedServerTest, PlaysBodyReportsAboutEveryHundredMillisecondsWithScheduledLinesInOrder)
{
    ScriptedServer server;
    ASSERT_TRUE(server.ok());
    server.bodyReports(Millis(100), 5);
    server.at(Millis(250), "(hear 0 referee play_on)");

    UdpClient client;
    // Nothing is played before the registration.
    UdpClient::Reply reply;
    EXPECT_FALSE(client.receive(&reply, Millis(300)));
    ASSERT_TRUE(client.send(server.port(), "(init Team (version 9))"));

    std::vector<UdpClient::Reply> replies;
    while (replies.size() < 7 && client.receive(&reply))
        replies.push_back(reply);
    ASSERT_EQ(7u, replies.size());
    EXPECT_EQ("(init l 2 before_kick_off)", textOf(replies[0]));
    std::vector<std::string> expected = {
        ScriptedServer::bodyReport(0), ScriptedServer::bodyReport(1),
        "(hear 0 referee play_on)",    ScriptedServer::bodyReport(2),
        ScriptedServer::bodyReport(3), ScriptedServer::bodyReport(4)};
    for (size_t i = 0; i < expected.size(); ++i) {
        EXPECT_EQ(expected[i], textOf(replies[i + 1])) << i;
        EXPECT_EQ(server.replyPort(), replies[i + 1].fromPort);
    }

    // The server's own send times: each report at or after its due time,
    // one period apart, and not far behind it.
    std::vector<ScriptedServer::Datagram> sent = server.sent();
    std::vector<Clock::time_point> reports;
    for (const auto& d : sent) {
        if (startsWith(d.text, "(sense_body "))
            reports.push_back(d.at);
    }
    ASSERT_EQ(5u, reports.size());
    for (size_t i = 0; i < reports.size(); ++i) {
        const Millis due(100 * static_cast<int>(i + 1));
        EXPECT_GE(reports[i] - server.registrationTime(), due) << i;
        EXPECT_LT(reports[i] - server.registrationTime(), due + Millis(1000)) << i;
    }
    // The whole script took about half a second, not several.
    EXPECT_LT(replies.back().at - replies[0].at, Millis(3000));
}

TEST(ScriptedServerTest, AnEmptyReplyLeavesTheRegistrationUnanswered)
{
    ScriptedServer server;
    ASSERT_TRUE(server.ok());
    server.setReply("");
    server.setParameters({"(server_param (a 1))"});
    UdpClient client;
    ASSERT_TRUE(client.send(server.port(), "(init Team (version 9))"));
    ASSERT_TRUE(server.waitFor([&] { return server.registered(); }, kTimeout));
    UdpClient::Reply reply;
    EXPECT_FALSE(client.receive(&reply, Millis(300)));
    EXPECT_TRUE(server.sent().empty());
}

TEST(ScriptedServerTest, OnlyTheFirstDatagramOnTheWellKnownPortIsAnswered)
{
    ScriptedServer server;
    ASSERT_TRUE(server.ok());
    UdpClient client;
    ASSERT_TRUE(client.send(server.port(), "(init Team (version 9))"));
    ASSERT_TRUE(client.send(server.port(), "(init Team (version 9))"));
    ASSERT_TRUE(server.waitFor([&] { return server.received().size() == 2; }, kTimeout));
    EXPECT_EQ(1u, server.sent().size());
    EXPECT_EQ(server.port(), server.received()[1].port);
}

TEST(ScriptedServerTest, WaitForGivesUpAfterItsTimeout)
{
    ScriptedServer server;
    ASSERT_TRUE(server.ok());
    Clock::time_point start = Clock::now();
    EXPECT_FALSE(server.waitFor([&] { return server.registered(); }, Millis(200)));
    EXPECT_GE(Clock::now() - start, Millis(200));
}

TEST(ScriptedServerTest, StopsCleanlyWhileItsScriptIsStillRunning)
{
    UdpClient client;
    for (int round = 0; round < 3; ++round) {
        ScriptedServer server;
        ASSERT_TRUE(server.ok());
        server.bodyReports(Millis(0), 100, Millis(5));
        ASSERT_TRUE(client.send(server.port(), "(init Team (version 9))"));
        ASSERT_TRUE(server.waitFor([&] { return server.sent().size() > 3; }, kTimeout));
        // The client keeps talking while the server goes away.
        client.send(server.replyPort(), "(dash 10)");
    }
}

// A view pacer as the reaction: the visual messages after each body report
// come at the pace of the view asked for last, from the cycle after the one
// in which the request came, and go on at that pace until another view is
// asked for.
TEST(ScriptedServerTest, AViewPacerAnswersEachBodyReportAtThePaceOfTheViewAskedFor)
{
    ScriptedServer server;
    ASSERT_TRUE(server.ok());
    server.setReaction(ViewPacer([](int t) { return "(see " + std::to_string(t) + ")"; }));
    // Cycles of 200 ms: a cycle's visual messages leave well before the next
    // report even when the server's thread is held up a while.
    const int cycles = 12;
    server.bodyReports(Millis(100), cycles + 1, Millis(200));
    UdpClient client;
    ASSERT_TRUE(client.send(server.port(), "(init Team (version 9))"));
    UdpClient::Reply reply;
    ASSERT_TRUE(client.receive(&reply));
    auto askAfter = [&](int time, const char* view) {
        do
            ASSERT_TRUE(client.receive(&reply)) << view;
        while (textOf(reply) != ScriptedServer::bodyReport(time));
        ASSERT_TRUE(client.send(server.replyPort(), view));
    };
    askAfter(1, "(change_view narrow low)");
    askAfter(6, "(change_view normal high)");
    ASSERT_TRUE(server.waitFor(
        [&] {
            for (const ScriptedServer::Datagram& d : server.sent())
                if (d.text == ScriptedServer::bodyReport(cycles))
                    return true;
            return false;
        },
        kTimeout));

    // Each request takes effect with the cycle after the last report sent
    // before it came.
    std::vector<ScriptedServer::Datagram> record = server.received();
    const std::vector<ScriptedServer::Datagram> sent = server.sent();
    record.insert(record.end(), sent.begin(), sent.end());
    std::stable_sort(record.begin(), record.end(),
                     [](const ScriptedServer::Datagram& a, const ScriptedServer::Datagram& b) {
                         return a.at < b.at;
                     });
    std::vector<int> perCycle(cycles + 1, 0);
    int cycle = -1;
    int narrowFrom = -1, normalFrom = -1;
    for (const ScriptedServer::Datagram& d : record) {
        if (startsWith(d.text, "(sense_body ")) {
            cycle = std::stoi(d.text.substr(12));
        } else if (startsWith(d.text, "(see ")) {
            EXPECT_EQ("(see " + std::to_string(cycle) + ")", d.text);
            perCycle[static_cast<size_t>(cycle)]++;
        } else if (d.text == "(change_view narrow low)") {
            narrowFrom = cycle + 1;
        } else if (d.text == "(change_view normal high)") {
            normalFrom = cycle + 1;
        }
    }
    ASSERT_GE(narrowFrom, 2);
    ASSERT_GE(normalFrom, 7);
    ASSERT_LE(normalFrom, cycles - 3);
    for (int c = 0; c < cycles; ++c) {
        int expected;
        if (c < narrowFrom)
            expected = (std::vector<int>{1, 1, 0})[static_cast<size_t>(c % 3)];
        else if (c < normalFrom)
            expected = (std::vector<int>{3, 3, 2})[static_cast<size_t>((c - narrowFrom) % 3)];
        else
            expected = (std::vector<int>{1, 1, 0})[static_cast<size_t>((c - normalFrom) % 3)];
        EXPECT_EQ(expected, perCycle[static_cast<size_t>(c)])
            << "cycle " << c << ", narrow from " << narrowFrom << ", normal from " << normalFrom;
    }
}

TEST(ScriptedServerTest, BodyReportsHaveTheFormOfTheTraces)
{
    // The first body report of the field player's trace is for cycle 0.
    std::string firstReport;
    for (const TraceLine& line : loadTrace("player_left.txt")) {
        if (line.direction == 'R' && firstWord(line.text) == "sense_body") {
            firstReport = line.text;
            break;
        }
    }
    EXPECT_EQ(firstReport, ScriptedServer::bodyReport(0));
    EXPECT_TRUE(
        startsWith(ScriptedServer::bodyReport(42), "(sense_body 42 (view_mode high normal) "));
}

TEST(ScriptedServerTest, ParameterMessagesComeFromTheTraces)
{
    std::vector<std::string> messages = ScriptedServer::parameterMessages();
    ASSERT_EQ(20u, messages.size());
    EXPECT_TRUE(startsWith(messages[0], "(server_param ("));
    EXPECT_TRUE(startsWith(messages[1], "(player_param ("));
    for (size_t i = 2; i < messages.size(); ++i) {
        EXPECT_TRUE(startsWith(messages[i], "(player_type (id " + std::to_string(i - 2) + ")"))
            << i;
    }
    // The reconnection trace holds two runs; only the first one's are taken.
    EXPECT_EQ(20u, ScriptedServer::parameterMessages("reconnect.txt").size());
}

}  // namespace
