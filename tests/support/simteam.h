#ifndef TESTS_SUPPORT_SIMTEAM_H
#define TESTS_SUPPORT_SIMTEAM_H

#include <chrono>
#include <memory>
#include <string>
#include <vector>

#include "process.h"

// The processes of the teams in a match on the real simulation server, each
// member a child process of the player program run from the source folder,
// where the formation and the configuration file are. The server numbers
// players in the order they register, so each field player starts only once
// the one before it has registered, however slowly a busy machine starts a
// process. Every wait is bounded; members still running when the object
// goes are killed, so declare it after the server (and any relay) it talks
// to.
class TeamProcesses {
public:
    using Clock = std::chrono::steady_clock;

    // How long one process may take to start and register on a busy machine.
    static constexpr double REGISTER_SECONDS = 20;

    struct Member {
        std::string name;  // "Alpha goalie", "Alpha player 2", ..., "Alpha coach"
        bool coach = false;
        std::unique_ptr<ChildProcess> process;

        // The name and what the process has written so far, for a failure
        // message.
        std::string transcript() const;
    };

    TeamProcesses() = default;
    TeamProcesses(const TeamProcesses&) = delete;
    TeamProcesses& operator=(const TeamProcesses&) = delete;

    // Starts the team `name`: the goalie first, so that it gets uniform
    // number 1, then `fieldPlayers` field players, all at host playerPort,
    // then the online coach at host coachPort. False, with a test failure
    // that shows the member's transcript, when a member cannot be started or
    // a player has not registered within REGISTER_SECONDS; the members after
    // it are not started. May be called once for each team of a match.
    bool start(const std::string& host, int playerPort, int coachPort, const std::string& name,
               int fieldPlayers = 10);

    // Every member started so far has registered and runs its loops, all
    // within seconds from now; a test failure names the first that has not.
    bool allRegistered(double seconds);

    // What each member left once it ended, in the order they were started,
    // all within seconds from now; a member still running then is killed.
    std::vector<ProcessResult> ends(double seconds);

    const std::vector<Member>& members() const { return _members; }

private:
    bool startMember(const std::string& name, bool coach, const std::vector<std::string>& args);
    // The member has registered and runs its loops, by the deadline.
    static bool registered(const Member& member, Clock::time_point deadline);

    std::vector<Member> _members;
};

// The time seconds from now.
TeamProcesses::Clock::time_point deadlineIn(double seconds);

#endif
