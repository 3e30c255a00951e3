/*
 * Runs a program as a child process and answers its output and how it ended, and makes temporary
 * directories that remove themselves. start builds argv and the environment, then forks. The child
 * enters its own process group, reads stdin from /dev/null, writes stdout and stderr to capture
 * files and execs the program. running polls with WNOHANG and records the status once the child is
 * reaped. finish polls until a deadline, kills the group if the child is still running, then reads
 * the capture files. TempDir records each folder with the pid that made it, so an atexit handler
 * can remove folders whose destructors never ran.
 */
#include "process.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <mutex>
#include <sstream>
#include <thread>

namespace {

// A file that cannot be opened gives an empty text.
std::string readWholeFile(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

// A new empty file for the child's output; its descriptor is answered.
int makeCaptureFile(std::string& path, const char* stem)
{
    // mkstemp fills in the XXXXXX in place, so it needs a writable copy; path is set only on
    // success.
    std::string pattern = std::string("/tmp/") + stem + "-XXXXXX";
    std::vector<char> name(pattern.begin(), pattern.end());
    name.push_back('\0');
    int fd = mkstemp(name.data());
    if (fd >= 0)
        path = name.data();
    return fd;
}

// Only async-signal-safe calls between fork and exec.
void childFail(const char* what, const char* detail)
{
    ssize_t ignored = write(2, what, std::strlen(what));
    ignored = write(2, detail, std::strlen(detail));
    ignored = write(2, "\n", 1);
    (void)ignored;
    // _exit rather than exit, so the parent's atexit handlers and stdio buffers do not run or
    // flush a second time in the child.
    _exit(127);
}

}  // namespace

ChildProcess::ChildProcess() : _pid(-1), _reaped(false), _status(0) {}

ChildProcess::~ChildProcess()
{
    // The negative pid ends the whole group; the plain pid covers a child whose setpgid had not
    // yet taken effect. waitpid is retried on EINTR so the child is reaped before the files go.
    if (_pid > 0 && !_reaped) {
        kill(-_pid, SIGKILL);
        kill(_pid, SIGKILL);
        int status = 0;
        while (waitpid(_pid, &status, 0) < 0 && errno == EINTR) {
        }
    }
    if (!_outPath.empty())
        unlink(_outPath.c_str());
    if (!_errPath.empty())
        unlink(_errPath.c_str());
}

bool ChildProcess::start(const std::string& program, const std::vector<std::string>& args,
                         const std::string& workdir, const std::vector<std::string>& environment)
{
    // One child per object: once started, later starts answer false even after the child has
    // ended.
    if (_pid > 0)
        return false;

    int outFd = makeCaptureFile(_outPath, "child-out");
    int errFd = makeCaptureFile(_errPath, "child-err");
    int inFd = open("/dev/null", O_RDONLY);
    // On any failure, each descriptor that did open is closed, so nothing leaks.
    if (outFd < 0 || errFd < 0 || inFd < 0) {
        if (outFd >= 0)
            close(outFd);
        if (errFd >= 0)
            close(errFd);
        if (inFd >= 0)
            close(inFd);
        return false;
    }

    // argv[0] is the program path; argv points into argvText, which lives until execve.
    std::vector<std::string> argvText;
    argvText.push_back(program);
    argvText.insert(argvText.end(), args.begin(), args.end());
    std::vector<char*> argv;
    for (std::string& a : argvText)
        argv.push_back(&a[0]);
    argv.push_back(nullptr);

    // Built before the fork: between fork and exec only async-signal-safe
    // calls are allowed.
    std::vector<std::string> envText(environment);
    for (char** e = environ; *e != nullptr; ++e) {
        std::string entry(*e);
        // The name keeps its '=', so "HOME=/x" gives "HOME=" and is dropped only when an entry of
        // environment starts with "HOME=", never on a longer name such as "HOMEDIR=". The given
        // entries come first, then the inherited ones left.
        std::string name = entry.substr(0, entry.find('=') + 1);
        bool replaced = false;
        for (const std::string& own : environment)
            replaced = replaced || own.compare(0, name.size(), name) == 0;
        if (!replaced)
            envText.push_back(entry);
    }
    std::vector<char*> envp;
    for (std::string& e : envText)
        envp.push_back(&e[0]);
    envp.push_back(nullptr);

    pid_t pid = fork();
    if (pid == 0) {
        // Its own process group, so that a time-out can end whatever it started.
        setpgid(0, 0);
        // The child's stderr is not yet the capture file, so a failed dup2 can only exit with 127,
        // without a message.
        if (dup2(inFd, 0) < 0 || dup2(outFd, 1) < 0 || dup2(errFd, 2) < 0)
            _exit(127);
        close(inFd);
        close(outFd);
        close(errFd);
        // chdir happens in the child, so the test's own working directory stays as it was.
        if (chdir(workdir.c_str()) != 0)
            childFail("cannot enter ", workdir.c_str());
        execve(program.c_str(), argv.data(), envp.data());
        childFail("cannot execute ", program.c_str());
    }

    // The parent keeps no descriptors; it reads the output later by path.
    close(inFd);
    close(outFd);
    close(errFd);
    if (pid < 0)
        return false;
    // Set it from this side too, so the group exists before any signal is sent.
    setpgid(pid, pid);
    _pid = pid;
    _reaped = false;
    return true;
}

// Once reaped, the pid cannot be waited on again, so running and the destructor check _reaped
// first.
void ChildProcess::reap(int status)
{
    _reaped = true;
    _status = status;
}

bool ChildProcess::running()
{
    if (_pid <= 0 || _reaped)
        return false;
    int status = 0;
    // WNOHANG answers 0 while the child still runs.
    pid_t r = waitpid(_pid, &status, WNOHANG);
    if (r == _pid) {
        reap(status);
        return false;
    }
    return true;
}

std::string ChildProcess::stdoutText() const
{
    return _outPath.empty() ? std::string() : readWholeFile(_outPath);
}

std::string ChildProcess::stderrText() const
{
    return _errPath.empty() ? std::string() : readWholeFile(_errPath);
}

void ChildProcess::signal(int sig)
{
    // Goes to the child alone, not its group.
    if (running())
        kill(_pid, sig);
}

// An object that never started answers a result with started false.
ProcessResult ChildProcess::finish(double timeoutSeconds)
{
    ProcessResult result;
    if (_pid <= 0)
        return result;
    result.started = true;

    auto deadline =
        std::chrono::steady_clock::now() + std::chrono::duration<double>(timeoutSeconds);
    // Polls every 2 ms; past the deadline it kills the group and waits blocking, so the status is
    // a SIGKILL and timedOut is set.
    while (running()) {
        if (std::chrono::steady_clock::now() >= deadline) {
            result.timedOut = true;
            kill(-_pid, SIGKILL);
            kill(_pid, SIGKILL);
            int status = 0;
            while (waitpid(_pid, &status, 0) < 0 && errno == EINTR) {
            }
            reap(status);
            break;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }

    if (WIFEXITED(_status)) {
        result.exited = true;
        result.exitStatus = WEXITSTATUS(_status);
    } else if (WIFSIGNALED(_status)) {
        result.termSignal = WTERMSIG(_status);
    }
    result.out = stdoutText();
    result.err = stderrText();
    return result;
}

ProcessResult runProcess(const std::string& program, const std::vector<std::string>& args,
                         const std::string& workdir, double timeoutSeconds)
{
    ChildProcess child;
    // A failed start answers a default result; a program that cannot be executed still counts as
    // started and ends with exitStatus 127.
    if (!child.start(program, args, workdir))
        return ProcessResult();
    return child.finish(timeoutSeconds);
}

namespace {

// Folders of live TempDirs with the process that made each. A test whose
// agent ends its process on purpose (a death test) never runs the
// destructors, so the folders its process made are removed when it exits;
// a forked child leaves its parent's folders alone.
std::mutex liveMutex;
std::map<std::string, pid_t>& liveDirs()
{
    // Allocated and never deleted, so the map stays valid for removeLiveDirs at exit, even after
    // static objects are destroyed.
    static std::map<std::string, pid_t>* dirs = new std::map<std::string, pid_t>();
    return *dirs;
}

void removeLiveDirs()
{
    std::lock_guard<std::mutex> lock(liveMutex);
    for (const auto& [path, maker] : liveDirs()) {
        // A forked child inherits the map and the handler; the pid check leaves its parent's
        // folders to the parent.
        if (maker != getpid())
            continue;
        std::error_code ignored;
        std::filesystem::remove_all(path, ignored);
    }
}

}  // namespace

TempDir::TempDir()
{
    char pattern[] = "/tmp/tvk-test-XXXXXX";
    // On failure _path stays empty and the destructor does nothing.
    if (mkdtemp(pattern) == nullptr)
        return;
    _path = pattern;
    // A local static registers the handler once per process, at the first directory made.
    static const bool cleanupAtExit = std::atexit(removeLiveDirs) == 0;
    (void)cleanupAtExit;
    std::lock_guard<std::mutex> lock(liveMutex);
    liveDirs()[_path] = getpid();
}

TempDir::~TempDir()
{
    if (_path.empty())
        return;
    {
        std::lock_guard<std::mutex> lock(liveMutex);
        // Unregistered under the lock before removal, so the exit handler never sees a folder
        // being removed.
        liveDirs().erase(_path);
    }
    std::error_code ignored;
    std::filesystem::remove_all(_path, ignored);
}

void TempDir::makeDir(const std::string& relative) const
{
    std::error_code ignored;
    std::filesystem::create_directories(std::filesystem::path(_path) / relative, ignored);
}

// Errors are ignored; an existing file is overwritten.
void TempDir::write(const std::string& relative, const std::string& content) const
{
    std::filesystem::path file = std::filesystem::path(_path) / relative;
    std::error_code ignored;
    std::filesystem::create_directories(file.parent_path(), ignored);
    std::ofstream out(file, std::ios::binary);
    out << content;
}
