#ifndef TESTS_SUPPORT_UDPRELAY_H
#define TESTS_SUPPORT_UDPRELAY_H

#include <netinet/in.h>

#include <atomic>
#include <chrono>
#include <map>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

// A UDP relay on loopback between the players of a team and the simulation
// server, playing a network that loses or duplicates datagrams.
//
// The players register at the relay's one port as if it were the server's.
// Each player (by its address and port) gets a socket of its own towards the
// server, so that the server sees distinct clients; what the server answers
// there goes back to the player from the relay's port. The server's answers
// may come from another port than the one registered at; the relay sends
// each player's later datagrams to wherever the server last answered from.
//
// The relay learns each player's uniform number from the server's reply to
// its registration, "(init SIDE UNUM MODE)", and can drop one chosen datagram
// of one player, and deliver every datagram from the server twice, the copy
// a moment after the original. One thread of its own does the work; the
// destructor stops and joins it. At most MAX_CLIENTS players are served, at
// most MAX_PENDING copies wait at once (the others are not sent); the
// accessors may be called from any thread.
class UdpRelay {
public:
    static constexpr int MAX_CLIENTS = 32;
    static constexpr std::size_t MAX_PENDING = 4096;

    struct Options {
        // Every datagram from the server delivered twice, the copy this long
        // after the original.
        bool doubleToClients = false;
        std::chrono::microseconds copyDelay{1000};
        // The dropOccurrence-th (from 1) datagram of the player with uniform
        // number dropUnum whose text is dropText is not passed on; none when
        // dropOccurrence is 0.
        int dropUnum = 0;
        std::string dropText;
        int dropOccurrence = 0;
    };

    // Binds the relay's port on 127.0.0.1 and starts its thread, relaying to
    // the server at 127.0.0.1 serverPort.
    UdpRelay(int serverPort, const Options& options);
    ~UdpRelay();

    // The port is bound and the thread runs.
    bool ok() const;
    // Where the players register.
    int port() const { return _port; }

    // Datagrams dropped so far (0 or 1).
    int dropped() const { return _dropped.load(); }
    // The time of the last body report the relay passed to the player whose
    // datagram it dropped, before it dropped it; -1 until then.
    int droppedAfterBodyTime() const { return _droppedAfter.load(); }
    // Copies sent so far.
    long copiesSent() const { return _copies.load(); }
    // Players served.
    int clients() const;

    UdpRelay(const UdpRelay&) = delete;
    UdpRelay& operator=(const UdpRelay&) = delete;

private:
    struct Client {
        sockaddr_in address{};  // the player
        int fd = -1;            // the player's socket towards the server
        sockaddr_in server{};   // where its datagrams go
        int unum = 0;           // 0 until the server's reply names it
        int lastBodyTime = -1;  // of the last body report passed to it
        int dropMatches = 0;    // datagrams matching the drop text
    };
    struct Copy {
        sockaddr_in to;
        std::string bytes;
    };

    void run();
    void fromClients();
    void fromServer(Client& client);
    void sendDueCopies();
    Client* clientFor(const sockaddr_in& address);
    bool dropsFrom(Client& client, const std::string& bytes);

    Options _options;
    int _serverPort;
    int _fd = -1;  // the players' side
    int _port = -1;
    int _wakeFds[2] = {-1, -1};
    std::atomic<bool> _stopping{false};
    std::atomic<int> _dropped{0};
    std::atomic<int> _droppedAfter{-1};
    std::atomic<long> _copies{0};

    // Touched by the relay's thread only; the count is guarded.
    std::vector<Client> _clients;
    mutable std::mutex _mutex;
    int _clientCount = 0;
    std::multimap<std::chrono::steady_clock::time_point, Copy> _pending;

    std::thread _thread;
};

#endif
