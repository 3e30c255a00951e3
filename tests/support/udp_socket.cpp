#include "udp_socket.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>

int bindUdp(std::uint32_t address, int port, bool nonBlocking, int* bound)
{
    // SOCK_CLOEXEC keeps the descriptor out of child processes the tests start, such as the server
    // or players.
    const int fd =
        socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC | (nonBlocking ? SOCK_NONBLOCK : 0), 0);
    if (fd < 0)
        return -1;
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(address);
    addr.sin_port = htons(static_cast<std::uint16_t>(port));
    socklen_t length = sizeof addr;
    // getsockname reads back the port the kernel chose when port is 0.
    if (bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0 ||
        getsockname(fd, reinterpret_cast<sockaddr*>(&addr), &length) != 0) {
        // A caller may ask why: the port taken or the address unusable.
        const int error = errno;
        close(fd);
        errno = error;
        return -1;
    }
    *bound = ntohs(addr.sin_port);
    return fd;
}

sockaddr_in loopbackAddress(int port)
{
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    addr.sin_port = htons(static_cast<std::uint16_t>(port));
    return addr;
}

// _fd is -1 when no socket could be bound; the destructor then closes nothing.
LoopbackPeer::LoopbackPeer() : _fd(bindUdp(INADDR_LOOPBACK, 0, false, &_port)) {}

LoopbackPeer::~LoopbackPeer()
{
    if (_fd >= 0)
        close(_fd);
}

void LoopbackPeer::send(int port, const std::string& text, bool nul) const
{
    const sockaddr_in to = loopbackAddress(port);
    sendto(_fd, text.c_str(), text.size() + (nul ? 1 : 0), 0,
           reinterpret_cast<const sockaddr*>(&to), sizeof to);
}

void LoopbackPeer::sendTo(const sockaddr_in& to, const std::string& text) const
{
    sendto(_fd, text.c_str(), text.size() + 1, 0, reinterpret_cast<const sockaddr*>(&to),
           sizeof to);
}

std::string LoopbackPeer::receive(sockaddr_in* from, int waitMs) const
{
    pollfd entry = {_fd, POLLIN, 0};
    if (poll(&entry, 1, waitMs) <= 0)
        return std::string();
    // At most 511 bytes are read so a terminator always fits; the returned text stops at the first
    // NUL, which drops the NUL the sender appended.
    char buffer[512];
    sockaddr_in source{};
    socklen_t length = sizeof source;
    const ssize_t n =
        recvfrom(_fd, buffer, sizeof buffer - 1, 0, reinterpret_cast<sockaddr*>(&source), &length);
    if (n <= 0)
        return std::string();
    if (from != nullptr)
        *from = source;
    buffer[n] = '\0';
    return std::string(buffer);
}
