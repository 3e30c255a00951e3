#include "utils.h"

#include <cmath>

double normaliseAngle(double a)
{
    // Beyond two turns the value is taken as garbage rather than folded; this
    // also bounds the loops below to two steps.
    if (!std::isfinite(a) || std::fabs(a) > 720.0)
        return 0.0;
    while (a > 180.0)
        a -= 360.0;
    while (a < -180.0)
        a += 360.0;
    return a;
}
