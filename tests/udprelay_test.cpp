// The test relay between players and a server: each player reaches the
// server from a socket of its own, answers go back to the right player, one
// chosen datagram is dropped, and with doubling every answer comes twice.
#include "udprelay.h"

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <string>
#include <vector>

namespace {

// A UDP socket on 127.0.0.1 that sends texts with their NUL and reads with a
// bounded wait.
class Endpoint {
public:
    Endpoint() : _fd(socket(AF_INET, SOCK_DGRAM, 0))
    {
        sockaddr_in local = address(0);
        bind(_fd, reinterpret_cast<sockaddr*>(&local), sizeof local);
    }
    ~Endpoint() { close(_fd); }
    Endpoint(const Endpoint&) = delete;
    Endpoint& operator=(const Endpoint&) = delete;

    static sockaddr_in address(int port)
    {
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        a.sin_port = htons(static_cast<uint16_t>(port));
        return a;
    }
    int port() const
    {
        sockaddr_in local{};
        socklen_t length = sizeof local;
        getsockname(_fd, reinterpret_cast<sockaddr*>(&local), &length);
        return ntohs(local.sin_port);
    }
    void sendTo(const sockaddr_in& to, const std::string& text) const
    {
        sendto(_fd, text.c_str(), text.size() + 1, 0, reinterpret_cast<const sockaddr*>(&to),
               sizeof to);
    }
    // The next datagram's text and where it came from; empty after a while
    // without one.
    std::string receive(sockaddr_in* from = nullptr, int waitMs = 3000) const
    {
        pollfd entry = {_fd, POLLIN, 0};
        if (poll(&entry, 1, waitMs) <= 0)
            return std::string();
        char buffer[512];
        sockaddr_in source{};
        socklen_t length = sizeof source;
        const ssize_t n = recvfrom(_fd, buffer, sizeof buffer - 1, 0,
                                   reinterpret_cast<sockaddr*>(&source), &length);
        if (n <= 0)
            return std::string();
        if (from != nullptr)
            *from = source;
        buffer[n] = '\0';
        return std::string(buffer);
    }

private:
    int _fd;
};

TEST(UdpRelay, RelaysEachPlayerOnItsOwnAndDropsTheChosenDatagram)
{
    Endpoint server;
    UdpRelay::Options options;
    options.dropUnum = 5;
    options.dropText = "(change_view narrow low)";
    options.dropOccurrence = 2;
    UdpRelay relay(server.port(), options);
    ASSERT_TRUE(relay.ok());
    const sockaddr_in relayAddress = Endpoint::address(relay.port());

    Endpoint five, six;
    five.sendTo(relayAddress, "(init Alpha)");
    sockaddr_in fromFive{};
    ASSERT_EQ("(init Alpha)", server.receive(&fromFive));
    six.sendTo(relayAddress, "(init Alpha)");
    sockaddr_in fromSix{};
    ASSERT_EQ("(init Alpha)", server.receive(&fromSix));
    EXPECT_NE(fromFive.sin_port, fromSix.sin_port);
    EXPECT_EQ(2, relay.clients());

    // The server answers from a port of its own; the relay answers from its.
    Endpoint serverForFive;
    serverForFive.sendTo(fromFive, "(init l 5 before_kick_off)");
    server.sendTo(fromSix, "(init l 6 before_kick_off)");
    sockaddr_in answeredFrom{};
    EXPECT_EQ("(init l 5 before_kick_off)", five.receive(&answeredFrom));
    EXPECT_EQ(relayAddress.sin_port, answeredFrom.sin_port);
    EXPECT_EQ("(init l 6 before_kick_off)", six.receive());
    serverForFive.sendTo(fromFive, "(sense_body 7 (view_mode high normal))");
    ASSERT_EQ("(sense_body 7 (view_mode high normal))", five.receive());

    // Player 6's requests all pass; player 5's second is lost. Five's later
    // datagrams go where the server last answered it from.
    for (int i = 0; i < 3; i++) {
        six.sendTo(relayAddress, "(change_view narrow low)");
        EXPECT_EQ("(change_view narrow low)", server.receive()) << i;
    }
    for (const char* text : {"(change_view narrow low)", "(change_view narrow low)", "(dash 10)",
                             "(change_view narrow low)"})
        five.sendTo(relayAddress, text);
    EXPECT_EQ("(change_view narrow low)", serverForFive.receive());
    EXPECT_EQ("(dash 10)", serverForFive.receive());
    EXPECT_EQ("(change_view narrow low)", serverForFive.receive());
    EXPECT_EQ("", serverForFive.receive(nullptr, 200));
    EXPECT_EQ(1, relay.dropped());
    EXPECT_EQ(7, relay.droppedAfterBodyTime());
}

TEST(UdpRelay, DeliversEveryAnswerTwice)
{
    Endpoint server;
    UdpRelay::Options options;
    options.doubleToClients = true;
    UdpRelay relay(server.port(), options);
    ASSERT_TRUE(relay.ok());

    Endpoint player;
    player.sendTo(Endpoint::address(relay.port()), "(init Alpha)");
    sockaddr_in from{};
    ASSERT_EQ("(init Alpha)", server.receive(&from));
    server.sendTo(from, "(see 1)");
    server.sendTo(from, "(sense_body 2)");
    std::vector<std::string> got;
    for (int i = 0; i < 4; i++)
        got.push_back(player.receive());
    EXPECT_EQ("", player.receive(nullptr, 200));
    std::sort(got.begin(), got.end());
    EXPECT_EQ((std::vector<std::string>{"(see 1)", "(see 1)", "(sense_body 2)", "(sense_body 2)"}),
              got);
    EXPECT_EQ(2, relay.copiesSent());
}

}  // namespace
