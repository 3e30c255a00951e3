/*
 * Receives server datagrams on their own thread and decides when each is parsed. Each turn passes
 * the datagram through CopyFilter, which uses messageKind to pick the kind-specific last message
 * to compare against. Messages that are not copies go through route, which parses most at once and
 * parks body reports and visual messages in _body and _visual. deliverHeld parses the parked
 * messages once Poll reports an empty socket. Before a body report is parsed, CycleCondition
 * counts it and wakes the dispatch loop on the other thread.
 */
#include "sensorthread.h"

#include <cstdio>
#include <cstdlib>

Sensor::~Sensor() {}

CycleCondition::CycleCondition() : Conditional(), _signalled(0), _waiters(0) {}

void CycleCondition::signalBody()
{
    pthread_mutex_lock(&mutex);
    _signalled++;
    pthread_cond_signal(&cond);
    pthread_mutex_unlock(&mutex);
}

bool CycleCondition::waitForBody()
{
    pthread_mutex_lock(&mutex);
    // The snapshot is taken under the mutex that pthread_cond_wait then releases atomically, so
    // any signalBody that runs during the wait raises _signalled above it, while one that ran
    // earlier is already included and does not count.
    const unsigned long before = _signalled;
    _waiters++;
    // A single wait with no loop: a spurious wake-up returns here with _signalled unchanged, and
    // the caller gets false.
    pthread_cond_wait(&cond, &mutex);
    _waiters--;
    bool fresh = _signalled != before;
    pthread_mutex_unlock(&mutex);
    return fresh;
}

int CycleCondition::waiters()
{
    pthread_mutex_lock(&mutex);
    int count = _waiters;
    pthread_mutex_unlock(&mutex);
    return count;
}

unsigned long CycleCondition::signalCount()
{
    pthread_mutex_lock(&mutex);
    unsigned long count = _signalled;
    pthread_mutex_unlock(&mutex);
    return count;
}

MessageKind messageKind(const String& msg)
{
    // Nothing shorter than four characters is a server message.
    if (msg.length() < 4)
        return MessageKind::TooShort;
    const char* text = msg.c_str();
    // Character 1 follows the opening bracket, so 'h' picks (hear. Character 3 splits the rest:
    // "(sense_body" has 'n' and "(see" has 'e'. The length check above keeps text[3] in range.
    if (text[1] == 'h')
        return MessageKind::Hear;
    if (text[3] == 'n')
        return MessageKind::Body;
    if (text[3] == 'e')
        return MessageKind::Visual;
    return MessageKind::Notice;
}

CopyFilter::CopyFilter() : _body(), _visual() {}

bool CopyFilter::isCopy(const String& msg, long long arrivalUs)
{
    const MessageKind kind = messageKind(msg);
    // Each kind compares only against its own last message, so a visual message arriving between
    // two body reports does not reset the body comparison.
    if (kind == MessageKind::Body)
        return _repeats(_body, msg, arrivalUs, BODY_WINDOW_US);
    if (kind == MessageKind::Visual)
        return _repeats(_visual, msg, arrivalUs, VISUAL_WINDOW_US);
    return false;
}

bool CopyFilter::_repeats(Last& last, const String& msg, long long arrivalUs, long long window)
{
    // A clock that went back leaves nothing to compare: not a copy.
    const long long gap = arrivalUs - last.arrivalUs;
    // Only a message that is not a copy replaces the stored one, so further copies are measured
    // from the original's arrival. With the visual window, copies at 2 ms and 8 ms after it are
    // both dropped.
    if (gap >= 0 && gap < window && msg == last.text)
        return true;
    last.text = msg;
    last.arrivalUs = arrivalUs;
    return false;
}

SensorThread::SensorThread(Sensor* sensor, Socket* socket, CycleCondition* newCycle)
    : ThreadClass("SensorThread", 50000, 50000, static_cast<int*>(nullptr)),
      _socket(socket),
      _sensor(sensor),
      _newCycle(newCycle)
{
}

SensorThread::~SensorThread() {}

bool SensorThread::stoppingCondition()
{
    return false;
}

int SensorThread::threadLoop(ThreadClass*)
{
    do {
        receiveOnce();
    } while (!stoppingCondition());
    return 0;
}

void SensorThread::receiveOnce()
{
    String msg;
    int received = _socket->receiveMessage(&msg);
    if (received == Socket::SILENT) {
        // The server has stopped or died; leave like any failed receive.
        _socket->reportLostServer();
        std::fflush(nullptr);
        std::_Exit(1);
    }
    if (received < 0) {
        // A deaf agent would run on for ever. The dispatch loop may be busy
        // in the other thread, so leave without running static destructors.
        std::fputs("Receiving from the server failed; exiting.\n", stderr);
        std::fflush(nullptr);
        std::_Exit(1);
    }
    // deliverHeld runs even after a dropped copy, so a message held from an earlier turn is still
    // parsed once the socket drains.
    if (!_copies.isCopy(msg, _socket->lastArrivalUs()))
        route(msg);
    deliverHeld();
}

void SensorThread::route(const String& msg)
{
    const MessageKind kind = messageKind(msg);
    if (kind == MessageKind::TooShort)
        return;
    if (kind == MessageKind::Body) {
        // Overwriting discards an older held report that was never parsed; only the newest reaches
        // the sensor.
        _body = msg;
    } else if (kind == MessageKind::Visual) {
        _visual = msg;
    } else {
        const char* text = msg.c_str();
        // Only (warning and (error are echoed to stdout before parsing; hear messages and other
        // notices go straight to the parser.
        if (kind == MessageKind::Notice && (text[1] == 'w' || text[1] == 'e')) {
            std::fputs(text, stdout);
            std::fputc('\n', stdout);
        }
        _sensor->parse(msg);
    }
}

void SensorThread::deliverHeld()
{
    if (_body.length() > 0 && _socket->Poll() == 0) {
        _newCycle->signalBody();
        _sensor->parse(_body);
        _body = "";
    }
    // Poll is asked again because a datagram may have arrived while the body report was being
    // parsed.
    if (_visual.length() > 0 && _socket->Poll() == 0) {
        _sensor->parse(_visual);
        _visual = "";
    }
}

bool SensorThread::startSensorLoop()
{
    std::fputs("startSensorLoop ()\n", stdout);
    std::fflush(stdout);
    return startThread();
}

void SensorThread::waitForSensorLoop()
{
    std::fputs("waitForThread ()\n", stdout);
    std::fflush(stdout);
    waitForThread();
}
