/*
 * Starts a team's goalie, field players and coach as child processes of the player program, then
 * waits, each wait bounded, for them to register and later to end. start() launches members one by
 * one through startMember(), holding back each field player until the member started before it
 * shows it registered. allRegistered() and ends() walk the members in start order against one
 * shared deadline.
 */
#include "simteam.h"

#include <gtest/gtest.h>

#include <thread>

namespace {

using Seconds = std::chrono::duration<double>;

}  // namespace

std::string TeamProcesses::Member::transcript() const
{
    return name + "\n--- stdout ---\n" + process->stdoutText() + "--- stderr ---\n" +
           process->stderrText();
}

TeamProcesses::Clock::time_point deadlineIn(double seconds)
{
    return TeamProcesses::Clock::now() +
           std::chrono::duration_cast<TeamProcesses::Clock::duration>(Seconds(seconds));
}

bool TeamProcesses::start(const std::string& host, int playerPort, int coachPort,
                          const std::string& name, int fieldPlayers)
{
    const std::string port = std::to_string(playerPort);
    if (!startMember(name + " goalie", false,
                     {"-s", host, "-p", port, "-n", name, "-f", "433", "-g"}))
        return false;
    for (int i = 0; i < fieldPlayers; i++) {
        // Waits on the member started just before, the goalie on the first pass, so uniform
        // numbers follow start order; the coach uses its own port and starts without waiting on
        // the last player.
        if (!registered(_members.back(), deadlineIn(REGISTER_SECONDS)))
            return false;
        if (!startMember(name + " player " + std::to_string(i + 2), false,
                         {"-s", host, "-p", port, "-n", name, "-f", "433"}))
            return false;
    }
    return startMember(name + " coach", true,
                       {"-c", "-s", host, "-p", std::to_string(coachPort), "-n", name});
}

bool TeamProcesses::startMember(const std::string& name, bool coach,
                                const std::vector<std::string>& args)
{
    Member member{name, coach, std::unique_ptr<ChildProcess>(new ChildProcess)};
    if (!member.process->start(PLAYER_BIN, args, SOURCE_DIR)) {
        ADD_FAILURE() << "cannot start " << name;
        return false;
    }
    _members.push_back(std::move(member));
    return true;
}

bool TeamProcesses::registered(const Member& member, Clock::time_point deadline)
{
    // Registration is read from stdout, where "startSensorLoop ()" appears once the member runs
    // its loops; an exited process fails at once instead of waiting out the deadline.
    while (member.process->stdoutText().find("startSensorLoop ()") == std::string::npos) {
        if (Clock::now() > deadline || !member.process->running()) {
            ADD_FAILURE() << "not registered: " << member.transcript();
            return false;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return true;
}

bool TeamProcesses::allRegistered(double seconds)
{
    const Clock::time_point deadline = deadlineIn(seconds);
    for (const Member& m : _members)
        if (!registered(m, deadline))
            return false;
    return true;
}

std::vector<ProcessResult> TeamProcesses::ends(double seconds)
{
    const Clock::time_point deadline = deadlineIn(seconds);
    std::vector<ProcessResult> results;
    for (Member& m : _members) {
        // Each member gets only what is left of the shared deadline, zero once it has passed, so
        // the whole call stays within seconds.
        const double left = Seconds(deadline - Clock::now()).count();
        results.push_back(m.process->finish(left > 0 ? left : 0));
    }
    return results;
}
