/*
 * Runs the simulation server named by SIM_SERVER as a child process for one test and reads back
 * what it logged. start() picks three free ports, launches the server with settings that put its
 * text log in a fresh temporary folder, and polls until the player port can no longer be bound.
 * stop(), also run by the destructor, ends it once with SIGTERM and collects its output. log()
 * reads match.rcl from that folder through parseTextLog, and the free helpers split a logged text
 * into bracketed commands and classify them.
 */
#include "simserver.h"

#include <cstring>

#include "hystereticagent.h"
#include "udp_socket.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <signal.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <thread>

namespace {

using Clock = std::chrono::steady_clock;

// The bound on one attempt's wait for the player port in start(), and the grace stop() gives after
// SIGTERM before the process is killed.
const double kStartSeconds = 10.0;
const double kStopSeconds = 5.0;

// A UDP socket bound to port (0: any free one) on every address; answers the
// descriptor and the port it got, or -1.
int bindAnyAddress(int port, int* bound)
{
    return bindUdp(INADDR_ANY, port, false, bound);
}

// Three distinct free UDP ports, held together while they are chosen.
bool freePorts(int (&ports)[3])
{
    // All three sockets stay open until every port is chosen, so the same port cannot be handed
    // out twice; they are closed before returning, leaving the ports free for the server to bind.
    int fds[3] = {-1, -1, -1};
    bool ok = true;
    for (int i = 0; i < 3; i++) {
        fds[i] = bindAnyAddress(0, &ports[i]);
        ok = ok && fds[i] >= 0;
    }
    for (int fd : fds)
        if (fd >= 0)
            close(fd);
    return ok;
}

// Someone listens on the port: it cannot be bound.
bool portTaken(int port)
{
    int ignored = 0;
    int fd = bindAnyAddress(port, &ignored);
    if (fd >= 0) {
        close(fd);
        return false;
    }
    // Any other errno counts as not taken, so start() keeps polling rather than mistaking an
    // unrelated failure for readiness.
    return errno == EADDRINUSE;
}

std::string setting(const std::string& name, const std::string& value)
{
    return "server::" + name + "=" + value;
}

}  // namespace

std::string SimServer::path()
{
    // An empty value or a file without execute permission is treated like an unset variable, so
    // callers only need to test for an empty result.
    const char* path = std::getenv("SIM_SERVER");
    if (path == nullptr || *path == '\0' || access(path, X_OK) != 0)
        return std::string();
    return path;
}

std::string SimServer::unavailable()
{
    if (!path().empty())
        return std::string();
    const char* given = std::getenv("SIM_SERVER");
    std::string why = given == nullptr || *given == '\0'
                          ? std::string("SIM_SERVER is not set")
                          : "SIM_SERVER (" + std::string(given) + ") is not an executable file";
    return why +
           "; to run the tests against the real simulation server, set SIM_SERVER to the"
           " path printed by ../shared/sim-server/build.sh";
}

SimServer::SimServer() = default;

SimServer::~SimServer()
{
    stop();
}

