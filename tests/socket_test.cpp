/*
 * Unit tests for the Socket class that run it over loopback UDP against real peer sockets. The
 * SocketTest fixture binds a UdpPeer as the server and registers a Socket at its port. The tests
 * then send datagrams both ways and check return codes, the delivered text, and which port the
 * Socket sends to once a reply has fixed the server. datagramWaiting is called before each
 * blocking receive, and an alarm ends the run if a receive still hangs. Other tests cover the
 * 2048-byte receive limit, signal interruption, the silence limit, host names and closing.
 */
#include "socket.h"

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <atomic>
#include <chrono>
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
    // Binding to port 0 lets the kernel pick a free port, which port() reads back. If socket()
    // fails, _fd is negative and _bound stays false, so ok() reports it and the destructor skips
    // close.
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

    // getsockname reports the port the kernel chose at bind time; ntohs turns it from network to
    // host byte order.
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
        // poll returns 1 when the single descriptor is readable; a time-out (0) or an error (-1)
        // both come back as false.
        if (poll(&entry, 1, timeoutMs) != 1)
            return false;
        // 8192 bytes exceeds every datagram the tests send (the largest is 5000 bytes), so nothing
        // is cut short here.
        char buffer[8192];
        sockaddr_in from;
        socklen_t length = sizeof(from);
        ssize_t n =
            recvfrom(_fd, buffer, sizeof(buffer), 0, reinterpret_cast<sockaddr*>(&from), &length);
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
        // A datagram that does arrive is read and thrown away, so a non-quiet peer loses that
        // datagram.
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
    // Checks every 5 ms, so the default 2000 ms means up to 400 checks. Poll returning 1 is taken
    // as the sign that a datagram is waiting.
    for (int waited = 0; waited < timeoutMs; waited += 5) {
        if (socket.Poll() == 1)
            return true;
        usleep(5000);
    }
    return false;
}

std::string withNul(const std::string& text)
{
    // Appends one '\0'; "(ok)" becomes 5 bytes, matching receive counts that include the
    // terminator.
    return text + std::string(1, '\0');
}

// Should a receive block for good after all, the alarm ends the run.
class SocketSetupTest : public ::testing::Test {
protected:
    // After 60 seconds SIGALRM's default action ends the process; TearDown cancels the pending
    // alarm with alarm(0).
    void SetUp() override { alarm(60); }
    void TearDown() override { alarm(0); }
};

class SocketTest : public SocketSetupTest {
protected:
    void SetUp() override
    {
        // The alarm is armed first, and the server peer is bound before initConnection uses its
        // port. A failed ASSERT here keeps the test body from running.
        SocketSetupTest::SetUp();
        ASSERT_TRUE(server.ok());
        ASSERT_EQ(1, link.initConnection("127.0.0.1", server.port()));
        ASSERT_GT(link.localPort(), 0);
    }

    // Declared before link, so it is built first and destroyed last.
    UdpPeer server;
    Socket link;
};

TEST_F(SocketTest, SendsTheTextAndItsNul)
{
    EXPECT_EQ(server.port(), link.serverPort());
    // The text is 12 characters; the datagram below must carry 13 bytes, the 12 plus a NUL.
    ASSERT_EQ(12, String("(turn 45.00)").length());
    EXPECT_EQ(1, link.sendMessage("(turn 45.00)"));

    std::string got;
    int from = 0;
    ASSERT_TRUE(server.receive(&got, 2000, &from));
    EXPECT_EQ(13u, got.size());
    EXPECT_EQ(withNul("(turn 45.00)"), got);
    // The datagram's source port must be the port the link reports as its own.
    EXPECT_EQ(link.localPort(), from);
}

TEST_F(SocketTest, EmptyTextIsNotSent)
{
    // Empty text returns -1, and the server hears nothing.
    EXPECT_EQ(-1, link.sendMessage(""));
    EXPECT_TRUE(server.quiet());
}

