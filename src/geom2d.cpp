/*
 * Keeps a two-dimensional vector in polar form, magnitude and heading in degrees, converting to
 * Cartesian components on demand and back through set_xy, and provides stream operators for Point,
 * Rect and Vector. Every setter and scaling operator keeps the magnitude non-negative by moving a
 * negative sign into a half turn of the heading. Sums and differences with vectors or points go
 * through x_val and y_val and then set_xy, so both parts are recomputed on each one.
 */
#include "geom2d.h"

#include <cmath>
#include <istream>
#include <ostream>

#include "utils.h"

bool isKnown(Point p)
{
    return isKnown(p.x) && isKnown(p.y);
}

bool isKnown(const Vector& v)
{
    return isKnown(v.mag()) && isKnown(v.head());
}

Vector::Vector() : _mag(0.0), _head(0.0) {}

Vector::Vector(double m, double h) : _mag(m), _head(h) {}

Vector::Vector(Point p) : _mag(0.0), _head(0.0)
{
    set_xy(p.x, p.y);
}

double Vector::x_val() const
{
    return _mag * std::cos(_head * DEG2RAD);
}

double Vector::y_val() const
{
    return _mag * std::sin(_head * DEG2RAD);
}

void Vector::set_xy(double x, double y)
{
    _mag = std::sqrt(x * x + y * y);
    // Example: x -1, y 1 gives atan(-1) = -45, plus 180, so 135 before normalising; the axes are
    // handled apart so no branch divides by zero.
    if (x == 0.0 && y == 0.0)
        _head = 0.0;
    else if (x == 0.0)
        _head = y > 0.0 ? 90.0 : -90.0;
    else if (y == 0.0)
        // The negative x axis is -180, never 180.
        _head = x < 0.0 ? -180.0 : 0.0;
    else if (x > 0.0)
        _head = std::atan(y / x) * RAD2DEG;
    else
        _head = normaliseAngle(std::atan(y / x) * RAD2DEG + 180.0);
    // An infinite or NaN component leaves no usable direction.
    if (!std::isfinite(_head))
        _head = 0.0;
}

void Vector::set_mag(double m)
{
    if (m >= 0.0) {
        _mag = m;
    } else {
        // Example: set_mag(-2) on heading 30 stores magnitude 2 with heading 210 before
        // normalising.
        _mag = -m;
        _head = normaliseAngle(_head + 180.0);
    }
}

void Vector::set_head(double h)
{
    _head = normaliseAngle(h);
}

void Vector::set_mag_head(double m, double h)
{
    if (m >= 0.0) {
        _mag = m;
        _head = normaliseAngle(h);
    } else {
        _mag = -m;
        _head = normaliseAngle(h + 180.0);
    }
}

void Vector::rotate(double d)
{
    _head = normaliseAngle(_head + d);
}

Vector& Vector::operator+=(const Vector& v)
{
    // A sum that cancels to zero ends with heading 0 from set_xy.
    set_xy(x_val() + v.x_val(), y_val() + v.y_val());
    return *this;
}

Vector& Vector::operator-=(const Vector& v)
{
    set_xy(x_val() - v.x_val(), y_val() - v.y_val());
    return *this;
}

Vector& Vector::operator+=(const Point& p)
{
    set_xy(x_val() + p.x, y_val() + p.y);
    return *this;
}

Vector& Vector::operator-=(const Point& p)
{
    set_xy(x_val() - p.x, y_val() - p.y);
    return *this;
}

// Scaling reverses by subtracting a half turn, unlike set_mag which adds one:
// a heading of exactly 0 becomes -180 here and 180 there.
Vector& Vector::operator*=(double k)
{
    // Scaling by 0 gives magnitude 0 and keeps the heading.
    _mag *= k;
    if (_mag < 0.0) {
        _mag = -_mag;
        _head = normaliseAngle(_head - 180.0);
    }
    return *this;
}

Vector& Vector::operator/=(double k)
{
    _mag /= k;
    if (_mag < 0.0) {
        _mag = -_mag;
        _head = normaliseAngle(_head - 180.0);
    }
    return *this;
}

std::ostream& operator<<(std::ostream& os, const Point& p)
{
    return os << "Point: (" << p.x << ", " << p.y << ")";
}

std::ostream& operator<<(std::ostream& os, const Rect& r)
{
    return os << "Rect: ( " << r.p1 << ", " << r.p2 << ")";
}

std::ostream& operator<<(std::ostream& os, const Vector& v)
{
    return os << "Vector: (" << v.mag() << ", " << v.head() << "^)";
}

std::istream& operator>>(std::istream& is, Point& p)
{
    // Reads two bare numbers, x then y, not the labelled form the printer writes.
    return is >> p.x >> p.y;
}

std::istream& operator>>(std::istream& is, Rect& r)
{
    return is >> r.p1 >> r.p2;
}
