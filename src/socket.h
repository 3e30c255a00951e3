#ifndef SOCKET_H
#define SOCKET_H

#include <netinet/in.h>

#include <deque>

#include "mythread.h"
#include "newstring.h"

// The UDP link to the server. Every datagram carries a text and its
// terminating NUL. The registration goes to the host and port the agent was
// given; the server answers from a port of its own for this client, and
// possibly from another of its addresses. Its reply, whatever its source,
// fixes the server's address and port for the rest of the run: from then on
// every send goes there and only datagrams from exactly there are read.
// Both threads send; only one thread receives and polls.
class Socket {
public:
    // Room for the host text, its NUL included.
    static const int HOST_BUFFER_SIZE = 268;
    // The longest text one receive yields.
    static const int RECEIVE_BUFFER_SIZE = 2048;
    // The answer of a receive when the server stayed silent too long.
    static constexpr int SILENT = -2;
    // The server sends something every cycle in every play mode; this long
    // without a word from it, it is gone.
    static constexpr int SILENCE_LIMIT_MS = 10000;

    Socket();
    ~Socket();

    // Opens a socket on an ephemeral local port and sets the server address
    // to host (a name or a dotted-decimal address) and port. 1, or -1.
    int initConnection(String host, int port);
    // Sends text and its NUL to the server; 1 when the whole datagram went
    // out, -1 otherwise (the empty text is never sent).
    int sendMessage(String text);
    // Waits for the next datagram from the server and stores its text in
    // out; answers the number of bytes received, -1 on failure, or SILENT
    // when nothing came from the server for the silence limit (counted from
    // the last datagram from it, or from the connection). Until the server
    // is fixed, the first non-empty datagram from anywhere is its reply and
    // fixes it; an empty one answers 0 and fixes nothing.
    int receiveMessage(String* out);
    // When the datagram that receiveMessage answered last reached this host,
    // in microseconds of the system's real-time clock: the kernel's stamp of
    // its arrival, so that it does not depend on when the receiver got round
    // to reading it (the time of reading when the kernel gives none).
    long long lastArrivalUs() const;
    // 1 when a datagram that receiveMessage would read is waiting, 0 when
    // none, -1 on error; never blocks. Datagrams from anywhere but the fixed
    // server are dropped on the way.
    int Poll();
    // Puts a text received earlier back: the next receives answer the texts
    // put back, in the order they were put back, before any datagram still
    // to come, and Poll counts them as waiting. For the receiving thread.
    void putBack(const String& text);
    void closeConnection();

    // Writes the line that says the server is lost, with the host and port
    // the agent was given, to standard error.
    void reportLostServer() const;
    // The silence limit in milliseconds; SILENCE_LIMIT_MS unless a test
    // shortens it.
    void setSilenceLimit(int milliseconds);

    // The local port the socket is bound to, or -1 when none is open.
    int localPort() const;
    // The server port that the next send goes to.
    int serverPort() const;
    // The server's reply has fixed its address and port.
    bool serverFixed() const;

    Socket(const Socket&) = delete;
    Socket& operator=(const Socket&) = delete;

private:
    bool _fromServer(const sockaddr_in& from) const;
    void _fixServer(const sockaddr_in& from);

    // Guards every send and the server address, which the receiving thread
    // fixes while the other thread may be sending.
    mutable MutexClass _sendMutex;
    int _fd;
    sockaddr_in _server;
    bool _fixed;
    String _host;  // as given, for the lost-server line
    int _port;
    int _silenceLimitMs;
    long long _lastHeardMs;  // monotonic time of the last word from the server
    long long _arrivalUs;    // see lastArrivalUs
    std::deque<String> _putBack;
};

#endif
