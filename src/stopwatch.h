#ifndef STOPWATCH_H
#define STOPWATCH_H

#include <ostream>
#include <sys/time.h>

// Wall-clock time between a start and a stop.
class Stopwatch {
public:
    Stopwatch();

    // Starting a running watch keeps its first start time.
    void Start();
    void Stop();
    // Writes "Time elapsed = " and the milliseconds; a running watch shows
    // the time since its start and keeps running.
    void print(std::ostream& out) const;

private:
    timeval _start;
    timeval _elapsed;
    bool _running;
};

#endif
