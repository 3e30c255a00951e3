#ifndef NETWORKAGENT_H
#define NETWORKAGENT_H

#include "newstring.h"
#include "player.h"
#include "socket.h"

// The bottom agent layer: the link to the server. Its constructor connects,
// registers the agent as a field player, goalie or online coach (or as a
// returning player), sends the follow-up requests of its role and, for a
// player, reads the position table. A failed handshake ends the process with
// status 1: every later layer needs a side and, for a player, a uniform
// number from 1 to 11.
class NetworkAgent {
public:
    // The record is main's and must outlive the agent.
    explicit NetworkAgent(AgentParameters* params);
    virtual ~NetworkAgent();

    NetworkAgent(const NetworkAgent&) = delete;
    NetworkAgent& operator=(const NetworkAgent&) = delete;

    // Connect to host and port, register and send the follow-up requests;
    // 1 on success, -1 after writing what failed (a server that has not
    // answered within the socket's silence limit included). Parameter and
    // player type messages that arrive before the reply are put back on the
    // socket, to be read after it.
    virtual int initPlayer(String host, int port, char& side, int& unum, String& playMode);

    // Read the server's reply to the registration; 1 when it was understood
    // and accepted, -1 after writing why not.
    int parseInitMessage(const String& reply, char& side, int& unum, String& playMode);

    // Read the position table "players.dat" of the formation directory and
    // set the formation position of this uniform number; every failure ends
    // the process with status 1.
    void LoadPosition();

    // A reconnect number of 0 or below -1 names no player: writes
    // "Invalid uniform number: " and the number and ends the process with
    // status 1.
    static void checkReconnectNumber(int reconnect);

    static constexpr int MIN_UNUM = 1;
    static constexpr int MAX_UNUM = 11;
    static constexpr int MIN_POSITION = 1;
    static constexpr int MAX_POSITION = 16;

protected:
    AgentParameters* params;
    Socket sock;
    String team;      // the record's team name, as given at construction
    char side;        // 'l' or 'r'
    int unum;         // 0 for the coach, which has none
    String playMode;  // the play-mode word of the reply, then of the referee

private:
    String _registration() const;
    bool _send(const char* text, const char* failure);
};

#endif
