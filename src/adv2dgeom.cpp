/*
 * Implements the header's directions, vectors and direction intervals. An eangle folds a known
 * value into the half-turn range when built, and binary arithmetic first merges units through
 * commonMode. That helper converts degree operands to radians in place on the caller's objects,
 * and results leaving the known range become the marker. An evector records in _form which of its
 * polar and cartesian parts are current; getters derive the missing part lazily and setters
 * discard the other. An angle interval keeps its centre folded while its ends may pass the seam,
 * which overlap handles by cutting it into pieces.
 */
#include "adv2dgeom.h"

#include <cmath>
#include <ostream>

#include "utils.h"

namespace {

// The marker written for every unknown component, taken from the shared utilities.
const double UNKNOWN = UNKNOWN_VALUE;

// NaN counts as unknown too.
bool unknown(double v)
{
    return !isKnown(v);
}

// Every unknown component is written as the plain marker.
double mark(double v)
{
    return unknown(v) ? UNKNOWN : v;
}

// Room for any angle text: a whole part of up to 309 digits and a sign, the
// minutes and the seconds.
const std::size_t DMS_TEXT = 400;

// Degrees, minutes and seconds without tolerance: "%d^", "%d^%d'" or
// "%d^%d'%f\"", the parts after the first without sign and left out when zero.
// The whole parts are formatted from doubles so that no angle, however large
// or non-finite, goes through an integer conversion.
void dmsExact(double v, char* buf, std::size_t size)
{
    // The whole part is truncated toward zero and the minutes come from the absolute remainder, so
    // only the degrees carry a sign. Example: -30.5 gives whole -30 and m 30, printed "-30^30'".
    double whole = v >= 0.0 ? std::floor(v) : std::ceil(v);
    double m = std::fabs(v - whole) * 60.0;
    if (!(m > 0.0)) {
        // Adding 0.0 turns -0.0 into +0.0, so a whole value of zero never prints as "-0^". The
        // later formats do not add it, so -0.5 still prints "-0^30'".
        std::snprintf(buf, size, "%.0f^", whole + 0.0);
        return;
    }
    double mw = std::floor(m);
    // Example: 10.51 gives m about 30.6, mw 30 and s about 36, printed as "10^30'" followed by
    // roughly 36 seconds with six decimals.
    double s = (m - mw) * 60.0;
    if (!(s > 0.0))
        std::snprintf(buf, size, "%.0f^%.0f'", whole, mw);
    else
        std::snprintf(buf, size, "%.0f^%.0f'%f\"", whole, mw, s);
}

// Folds into [-half, half] by whole turns of the given size.
// Beyond the loop limit the remainder is taken with fmod, which is exact and
// keeps the fraction, so any finite angle folds to its true direction.
double fold(double a, double half, double turn, double loopLimit)
{
    // Infinities and NaN fold to 0, not to the marker.
    if (!std::isfinite(a))
        return 0.0;
    // Below the limit the loop runs at most a few turns. Example: 1000 degrees loses 360 three
    // times and becomes -80. Above it, 3000 degrees gives fmod 120, and -3000 gives -120, since
    // fmod keeps the sign of a.
    if (std::fabs(a) > loopLimit) {
        double r = std::fmod(a, turn);
        // fmod leaves r strictly inside one turn, so a single correction is enough. Example: 1780
        // degrees gives 340, which becomes -20.
        if (r > half)
            r -= turn;
        else if (r < -half)
            r += turn;
        return r;
    }
    while (a > half)
        a -= turn;
    while (a < -half)
        a += turn;
    return a;
}

double foldDeg(double a)
{
    return fold(a, eangle::MAX_DEG, eangle::MAX_2DEG, eangle::MAX_DEG_NORM);
}

double foldRad(double a)
{
    if (!std::isfinite(a))
        return 0.0;
    if (std::fabs(a) > eangle::MAX_RAD_NORM) {
        // Large values are folded through degrees; one too large to be
        // expressed in degrees is first brought within a turn.
        double d = a * RAD2DEG;
        // The product overflows only for a huge a. fmod first reduces it below one turn, so the
        // conversion stays finite.
        if (!std::isfinite(d))
            d = std::fmod(a, eangle::MAX_2RAD) * RAD2DEG;
        return foldDeg(d) * DEG2RAD;
    }
    return fold(a, eangle::MAX_RAD, eangle::MAX_2RAD, eangle::MAX_RAD_NORM);
}

// Brings two directions into one unit: when they differ, each one in degrees
// is converted to radians in place.
eangle::mode_type commonMode(const eangle& a, const eangle& b)
{
    // Only the operands in degrees actually change, but they change in the caller's objects
    // through the mutable fields. An unknown degree operand stays in degrees because toRad skips
    // it.
    if (a.mode == b.mode)
        return a.mode;
    a.toRad();
    b.toRad();
    return eangle::RAD;
}

eangle unknownIn(eangle::mode_type m)
{
    // normalise skips unknown values, so the marker is kept as 10000 in the given unit.
    return eangle(UNKNOWN, m);
}

// A known value whose result left the known range becomes the marker.
eangle result(double v, eangle::mode_type m)
{
    // Example: 150 degrees times 100 gives 15000, which becomes the marker instead of being
    // folded.
    return unknown(v) ? unknownIn(m) : eangle(v, m);
}

}  // namespace

