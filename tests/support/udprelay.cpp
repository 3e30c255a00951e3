#include "udprelay.h"

#include <arpa/inet.h>
#include <errno.h>
#include <fcntl.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>

#include "udp_socket.h"

namespace {

using Clock = std::chrono::steady_clock;

const std::size_t kBufferSize = 65536;

// A UDP socket on a free port of 127.0.0.1; answers the descriptor and fills
// port, or -1.
int bindLoopback(int* port)
{
    return bindUdp(INADDR_LOOPBACK, 0, true, port);
}

bool sameAddress(const sockaddr_in& a, const sockaddr_in& b)
{
    return a.sin_addr.s_addr == b.sin_addr.s_addr && a.sin_port == b.sin_port;
}

void sendTo(int fd, const std::string& bytes, const sockaddr_in& to)
{
    sendto(fd, bytes.data(), bytes.size(), 0, reinterpret_cast<const sockaddr*>(&to), sizeof to);
}

// The text of a datagram without the NUL the programs end it with.
std::string textOf(const std::string& bytes)
{
    const std::size_t nul = bytes.find('\0');
    return nul == std::string::npos ? bytes : bytes.substr(0, nul);
}

}  // namespace

UdpRelay::UdpRelay(int serverPort, const Options& options)
    : _options(options), _serverPort(serverPort)
{
    // Capacity for all clients is reserved up front and clientFor() never adds more, so the vector
    // never reallocates and the Client pointers and references handed out stay valid.
    _clients.reserve(MAX_CLIENTS);
    _fd = bindLoopback(&_port);
    if (pipe2(_wakeFds, O_CLOEXEC | O_NONBLOCK) != 0)
        _wakeFds[0] = _wakeFds[1] = -1;
    // The thread starts only when both the socket and the wake pipe exist; ok() reports exactly
    // that.
    if (_fd >= 0 && _wakeFds[0] >= 0)
        _thread = std::thread(&UdpRelay::run, this);
}

UdpRelay::~UdpRelay()
{
    _stopping = true;
    if (_wakeFds[1] >= 0) {
        const char byte = 0;
        ssize_t ignored = write(_wakeFds[1], &byte, 1);
        (void)ignored;
    }
    // Joined before the client sockets are closed, so the thread never polls a closed descriptor.
    if (_thread.joinable())
        _thread.join();
    for (const Client& c : _clients)
        close(c.fd);
    for (int fd : {_fd, _wakeFds[0], _wakeFds[1]})
        if (fd >= 0)
            close(fd);
}

bool UdpRelay::ok() const
{
    return _thread.joinable();
}

int UdpRelay::clients() const
{
    std::lock_guard<std::mutex> lock(_mutex);
    return _clientCount;
}

void UdpRelay::run()
{
    std::vector<pollfd> fds;
    while (!_stopping) {
        fds.clear();
        // Entry 0 is the wake pipe, entry 1 the client-facing socket, entries from 2 the client
        // sockets in _clients order.
        fds.push_back({_wakeFds[0], POLLIN, 0});
        fds.push_back({_fd, POLLIN, 0});
        for (const Client& c : _clients)
            fds.push_back({c.fd, POLLIN, 0});

        // Until the next copy is due, or a while: the stop flag is also
        // read between waits.
        timespec wait{0, 100 * 1000 * 1000};
        if (!_pending.empty()) {
            const auto left = std::chrono::duration_cast<std::chrono::nanoseconds>(
                _pending.begin()->first - Clock::now());
            const long long ns = left.count() < 0 ? 0 : left.count();
            // Example: a copy due in 30 ms shortens the wait to 30 ms; one already overdue gives a
            // zero wait.
            if (ns < 100LL * 1000 * 1000)
                wait = timespec{0, static_cast<long>(ns)};
        }
        const int ready = ppoll(fds.data(), fds.size(), &wait, nullptr);
        if (ready < 0 && errno != EINTR)
            return;
        if (ready > 0) {
            if (fds[0].revents) {
                char buffer[16];
                while (read(_wakeFds[0], buffer, sizeof buffer) > 0) {
                }
            }
            if (fds[1].revents)
                fromClients();
            // New clients were added at the back; only those polled are read.
            for (std::size_t i = 2; i < fds.size(); ++i)
                if (fds[i].revents)
                    fromServer(_clients[i - 2]);
        }
        sendDueCopies();
    }
}