bool SimServer::start(const Options& options)
{
    const std::string server = path();
    if (server.empty()) {
        _error = unavailable();
        return false;
    }
    // A port chosen here may be taken by someone else before the server binds
    // it; the server then ends at once, and another set is tried.
    for (int attempt = 0; attempt < 3; attempt++) {
        _process.reset();
        // Each attempt gets a fresh folder, so a log left by a failed attempt does not mix into
        // the next one's match.rcl.
        _dir.reset(new TempDir);
        if (_dir->path().empty() || !freePorts(_ports)) {
            _error = "no temporary folder or no free ports";
            return false;
        }
        const std::string& dir = _dir->path();
        const std::vector<std::string> args = {
            setting("port", std::to_string(_ports[0])),
            setting("coach_port", std::to_string(_ports[1])),
            setting("olcoach_port", std::to_string(_ports[2])),
            setting("auto_mode", options.autoMode ? "true" : "false"),
            setting("kick_off_wait", "20"),
            setting("connect_wait", std::to_string(options.connectWaitCycles)),
            setting("game_over_wait", "10"),
            setting("half_time", std::to_string(options.halfTimeSeconds)),
            setting("nr_normal_halfs", std::to_string(options.halves)),
            setting("nr_extra_halfs", "0"),
            setting("penalty_shoot_outs", "false"),
            setting("game_logging", "false"),
            setting("text_logging", "true"),
            setting("text_log_dir", dir),
            setting("text_log_compression", "0"),
            setting("text_log_fixed", "true"),
            setting("text_log_fixed_name", "match"),
        };
        _process.reset(new ChildProcess);
        // HOME points at the temporary folder, so whatever the server writes under its home
        // directory stays inside that folder.
        if (!_process->start(server, args, dir, {"HOME=" + dir})) {
            _error = "cannot start " + server;
            return false;
        }
        _stopped = false;
        const Clock::time_point deadline =
            Clock::now() + std::chrono::duration_cast<Clock::duration>(
                               std::chrono::duration<double>(kStartSeconds));
        // Polls every 20 ms; a child that exits early, for example because one of its ports was
        // taken meanwhile, leaves the loop before the deadline.
        while (_process->running() && Clock::now() < deadline) {
            if (portTaken(_ports[0]))
                return true;
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
        // Collects the failed attempt's output for the error message.
        ProcessResult left = stop();
        _error = "the server did not come up:\n" + left.out + left.err;
        // A server that had to be killed after SIGTERM is not retried; one that ended by itself
        // is, with new ports, up to three attempts in all.
        if (left.timedOut)
            return false;
    }
    return false;
}

const std::string& SimServer::folder() const
{
    // A reference must outlive the call, so the no-folder case returns a static empty string
    // rather than a temporary.
    static const std::string none;
    return _dir ? _dir->path() : none;
}

pid_t SimServer::pid() const
{
    return _process ? _process->pid() : -1;
}

bool SimServer::running()
{
    return _process && _process->running();
}

bool SimServer::waitForEnd(double seconds)
{
    const Clock::time_point deadline = Clock::now() + std::chrono::duration_cast<Clock::duration>(
                                                          std::chrono::duration<double>(seconds));
    while (running()) {
        if (Clock::now() >= deadline)
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return true;
}

ProcessResult SimServer::stop()
{
    // Runs at most once per started child, so the destructor after an explicit stop() returns an
    // empty result without signalling again.
    if (!_process || _stopped)
        return ProcessResult();
    _stopped = true;
    // The server leaves on SIGTERM, writing out its logs; finish() kills it
    // when it does not.
    _process->signal(SIGTERM);
    return _process->finish(kStopSeconds);
}

void SimServer::kill()
{
    // Leaves _stopped unset, so a later stop() or the destructor still waits for the killed child
    // and collects its output.
    if (_process)
        _process->signal(SIGKILL);
}

std::vector<SimServer::Record> SimServer::log() const
{
    // A missing log file reads as empty text and so yields no records.
    std::ifstream in(folder() + "/match.rcl");
    std::ostringstream text;
    text << in.rdbuf();
    return parseTextLog(text.str());
}

std::vector<SimServer::Record> parseTextLog(const std::string& text)
{
    std::vector<SimServer::Record> records;
    std::istringstream lines(text);
    std::string line;
    // Example: "12,0<TAB>Recv Alpha_1: (dash 10)" gives cycle 12, stoppage 0, sender "Alpha_1",
    // text "(dash 10)"; "0,0<TAB>(referee kick_off_l)" leaves the sender empty.
    while (std::getline(lines, line)) {
        SimServer::Record record;
        char comma = 0;
        std::istringstream head(line);
        // Skips lines that do not start with two integers joined by a comma.
        if (!(head >> record.cycle >> comma >> record.stoppage) || comma != ',')
            continue;
        const std::size_t tab = line.find('\t');
        if (tab == std::string::npos)
            continue;
        std::string rest = line.substr(tab + 1);
        const std::string recv = "Recv ";
        if (rest.compare(0, recv.size(), recv) == 0) {
            // A Recv line without ": " has no sender part and is dropped rather than taken as a
            // referee record.
            const std::size_t colon = rest.find(": ");
            if (colon == std::string::npos)
                continue;
            record.sender = rest.substr(recv.size(), colon - recv.size());
            record.text = rest.substr(colon + 2);
        } else {
            record.text = rest;
        }
        records.push_back(record);
    }
    return records;
}

bool isBodyCommand(const std::string& command)
{
    // Matches only at the start and with the trailing blank, so "(turn_neck 30)" is not a body
    // command.
    for (const char* word : {"(dash ", "(turn ", "(kick ", "(tackle ", "(catch ", "(move "})
        if (command.compare(0, std::char_traits<char>::length(word), word) == 0)
            return true;
    return false;
}

std::vector<std::string> loggedCommands(const std::string& text)
{
    std::vector<std::string> commands;
    // Tracks bracket depth so nested brackets stay inside their outer command: "(dash 10)(say (a
    // b))" gives "(dash 10)" and "(say (a b))". A stray ')' at depth 0 is ignored and an unclosed
    // trailing command is not returned.
    int depth = 0;
    std::size_t start = 0;
    for (std::size_t i = 0; i < text.size(); i++) {
        if (text[i] == '(' && depth++ == 0)
            start = i;
        else if (text[i] == ')' && depth > 0 && --depth == 0)
            commands.push_back(text.substr(start, i - start + 1));
    }
    return commands;
}

int bodyCommands(const std::string& text)
{
    int count = 0;
    for (const std::string& command : loggedCommands(text))
        if (isBodyCommand(command))
            count++;
    return count;
}

std::string sayText(const std::string& command)
{
    const std::string word = "(say ";
    // Requires the exact "(say " prefix and a closing bracket; "(say hello)" gives "hello".
    if (command.compare(0, word.size(), word) != 0 || command.back() != ')')
        return std::string();
    return command.substr(word.size(), command.size() - word.size() - 1);
}

bool isTeamMessageText(const std::string& text)
{
    if (text.size() != static_cast<std::size_t>(ShortMessage::CHARS))
        return false;
    // NUL is rejected first because strchr also finds the table's own terminator.
    for (char c : text)
        if (c == '\0' || std::strchr(codingTable, c) == nullptr)
            return false;
    return true;
}
