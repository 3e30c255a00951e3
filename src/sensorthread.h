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

// What the receiving thread makes of a message, told by characters 1 and 3
// of its text: hear messages are parsed at once, the newest body report and
// visual message are held, anything else is a notice parsed at once.
enum class MessageKind { TooShort, Hear, Body, Visual, Notice };
MessageKind messageKind(const String& msg);

// Tells a datagram that reached the agent twice (a network or a relay that
// duplicates datagrams) from a message that the server sent again. Only body
// reports and visual messages matter: each body report starts a cycle and
// the visual messages per cycle bring the view into step, so a copy of
// either that is taken as a message of its own upsets both. A copy is the
// same text as the last of its kind that arrived within a short window after
// it (arrival as the kernel stamps it, not when the thread got to it). A
// copy follows its original within a few milliseconds, while two visual
// messages of one cycle, which can be the same text, leave the server 37.5
// ms apart (30 ms at the least, as its timer steps fall), and two body
// reports, the same text while the clock stands, a cycle (100 ms) apart:
// the windows stay well below those gaps, so that a message the server sent
// again is kept even when the network or a busy server brings it somewhat
// closer to the one before. Everything else (hear messages repeat by right)
// is never a copy.
class CopyFilter {
public:
    static constexpr long long BODY_WINDOW_US = 50000;
    static constexpr long long VISUAL_WINDOW_US = 10000;

    CopyFilter();

    // Whether msg, which arrived at arrivalUs (microseconds), is a copy of
    // the last body report or visual message taken; a message that is not
    // becomes the last of its kind.
    bool isCopy(const String& msg, long long arrivalUs);

private:
    struct Last {
        String text;
        long long arrivalUs = 0;
    };
    static bool _repeats(Last& last, const String& msg, long long arrivalUs, long long window);

    Last _body;
    Last _visual;
};

// The receiving thread: takes in every datagram, parses hear messages and
// notices at once and holds the newest body report and visual message until
// the socket is drained, so that the agent always reasons on the newest
// visual message. Each held body report signals the new cycle just before it
// is parsed. A copy of a body report or visual message that the network
// delivered twice is dropped.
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
    CopyFilter _copies;
    String _body;
    String _visual;
};

#endif
