/*
 * Measures wall-clock spans with gettimeofday: Start records _start, Stop stores now minus _start
 * in _elapsed, and print shows _elapsed in milliseconds, or the live span while running.
 */
#include "stopwatch.h"

namespace {

timeval difference(const timeval& later, const timeval& earlier)
{
    timeval result;
    result.tv_sec = later.tv_sec - earlier.tv_sec;
    result.tv_usec = later.tv_usec - earlier.tv_usec;
    // Borrows a second when microseconds go negative: 5.2 s minus 3.9 s gives 2 s and -700000 µs,
    // kept as 1 s and 300000 µs.
    if (result.tv_usec < 0) {
        result.tv_usec += 1000000;
        result.tv_sec -= 1;
    }
    return result;
}

}  // namespace

Stopwatch::Stopwatch() : _start(), _elapsed(), _running(false) {}

void Stopwatch::Start()
{
    if (_running)
        return;
    gettimeofday(&_start, nullptr);
    _running = true;
}

void Stopwatch::Stop()
{
    if (!_running)
        return;
    timeval now;
    gettimeofday(&now, nullptr);
    _elapsed = difference(now, _start);
    _running = false;
}

void Stopwatch::print(std::ostream& out) const
{
    timeval shown = _elapsed;
    if (_running) {
        timeval now;
        gettimeofday(&now, nullptr);
        shown = difference(now, _start);
    }
    out << "Time elapsed = " << shown.tv_sec * 1000 + shown.tv_usec * 0.001 << std::endl;
}