TEST_F(SocketTest, TheReplyFixesTheServerAddressAndPort)
{
    // The server answers from a port of its own, here also from another of
    // its local addresses.
    for (const char* address : {"127.0.0.1", "127.0.0.2"}) {
        SCOPED_TRACE(address);
        // Each pass uses a fresh Socket, so the server starts unfixed both times.
        Socket link;
        ASSERT_EQ(1, link.initConnection("127.0.0.1", server.port()));
        UdpPeer clientPort(address);
        ASSERT_TRUE(clientPort.ok());
        ASSERT_EQ(1, link.sendMessage("(init Alpha (version 9))"));
        std::string got;
        ASSERT_TRUE(server.receive(&got));
        // Sending the registration alone does not fix the server.
        EXPECT_FALSE(link.serverFixed());

        // The reply comes from another port, and on the second pass from 127.0.0.2. The count 27
        // is 26 characters plus the NUL, and text loses its old value.
        ASSERT_TRUE(clientPort.sendTo(link.localPort(), withNul("(init l 2 before_kick_off)")));
        ASSERT_TRUE(datagramWaiting(link));
        String text("old");
        EXPECT_EQ(27, link.receiveMessage(&text));
        EXPECT_STREQ("(init l 2 before_kick_off)", text.c_str());
        EXPECT_TRUE(link.serverFixed());
        EXPECT_EQ(clientPort.port(), link.serverPort());

        // After the fix, sends go to the answering port and the registration port stays quiet.
        ASSERT_EQ(1, link.sendMessage("(move -10.00 0.00)"));
        ASSERT_TRUE(clientPort.receive(&got));
        EXPECT_EQ(withNul("(move -10.00 0.00)"), got);
        EXPECT_TRUE(server.quiet());
    }
}

TEST_F(SocketTest, AnEmptyDatagramIsNoReply)
{
    UdpPeer stranger("127.0.0.2");
    UdpPeer clientPort;
    ASSERT_TRUE(stranger.ok() && clientPort.ok());
    // A zero-length datagram from a stranger returns 0 and empties text. It does not fix the
    // server, so the registration port stays current.
    ASSERT_TRUE(stranger.sendTo(link.localPort(), ""));
    ASSERT_TRUE(datagramWaiting(link));
    String text("old");
    EXPECT_EQ(0, link.receiveMessage(&text));
    EXPECT_STREQ("", text.c_str());
    EXPECT_FALSE(link.serverFixed());
    EXPECT_EQ(server.port(), link.serverPort());

    ASSERT_TRUE(clientPort.sendTo(link.localPort(), withNul("(init l 2 play_on)")));
    ASSERT_TRUE(datagramWaiting(link));
    // The later real reply still fixes the server: 19 is "(init l 2 play_on)", 18 characters, plus
    // the NUL.
    EXPECT_EQ(19, link.receiveMessage(&text));
    EXPECT_EQ(clientPort.port(), link.serverPort());
    ASSERT_EQ(1, link.sendMessage("(dash 10.00)"));
    std::string got;
    ASSERT_TRUE(clientPort.receive(&got));
    EXPECT_TRUE(stranger.quiet());
}

// After the reply, a datagram from any other address or port, empty or not,
// is neither read nor counted as waiting, and moves nothing.
TEST_F(SocketTest, StrangersAfterTheReplyAreIgnored)
{
    struct Stranger {
        // With no address, the fixture's server sends from the port the link registered at, which
        // after the fix is no longer the answering port.
        const char* address;  // null: the server's well-known port itself
        std::string bytes;
    };
    const Stranger strangers[] = {
        {"127.0.0.2", withNul("(see 0 ((b) 1 0))")},
        {"127.0.0.2", ""},
        {"127.0.0.1", withNul("(hear 0 referee goal_l_1)")},
        {"127.0.0.1", ""},
        {nullptr, withNul("(sense_body 0)")},
        {nullptr, ""},
    };
    UdpPeer clientPort;
    ASSERT_TRUE(clientPort.ok());
    ASSERT_TRUE(clientPort.sendTo(link.localPort(), withNul("(init l 2 before_kick_off)")));
    ASSERT_TRUE(datagramWaiting(link));
    String text;
    ASSERT_EQ(27, link.receiveMessage(&text));

    for (const Stranger& s : strangers) {
        SCOPED_TRACE(std::string(s.address ? s.address : "well-known port") + " sends " +
                     std::to_string(s.bytes.size()) + " bytes");
        // own holds a fresh peer only when an address is given; otherwise stranger refers to the
        // fixture's server.
        std::unique_ptr<UdpPeer> own(s.address ? new UdpPeer(s.address) : nullptr);
        const UdpPeer& stranger = own ? *own : server;
        ASSERT_TRUE(stranger.ok());
        ASSERT_TRUE(stranger.sendTo(link.localPort(), s.bytes));
        // Waiting 50 ms lets the datagram arrive, so a 0 from Poll means it was not counted rather
        // than not yet delivered.
        usleep(50000);
        EXPECT_EQ(0, link.Poll());
        EXPECT_EQ(clientPort.port(), link.serverPort());

        // After each stranger, a real datagram must still come through: "(ok)" plus the NUL is 5
        // bytes.
        ASSERT_TRUE(clientPort.sendTo(link.localPort(), withNul("(ok)")));
        ASSERT_TRUE(datagramWaiting(link));
        EXPECT_EQ(5, link.receiveMessage(&text));
        EXPECT_STREQ("(ok)", text.c_str());
        ASSERT_EQ(1, link.sendMessage("(turn 10.00)"));
        std::string got;
        ASSERT_TRUE(clientPort.receive(&got));
        EXPECT_TRUE(stranger.quiet(50));
    }
}