// ---------------------------------------------------------------------------
// eangle

const eangle eangle::UNKNOWN_EANGLE;

eangle::eangle(double v) : value(v), mode(DEG)
{
    normalise();
}

eangle::eangle(double v, mode_type m) : value(v), mode(m)
{
    normalise();
}

bool eangle::known() const
{
    return !unknown(value);
}

void eangle::normalise() const
{
    // Returning early keeps the marker from being folded into an ordinary direction.
    if (!known())
        return;
    if (mode == DEG) {
        // Values already in range, both ends included, are left untouched and not recomputed.
        if (value < MIN_DEG || value > MAX_DEG)
            value = normDeg(value);
    } else {
        if (value < MIN_RAD || value > MAX_RAD)
            value = normRad(value);
    }
}

double eangle::normDeg(double a)
{
    return foldDeg(a);
}

double eangle::normRad(double a)
{
    return foldRad(a);
}

void eangle::truncDeg()
{
    // The degree limits are applied whatever unit mode holds; nothing here converts first.
    if (value > MAX_DEG)
        value = MAX_DEG;
    else if (value < MIN_DEG)
        value = MIN_DEG;
}

void eangle::truncRad()
{
    if (value > MAX_RAD)
        value = MAX_RAD;
    else if (value < MIN_RAD)
        value = MIN_RAD;
}

void eangle::toDeg() const
{
    // An unknown value keeps its unit as well as its value, so the marker stays 10000 degrees.
    if (mode == RAD && known()) {
        value *= RAD2DEG;
        mode = DEG;
    }
}

void eangle::toRad() const
{
    if (mode == DEG && known()) {
        value *= DEG2RAD;
        mode = RAD;
    }
}

bool eangle::equals(const eangle& a, const eangle& b)
{
    // A plain difference of the values: 180 and -180 degrees are not equal.
    commonMode(a, b);
    // The tolerance is taken in the common unit, so in radians it spans about 0.016 degrees. Two
    // markers in the same unit differ by 0 and compare equal.
    return std::fabs(a.value - b.value) < MIN_PRINT;
}

eangle eangle::eAsin(double s)
{
    // The negated range test also rejects NaN. The result lies in [-pi/2, pi/2] radians.
    if (!(s >= -1.0 && s <= 1.0))
        return UNKNOWN_EANGLE;
    return eangle(std::atan2(s, std::sqrt(1.0 - s * s)), RAD);
}

eangle eangle::eAcos(double c)
{
    if (!(c >= -1.0 && c <= 1.0))
        return UNKNOWN_EANGLE;
    // The result lies in [0, pi] radians.
    return eangle(std::atan2(std::sqrt(1.0 - c * c), c), RAD);
}

eangle eangle::eAtan(double t)
{
    return eangle(std::atan(t), RAD);
}

eangle eangle::eAtan2(double y, double x)
{
    return eangle(std::atan2(y, x), RAD);
}

void eangle::dump(FILE* f) const
{
    char text[DMS_TEXT];
    // The conversion changes the caller's angle through the mutable fields before the text is
    // built.
    toDeg();
    dmsExact(value, text, sizeof text);
    std::fputs(text, f);
}

char* eangle::dump(char* buf, std::size_t size) const
{
    toDeg();
    // With a null buffer or zero size nothing is written, but the angle has still been converted
    // to degrees.
    if (buf != nullptr && size > 0)
        dmsExact(value, buf, size);
    return buf;
}

