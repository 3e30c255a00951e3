#ifndef UTILS_H
#define UTILS_H

// Folds a direction in degrees into [-180, 180] (both ends kept as they are).
// A non-finite angle or one beyond 720 in magnitude gives 0.
double normaliseAngle(double a);

#endif
