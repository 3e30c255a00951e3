#ifndef SCRIPTED_SERVER_H
#define SCRIPTED_SERVER_H

#include <netinet/in.h>

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <map>
#include <mutex>
#include <string>
#include <thread>
#include <utility>
#include <vector>

// Plays the simulation server on loopback for one client.
//
// The server listens on a free port of 127.0.0.1 (the "well-known" port). The
// first datagram that arrives there is the client's registration: it is
// answered, like the real server does, from a second socket bound to another
// free port (of 127.0.0.1 unless the constructor names another address), and
// every later datagram to the client leaves from that second socket. After the reply come the parameter messages, then the script: texts
// scheduled at offsets from the moment the registration arrived. Every
// datagram goes out as its text followed by a NUL byte.
//
// Everything the server receives, on either port, and everything it sends is
// recorded with a monotonic time stamp. One thread of its own does the work;
// the destructor stops and joins it. All public operations may be called from
// any thread.
class ScriptedServer {
public:
    using Clock = std::chrono::steady_clock;
    using Millis = std::chrono::milliseconds;

    struct Datagram {
        Clock::time_point at;  // arrival time, or the time it was sent
        int port;              // the server's own port it arrived on or left from
        std::string text;      // the payload without a trailing NUL
        bool nulTerminated;    // the payload ended with a NUL byte
    };

    // Binds both ports and starts the server's thread; see ok(). The reply
    // port is bound to replyAddress, another loopback address when the test
    // wants the server to answer from an address the client did not name.
    explicit ScriptedServer(const char* replyAddress = "127.0.0.1");
    // Stops the thread and closes both sockets.
    ~ScriptedServer();

    // Both sockets are bound and the thread runs.
    bool ok() const;
    // The well-known port: where the client registers.
    int port() const;
    // The port the client is answered from and sends to after registering.
    int replyPort() const;

    // The answer to the registration; the empty text sends no answer at all.
    // Default: "(init l 2 before_kick_off)".
    void setReply(const std::string& text);
    // Messages sent right after the reply (none by default); they are not
    // sent when there is no reply.
    void setParameters(const std::vector<std::string>& messages);
    // Messages sent just before the reply (none by default), as a network
    // that reorders datagrams may deliver some of those that follow it; they
    // are not sent when there is no reply.
    void setEarly(const std::vector<std::string>& messages);
    // Sends text at offset after the registration's arrival; an offset that
    // has already passed sends it at once. Texts due at the same moment leave
    // in the order they were scheduled.
    void at(Millis offset, const std::string& text);
    // Schedules count body reports, the first at offset first, then one every
    // period; their times count up from firstTime.
    void bodyReports(Millis first, int count, Millis period = Millis(100),
                     int firstTime = 0);

    // A body report for cycle time in the server's protocol-9 form.
    static std::string bodyReport(int time);
    // The server_param, player_param and player_type messages a client gets
    // right after its registration, from the named trace in the test data
    // (a trace that cannot be read fails the calling test).
    static std::vector<std::string> parameterMessages(
        const std::string& trace = "player_left.txt");

    // The registration has arrived.
    bool registered() const;
    // When it arrived (the origin of the script's offsets); the clock's zero
    // until then.
    Clock::time_point registrationTime() const;
    // Copies of everything received and everything sent so far, in order.
    std::vector<Datagram> received() const;
    std::vector<Datagram> sent() const;

    // Texts the server sends in answer to a datagram, each at its offset from
    // the moment the datagram came in or went out.
    using Answers = std::vector<std::pair<Millis, std::string>>;
    // Called on the server's thread for every datagram received after the
    // registration and every datagram sent, with received telling which; what
    // it answers is scheduled like the script. It runs under the server's
    // lock and must not call the server's operations. Set it before the
    // client registers.
    using Reaction = std::function<Answers(const Datagram& datagram, bool received)>;
    void setReaction(const Reaction& reaction);

    // Waits until condition answers true or timeout passes; answers the last
    // value of condition. The condition is tested whenever the server
    // receives or sends something, and may call the accessors above.
    bool waitFor(const std::function<bool()>& condition, Millis timeout) const;

    ScriptedServer(const ScriptedServer&) = delete;
    ScriptedServer& operator=(const ScriptedServer&) = delete;

private:
    void run();
    void wake();
    void drain(int fd, int port);
    void register_(const sockaddr_in& client, Clock::time_point now);
    void sendLocked(const std::string& text);
    int pollTimeoutLocked(Clock::time_point now) const;
    void sendDueLocked(Clock::time_point now);
    void reactLocked(const Datagram& datagram, bool received);

    int _wellKnownFd = -1;
    int _replyFd = -1;
    int _wakeFds[2] = {-1, -1};
    int _wellKnownPort = -1;
    int _replyPort = -1;

    mutable std::mutex _mutex;
    mutable std::condition_variable _changed;
    std::uint64_t _changes = 0;  // bumped on every datagram in or out
    bool _stopping = false;

    std::string _reply = "(init l 2 before_kick_off)";
    std::vector<std::string> _parameters;
    std::vector<std::string> _early;
    std::multimap<Millis, std::string> _script;  // not yet sent
    Reaction _reaction;
    bool _registered = false;
    Clock::time_point _registrationTime{};
    sockaddr_in _client{};
    std::vector<Datagram> _received;
    std::vector<Datagram> _sent;

    std::thread _thread;
};

#endif