void UdpRelay::fromClients()
{
    std::string bytes(kBufferSize, '\0');
    // The socket is non-blocking, so the loop drains every waiting datagram and returns when
    // recvfrom fails.
    for (;;) {
        sockaddr_in from{};
        socklen_t length = sizeof from;
        const ssize_t n =
            recvfrom(_fd, &bytes[0], bytes.size(), 0, reinterpret_cast<sockaddr*>(&from), &length);
        if (n < 0)
            return;
        Client* client = clientFor(from);
        // A datagram from a new address is dropped when the client table is full or no socket
        // could be bound for it.
        if (client == nullptr)
            continue;
        const std::string datagram = bytes.substr(0, static_cast<std::size_t>(n));
        if (dropsFrom(*client, datagram))
            continue;
        sendTo(client->fd, datagram, client->server);
    }
}

void UdpRelay::fromServer(Client& client)
{
    std::string bytes(kBufferSize, '\0');
    for (;;) {
        sockaddr_in from{};
        socklen_t length = sizeof from;
        const ssize_t n = recvfrom(client.fd, &bytes[0], bytes.size(), 0,
                                   reinterpret_cast<sockaddr*>(&from), &length);
        if (n < 0)
            return;
        // Later datagrams from this client go to whichever address the server last answered from.
        client.server = from;
        const std::string datagram = bytes.substr(0, static_cast<std::size_t>(n));
        const std::string text = textOf(datagram);
        char side = 0;
        int number = 0, time = 0;
        // Only the first init reply sets the number: "(init l 3 before_kick_off)" gives unum 3.
        if (client.unum == 0 && std::sscanf(text.c_str(), "(init %c %d", &side, &number) == 2)
            client.unum = number;
        if (std::sscanf(text.c_str(), "(sense_body %d", &time) == 1)
            client.lastBodyTime = time;

        sendTo(_fd, datagram, client.address);
        // At most MAX_PENDING copies wait at once; beyond that no copy is queued.
        if (_options.doubleToClients && _pending.size() < MAX_PENDING)
            _pending.emplace(Clock::now() + _options.copyDelay, Copy{client.address, datagram});
    }
}

void UdpRelay::sendDueCopies()
{
    const Clock::time_point now = Clock::now();
    while (!_pending.empty() && _pending.begin()->first <= now) {
        const Copy& copy = _pending.begin()->second;
        sendTo(_fd, copy.bytes, copy.to);
        _copies++;
        _pending.erase(_pending.begin());
    }
}

UdpRelay::Client* UdpRelay::clientFor(const sockaddr_in& address)
{
    for (Client& c : _clients)
        if (sameAddress(c.address, address))
            return &c;
    if (_clients.size() >= static_cast<std::size_t>(MAX_CLIENTS))
        return nullptr;
    Client client;
    int port = 0;
    client.fd = bindLoopback(&port);
    if (client.fd < 0)
        return nullptr;
    client.address = address;
    client.server = loopbackAddress(_serverPort);
    _clients.push_back(client);
    // The count is kept under the mutex for clients(); the vector itself is used by the relay
    // thread.
    std::lock_guard<std::mutex> lock(_mutex);
    _clientCount = static_cast<int>(_clients.size());
    return &_clients.back();
}

bool UdpRelay::dropsFrom(Client& client, const std::string& bytes)
{
    // A dropOccurrence of zero or less turns dropping off.
    if (_options.dropOccurrence <= 0 || client.unum != _options.dropUnum ||
        textOf(bytes) != _options.dropText)
        return false;
    // Only the nth match per client is dropped: with dropOccurrence 2 the first passes, the second
    // is dropped, the third and later pass again.
    if (++client.dropMatches != _options.dropOccurrence)
        return false;
    // Records the cycle of the last sense_body the relay passed to this client before the drop.
    _droppedAfter = client.lastBodyTime;
    _dropped++;
    return true;
}
