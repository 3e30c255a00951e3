#ifndef SENSORTHREAD_H
#define SENSORTHREAD_H

#include "envobj.h"
#include "mythread.h"
#include "newstring.h"
#include "socket.h"

// The sensing side of an agent: the receiving thread hands it every message,
// and the parser's routing hands it every seen object before the agent takes
// the object over.
class Sensor {
public:
    virtual ~Sensor();

    virtual void newData() = 0;
    // Parse one whole server message; the receiving thread drops the answer.
    virtual int parse(const String& msg) = 0;
    // Called after a visual message that no reaction acted on.
    virtual void idle() = 0;
    virtual void seeFlag(Flag& flag) = 0;
    virtual void seeGoal(Goal& goal) = 0;
    virtual void seeLine(Line& line) = 0;
    virtual void seeBall(Ball& ball) = 0;
    virtual void seePlayer(Player& player) = 0;
    virtual void hearMessage(const String& msg) = 0;
    virtual void hearReferee(const String& msg) = 0;
};

// The new-cycle condition: the receiving thread signals it once per body
// report, and the dispatch loop waits on it before it sends a command.
// Counting the reports lets the waiter tell a body report from a spurious
// wake-up of the condition variable.
class CycleCondition : public Conditional {
public:
    CycleCondition();

    // Count one body report and wake the waiter, under the mutex.
    void signalBody();
    // Wait on the condition for a body report signalled after the call began.
    // A report signalled while nobody waited is not kept: the loop was then
    // still busy with the command of that cycle, and the server takes one
    // body command per cycle. Answers false when the wait ended without a
    // new report (a spurious wake-up).
    bool waitForBody();
    // Body reports signalled so far.
    unsigned long signalCount();
    // Threads waiting in waitForBody now.
    int waiters();

private:
    unsigned long _signalled;
    int _waiters;
};

// The receiving thread: takes in every datagram, parses hear messages and
// notices at once and holds the newest body report and visual message until
// the socket is drained, so that the agent always reasons on the newest
// visual message. Each held body report signals the new cycle just before it
// is parsed.
class SensorThread : public ThreadClass {
public:
    SensorThread(Sensor* sensor, Socket* socket, CycleCondition* newCycle);
    ~SensorThread() override;

    // False: the thread runs until the process ends.
    bool stoppingCondition() override;
    int threadLoop(ThreadClass* self) override;

    bool startSensorLoop();
    void waitForSensorLoop();

    // One turn of the loop: receive a datagram, route it, then parse what is
    // held if nothing more is waiting. A failed receive, or a server silent
    // past the socket's limit, ends the process with status 1.
    void receiveOnce();
    // Route one datagram: parse it now or hold it.
    void route(const String& msg);
    // Parse the held body report (after signalling) and then the held visual
    // message, each only while no datagram is waiting.
    void deliverHeld();

private:
    Socket* _socket;
    Sensor* _sensor;
    CycleCondition* _newCycle;
    String _body;
    String _visual;
};

#endif