// Datagrams from others that were already waiting when the reply came are
// passed over by the receive and dropped by the poll.
TEST_F(SocketTest, StrangersQueuedBeforeTheReplyAreDropped)
{
    UdpPeer stranger("127.0.0.2");
    UdpPeer clientPort;
    ASSERT_TRUE(stranger.ok() && clientPort.ok());
    ASSERT_TRUE(clientPort.sendTo(link.localPort(), withNul("(init l 2 before_kick_off)")));
    // Queued in order: reply, stranger, server, stranger. The first receive fixes the server, the
    // second skips "(see 1)" and returns 15 ("(sense_body 1)" plus the NUL), and Poll then drops
    // "(see 2)".
    ASSERT_TRUE(stranger.sendTo(link.localPort(), withNul("(see 1)")));
    ASSERT_TRUE(clientPort.sendTo(link.localPort(), withNul("(sense_body 1)")));
    ASSERT_TRUE(stranger.sendTo(link.localPort(), withNul("(see 2)")));
    // Waiting lets all four datagrams queue before the first receive.
    usleep(50000);

    String text;
    ASSERT_EQ(27, link.receiveMessage(&text));
    EXPECT_EQ(15, link.receiveMessage(&text));
    EXPECT_STREQ("(sense_body 1)", text.c_str());
    EXPECT_EQ(0, link.Poll());
    EXPECT_EQ(clientPort.port(), link.serverPort());
}

// Nothing from the server for the silence limit: the receive gives up, and
// strangers' datagrams do not keep it waiting.
TEST_F(SocketTest, ASilentServerIsLost)
{
    using Clock = std::chrono::steady_clock;
    // With 300 ms the wait is checked to be at least 280 ms, allowing 20 ms slack, and well under
    // 5 s.
    const int limitMs = 300;
    link.setSilenceLimit(limitMs);
    String text("kept");

    // Silent from the start: no reply to the registration.
    Clock::time_point start = Clock::now();
    EXPECT_EQ(Socket::SILENT, link.receiveMessage(&text));
    EXPECT_GE(Clock::now() - start, std::chrono::milliseconds(limitMs - 20));
    EXPECT_LT(Clock::now() - start, std::chrono::seconds(5));
    // A silent receive leaves text unchanged.
    EXPECT_STREQ("kept", text.c_str());

    // Silent after the reply while a stranger keeps sending.
    ASSERT_EQ(1, link.initConnection("127.0.0.1", server.port()));
    UdpPeer clientPort;
    UdpPeer stranger("127.0.0.2");
    ASSERT_TRUE(clientPort.ok() && stranger.ok());
    ASSERT_TRUE(clientPort.sendTo(link.localPort(), withNul("(init l 2 before_kick_off)")));
    ASSERT_TRUE(datagramWaiting(link));
    ASSERT_EQ(27, link.receiveMessage(&text));
    std::atomic<bool> done{false};
    std::thread chatter([&] {
        while (!done) {
            stranger.sendTo(link.localPort(), withNul("(see 0)"));
            usleep(20000);
        }
    });
    start = Clock::now();
    int answer = link.receiveMessage(&text);
    Clock::duration waited = Clock::now() - start;
    done = true;
    chatter.join();
    EXPECT_EQ(Socket::SILENT, answer);
    EXPECT_LT(waited, std::chrono::seconds(5));

    ::testing::internal::CaptureStderr();
    link.reportLostServer();
    // The expected report names the registration port given to initConnection, not the port that
    // answered, and shows 300 ms as 0.3 seconds.
    EXPECT_EQ("No message from the server at 127.0.0.1 port " + std::to_string(server.port()) +
                  " for 0.3 seconds; giving up.\n",
              ::testing::internal::GetCapturedStderr());
}

