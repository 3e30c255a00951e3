#ifndef COMMANDTHREAD_H
#define COMMANDTHREAD_H

#include "mythread.h"
#include "newstring.h"
#include "socket.h"

// The command side of an agent: where the dispatch loop takes the next
// command from, and whom it tells what it sent.
class Commander {
public:
    virtual ~Commander();

    // The next command to send; empty when there is none.
    virtual String getCommand() = 0;
    virtual String peekCommand() = 0;
    // Called with every command taken for sending, also an empty one.
    virtual void OnSentCmd(String cmd) = 0;
    virtual String getAsyncCmd() = 0;
    virtual bool PendingCmds() = 0;
};

// A sending thread driven by a Commander. The agent dispatches from its main
// thread instead, so nothing builds this class.
class CommandThread : public ThreadClass {
public:
    CommandThread(Commander* commander, Socket* socket);
    ~CommandThread() override;

    bool stoppingCondition() override;
    // Send the next command, after telling the commander about it.
    bool doEachTurn() override;
    // Send the commander's asynchronous command.
    bool doBetweenTurns() override;

    void setStoppingCondition();
    bool startCommandLoop();
    void waitForCommandLoop();

private:
    Socket* _socket;
    Commander* _commander;
    bool _stop;
};

#endif
