#ifndef SOCKET_H
#define SOCKET_H

#include <netinet/in.h>

#include "mythread.h"
#include "newstring.h"

// The UDP link to the server. Every datagram carries a text and its
// terminating NUL. The server answers each client from a port of its own, so
// a datagram from the server's host moves the server address to the port it
// came from. Both threads send; only one thread receives and polls.
class Socket {
public:
    // Room for the host text, its NUL included.
    static const int HOST_BUFFER_SIZE = 268;
    // The longest text one receive yields.
    static const int RECEIVE_BUFFER_SIZE = 2048;

    Socket();
    ~Socket();

    // Opens a socket on an ephemeral local port and sets the server address
    // to host (a name or a dotted-decimal address) and port. 1, or -1.
    int initConnection(String host, int port);
    // Sends text and its NUL to the server; 1 when the whole datagram went
    // out, -1 otherwise (the empty text is never sent).
    int sendMessage(String text);
    // Waits for the next datagram from the server's host and stores its text
    // in out; answers the number of bytes received, or -1.
    int receiveMessage(String* out);
    // 1 when a datagram is waiting, 0 when none, -1 on error; never blocks.
    int Poll();
    void closeConnection();

    // The local port the socket is bound to, or -1 when none is open.
    int localPort() const;
    // The server port that the next send goes to.
    int serverPort() const;

    Socket(const Socket&) = delete;
    Socket& operator=(const Socket&) = delete;

private:
    // Guards every send and the server port, which the receiving thread
    // changes while the other thread may be sending.
    mutable MutexClass _sendMutex;
    int _fd;
    sockaddr_in _server;
};

#endif
