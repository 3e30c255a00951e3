#ifndef TESTS_SUPPORT_UDP_SOCKET_H
#define TESTS_SUPPORT_UDP_SOCKET_H

#include <netinet/in.h>

#include <cstdint>
#include <string>

// A UDP socket bound to port (0: any free one) on address (host byte order,
// such as INADDR_LOOPBACK or INADDR_ANY), closed on exec and non-blocking if
// asked; answers the descriptor and fills bound with the port it got, or -1
// with errno as the failing call left it.
int bindUdp(std::uint32_t address, int port, bool nonBlocking, int* bound);

// 127.0.0.1 at port.
sockaddr_in loopbackAddress(int port);

// A plain UDP socket on 127.0.0.1 standing in for the server (or a player)
// in tests that drive a socket directly.
class LoopbackPeer {
public:
    LoopbackPeer();
    ~LoopbackPeer();
    LoopbackPeer(const LoopbackPeer&) = delete;
    LoopbackPeer& operator=(const LoopbackPeer&) = delete;

    int port() const { return _port; }
    // The text and, as the server sends it, its NUL, to port on 127.0.0.1.
    void send(int port, const std::string& text, bool nul = true) const;
    // The text and its NUL to an address, such as one a datagram came from.
    void sendTo(const sockaddr_in& to, const std::string& text) const;
    // The next datagram's text and where it came from; empty when none comes
    // within waitMs.
    std::string receive(sockaddr_in* from = nullptr, int waitMs = 3000) const;

private:
    int _fd;
    int _port;
};

#endif