TEST(SocketSilence, TheLimitIsTenSeconds)
{
    EXPECT_EQ(10000, Socket::SILENCE_LIMIT_MS);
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
        // The sender is the registration port and no reply has come from elsewhere, so every
        // datagram is accepted.
        ASSERT_TRUE(server.sendTo(link.localPort(), c.bytes));
        ASSERT_TRUE(datagramWaiting(link));
        // Resetting text each pass makes a stale value from the previous case show up.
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
    // Two 1s in a row show that Poll leaves the datagram queued; then 9 is "(see 12)" plus the
    // NUL.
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
    // The old handler is saved here and put back after the receiver finishes.
    ASSERT_EQ(0, sigaction(SIGUSR1, &action, &previous));

    std::atomic<bool> receiving{false};
    int answer = 0;
    String text;
    std::thread receiver([&] {
        // The flag is set just before the call, so the first signals may land before the receive
        // blocks; ten signals 10 ms apart cover the blocked time.
        receiving = true;
        answer = link.receiveMessage(&text);
    });
    while (!receiving)
        usleep(1000);
    signalsCaught = 0;
    for (int i = 0; i < 10; i++) {
        usleep(10000);
        // pthread_kill aims SIGUSR1 at the receiver thread, the one inside the receive.
        pthread_kill(receiver.native_handle(), SIGUSR1);
    }
    usleep(20000);
    // This datagram ends the wait: 20 is "(hear 3 self hello)", 19 characters, plus the NUL.
    server.sendTo(link.localPort(), withNul("(hear 3 self hello)"));
    receiver.join();
    sigaction(SIGUSR1, &previous, nullptr);

    EXPECT_GT(signalsCaught.load(), 0);
    EXPECT_EQ(20, answer);
    EXPECT_STREQ("(hear 3 self hello)", text.c_str());
}

// The receiving thread fixes the server while the other thread sends: every
// send goes whole to the registration port or to the port that answered.
TEST_F(SocketTest, SendingWhileTheReplyFixesTheServer)
{
    const int peers = 4;
    UdpPeer clientPorts[peers];
    for (const UdpPeer& peer : clientPorts)
        ASSERT_TRUE(peer.ok());

    std::atomic<bool> done{false};
    std::atomic<int> sends{0};
    std::atomic<int> failures{0};
    std::atomic<int> strangePorts{0};
    // Each send must succeed, and every server port read must be either the registration port or
    // the first peer's port.
    std::thread sender([&] {
        while (!done) {
            sends++;
            if (link.sendMessage("(turn_neck 10.00)") != 1)
                failures++;
            int port = link.serverPort();
            if (port != server.port() && port != clientPorts[0].port())
                strangePorts++;
        }
    });
    // At least ten sends happen before any reply, so sends are in progress when the server becomes
    // fixed.
    while (sends < 10)
        usleep(100);
    // The first answers; the others' datagrams are never read.
    bool delivered = true;
    for (const UdpPeer& peer : clientPorts)
        delivered = delivered && peer.sendTo(link.localPort(), withNul("(sense_body 1)"));
    String text;
    // -1 if a send failed or nothing arrived; otherwise 15 is "(sense_body 1)" plus the NUL from
    // the first peer.
    int first = delivered && datagramWaiting(link) ? link.receiveMessage(&text) : -1;
    usleep(50000);
    // 0 shows the other three peers' datagrams were dropped, not left waiting.
    int poll = link.Poll();
    int before = sends;
    // Ten more sends after the fix must also go to the first peer.
    while (sends < before + 10)
        usleep(100);
    done = true;
    sender.join();
    EXPECT_TRUE(delivered);
    EXPECT_EQ(15, first);
    EXPECT_EQ(0, poll);
    EXPECT_EQ(0, failures.load());
    EXPECT_EQ(0, strangePorts.load());
    EXPECT_EQ(clientPorts[0].port(), link.serverPort());

    std::string got;
    // Drains the "(turn_neck 10.00)" datagrams so the next receive sees "(bye)".
    while (clientPorts[0].receive(&got, 50)) {
    }
    ASSERT_EQ(1, link.sendMessage("(bye)"));
    ASSERT_TRUE(clientPorts[0].receive(&got));
    EXPECT_EQ(withNul("(bye)"), got);
    for (int i = 1; i < peers; i++)
        EXPECT_TRUE(clientPorts[i].quiet(50)) << i;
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
        // A failed initConnection must leave localPort at -1.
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
    // Without initConnection every call returns -1, and the receive leaves text as it was.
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
        // After closing, localPort and Poll report -1 just as for a socket never opened.
        link.closeConnection();
        EXPECT_EQ(-1, link.localPort());
        EXPECT_EQ(-1, link.Poll());
        // Most likely gets the descriptor number the link just gave back.
        reuser.reset(new UdpPeer);
        ASSERT_TRUE(reuser->ok());
        // This second close must not touch the descriptor number now owned by reuser.
        link.closeConnection();
    }
    // Neither the second close nor the destructor closed it.
    EXPECT_NE(-1, fcntl(reuser->fd(), F_GETFD));
    EXPECT_GT(reuser->port(), 0);
}

}  // namespace