eangle operator+(const eangle& a, const eangle& b)
{
    // Units are merged before the known test, so mixed operands are converted even when the result
    // is unknown.
    eangle::mode_type m = commonMode(a, b);
    if (!a.known() || !b.known())
        return unknownIn(m);
    // The constructor normalises the sum. Example: 170 plus 20 degrees gives 190, stored as -170.
    return result(a.value + b.value, m);
}

eangle operator-(const eangle& a, const eangle& b)
{
    eangle::mode_type m = commonMode(a, b);
    if (!a.known() || !b.known())
        return unknownIn(m);
    return result(a.value - b.value, m);
}

eangle operator-(const eangle& a)
{
    if (!a.known())
        return unknownIn(a.mode);
    return eangle(-a.value, a.mode);
}

eangle operator*(const eangle& a, double k)
{
    if (!a.known())
        return unknownIn(a.mode);
    // Example: 100 degrees times 3 gives 300, folded to -60.
    return result(a.value * k, a.mode);
}

eangle operator/(const eangle& a, double k)
{
    if (!a.known())
        return unknownIn(a.mode);
    // Dividing by zero gives an infinity or NaN, which result turns into the marker.
    return result(a.value / k, a.mode);
}

bool operator<(const eangle& a, const eangle& b)
{
    commonMode(a, b);
    // Raw values are compared after the unit merge, with no allowance for the seam.
    return a.value < b.value;
}

bool operator>(const eangle& a, const eangle& b)
{
    commonMode(a, b);
    return a.value > b.value;
}

namespace {

std::ostream& writeWhole(std::ostream& os, double v)
{
    char text[DMS_TEXT];
    // Printing the double with no decimals avoids any integer conversion of a large or non-finite
    // value.
    std::snprintf(text, sizeof text, "%.0f", v);
    return os << text;
}

}  // namespace

// Within a second of arc of a whole degree, or a second of a whole minute,
// the smaller parts are not printed.
std::ostream& operator<<(std::ostream& os, const eangle& a)
{
    a.toDeg();
    double v = a.value;
    double whole = v >= 0.0 ? std::floor(v) : std::ceil(v);
    double near = std::round(v);
    // Example: 29.9999 degrees lies within 1/3600 of 30 and prints as "30^".
    if (std::fabs(v - near) < eangle::MIN_PRINT)
        return writeWhole(os, near + 0.0) << "^";
    writeWhole(os, whole) << "^";
    double m = std::fabs(v - whole) * 60.0;
    if (!(m > 0.0))
        return os;
    // Example: 10.4999 degrees gives m = 29.994, within 1/60 of 30, so it prints "10^30'".
    if (std::fabs(m - std::round(m)) < 1.0 / 60.0)
        return writeWhole(os, std::round(m)) << "'";
    double mw = std::floor(m);
    writeWhole(os, mw) << "'";
    // Seconds are rounded to whole numbers, and zero seconds are left out.
    double s = std::round((m - mw) * 60.0);
    if (s > 0.0)
        writeWhole(os, s) << "\"";
    return os;
}

// ---------------------------------------------------------------------------
// evector

evector::evector() : _dist(UNKNOWN), _dir(), _x(UNKNOWN), _y(UNKNOWN), _form(3) {}

// Built as polar only; a negative distance is handled by normalise.
evector::evector(double d, const eangle& a) : _dist(d), _dir(a), _x(UNKNOWN), _y(UNKNOWN), _form(0)
{
    normalise();
}

evector::evector(double x, double y) : _dist(UNKNOWN), _dir(), _x(x), _y(y), _form(1) {}

bool evector::valid() const
{
    // A vector is valid only when every component of its recorded form is known; form 3 is never
    // valid.
    switch (_form) {
        case 0:
            return !unknown(_dist) && _dir.known();
        case 1:
            return !unknown(_x) && !unknown(_y);
        case 2:
            return !unknown(_dist) && _dir.known() && !unknown(_x) && !unknown(_y);
        default:
            return false;
    }
}

void evector::toPolar() const
{
    // Only a valid cartesian-only vector derives its polar part. Forms 0, 2 and 3 are left as they
    // are.
    if (_form == 1 && valid()) {
        _dist = std::sqrt(_x * _x + _y * _y);
        // eAtan2 answers in radians, so a derived direction is always in radians.
        _dir = eangle::eAtan2(_y, _x);
        _form = 2;
    }
}

