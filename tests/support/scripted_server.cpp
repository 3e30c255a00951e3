/*
 * Runs a loopback server for one client on a thread of its own. run polls the well-known socket,
 * the reply socket and a self-pipe, with a timeout taken from the next scripted text, and wake
 * writes to the pipe so that new script entries or a stop cut the wait short. drain records each
 * arrival, registers the client on its first datagram to the well-known port and hands later
 * datagrams to the reaction, while sendDueLocked sends the texts whose offset from registration
 * has passed. All shared state is under one mutex, and each datagram in or out bumps _changes and
 * notifies _changed, which waitFor watches.
 */
#include "scripted_server.h"

#include <arpa/inet.h>
#include <errno.h>
#include <fcntl.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include "traces.h"

namespace {

// A UDP socket on a free port of a loopback address; answers the descriptor
// and fills port, or -1.
int bindLoopback(int* port, const char* address = "127.0.0.1") {
    // SOCK_CLOEXEC closes the descriptor in any program the process execs.
    int fd = socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
    if (fd < 0) return -1;
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    if (inet_pton(AF_INET, address, &addr.sin_addr) != 1) {
        close(fd);
        return -1;
    }
    // Port 0 lets the system choose a free port; getsockname then reads back which one it chose.
    addr.sin_port = 0;
    socklen_t len = sizeof addr;
    if (bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0 ||
        getsockname(fd, reinterpret_cast<sockaddr*>(&addr), &len) != 0) {
        close(fd);
        return -1;
    }
    *port = ntohs(addr.sin_port);
    return fd;
}

bool startsWith(const std::string& text, const char* prefix) {
    return text.compare(0, std::char_traits<char>::length(prefix), prefix) == 0;
}

bool isParameterMessage(const std::string& text) {
    return startsWith(text, "(server_param ") || startsWith(text, "(player_param ") ||
           startsWith(text, "(player_type ");
}

}  // namespace

ScriptedServer::ScriptedServer(const char* replyAddress) {
    _wellKnownFd = bindLoopback(&_wellKnownPort);
    _replyFd = bindLoopback(&_replyPort, replyAddress);
    // Non-blocking, so wake never blocks on a full pipe and run can read it until it is empty.
    if (pipe2(_wakeFds, O_CLOEXEC | O_NONBLOCK) != 0) {
        _wakeFds[0] = _wakeFds[1] = -1;
    }
    // Without all three descriptors no thread starts, and ok() answers false.
    if (_wellKnownFd >= 0 && _replyFd >= 0 && _wakeFds[0] >= 0) {
        _thread = std::thread(&ScriptedServer::run, this);
    }
}

ScriptedServer::~ScriptedServer() {
    {
        std::lock_guard<std::mutex> lock(_mutex);
        // Set under the lock so run sees it at its next check; wake then ends a poll that may have
        // no timeout.
        _stopping = true;
    }
    wake();
    if (_thread.joinable()) _thread.join();
    // Closed only after the join, so the thread never polls a closed descriptor.
    for (int fd : {_wellKnownFd, _replyFd, _wakeFds[0], _wakeFds[1]}) {
        if (fd >= 0) close(fd);
    }
}

bool ScriptedServer::ok() const { return _thread.joinable(); }

int ScriptedServer::port() const { return _wellKnownPort; }

int ScriptedServer::replyPort() const { return _replyPort; }

void ScriptedServer::setReply(const std::string& text) {
    std::lock_guard<std::mutex> lock(_mutex);
    _reply = text;
}

void ScriptedServer::setParameters(const std::vector<std::string>& messages) {
    std::lock_guard<std::mutex> lock(_mutex);
    _parameters = messages;
}

void ScriptedServer::setEarly(const std::vector<std::string>& messages) {
    std::lock_guard<std::mutex> lock(_mutex);
    _early = messages;
}

void ScriptedServer::setReaction(const Reaction& reaction) {
    std::lock_guard<std::mutex> lock(_mutex);
    _reaction = reaction;
}

void ScriptedServer::at(Millis offset, const std::string& text) {
    {
        std::lock_guard<std::mutex> lock(_mutex);
        _script.emplace(offset, text);
    }
    wake();
}

