#ifndef TESTS_SUPPORT_SIMSERVER_H
#define TESTS_SUPPORT_SIMSERVER_H

#include <sys/types.h>

#include <memory>
#include <string>
#include <vector>

#include "process.h"

// The real simulation server as a child process of one test: its own free
// ports (players, trainer, online coach), its own temporary working folder
// with HOME pointing there (where it writes its configuration and its text
// log), every wait bounded, stopped by its pid, and the folder removed when
// the object goes. Its path comes from the environment variable SIM_SERVER.
class SimServer {
public:
    // One line of the text log "match.rcl": "CYCLE,STOPPAGE<TAB>Recv
    // TEAM_UNUM: COMMANDS" for what a client sent, or the referee's
    // "CYCLE,STOPPAGE<TAB>(referee MODE)". What the server sent the clients
    // (its error replies included) is not in it.
    struct Record {
        int cycle = 0;
        int stoppage = 0;
        std::string sender;  // "TEAM_UNUM" or "TEAM_Coach"; empty for the referee
        std::string text;    // the commands, or the referee's text
    };

    struct Options {
        int halfTimeSeconds = 3;
        int halves = 2;
        // Cycles before it kicks off without a second team.
        int connectWaitCycles = 40;
        bool autoMode = true;
    };

    // The server's path from SIM_SERVER; empty when it is unset or names no
    // executable file.
    static std::string path();
    // Why the real-server tests cannot run here, and how to let them: empty
    // when path() names a server.
    static std::string unavailable();

    SimServer();
    ~SimServer();  // stop(), then the folder goes

    // Starts the server with fresh ports and waits (bounded) until it listens
    // on its player port. False, with the reason in error(), otherwise.
    bool start(const Options& options);
    bool start() { return start(Options()); }

    int playerPort() const { return _ports[0]; }
    int coachPort() const { return _ports[1]; }
    int onlineCoachPort() const { return _ports[2]; }
    const std::string& folder() const;
    pid_t pid() const;
    bool running();
    const std::string& error() const { return _error; }

    // Waits up to seconds for the server to end by itself (after the match);
    // true when it has ended.
    bool waitForEnd(double seconds);
    // Ends it by its pid: SIGTERM, then SIGKILL when it has not ended within
    // a few seconds. Answers what it left.
    ProcessResult stop();
    // Ends it at once with SIGKILL, as if it had died.
    void kill();

    // The text log as records, in the order of the file (complete once the
    // server has ended).
    std::vector<Record> log() const;

    SimServer(const SimServer&) = delete;
    SimServer& operator=(const SimServer&) = delete;

private:
    std::unique_ptr<TempDir> _dir;
    std::unique_ptr<ChildProcess> _process;
    int _ports[3] = {-1, -1, -1};
    std::string _error;
    bool _stopped = false;
};

// Parses the text of a "match.rcl" log; lines of another form are skipped.
std::vector<SimServer::Record> parseTextLog(const std::string& text);

// A body command (dash, turn, kick, tackle, catch, move): the server takes
// at most one per cycle from each player.
bool isBodyCommand(const std::string& command);
// The body commands among the bracketed commands of a logged text.
int bodyCommands(const std::string& text);
// The bracketed commands of a logged text, each whole ("(dash 10)").
std::vector<std::string> loggedCommands(const std::string& text);
// The text of a "(say TEXT)" command; empty for any other command.
std::string sayText(const std::string& command);
// A message between team-mates: ten characters of their alphabet.
bool isTeamMessageText(const std::string& text);

#endif
