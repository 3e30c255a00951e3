#include "socket.h"

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <atomic>
#include <cerrno>
#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <memory>
#include <netinet/in.h>
#include <poll.h>
#include <pthread.h>
#include <string>
#include <sys/socket.h>
#include <thread>
#include <unistd.h>

namespace {

// A plain UDP socket bound to address:0 standing in for the server (or for a
// stranger). Its receive gives up after a time-out so that a missing datagram
// fails the test instead of hanging it.
class UdpPeer {
public:
    explicit UdpPeer(const char* address = "127.0.0.1") : _fd(socket(AF_INET, SOCK_DGRAM, 0))
    {
        sockaddr_in local;
        std::memset(&local, 0, sizeof(local));
        local.sin_family = AF_INET;
        inet_pton(AF_INET, address, &local.sin_addr);
        local.sin_port = 0;
        _bound = _fd >= 0 && bind(_fd, reinterpret_cast<sockaddr*>(&local), sizeof(local)) == 0;
    }
    ~UdpPeer()
    {
        if (_fd >= 0)
            close(_fd);
    }

    bool ok() const { return _bound; }
    int fd() const { return _fd; }

    int port() const
    {
        sockaddr_in local;
        socklen_t length = sizeof(local);
        getsockname(_fd, reinterpret_cast<sockaddr*>(&local), &length);
        return ntohs(local.sin_port);
    }

    bool sendTo(int port, const std::string& bytes) const
    {
        sockaddr_in to;
        std::memset(&to, 0, sizeof(to));
        to.sin_family = AF_INET;
        to.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        to.sin_port = htons(static_cast<uint16_t>(port));
        return sendto(_fd, bytes.data(), bytes.size(), 0, reinterpret_cast<sockaddr*>(&to),
                      sizeof(to)) == static_cast<ssize_t>(bytes.size());
    }

    // One datagram, or false when none comes within timeoutMs. fromPort gets
    // the sender's port.
    bool receive(std::string* bytes, int timeoutMs = 2000, int* fromPort = nullptr) const
    {
        pollfd entry = {_fd, POLLIN, 0};
        if (poll(&entry, 1, timeoutMs) != 1)
            return false;
        char buffer[8192];
        sockaddr_in from;
        socklen_t length = sizeof(from);
        ssize_t n = recvfrom(_fd, buffer, sizeof(buffer), 0, reinterpret_cast<sockaddr*>(&from),
                             &length);
        if (n < 0)
            return false;
        bytes->assign(buffer, static_cast<size_t>(n));
        if (fromPort != nullptr)
            *fromPort = ntohs(from.sin_port);
        return true;
    }

    // Nothing arrives within a short while.
    bool quiet(int timeoutMs = 200) const
    {
        std::string ignored;
        return !receive(&ignored, timeoutMs);
    }

private:
    int _fd;
    bool _bound = false;
};

// Waits until the socket under test has a datagram waiting, so that its
// blocking receive cannot hang the test.
bool datagramWaiting(Socket& socket, int timeoutMs = 2000)
{
    for (int waited = 0; waited < timeoutMs; waited += 5) {
        if (socket.Poll() == 1)
            return true;
        usleep(5000);
    }
    return false;
}

std::string withNul(const std::string& text)
{
    return text + std::string(1, '\0');
}

// Should a receive block for good after all, the alarm ends the run.
class SocketSetupTest : public ::testing::Test {
protected:
    void SetUp() override { alarm(60); }
    void TearDown() override { alarm(0); }
};

class SocketTest : public SocketSetupTest {
protected:
    void SetUp() override
    {
        SocketSetupTest::SetUp();
        ASSERT_TRUE(server.ok());
        ASSERT_EQ(1, link.initConnection("127.0.0.1", server.port()));
        ASSERT_GT(link.localPort(), 0);
    }

