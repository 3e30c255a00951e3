/*
 * Implements the server link on a connectionless UDP socket. initConnection resolves the host,
 * binds an ephemeral local port and records the registration address. receiveMessage answers
 * put-back texts first, then polls for whatever remains of the silence limit. The first non-empty
 * reply from anywhere fixes the server and connects the socket to it; after that, datagrams from
 * other sources are skipped. Sends and changes to the server address share _sendMutex, because the
 * receiving thread may fix the address while another thread sends.
 */
#include "socket.h"

#include <arpa/inet.h>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <linux/sockios.h>
#include <netdb.h>
#include <sys/ioctl.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/time.h>
#include <time.h>
#include <unistd.h>

namespace {

// A monotonic clock keeps wall-clock jumps from shortening or stretching the silence limit; for
// example, 5 s and 250000000 ns give 5250 ms.
long long monotonicMs()
{
    timespec now;
    clock_gettime(CLOCK_MONOTONIC, &now);
    return static_cast<long long>(now.tv_sec) * 1000 + now.tv_nsec / 1000000;
}

long long microseconds(const timeval& t)
{
    return static_cast<long long>(t.tv_sec) * 1000000 + t.tv_usec;
}

// The kernel's arrival stamp of the datagram last read from fd; the time now
// when there is none.
long long arrivalUs(int fd)
{
    timeval stamp;
    if (ioctl(fd, SIOCGSTAMP, &stamp) == 0)
        return microseconds(stamp);
    gettimeofday(&stamp, nullptr);
    return microseconds(stamp);
}

}  // namespace

Socket::Socket()
    : _sendMutex(),
      _fd(-1),
      _server(),
      _fixed(false),
      _host(),
      _port(0),
      _silenceLimitMs(SILENCE_LIMIT_MS),
      _lastHeardMs(0),
      _arrivalUs(0)
{
}

Socket::~Socket()
{
    closeConnection();
}

int Socket::initConnection(String host, int port)
{
    closeConnection();
    _putBack.clear();

    char buffer[HOST_BUFFER_SIZE];
    // Rejecting lengths of HOST_BUFFER_SIZE or more leaves room for the NUL, so a 267-character
    // host still fits the 268-byte buffer for strcpy.
    if (host.length() >= HOST_BUFFER_SIZE) {
        std::fputs("Host name too long.\n", stderr);
        return -1;
    }
    std::strcpy(buffer, host.c_str());

    addrinfo hints;
    std::memset(&hints, 0, sizeof(hints));
    hints.ai_family = AF_INET;
    hints.ai_socktype = SOCK_DGRAM;
    addrinfo* found = nullptr;
    // When resolution fails, the buffer keeps the text as given, so a dotted address still passes
    // inet_aton below and an unresolvable name fails there.
    if (getaddrinfo(buffer, nullptr, &hints, &found) == 0 && found != nullptr) {
        const sockaddr_in* first = reinterpret_cast<const sockaddr_in*>(found->ai_addr);
        inet_ntop(AF_INET, &first->sin_addr, buffer, sizeof(buffer));
    }
    if (found != nullptr)
        freeaddrinfo(found);

    in_addr address;
    if (inet_aton(buffer, &address) == 0)
        return -1;

    int fd = socket(AF_INET, SOCK_DGRAM, 0);
    if (fd < 0) {
        std::fputs("Can't open socket.\n", stderr);
        return -1;
    }

    sockaddr_in local;
    std::memset(&local, 0, sizeof(local));
    local.sin_family = AF_INET;
    local.sin_addr.s_addr = htonl(INADDR_ANY);
    // Port 0 lets the kernel choose a free ephemeral port.
    local.sin_port = htons(0);
    if (bind(fd, reinterpret_cast<const sockaddr*>(&local), sizeof(local)) < 0) {
        std::fputs("Can't bind local address.\n", stderr);
        close(fd);
        return -1;
    }

    // The lock is taken only once the socket is bound, so a concurrent send never sees a new _fd
    // with an old or half-written server address.
    ScopedLock lock(_sendMutex);
    _fd = fd;
    std::memset(&_server, 0, sizeof(_server));
    _server.sin_family = AF_INET;
    _server.sin_addr = address;
    _server.sin_port = htons(static_cast<uint16_t>(port));
    _fixed = false;
    _host = host;
    _port = port;
    // Starts the silence clock at the connection, so a server that never answers gives SILENT
    // after the limit.
    _lastHeardMs = monotonicMs();
    // Asking for a stamp once has the kernel stamp every datagram from now on.
    timeval stamp;
    ioctl(fd, SIOCGSTAMP, &stamp);
    return 1;
}

int Socket::sendMessage(String text)
{
    ScopedLock lock(_sendMutex);
    int length = text.length();
    if (length == 0)
        return -1;
    // One byte beyond the length sends the NUL that c_str provides.
    ssize_t n = length + 1;
    ssize_t sent = sendto(_fd, text.c_str(), n, 0, reinterpret_cast<const sockaddr*>(&_server),
                          sizeof(_server));
    return sent == n ? 1 : -1;
}

