#ifndef UTILS_H
#define UTILS_H

#include <climits>
#include <cmath>

// Degrees to radians and back.
constexpr double PI = 3.14159265358979323846;
constexpr double DEG2RAD = 0.017453292519943295;
constexpr double RAD2DEG = 57.29577951308232;

// The value that marks a distance, direction, coordinate or magnitude the
// agent does not know.
constexpr double UNKNOWN_VALUE = 10000.0;

// A real value: finite and below the unknown mark in magnitude.
inline bool isKnown(double value)
{
    return std::isfinite(value) && std::fabs(value) < UNKNOWN_VALUE;
}

// Cycle counts come from the network and may lie at either end of int; a
// difference between two of them saturates instead of overflowing.
inline int cyclesBetween(int now, int before)
{
    const long long d = static_cast<long long>(now) - static_cast<long long>(before);
    if (d > INT_MAX)
        return INT_MAX;
    if (d < INT_MIN)
        return INT_MIN;
    return static_cast<int>(d);
}

// A cycle count moved on by cycles, saturating in the same way.
inline int cyclesAfter(int time, int cycles)
{
    const long long t = static_cast<long long>(time) + static_cast<long long>(cycles);
    if (t > INT_MAX)
        return INT_MAX;
    if (t < INT_MIN)
        return INT_MIN;
    return static_cast<int>(t);
}

// Folds a direction in degrees into [-180, 180] (both ends kept as they are).
// A non-finite angle or one beyond 720 in magnitude gives 0.
double normaliseAngle(double a);

#endif
