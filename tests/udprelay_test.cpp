// The test relay between players and a server: each player reaches the
// server from a socket of its own, answers go back to the right player, one
// chosen datagram is dropped, and with doubling every answer comes twice.
#include "udprelay.h"

#include <gtest/gtest.h>

#include <netinet/in.h>

#include <algorithm>
#include <string>
#include <vector>

#include "udp_socket.h"

namespace {

TEST(UdpRelay, RelaysEachPlayerOnItsOwnAndDropsTheChosenDatagram)
{
    LoopbackPeer server;
    UdpRelay::Options options;
    options.dropUnum = 5;
    options.dropText = "(change_view narrow low)";
    options.dropOccurrence = 2;
    UdpRelay relay(server.port(), options);
    ASSERT_TRUE(relay.ok());
    const sockaddr_in relayAddress = loopbackAddress(relay.port());

    LoopbackPeer five, six;
    five.sendTo(relayAddress, "(init Alpha)");
    sockaddr_in fromFive{};
    ASSERT_EQ("(init Alpha)", server.receive(&fromFive));
    six.sendTo(relayAddress, "(init Alpha)");
    sockaddr_in fromSix{};
    ASSERT_EQ("(init Alpha)", server.receive(&fromSix));
    EXPECT_NE(fromFive.sin_port, fromSix.sin_port);
    EXPECT_EQ(2, relay.clients());

    // The server answers from a port of its own; the relay answers from its.
    LoopbackPeer serverForFive;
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
    LoopbackPeer server;
    UdpRelay::Options options;
    options.doubleToClients = true;
    UdpRelay relay(server.port(), options);
    ASSERT_TRUE(relay.ok());

    LoopbackPeer player;
    player.sendTo(loopbackAddress(relay.port()), "(init Alpha)");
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
