#ifndef TESTS_SUPPORT_UDP_SOCKET_H
#define TESTS_SUPPORT_UDP_SOCKET_H

#include <cstdint>

// A UDP socket bound to port (0: any free one) on address (host byte order,
// such as INADDR_LOOPBACK or INADDR_ANY), closed on exec and non-blocking if
// asked; answers the descriptor and fills bound with the port it got, or -1
// with errno as the failing call left it.
int bindUdp(std::uint32_t address, int port, bool nonBlocking, int* bound);

#endif
