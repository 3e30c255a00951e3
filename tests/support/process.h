#ifndef TESTS_SUPPORT_PROCESS_H
#define TESTS_SUPPORT_PROCESS_H

#include <sys/types.h>

#include <string>
#include <vector>

// What a finished child process left behind.
struct ProcessResult {
    bool started = false;   // the program could be executed
    bool timedOut = false;  // it was killed because it ran past its time-out
    bool exited = false;    // it ended through exit (exitStatus is valid)
    int exitStatus = -1;
    int termSignal = 0;  // the signal that ended it, when it did not exit
    std::string out;     // everything it wrote to standard output
    std::string err;     // everything it wrote to standard error
};

// A program run as a child process with its own arguments and working
// directory. Standard input is empty; standard output and standard error go
// to private files, so the child never blocks on a full pipe while the test
// does something else (for instance acts as its server).
class ChildProcess {
public:
    ChildProcess();
    ~ChildProcess();  // kills a child that still runs and removes the files
    ChildProcess(const ChildProcess&) = delete;
    ChildProcess& operator=(const ChildProcess&) = delete;

    // Starts program with args (argv[1] onwards) in workdir, with this
    // process's environment and the "NAME=value" entries of environment
    // added or replacing theirs. False when the child could not be created; a
    // program that cannot be executed ends with status 127 and a message on
    // its standard error.
    bool start(const std::string& program, const std::vector<std::string>& args,
               const std::string& workdir, const std::vector<std::string>& environment = {});

    bool running();
    pid_t pid() const { return _pid; }

    // What the child has written so far.
    std::string stdoutText() const;
    std::string stderrText() const;

    // Sends a signal to a running child.
    void signal(int sig);

    // Waits up to timeoutSeconds for the child to end; a child still running
    // then is killed. The result holds its complete output.
    ProcessResult finish(double timeoutSeconds);

private:
    void reap(int status);

    pid_t _pid;
    bool _reaped;
    int _status;
    std::string _outPath;
    std::string _errPath;
};

// Runs program to its end (or its time-out) and answers what it left.
ProcessResult runProcess(const std::string& program, const std::vector<std::string>& args,
                         const std::string& workdir, double timeoutSeconds);

// A fresh, empty temporary directory that is removed with everything in it
// when the object goes.
class TempDir {
public:
    TempDir();
    ~TempDir();
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;

    const std::string& path() const { return _path; }
    // Writes a file below the directory (creating its parent directories).
    void write(const std::string& relative, const std::string& content) const;
    // Creates a directory below it (and its parents).
    void makeDir(const std::string& relative) const;

private:
    std::string _path;
};

#endif