void ScriptedServer::bodyReports(Millis first, int count, Millis period, int firstTime) {
    {
        std::lock_guard<std::mutex> lock(_mutex);
        for (int i = 0; i < count; ++i) {
            _script.emplace(first + i * period, bodyReport(firstTime + i));
        }
    }
    wake();
}

std::string ScriptedServer::bodyReport(int time) {
    return "(sense_body " + std::to_string(time) +
           " (view_mode high normal) (stamina 8000 1) (speed 0 0) (head_angle 0)"
           " (kick 0) (dash 0) (turn 0) (say 0) (turn_neck 0) (catch 0) (move 0)"
           " (change_view 0) (arm (movable 0) (expires 0) (target 0 0) (count 0))"
           " (focus (target none) (count 0)) (tackle (expires 0) (count 0)))";
}

std::vector<std::string> ScriptedServer::parameterMessages(const std::string& trace) {
    // They follow the registration reply of a run; a trace may hold several runs.
    std::vector<std::string> messages;
    for (const TraceLine& line : loadTrace(trace)) {
        if (line.direction != 'R') continue;
        if (isParameterMessage(line.text)) {
            messages.push_back(line.text);
        } else if (!messages.empty()) {
            // Received texts before the first parameter message are skipped; the first other text
            // after them ends the block, so only the first run's parameters are taken.
            break;
        }
    }
    return messages;
}

bool ScriptedServer::registered() const {
    std::lock_guard<std::mutex> lock(_mutex);
    return _registered;
}

ScriptedServer::Clock::time_point ScriptedServer::registrationTime() const {
    std::lock_guard<std::mutex> lock(_mutex);
    return _registrationTime;
}

std::vector<ScriptedServer::Datagram> ScriptedServer::received() const {
    std::lock_guard<std::mutex> lock(_mutex);
    return _received;
}

std::vector<ScriptedServer::Datagram> ScriptedServer::sent() const {
    std::lock_guard<std::mutex> lock(_mutex);
    return _sent;
}

bool ScriptedServer::waitFor(const std::function<bool()>& condition, Millis timeout) const {
    const Clock::time_point deadline = Clock::now() + timeout;
    std::unique_lock<std::mutex> lock(_mutex);
    for (;;) {
        // The count is read before the condition is tested, so a change that comes between the
        // test and the wait ends the wait at once.
        const std::uint64_t seen = _changes;
        // The condition takes the lock itself through the accessors.
        lock.unlock();
        if (condition()) return true;
        lock.lock();
        // On timeout the condition is tested one last time and that answer is returned.
        if (!_changed.wait_until(lock, deadline, [&] { return _changes != seen; })) {
            lock.unlock();
            return condition();
        }
    }
}

void ScriptedServer::wake() {
    if (_wakeFds[1] < 0) return;
    const char byte = 0;
    // A full pipe already holds a wake-up; nothing is lost by a failed write.
    ssize_t ignored = write(_wakeFds[1], &byte, 1);
    (void)ignored;
}

void ScriptedServer::run() {
    for (;;) {
        int timeout;
        {
            std::lock_guard<std::mutex> lock(_mutex);
            if (_stopping) return;
            timeout = pollTimeoutLocked(Clock::now());
        }
        // The wake pipe is polled as well, so a new script entry or a stop interrupts even a poll
        // with timeout -1.
        pollfd fds[3] = {{_wellKnownFd, POLLIN, 0}, {_replyFd, POLLIN, 0}, {_wakeFds[0], POLLIN, 0}};
        int ready = poll(fds, 3, timeout);
        // An interrupted poll just goes round again; any other poll error ends the thread.
        if (ready < 0 && errno != EINTR) return;
        if (ready > 0) {
            if (fds[2].revents) {
                char buffer[64];
                // The pipe's bytes carry no data; all pending ones are read so that the next poll
                // blocks again.
                while (read(_wakeFds[0], buffer, sizeof buffer) > 0) {
                }
            }
            if (fds[0].revents) drain(_wellKnownFd, _wellKnownPort);
            if (fds[1].revents) drain(_replyFd, _replyPort);
        }
        // Due texts are checked on every pass, whether poll returned for input, for the pipe or on
        // its timeout.
        std::lock_guard<std::mutex> lock(_mutex);
        sendDueLocked(Clock::now());
    }
}