void evector::toCart() const
{
    if (_form == 0 && valid()) {
        // The held direction is switched to radians in place before sin and cos are taken.
        _dir.toRad();
        _y = _dist * std::sin(_dir.value);
        _x = _dist * std::cos(_dir.value);
        _form = 2;
    }
}

double evector::dist() const
{
    toPolar();
    return _dist;
}

eangle evector::dir() const
{
    toPolar();
    return _dir;
}

double evector::x() const
{
    toCart();
    return _x;
}

double evector::y() const
{
    toCart();
    return _y;
}

void evector::dist(double d)
{
    // Deriving the polar part first keeps the other polar component. Example: (3, 4) followed by
    // dist(10) keeps the direction atan2(4, 3) of about 0.927 rad.
    toPolar();
    _dist = d;
    _form = 0;
    _x = _y = UNKNOWN;
    normalise();
}

void evector::dir(const eangle& a)
{
    toPolar();
    _dir = a;
    _form = 0;
    _x = _y = UNKNOWN;
    normalise();
}

void evector::x(double v)
{
    // Deriving the cartesian part first keeps the other coordinate. Example: polar (10, 90
    // degrees) followed by x(v) keeps y at 10.
    toCart();
    _x = v;
    _form = 1;
    _dist = UNKNOWN;
    _dir = eangle();
}

void evector::y(double v)
{
    toCart();
    _y = v;
    _form = 1;
    _dist = UNKNOWN;
    _dir = eangle();
}

void evector::set(double d, const eangle& a)
{
    _dist = d;
    _dir = a;
    _form = 0;
    _x = _y = UNKNOWN;
    normalise();
}

void evector::set(double x, double y)
{
    _x = x;
    _y = y;
    _form = 1;
    _dist = UNKNOWN;
    _dir = eangle();
}

void evector::normalise() const
{
    // Example: (-5, 30 degrees) becomes (5, 210 degrees), which the eangle constructor stores as
    // -150.
    if (_form == 0 && valid() && _dist < 0.0) {
        _dist = -_dist;
        double half = _dir.mode == eangle::DEG ? eangle::MAX_DEG : eangle::MAX_RAD;
        _dir = eangle(_dir.value + half, _dir.mode);
    }
}

bool evector::equals(const evector& a, const evector& b)
{
    if (!a.valid() || !b.valid())
        return false;
    // A derived direction is in radians while a held one may be in degrees; eangle::equals merges
    // the units. The distances must match exactly.
    a.toPolar();
    b.toPolar();
    return a._dist == b._dist && eangle::equals(a._dir, b._dir);
}

void evector::dump(FILE* f) const
{
    if (!valid()) {
        std::fputs("Evector::( INVALID )", f);
        return;
    }
    toPolar();
    std::fprintf(f, "Evector::( %f, ", _dist);
    _dir.dump(f);
    std::fputs(" )", f);
}

char* evector::dump(char* buf, std::size_t size) const
{
    if (buf == nullptr || size == 0)
        return buf;
    if (!valid()) {
        std::snprintf(buf, size, "Evector::( INVALID )");
        return buf;
    }
    toPolar();
    char text[DMS_TEXT];
    _dir.dump(text, sizeof text);
    std::snprintf(buf, size, "Evector::( %f, %s )", _dist, text);
    return buf;
}

evector evector::turned(const eangle& r) const
{
    // The copy is turned, so the original is not changed. The caller's r may still be converted to
    // radians in place by the eangle sum.
    evector v(*this);
    if (v.valid() && r.known()) {
        v.toPolar();
        // Example: (5, 30 degrees) turned by 20 degrees becomes the polar-only vector (5, 50
        // degrees).
        v.set(v._dist, v._dir + r);
    } else {
        v._dir = eangle();
    }
    return v;
}

// The held components are combined as they stand, except that one unknown in
// either operand stays unknown: a marker of 10000 minus a field coordinate
// would otherwise pass for a known coordinate near the marker.
evector operator+(const evector& a, const evector& b)
{
    a.toCart();
    b.toCart();
    // mark also catches a sum of known parts that reaches the marker's range. Example: 9000 plus
    // 2000 gives the marker.
    double x = unknown(a._x) || unknown(b._x) ? UNKNOWN : mark(a._x + b._x);
    double y = unknown(a._y) || unknown(b._y) ? UNKNOWN : mark(a._y + b._y);
    return evector(x, y);
}

