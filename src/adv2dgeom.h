#ifndef ADV2DGEOM_H
#define ADV2DGEOM_H

#include <cstddef>
#include <cstdio>
#include <iosfwd>

// Directions and vectors whose components may be unknown.  The value 10000 in
// a component's own unit marks it unknown; anything of magnitude 10000 or more
// (and NaN) counts as unknown everywhere in this module, and unknowns
// propagate instead of being reported.
//
// Several const operations change the object they are called on (unit
// conversions, form derivations, normalisation): the fields are mutable so
// that a value can be brought into the unit or form a caller needs without
// the caller owning a non-const copy.

// One direction together with its unit.
class eangle {
public:
    enum mode_type { DEG = 0, RAD = 1 };

    static constexpr double MIN_DEG = -180.0;
    static constexpr double MAX_DEG = 180.0;
    static constexpr double MAX_2DEG = 360.0;
    static constexpr double MAX_DEG_NORM = 1440.0;
    static constexpr double MIN_RAD = -3.141592653589793;
    static constexpr double MAX_RAD = 3.141592653589793;
    static constexpr double MAX_2RAD = 6.283185307179586;
    static constexpr double MAX_RAD_NORM = 25.132741228718345;
    static constexpr double QUAD_DEG = 90.0;
    static constexpr double QUAD_RAD = 1.5707963267948966;
    static constexpr double MIN_PRINT = 1.0 / 3600.0;

    // 10000 degrees.
    static const eangle UNKNOWN_EANGLE;

    mutable double value;
    mutable mode_type mode;

    // Unknown (10000 degrees).
    constexpr eangle() : value(10000.0), mode(DEG) {}
    // Degrees, normalised.
    explicit eangle(double v);
    eangle(double v, mode_type m);

    // |value| < 10000.
    bool known() const;

    // Folds a known value into [-180, 180] degrees or [-pi, pi] radians;
    // an unknown value is left alone.
    void normalise() const;
    static double normDeg(double a);
    static double normRad(double a);

    // Clamp (no folding) to [-180, 180] or [-pi, pi].
    void truncDeg();
    void truncRad();

    // Convert in place; an unknown value is left as it is.
    void toDeg() const;
    void toRad() const;

    // Mixed units are compared in radians (each degree operand converted in
    // place); equal within 1/3600 of the common unit.
    static bool equals(const eangle& a, const eangle& b);

    // Results are in radians; asin and acos outside [-1, 1] are unknown.
    static eangle eAsin(double s);
    static eangle eAcos(double c);
    static eangle eAtan(double t);
    static eangle eAtan2(double y, double x);

    // Degrees-minutes-seconds text; each converts the angle to degrees in place.
    void dump(FILE* f) const;
    // Writes at most size bytes (NUL included) into buf and answers buf.
    char* dump(char* buf, std::size_t size) const;
};

// Arithmetic between directions.  When the units differ, each operand in
// degrees is converted to radians in place and the result is in radians.  The
// result is normalised; any unknown operand gives an unknown result.
eangle operator+(const eangle& a, const eangle& b);
eangle operator-(const eangle& a, const eangle& b);
// Negation keeps the unit.
eangle operator-(const eangle& a);
// Scaling by a plain number keeps the unit.
eangle operator*(const eangle& a, double k);
eangle operator/(const eangle& a, double k);
// Orders the values under the same unit rule (an unknown value compares as
// its raw value, so 10000 lies above every known direction).
bool operator<(const eangle& a, const eangle& b);
bool operator>(const eangle& a, const eangle& b);

std::ostream& operator<<(std::ostream& os, const eangle& a);

// A plane vector held in polar form (form 0), cartesian form (1), both (2) or
// neither (3).  One form is derived from the other only when the held form is
// wholly known; every setter marks the other form unknown.
class evector {
public:
    evector();
    // Polar only; a negative distance is turned into a positive one with the
    // direction reversed.
    evector(double d, const eangle& a);
    // Cartesian only.
    evector(double x, double y);