    UdpPeer server;
    Socket link;
};

TEST_F(SocketTest, SendsTheTextAndItsNul)
{
    EXPECT_EQ(server.port(), link.serverPort());
    ASSERT_EQ(12, String("(turn 45.00)").length());
    EXPECT_EQ(1, link.sendMessage("(turn 45.00)"));

    std::string got;
    int from = 0;
    ASSERT_TRUE(server.receive(&got, 2000, &from));
    EXPECT_EQ(13u, got.size());
    EXPECT_EQ(withNul("(turn 45.00)"), got);
    EXPECT_EQ(link.localPort(), from);
}

TEST_F(SocketTest, EmptyTextIsNotSent)
{
    EXPECT_EQ(-1, link.sendMessage(""));
    EXPECT_TRUE(server.quiet());
}

TEST_F(SocketTest, ReplyFromTheServerHostMovesTheServerPort)
{
    UdpPeer clientPort;  // the port the server opens for this client
    ASSERT_TRUE(clientPort.ok());
    ASSERT_EQ(1, link.sendMessage("(init Alpha (version 9))"));
    std::string got;
    ASSERT_TRUE(server.receive(&got));

    ASSERT_TRUE(clientPort.sendTo(link.localPort(), withNul("(init l 2 before_kick_off)")));
    ASSERT_TRUE(datagramWaiting(link));
    String text("old");
    EXPECT_EQ(27, link.receiveMessage(&text));
    EXPECT_STREQ("(init l 2 before_kick_off)", text.c_str());
    EXPECT_EQ(clientPort.port(), link.serverPort());

    ASSERT_EQ(1, link.sendMessage("(move -10.00 0.00)"));
    ASSERT_TRUE(clientPort.receive(&got));
    EXPECT_EQ(withNul("(move -10.00 0.00)"), got);
    EXPECT_TRUE(server.quiet());
}

TEST_F(SocketTest, DatagramFromAnotherAddressIsDropped)
{
    UdpPeer stranger("127.0.0.2");
    ASSERT_TRUE(stranger.ok());
    UdpPeer clientPort;
    ASSERT_TRUE(clientPort.ok());

    ASSERT_TRUE(stranger.sendTo(link.localPort(), withNul("(see 0 ((b) 1 0))")));
    ASSERT_TRUE(clientPort.sendTo(link.localPort(), withNul("(sense_body 0)")));
    ASSERT_TRUE(datagramWaiting(link));

    // The stranger's datagram is passed over; the server's comes back.
    String text;
    EXPECT_EQ(15, link.receiveMessage(&text));
    EXPECT_STREQ("(sense_body 0)", text.c_str());
    EXPECT_EQ(clientPort.port(), link.serverPort());
    EXPECT_EQ(0, link.Poll());

    ASSERT_EQ(1, link.sendMessage("(dash 100.00)"));
    std::string got;
    ASSERT_TRUE(clientPort.receive(&got));
    EXPECT_TRUE(stranger.quiet());
}

TEST_F(SocketTest, StrangerAloneDoesNotMoveTheServerPort)
{
    UdpPeer stranger("127.0.0.2");
    ASSERT_TRUE(stranger.ok());
    ASSERT_TRUE(stranger.sendTo(link.localPort(), withNul("(hear 0 referee goal_l_1)")));
    ASSERT_TRUE(datagramWaiting(link));

    // The receive must go on waiting; let the server answer after a while.
    std::thread answer([this] {
        usleep(100000);
        server.sendTo(link.localPort(), withNul("(ok)"));
    });
    String text;
    int n = link.receiveMessage(&text);
    answer.join();
    EXPECT_EQ(5, n);
    EXPECT_STREQ("(ok)", text.c_str());
    EXPECT_EQ(server.port(), link.serverPort());
}

TEST_F(SocketTest, ReceivedTextIsLimitedToTheBuffer)
{
    struct Case {
        std::string bytes;
        int answer;
        std::string text;
    };
    const Case cases[] = {
        {std::string(2047, 'a'), 2047, std::string(2047, 'a')},
        {std::string(2048, 'b'), 2048, std::string(2048, 'b')},
        {std::string(2049, 'c'), 2048, std::string(2048, 'c')},
        {std::string(5000, 'd'), 2048, std::string(2048, 'd')},
        {withNul(std::string(2047, 'e')), 2048, std::string(2047, 'e')},
        {std::string("(ok)\0(junk)", 11), 11, "(ok)"},
        {std::string(), 0, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.bytes.size());
        ASSERT_TRUE(server.sendTo(link.localPort(), c.bytes));
        ASSERT_TRUE(datagramWaiting(link));
        String text("previous");
        EXPECT_EQ(c.answer, link.receiveMessage(&text));
        EXPECT_EQ(c.text, std::string(text.c_str()));
    }
}

TEST_F(SocketTest, PollReportsAWaitingDatagramWithoutTakingIt)
{
    EXPECT_EQ(0, link.Poll());
    ASSERT_TRUE(server.sendTo(link.localPort(), withNul("(see 12)")));
    ASSERT_TRUE(datagramWaiting(link));
    EXPECT_EQ(1, link.Poll());
    EXPECT_EQ(1, link.Poll());

    String text;
    EXPECT_EQ(9, link.receiveMessage(&text));
    EXPECT_STREQ("(see 12)", text.c_str());
    EXPECT_EQ(0, link.Poll());
}

// A receive that a signal interrupts goes on waiting.
std::atomic<int> signalsCaught{0};
void countSignal(int)
{
    signalsCaught++;
}

TEST_F(SocketTest, ReceiveInterruptedBySignalIsRetried)
{
    struct sigaction action;
    std::memset(&action, 0, sizeof(action));
    action.sa_handler = countSignal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = 0;  // no automatic restart: the receive sees EINTR
    struct sigaction previous;
    ASSERT_EQ(0, sigaction(SIGUSR1, &action, &previous));

    std::atomic<bool> receiving{false};
    int answer = 0;
    String text;
    std::thread receiver([&] {
        receiving = true;
        answer = link.receiveMessage(&text);
    });
    while (!receiving)
        usleep(1000);
    signalsCaught = 0;
    for (int i = 0; i < 10; i++) {
        usleep(10000);
        pthread_kill(receiver.native_handle(), SIGUSR1);
    }
    usleep(20000);
    server.sendTo(link.localPort(), withNul("(hear 3 self hello)"));
    receiver.join();
    sigaction(SIGUSR1, &previous, nullptr);

    EXPECT_GT(signalsCaught.load(), 0);
    EXPECT_EQ(20, answer);
    EXPECT_STREQ("(hear 3 self hello)", text.c_str());
}

TEST_F(SocketTest, SendingWhileTheServerPortChanges)
{
    const int peers = 4;
    UdpPeer clientPorts[peers];
    for (const UdpPeer& peer : clientPorts)
        ASSERT_TRUE(peer.ok());

    // The other thread keeps sending for as long as the port keeps moving.
    std::atomic<bool> done{false};
    std::atomic<int> sends{0};
    std::atomic<int> failures{0};
    std::atomic<int> strangePorts{0};
    std::thread sender([&] {
        while (!done) {
            sends++;
            if (link.sendMessage("(turn_neck 10.00)") != 1)
                failures++;
            int port = link.serverPort();
            bool known = port == server.port();
            for (const UdpPeer& peer : clientPorts)
                known = known || port == peer.port();
            if (!known)
                strangePorts++;
        }
    });
    for (int round = 0; round < 40; round++) {
        // Let the other thread send between any two changes of the port.
        int before = sends;
        for (int waited = 0; sends == before && waited < 2000000; waited += 100)
            usleep(100);
        const UdpPeer& peer = clientPorts[round % peers];
        // (No ASSERT here: the sender must be stopped and joined first.)
        if (!peer.sendTo(link.localPort(), withNul("(sense_body 1)")) || !datagramWaiting(link)) {
            ADD_FAILURE() << "no datagram in round " << round;
            break;
        }
        String text;
        EXPECT_EQ(15, link.receiveMessage(&text));
    }
    done = true;
    sender.join();
    EXPECT_GE(sends.load(), 40);
    EXPECT_EQ(0, failures.load());
    EXPECT_EQ(0, strangePorts.load());
    EXPECT_EQ(clientPorts[39 % peers].port(), link.serverPort());

    // Sends now go to the last port adopted, as whole datagrams.
    const UdpPeer& last = clientPorts[39 % peers];
    std::string got;
    while (last.receive(&got, 50)) {
    }
    ASSERT_EQ(1, link.sendMessage("(bye)"));
    ASSERT_TRUE(last.receive(&got));
    EXPECT_EQ(withNul("(bye)"), got);
}

TEST_F(SocketSetupTest, HostNamesAndAddresses)
{
    UdpPeer server;
    ASSERT_TRUE(server.ok());
    struct Case {
        std::string host;
        int answer;
    };
    const Case cases[] = {
        {"127.0.0.1", 1},
        {"localhost", 1},
        {"no such host!", -1},
        {"", -1},
        {"127.0.0.1" + std::string(Socket::HOST_BUFFER_SIZE - 1 - 9, ' '), 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE("host \"" + c.host + "\"");
        Socket link;
        EXPECT_EQ(c.answer, link.initConnection(c.host.c_str(), server.port()));
        if (c.answer != 1) {
            EXPECT_EQ(-1, link.localPort());  // no socket left open
            continue;
        }
        ASSERT_EQ(1, link.sendMessage("(init Alpha (version 9))"));
        std::string got;
        ASSERT_TRUE(server.receive(&got));
        EXPECT_EQ(withNul("(init Alpha (version 9))"), got);
    }
}

TEST_F(SocketSetupTest, HostTooLongForTheBufferIsRefused)
{
    for (int length : {Socket::HOST_BUFFER_SIZE, Socket::HOST_BUFFER_SIZE + 1, 5000}) {
        SCOPED_TRACE(length);
        std::string host = "127.0.0.1" + std::string(static_cast<size_t>(length) - 9, ' ');
        Socket link;
        ::testing::internal::CaptureStderr();
        int answer = link.initConnection(host.c_str(), 6000);
        std::string err = ::testing::internal::GetCapturedStderr();
        EXPECT_EQ(-1, answer);
        EXPECT_EQ("Host name too long.\n", err);
        EXPECT_EQ(-1, link.localPort());
    }
}

TEST_F(SocketSetupTest, UnconnectedSocketFailsQuietly)
{
    Socket link;
    EXPECT_EQ(-1, link.localPort());
    EXPECT_EQ(-1, link.Poll());
    EXPECT_EQ(-1, link.sendMessage("(bye)"));
    String text("kept");
    EXPECT_EQ(-1, link.receiveMessage(&text));
    EXPECT_STREQ("kept", text.c_str());
}

TEST_F(SocketSetupTest, ClosingLeavesLaterDescriptorsAlone)
{
    UdpPeer server;
    ASSERT_TRUE(server.ok());
    std::unique_ptr<UdpPeer> reuser;
    {
        Socket link;
        ASSERT_EQ(1, link.initConnection("127.0.0.1", server.port()));
        link.closeConnection();
        EXPECT_EQ(-1, link.localPort());
        EXPECT_EQ(-1, link.Poll());
        // Most likely gets the descriptor number the link just gave back.
        reuser.reset(new UdpPeer);
        ASSERT_TRUE(reuser->ok());
        link.closeConnection();
    }
    // Neither the second close nor the destructor closed it.
    EXPECT_NE(-1, fcntl(reuser->fd(), F_GETFD));
    EXPECT_GT(reuser->port(), 0);
}

}  // namespace
