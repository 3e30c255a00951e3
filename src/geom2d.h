#ifndef GEOM2D_H
#define GEOM2D_H

#include <iosfwd>

// A field position in metres; the members are read and written directly.
struct Point {
    float x;
    float y;
};

// A formation zone: two corners in the order they were read.
struct Rect {
    Point p1;
    Point p2;
};

// A plane vector held in polar form: magnitude and heading in degrees,
// counter-clockwise from +x.  Callers use a magnitude of 10000 for an unknown
// vector; the type gives that value no meaning of its own.
class Vector {
public:
    Vector();
    // Stored exactly as given: no sign fix and no normalisation.
    Vector(double m, double h);
    Vector(Point p);

    double mag() const { return _mag; }
    double head() const { return _head; }
    double x_val() const;
    double y_val() const;

    void set_xy(double x, double y);
    void set_mag(double m);
    void set_head(double h);
    void set_mag_head(double m, double h);
    void rotate(double d);

    Vector& operator=(const Vector& v) = default;
    Vector(const Vector& v) = default;
    Vector& operator+=(const Vector& v);
    Vector& operator-=(const Vector& v);
    Vector& operator+=(const Point& p);
    Vector& operator-=(const Point& p);
    Vector& operator*=(double k);
    Vector& operator/=(double k);

private:
    double _mag;
    double _head;
};

// A real point or vector: every coordinate, the magnitude and the heading
// known (see isKnown in utils.h).
bool isKnown(Point p);
bool isKnown(const Vector& v);

std::ostream& operator<<(std::ostream& os, const Point& p);
std::ostream& operator<<(std::ostream& os, const Rect& r);
std::ostream& operator<<(std::ostream& os, const Vector& v);
std::istream& operator>>(std::istream& is, Point& p);
std::istream& operator>>(std::istream& is, Rect& r);

#endif