    // Getters derive the needed form first.
    double dist() const;
    eangle dir() const;
    double x() const;
    double y() const;
    int form() const { return _form; }
    bool valid() const;

    void toPolar() const;
    // The direction is converted to radians in place.
    void toCart() const;

    // Polar setters: derive the polar form, write, become polar only.
    void dist(double d);
    void dir(const eangle& a);
    // Cartesian setters: derive the cartesian form, write, become cartesian only.
    void x(double v);
    void y(double v);
    void set(double d, const eangle& a);
    void set(double x, double y);

    // The negative-distance rule on a valid polar-only vector.
    void normalise() const;

    // Both valid, the same distance exactly and equal directions.
    static bool equals(const evector& a, const evector& b);

    // "Evector::( %f, <direction> )", or "Evector::( INVALID )".
    void dump(FILE* f) const;
    // Writes at most size bytes (NUL included) into buf and answers buf.
    char* dump(char* buf, std::size_t size) const;

    // The world model's vector steps.

    // The vector turned by r: polar only when it is valid and r is known;
    // otherwise only its direction becomes unknown.
    evector turned(const eangle& r) const;

private:
    friend evector operator+(const evector& a, const evector& b);
    friend evector operator-(const evector& a, const evector& b);
    friend evector operator*(const evector& v, double k);
    friend evector operator/(const evector& v, double k);

    mutable double _dist;
    mutable eangle _dir;
    mutable double _x;
    mutable double _y;
    mutable int _form;
};

// Sum and difference of the cartesian components (each operand's cartesian
// form derived first); cartesian only.  A component unknown in either operand
// is unknown in the result.
evector operator+(const evector& a, const evector& b);
evector operator-(const evector& a, const evector& b);
// Scales the held form: the cartesian one when there is one (the result is
// cartesian only), else the distance of a polar-only vector; unknown
// components stay unknown and a wholly unknown vector is left alone.
evector operator*(const evector& v, double k);
evector operator/(const evector& v, double k);

// An interval of directions, counter-clockwise from lo to hi; its centre lies
// in [-180, 180] (or [-pi, pi]) while its ends may lie beyond.
class angle {
public:
    enum mode_type { DEG = 0, RAD = 1 };

    static constexpr double MIN_DEG = eangle::MIN_DEG;
    static constexpr double MAX_DEG = eangle::MAX_DEG;
    static constexpr double MAX_2DEG = eangle::MAX_2DEG;
    static constexpr double MAX_DEG_NORM = eangle::MAX_DEG_NORM;
    static constexpr double MIN_RAD = eangle::MIN_RAD;
    static constexpr double MAX_RAD = eangle::MAX_RAD;
    static constexpr double MAX_2RAD = eangle::MAX_2RAD;
    static constexpr double MAX_RAD_NORM = eangle::MAX_RAD_NORM;
    static constexpr double QUAD_DEG = eangle::QUAD_DEG;
    static constexpr double QUAD_RAD = eangle::QUAD_RAD;
    static constexpr double MIN_PRINT = eangle::MIN_PRINT;

    static const angle Q_0_90;
    static const angle Q_90_180;
    static const angle Q_n90_0;
    static const angle Q_n180_n90;
    static const angle UNKNOWN_ANGLE;

    double lo;
    double hi;
    mode_type mode;

    angle();
    explicit angle(double v, mode_type m = DEG);
    angle(double l, double h, mode_type m = DEG);

    double val() const;
    double spanRad();
    void normalise();
    static double normDeg(double a);
    static double normRad(double a);
    void truncDeg();
    void truncRad();
    void toDeg();
    void toRad();
    void error(double f);
    static bool overlap(angle a, angle b);
    void exclude(angle other);
    static bool equals(angle a, angle b);

    void dump(FILE* f) const;
    char* dump(char* buf, std::size_t size) const;
};

std::ostream& operator<<(std::ostream& os, const angle& a);

#endif
