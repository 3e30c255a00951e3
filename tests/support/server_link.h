#ifndef SERVER_LINK_H
#define SERVER_LINK_H

#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <vector>

#include "player.h"
#include "process.h"
#include "scripted_server.h"

// A text the agent sends while registering, or a test's marker.
inline bool isHandshakeOrMarker(const std::string& t)
{
    return t.rfind("(init", 0) == 0 || t.rfind("(reconnect", 0) == 0 ||
           t.rfind("(marker", 0) == 0 || t == "(clang (ver 8 8))" || t == "(ear (off opp))" ||
           t == "(eye on)";
}

// What the server has received from the agent after its registration and
// follow-up requests, markers left out.
inline std::vector<std::string> commandsSent(const ScriptedServer& server)
{
    std::vector<std::string> texts;
    for (const ScriptedServer::Datagram& d : server.received())
        if (!isHandshakeOrMarker(d.text))
            texts.push_back(d.text);
    return texts;
}

// The same, once the marker that the agent sent last has arrived, so that
// everything sent before it is in.
inline std::vector<std::string> commandsSentUpTo(const ScriptedServer& server,
                                                 const std::string& marker)
{
    const bool in = server.waitFor(
        [&] {
            for (const ScriptedServer::Datagram& d : server.received())
                if (d.text == marker)
                    return true;
            return false;
        },
        std::chrono::milliseconds(10000));
    // Without the marker what came before it may be incomplete: say so
    // rather than let the caller compare a part.
    if (!in)
        ADD_FAILURE() << "the marker " << marker << " never reached the server";
    return commandsSent(server);
}

// The parameters of a player of team Alpha whose server is a scripted one on
// loopback and whose formation directory (a temporary one) holds the given
// position table, or none when positions is null.
struct ServerLink {
    static constexpr const char* POSITIONS = "16 2 3 4 5 6 7 8 9 10 11\n";

    explicit ServerLink(const char* reply = "(init l 2 before_kick_off)",
                        const char* positions = POSITIONS)
    {
        server.setReply(reply);
        if (positions != nullptr)
            dir.write("433/players.dat", positions);
        else
            dir.makeDir("433");
        params.serverHost = "127.0.0.1";
        params.serverPort = server.port();
        params.teamName = "Alpha";
        params.reconnect = -1;
        params.formationPosition = -1;
        params.formation = (dir.path() + "/433").c_str();
    }

    std::string positionsPath() const { return dir.path() + "/433/players.dat"; }

    // What the agent has sent besides its registration, its follow-up
    // requests and the markers, once the marker that the caller sent last has
    // arrived (so everything sent before it is in).
    std::vector<std::string> sentUpTo(const std::string& marker) const
    {
        return commandsSentUpTo(server, marker);
    }

    // What the agent has sent since the previous call; sendMarker puts the
    // given marker on the wire through the agent's socket.
    template <typename SendMarker>
    std::vector<std::string> sentSinceLast(SendMarker sendMarker)
    {
        const std::string marker = "(marker " + std::to_string(++markers) + ")";
        sendMarker(marker);
        const std::vector<std::string> all = sentUpTo(marker);
        std::vector<std::string> fresh(all.begin() + static_cast<long>(seen), all.end());
        seen = all.size();
        return fresh;
    }

    ScriptedServer server;
    TempDir dir;
    AgentParameters params;

private:
    int markers = 0;
    std::size_t seen = 0;
};

#endif