evector operator-(const evector& a, const evector& b)
{
    a.toCart();
    b.toCart();
    double x = unknown(a._x) || unknown(b._x) ? UNKNOWN : mark(a._x - b._x);
    double y = unknown(a._y) || unknown(b._y) ? UNKNOWN : mark(a._y - b._y);
    return evector(x, y);
}

namespace {

double scaled(double v, double k)
{
    return unknown(v) ? UNKNOWN : mark(v * k);
}

}  // namespace

evector operator*(const evector& v, double k)
{
    // A vector that has a cartesian part is scaled there and comes back cartesian only. A form-3
    // vector is returned as a plain copy.
    if (v._form == 1 || v._form == 2)
        return evector(scaled(v._x, k), scaled(v._y, k));
    evector r(v);
    if (v._form == 0)
        r.set(scaled(v._dist, k), v._dir);
    return r;
}

evector operator/(const evector& v, double k)
{
    if (v._form == 1 || v._form == 2)
        return evector(scaled(v._x, 1.0 / k), scaled(v._y, 1.0 / k));
    evector r(v);
    if (v._form == 0)
        r.set(unknown(v._dist) ? UNKNOWN : mark(v._dist / k), v._dir);
    return r;
}

// ---------------------------------------------------------------------------
// angle

const angle angle::Q_0_90(0.0, QUAD_RAD, RAD);
const angle angle::Q_90_180(QUAD_RAD, MAX_RAD, RAD);
const angle angle::Q_n90_0(-QUAD_RAD, 0.0, RAD);
const angle angle::Q_n180_n90(MIN_RAD, -QUAD_RAD, RAD);
const angle angle::UNKNOWN_ANGLE;

// The default covers the whole circle in degrees; UNKNOWN_ANGLE is built this way.
angle::angle() : lo(MIN_DEG), hi(MAX_DEG), mode(DEG)
{
    normalise();
}

angle::angle(double v, mode_type m) : lo(v), hi(v), mode(m)
{
    normalise();
}

angle::angle(double l, double h, mode_type m) : lo(l), hi(h), mode(m)
{
    normalise();
}

namespace {

double turnOf(angle::mode_type m)
{
    return m == angle::DEG ? angle::MAX_2DEG : angle::MAX_2RAD;
}

double halfOf(angle::mode_type m)
{
    return m == angle::DEG ? angle::MAX_DEG : angle::MAX_RAD;
}

}  // namespace

double angle::val() const
{
    // A wrapped interval, with hi below lo, has hi taken one turn on. Example: lo 170 and hi -170
    // give a centre of 180.
    double h = hi < lo ? hi + turnOf(mode) : hi;
    return (lo + h) / 2.0;
}

// This interval is converted to radians in place.
double angle::spanRad()
{
    toRad();
    double s = hi - lo;
    if (hi < lo)
        s += MAX_2RAD;
    return s;
}

void angle::normalise()
{
    // A wrapped interval is rewritten around the same centre with hi above lo. Example: 170 and
    // -150 become 170 and 210, whose centre 190 is then folded to -170, giving -190 and -150.
    if (lo > hi) {
        double c = val();
        double half = (hi + turnOf(mode) - lo) / 2.0;
        lo = c - half;
        hi = c + half;
    }
    double c = (lo + hi) / 2.0;
    double half = (hi - lo) / 2.0;
    double limit = halfOf(mode);
    // Only the centre is folded, so the span is kept unchanged.
    if (c < -limit || c > limit) {
        c = mode == DEG ? normDeg(c) : normRad(c);
        lo = c - half;
        hi = c + half;
    }
}

double angle::normDeg(double a)
{
    return foldDeg(a);
}

double angle::normRad(double a)
{
    return foldRad(a);
}

void angle::truncDeg()
{
    // Each end is clamped on its own, so an interval reaching past the seam loses that part.
    lo = std::fmin(std::fmax(lo, MIN_DEG), MAX_DEG);
    hi = std::fmin(std::fmax(hi, MIN_DEG), MAX_DEG);
}

void angle::truncRad()
{
    lo = std::fmin(std::fmax(lo, MIN_RAD), MAX_RAD);
    hi = std::fmin(std::fmax(hi, MIN_RAD), MAX_RAD);
}

void angle::toDeg()
{
    if (mode == RAD) {
        lo *= RAD2DEG;
        hi *= RAD2DEG;
        mode = DEG;
    }
}

