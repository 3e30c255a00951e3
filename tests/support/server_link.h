#ifndef SERVER_LINK_H
#define SERVER_LINK_H

#include <string>

#include "player.h"
#include "process.h"
#include "scripted_server.h"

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

    ScriptedServer server;
    TempDir dir;
    AgentParameters params;
};

#endif
