/*
 * Runs a send loop on a ThreadClass thread. Each turn takes the commander's next command, and a
 * non-empty one is reported to the commander before it goes to the socket.
 */
#include "commandthread.h"

Commander::~Commander() {}

CommandThread::CommandThread(Commander* commander, Socket* socket)
    : ThreadClass("CommandThread", 10000, 89000, static_cast<int*>(nullptr)),
      _socket(socket),
      _commander(commander),
      _stop(false)
{
}

CommandThread::~CommandThread() {}

bool CommandThread::stoppingCondition()
{
    return _stop;
}

bool CommandThread::doEachTurn()
{
    String cmd = _commander->getCommand();
    if (cmd.length() > 0) {
        _commander->OnSentCmd(cmd);
        _socket->sendMessage(cmd);
    }
    return true;
}

bool CommandThread::doBetweenTurns()
{
    // The asynchronous command is sent even when it is empty.
    _socket->sendMessage(_commander->getAsyncCmd());
    return true;
}

void CommandThread::setStoppingCondition()
{
    _stop = true;
}

bool CommandThread::startCommandLoop()
{
    return startThread();
}

void CommandThread::waitForCommandLoop()
{
    waitForThread();
}