int Socket::receiveMessage(String* out)
{
    if (_fd < 0)
        return -1;
    if (!_putBack.empty()) {
        *out = _putBack.front();
        _putBack.pop_front();
        // As received: the text and its NUL.
        return out->length() + 1;
    }
    char buffer[RECEIVE_BUFFER_SIZE + 1];
    for (;;) {
        // The remaining time is worked out again on every pass, so interrupted polls or skipped
        // datagrams never extend the limit; for example, with the last word at 1000, a limit of
        // 10000 and now at 9500, poll waits 1500 ms.
        const long long left = _lastHeardMs + _silenceLimitMs - monotonicMs();
        if (left <= 0)
            return SILENT;
        pollfd entry = {_fd, POLLIN, 0};
        int ready = poll(&entry, 1, static_cast<int>(left));
        if (ready < 0 && errno != EINTR)
            return -1;
        // A timeout or EINTR loops back, and the check above then answers SILENT once the time has
        // run out.
        if (ready <= 0)
            continue;

        sockaddr_in from;
        socklen_t fromLength = sizeof(from);
        // Reading at most RECEIVE_BUFFER_SIZE leaves the extra buffer byte for the NUL written
        // below; the rest of a longer datagram is lost.
        ssize_t n = recvfrom(_fd, buffer, RECEIVE_BUFFER_SIZE, MSG_DONTWAIT,
                             reinterpret_cast<sockaddr*>(&from), &fromLength);
        if (n < 0) {
            // ECONNREFUSED: the server's port has closed, which is silence
            // too; the limit decides when to give up.
            if (errno == EINTR || errno == EAGAIN || errno == EWOULDBLOCK || errno == ECONNREFUSED)
                continue;
            if (errno == ENOTSOCK) {
                std::fputs("didn't get anything from the socket...\n", stdout);
                std::fflush(stdout);
            }
            return -1;
        }
        if (fromLength < sizeof(from) || from.sin_family != AF_INET)
            continue;

        // Before the server is fixed, an empty datagram is answered with 0 but neither fixes the
        // server nor refreshes the silence clock.
        if (_fixed) {
            if (!_fromServer(from))
                continue;
        } else if (n > 0) {
            _fixServer(from);
        }
        if (_fixed)
            _lastHeardMs = monotonicMs();
        // The stamp is read right after the recvfrom, so it belongs to this datagram and not to a
        // later one.
        _arrivalUs = arrivalUs(_fd);
        buffer[n] = '\0';
        *out = buffer;
        return static_cast<int>(n);
    }
}

int Socket::Poll()
{
    if (_fd < 0)
        return -1;
    if (!_putBack.empty())
        return 1;
    for (;;) {
        pollfd entry = {_fd, POLLIN, 0};
        int ready = poll(&entry, 1, 0);
        // Until the server is fixed, any waiting datagram counts, just as receiveMessage accepts
        // one from anywhere.
        if (ready <= 0 || !_fixed)
            return ready;
        char byte;
        sockaddr_in from;
        socklen_t fromLength = sizeof(from);
        // Peeking a single byte leaves the datagram queued for receiveMessage; only the sender's
        // address is needed here.
        ssize_t n = recvfrom(_fd, &byte, 1, MSG_PEEK | MSG_DONTWAIT,
                             reinterpret_cast<sockaddr*>(&from), &fromLength);
        if (n < 0) {
            if (errno == EAGAIN || errno == EWOULDBLOCK || errno == ECONNREFUSED || errno == EINTR)
                continue;
            return -1;
        }
        if (fromLength >= sizeof(from) && from.sin_family == AF_INET && _fromServer(from))
            return 1;
        // A stranger's datagram that came before the socket was connected.
        recv(_fd, &byte, 1, MSG_DONTWAIT);
    }
}

void Socket::putBack(const String& text)
{
    _putBack.push_back(text);
}

bool Socket::_fromServer(const sockaddr_in& from) const
{
    return from.sin_addr.s_addr == _server.sin_addr.s_addr && from.sin_port == _server.sin_port;
}

void Socket::_fixServer(const sockaddr_in& from)
{
    // The sending thread reads _server under the same lock, so it sees either the old address or
    // the fixed one, never a mixture.
    ScopedLock lock(_sendMutex);
    _server.sin_addr = from.sin_addr;
    _server.sin_port = from.sin_port;
    _fixed = true;
    // The kernel now drops every datagram from anywhere else.
    connect(_fd, reinterpret_cast<const sockaddr*>(&_server), sizeof(_server));
}

long long Socket::lastArrivalUs() const
{
    return _arrivalUs;
}

void Socket::reportLostServer() const
{
    std::fprintf(stderr, "No message from the server at %s port %d for %g seconds; giving up.\n",
                 _host.c_str(), _port, _silenceLimitMs / 1000.0);
    std::fflush(stderr);
}

void Socket::setSilenceLimit(int milliseconds)
{
    _silenceLimitMs = milliseconds;
}

bool Socket::serverFixed() const
{
    ScopedLock lock(_sendMutex);
    return _fixed;
}

void Socket::closeConnection()
{
    if (_fd >= 0) {
        close(_fd);
        _fd = -1;
    }
}

int Socket::localPort() const
{
    if (_fd < 0)
        return -1;
    sockaddr_in local;
    socklen_t length = sizeof(local);
    if (getsockname(_fd, reinterpret_cast<sockaddr*>(&local), &length) < 0)
        return -1;
    return ntohs(local.sin_port);
}

int Socket::serverPort() const
{
    // The lock matters because _fixServer may rewrite the port on the receiving thread.
    ScopedLock lock(_sendMutex);
    return ntohs(_server.sin_port);
}