void angle::toRad()
{
    if (mode == DEG) {
        lo *= DEG2RAD;
        hi *= DEG2RAD;
        mode = RAD;
    }
}

void angle::error(double f)
{
    // The half-span is scaled by f around the centre. Example: 10 to 30 with f = 2 becomes 0 to
    // 40. An interval of a full turn or more is left alone.
    double span = hi - lo;
    if (hi < lo)
        span += turnOf(mode);
    if (span < turnOf(mode)) {
        double c = val();
        double half = span / 2.0 * f;
        lo = c - half;
        hi = c + half;
    }
}

namespace {

struct Piece {
    double lo;
    double hi;
};

// An interval reaching across the seam is cut there into two pieces.
int pieces(const angle& a, Piece out[2])
{
    // Example in degrees: 170 to 190 becomes [170, 180] and [-180, -170], and -190 to -170 becomes
    // the same two pieces.
    double half = halfOf(a.mode);
    double turn = turnOf(a.mode);
    if (a.hi > half) {
        out[0] = {a.lo, half};
        out[1] = {-half, a.hi - turn};
        return 2;
    }
    if (a.lo < -half) {
        out[0] = {a.lo + turn, half};
        out[1] = {-half, a.hi};
        return 2;
    }
    out[0] = {a.lo, a.hi};
    return 1;
}

bool within(double v, const Piece& p)
{
    return v >= p.lo && v <= p.hi;
}

}  // namespace

bool angle::overlap(angle a, angle b)
{
    // The parameters are copies, so converting them leaves the caller's intervals in their own
    // units.
    if (a.mode != b.mode) {
        a.toRad();
        b.toRad();
    }
    Piece pa[2];
    Piece pb[2];
    int na = pieces(a, pa);
    int nb = pieces(b, pb);
    for (int i = 0; i < na; ++i)
        for (int j = 0; j < nb; ++j)
            if (within(pa[i].lo, pb[j]) || within(pb[j].lo, pa[i]))
                return true;
    return false;
}

void angle::exclude(angle other)
{
    toDeg();
    other.toDeg();
    if (!overlap(*this, other))
        return;
    // The ends are tested against other's raw ends without cutting at the seam. Example: this 0 to
    // 90 and other 60 to 120 give 0 to 60. When other lies inside this, for instance 30 to 60, the
    // result is lo 60 and hi 30, and it is not normalised here.
    bool loIn = lo >= other.lo && lo <= other.hi;
    bool hiIn = hi >= other.lo && hi <= other.hi;
    if (loIn && !hiIn) {
        lo = other.hi;
    } else if (hiIn && !loIn) {
        hi = other.lo;
    } else {
        double l = other.hi;
        hi = other.lo;
        lo = l;
    }
}

bool angle::equals(angle a, angle b)
{
    if (a.mode != b.mode) {
        a.toRad();
        b.toRad();
    }
    // The ends are compared, not the centres, so a wrapped and an unwrapped form of the same
    // directions do not compare equal.
    return std::fabs(a.lo - b.lo) < 0.001 && std::fabs(a.hi - b.hi) < 0.001;
}

namespace {

// "<centre> +/- <half-span>", both in degrees.
void intervalText(const angle& a, char* buf, std::size_t size)
{
    // Working on a copy leaves the caller's unit unchanged, unlike eangle::dump.
    angle d(a);
    d.toDeg();
    double span = d.hi - d.lo;
    if (d.hi < d.lo)
        span += angle::MAX_2DEG;
    char c[DMS_TEXT];
    char h[DMS_TEXT];
    dmsExact(d.val(), c, sizeof c);
    dmsExact(span / 2.0, h, sizeof h);
    std::snprintf(buf, size, "%s +/- %s", c, h);
}

}  // namespace

void angle::dump(FILE* f) const
{
    // Room for two degree texts, the " +/- " separator and the terminating NUL.
    char text[2 * DMS_TEXT + 8];
    intervalText(*this, text, sizeof text);
    std::fputs(text, f);
}

char* angle::dump(char* buf, std::size_t size) const
{
    if (buf != nullptr && size > 0)
        intervalText(*this, buf, size);
    return buf;
}

std::ostream& operator<<(std::ostream& os, const angle& a)
{
    char text[2 * DMS_TEXT + 8];
    intervalText(a, text, sizeof text);
    return os << text;
}