int ScriptedServer::pollTimeoutLocked(Clock::time_point now) const {
    // -1 waits without limit: before registration nothing is due, and with an empty script only
    // input or a wake can change that. The multimap is ordered by offset, so begin() is the
    // earliest entry.
    if (!_registered || _script.empty()) return -1;
    const Clock::time_point due = _registrationTime + _script.begin()->first;
    // A text already due gives timeout 0, so poll returns at once; a text due in 2.3 ms gives 3.
    if (due <= now) return 0;
    // Rounded up, so the thread never wakes just before the datagram is due.
    return static_cast<int>(std::chrono::ceil<Millis>(due - now).count());
}

void ScriptedServer::drain(int fd, int port) {
    static const size_t kBufferSize = 65536;
    // Larger than any UDP payload, so no datagram is cut short.
    std::vector<char> buffer(kBufferSize);
    for (;;) {
        sockaddr_in from{};
        socklen_t fromLen = sizeof from;
        // MSG_DONTWAIT lets the loop read every queued datagram and stop at the first empty read.
        ssize_t n = recvfrom(fd, buffer.data(), buffer.size(), MSG_DONTWAIT,
                             reinterpret_cast<sockaddr*>(&from), &fromLen);
        if (n < 0) return;  // drained (EAGAIN) or failed: either way poll again
        const Clock::time_point now = Clock::now();
        Datagram datagram;
        datagram.at = now;
        datagram.port = port;
        // Only one trailing NUL is stripped; an empty datagram gives empty text and counts as not
        // terminated.
        datagram.nulTerminated = n > 0 && buffer[n - 1] == '\0';
        datagram.text.assign(buffer.data(), static_cast<size_t>(datagram.nulTerminated ? n - 1 : n));
        // The lock is taken per datagram, so each arrival wakes waiters on its own.
        std::lock_guard<std::mutex> lock(_mutex);
        _received.push_back(datagram);
        ++_changes;
        // Only the first datagram on the well-known port registers. Datagrams that arrive on
        // either port before that are recorded but get no reaction.
        if (fd == _wellKnownFd && !_registered) {
            register_(from, now);
        } else if (_registered) {
            reactLocked(datagram, true);
        }
        _changed.notify_all();
    }
}

void ScriptedServer::register_(const sockaddr_in& client, Clock::time_point now) {
    _registered = true;
    _registrationTime = now;
    _client = client;
    // With an empty reply the client is still registered and the script still runs, but neither
    // the early messages nor the parameters go out.
    if (_reply.empty()) return;
    for (const std::string& message : _early) sendLocked(message);
    sendLocked(_reply);
    for (const std::string& message : _parameters) sendLocked(message);
}

void ScriptedServer::sendDueLocked(Clock::time_point now) {
    if (!_registered) return;
    // Entries come out in offset order, and those with equal offsets in insertion order, because a
    // multimap inserts equal keys after the ones already there.
    while (!_script.empty() && _registrationTime + _script.begin()->first <= now) {
        // Taken out first: sending may schedule answers.
        const std::string text = _script.begin()->second;
        _script.erase(_script.begin());
        sendLocked(text);
    }
    // Waiters are woken on every pass, even when nothing was due.
    _changed.notify_all();
}

void ScriptedServer::sendLocked(const std::string& text) {
    // The text and its NUL, as the real server sends them.
    sendto(_replyFd, text.c_str(), text.size() + 1, 0, reinterpret_cast<const sockaddr*>(&_client),
           sizeof _client);
    // Stamped after sendto, and every sent record counts as NUL-terminated.
    Datagram datagram{Clock::now(), _replyPort, text, true};
    _sent.push_back(datagram);
    ++_changes;
    // The reaction also sees what the server sends, with received false; its answers go into
    // _script like any other text.
    reactLocked(datagram, false);
}

void ScriptedServer::reactLocked(const Datagram& datagram, bool received) {
    if (!_reaction) return;
    // Rounded up, so that an answer never leaves before its offset.
    const Millis since = std::chrono::ceil<Millis>(datagram.at - _registrationTime);
    for (const auto& answer : _reaction(datagram, received)) {
        _script.emplace(since + answer.first, answer.second);
    }
}
