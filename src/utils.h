#ifndef UTILS_H
#define UTILS_H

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

// Folds a direction in degrees into [-180, 180] (both ends kept as they are).
// A non-finite angle or one beyond 720 in magnitude gives 0.
double normaliseAngle(double a);

#endif
