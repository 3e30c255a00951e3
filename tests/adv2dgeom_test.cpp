/*
 * GoogleTest cases that pin down the behaviour of the eangle, evector and angle types from
 * adv2dgeom.h. Small helpers build degree or radian angles and capture the output of the stream,
 * FILE and buffer printing forms, so each form can be compared as a string. The eangle tests cover
 * how values fold into -180..180 or -pi..pi, how the 10000 marker and non-finite values stay
 * unknown through conversion, arithmetic and inverse trigonometry, and how mixed-unit operations
 * convert a degree operand to radians in place. The evector tests track which form form() reports
 * (0 polar, 1 Cartesian, 2 both, 3 neither) as getters derive a form and setters drop one. The
 * angle tests cover interval normalisation, overlap, exclusion and widening.
 */
#include "adv2dgeom.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstring>
#include <limits>
#include <memory>
#include <sstream>
#include <string>

namespace {

const double PI = 3.141592653589793;
const double INF = std::numeric_limits<double>::infinity();
// The trailing underscore is needed because <cmath> defines NAN as a macro, so a constant named
// NAN would be replaced by the preprocessor.
const double NAN_ = std::numeric_limits<double>::quiet_NaN();

// The constructor normalises, so deg(190) already holds -170.
eangle deg(double v)
{
    return eangle(v, eangle::DEG);
}
eangle rad(double v)
{
    return eangle(v, eangle::RAD);
}

// The in-place conversion test relies on this helper passing the caller's own object to
// operator<<, not a copy.
std::string streamed(const eangle& a)
{
    std::ostringstream os;
    os << a;
    return os.str();
}

// Everything a function writes to a standard I/O handle.
template <typename F>
std::string written(F write)
{
    // dump(FILE*) needs a real standard I/O handle, and a tmpfile is removed automatically when it
    // is closed.
    FILE* f = std::tmpfile();
    // The sentinel text matches no expected output, so a failed tmpfile makes the comparison fail
    // without a crash.
    if (f == nullptr)
        return "<no tmpfile>";
    write(f);
    // Going from writing to reading on an update stream needs a repositioning call, and rewind
    // also moves back to the first byte written.
    std::rewind(f);
    std::string text;
    char chunk[256];
    size_t n;
    // fread returns 0 at end of file, and only the n bytes actually read are appended, because
    // chunk is not NUL-terminated.
    while ((n = std::fread(chunk, 1, sizeof chunk, f)) > 0)
        text.append(chunk, n);
    std::fclose(f);
    return text;
}

// ---------------------------------------------------------------------------
// eangle

TEST(EangleTest, DegreeConstructionNormalises)
{
    struct Case {
        double in;
        double out;
    };
    // Both ends of the range are reachable: exactly 180, or a whole-turn multiple of it such as
    // 540 or -1620, keeps its sign, so 540 gives 180 rather than -180. 1500 is 4 turns (1440) plus
    // 60.
    const Case cases[] = {
        {190, -170},
        {-180, -180},
        {180, 180},
        {540, 180},
        {720, 0},
        {1440, 0},
        {1500, 60},
        // Beyond 1440 the fraction is kept.
        {1500.7, 1500.7 - 1440.0},
        {-1500.7, -(1500.7 - 1440.0)},
        {1620, 180},
        {-1620, -180},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.in);
        eangle a(c.in);
        EXPECT_EQ(eangle::DEG, a.mode);
        EXPECT_DOUBLE_EQ(c.out, a.value);
        // Construction, eangle::normDeg and angle::normDeg must all give the same value.
        EXPECT_DOUBLE_EQ(c.out, eangle::normDeg(c.in));
        EXPECT_DOUBLE_EQ(c.out, angle::normDeg(c.in));
    }
    // Far beyond the known range only the folding function applies;
    // 1e15 = 360 * 2777777777777 + 280.
    EXPECT_EQ(280.25 - 360.0, eangle::normDeg(1e15 + 0.25));
    // EXPECT_EQ can be exact because doubles near 1e15 are 0.125 apart, so the .25 survives.
    // Negating the input negates the result: 79.75.
    EXPECT_EQ(-(280.25 - 360.0), eangle::normDeg(-1e15 - 0.25));
    // Beyond every integer type: 1e20 is exact and leaves 280 over whole turns.
    EXPECT_EQ(-80.0, eangle::normDeg(1e20));
    // 280 is above 180, so 1e20 folds to -80, and -1e20 mirrors it to 80.
    EXPECT_EQ(80.0, eangle::normDeg(-1e20));
}

TEST(EangleTest, UnknownAndNonFiniteValuesAreKeptButFoldToZero)
{
    // 10000 is the unknown marker, and it is kept as it is rather than folded like other values
    // above 1440.
    EXPECT_EQ(10000.0, eangle(10000.0).value);
    EXPECT_EQ(-10000.0, eangle(-10000.0).value);
    EXPECT_FALSE(eangle(10000.0).known());
    // The default constructor gives the marker in degrees.
    EXPECT_EQ(10000.0, eangle().value);
    EXPECT_EQ(eangle::DEG, eangle().mode);
    EXPECT_EQ(10000.0, eangle::UNKNOWN_EANGLE.value);
    EXPECT_EQ(eangle::DEG, eangle::UNKNOWN_EANGLE.mode);

    // Built from infinity the value stays (it counts as unknown) ...
    eangle inf(INF);
    EXPECT_EQ(INF, inf.value);
    EXPECT_FALSE(inf.known());
    EXPECT_FALSE(eangle(NAN_).known());
    // ... while the folding functions give 0.
    const double nonFinite[] = {INF, -INF, NAN_};
    // Folding a non-finite value gives 0, although the constructor keeps infinity as an unknown
    // value.
    for (double a : nonFinite) {
        SCOPED_TRACE(a);
        EXPECT_EQ(0.0, eangle::normDeg(a));
        EXPECT_EQ(0.0, eangle::normRad(a));
        EXPECT_EQ(0.0, angle::normRad(a));
    }
}

TEST(EangleTest, HugeFiniteValuesFoldIntoRange)
{
    // At these magnitudes consecutive doubles lie far more than a turn apart, so the test asks
    // only for a result within range, not a particular one.
    const double cases[] = {1e300, -1e300, 1.7e308, -1.7e308, 5e306};
    for (double a : cases) {
        SCOPED_TRACE(a);
        double d = eangle::normDeg(a);
        // The <= test is false for NaN, so a NaN result also fails here.
        EXPECT_TRUE(std::fabs(d) <= 180.0);
        double r = eangle::normRad(a);
        EXPECT_TRUE(std::fabs(r) <= PI);
    }
}

TEST(EangleTest, RadianConstructionNormalises)
{
    eangle a = rad(4);
    EXPECT_EQ(eangle::RAD, a.mode);
    // 4 rad is above pi, so one turn is taken off, giving about -2.283.
    EXPECT_NEAR(4 - 2 * PI, a.value, 1e-15);
    // -pi stays -pi, just as -180 stays -180 in degrees.
    EXPECT_DOUBLE_EQ(-PI, rad(-PI).value);
    // 30 rad lies beyond 8 pi and is folded through degrees, fraction kept.
    EXPECT_NEAR(30 - 10 * PI, rad(30).value, 1e-9);
    // The wider 1e-9 tolerance allows for the rounding on the way through degrees.
    EXPECT_NEAR(-(30 - 10 * PI), rad(-30).value, 1e-9);
    EXPECT_NEAR(30 - 10 * PI, angle::normRad(30), 1e-9);
    // The marker is left alone in radian mode too.
    EXPECT_EQ(10000.0, rad(10000).value);
}

TEST(EangleTest, TruncClampsWithoutFolding)
{
    eangle a = deg(10);
    // Assigning value directly skips normalisation. truncDeg then clamps 200 to 180 instead of
    // folding it to -160.
    a.value = 200;
    a.truncDeg();
    EXPECT_EQ(180.0, a.value);
    a.value = -4;
    // truncRad applies the radian bound to the value even though this angle was built in degrees.
    a.truncRad();
    EXPECT_EQ(-PI, a.value);
}

TEST(EangleTest, ConversionLeavesUnknownValuesAlone)
{
    eangle a = deg(90);
    a.toRad();
    EXPECT_EQ(eangle::RAD, a.mode);
    EXPECT_DOUBLE_EQ(PI / 2, a.value);
    a.toDeg();
    EXPECT_EQ(eangle::DEG, a.mode);
    EXPECT_DOUBLE_EQ(90.0, a.value);

    // 10000 degrees must not turn into a known 174.5 radians.
    eangle u;
    u.toRad();
    EXPECT_EQ(10000.0, u.value);
    EXPECT_FALSE(u.known());
}

TEST(EangleTest, EqualsComparesMixedUnitsInRadians)
{
    eangle d = deg(180);
    eangle r = rad(PI);
    // Mixed units are compared in radians, so d itself is turned into radians.
    EXPECT_TRUE(eangle::equals(d, r));
    EXPECT_EQ(eangle::RAD, d.mode);  // converted in place

    // 0.0001 degrees is about 1.7e-6 rad and passes, while 0.001 degrees (1.7e-5 rad) fails, so
    // the tolerance lies between the two.
    EXPECT_TRUE(eangle::equals(deg(10), deg(10.0001)));
    EXPECT_FALSE(eangle::equals(deg(10), deg(10.001)));
    // rad(10) folds to 10 - 4pi, about -2.57 rad, far from 10 degrees (0.17 rad).
    EXPECT_FALSE(eangle::equals(deg(10), rad(10)));
    // The values are compared as they stand, without folding the difference.
    EXPECT_FALSE(eangle::equals(deg(179.9999), deg(-179.9999)));
    EXPECT_FALSE(eangle::equals(deg(180), deg(-180)));
    EXPECT_FALSE(eangle::equals(rad(PI), rad(-PI)));
    // Two markers hold the same value and unit, so they compare equal. The evector version gives
    // the opposite answer for two unknowns.
    EXPECT_TRUE(eangle::equals(eangle(), eangle()));
    EXPECT_FALSE(eangle::equals(eangle(), deg(0)));
}

TEST(EangleTest, ArithmeticNormalisesAndWorksInRadiansAcrossUnits)
{
    // 170 + 20 = 190, which folds to -170 and stays in degrees.
    eangle s = deg(170) + deg(20);
    EXPECT_EQ(eangle::DEG, s.mode);
    EXPECT_DOUBLE_EQ(-170.0, s.value);

    // -170 - 70 = -240, which folds to 120. Likewise 120 * 2 = 240 gives -120 below.
    EXPECT_DOUBLE_EQ(120.0, (deg(-170) - deg(70)).value);
    EXPECT_DOUBLE_EQ(45.0, (deg(90) * 0.5).value);
    EXPECT_DOUBLE_EQ(-45.0, (deg(-90) / 2).value);
    EXPECT_DOUBLE_EQ(-120.0, (deg(120) * 2).value);

    eangle d = deg(90);
    eangle r = rad(PI / 2);
    // The sum is worked in radians: pi/2 + pi/2 = pi.
    eangle m = d + r;
    EXPECT_EQ(eangle::RAD, m.mode);
    EXPECT_NEAR(PI, m.value, 1e-15);
    EXPECT_EQ(eangle::RAD, d.mode);  // the degree operand was converted in place

    eangle n = -rad(1);
    EXPECT_EQ(eangle::RAD, n.mode);
    EXPECT_EQ(-1.0, n.value);
    // Negating -180 gives 180, which stays at the upper end rather than wrapping.
    EXPECT_EQ(180.0, (-deg(-180)).value);
}

TEST(EangleTest, UnknownOperandGivesUnknownResult)
{
    // Division by zero (infinity or NaN) and 170 * 100 = 17000 (outside the known range) both give
    // the marker rather than a folded number.
    const eangle results[] = {
        eangle() + deg(30), deg(30) + eangle(),
        eangle() - deg(30),  // 10000 - 30 must not pass for a known 9970
        deg(30) - eangle(), -eangle(),
        eangle() * 0.5,     eangle() / 2,
        deg(90) / 0.0,      deg(0) / 0.0,
        deg(170) * 100,  // beyond the known range
        rad(1) + eangle(),  deg(30) + eangle(10000, eangle::RAD),
    };
    for (const eangle& a : results) {
        SCOPED_TRACE(a.value);
        EXPECT_FALSE(a.known());
        // The result must be the marker exactly, not a shifted value such as 9970.
        EXPECT_EQ(10000.0, a.value);
    }
    EXPECT_TRUE(eangle::UNKNOWN_EANGLE.mode == eangle::DEG);
}

TEST(EangleTest, ComparisonsFollowTheUnitRule)
{
    // 100 degrees is about 1.745 rad, above 1.5, while 80 degrees is about 1.396 rad.
    EXPECT_TRUE(deg(100) > rad(1.5));  // 1.745 rad
    EXPECT_TRUE(rad(1.5) < deg(100));
    EXPECT_FALSE(deg(80) > rad(1.5));
    EXPECT_TRUE(deg(-10) < deg(10));
    // The marker compares as the number 10000, so an unknown angle is greater than pi.
    EXPECT_TRUE(eangle() > rad(PI));
}

TEST(EangleTest, InverseTrigonometry)
{
    struct Case {
        const char* name;
        eangle got;
        double want;  // radians, or 10000 for unknown
    };
    const Case cases[] = {
        {"asin 1", eangle::eAsin(1), PI / 2},
        {"asin -0.5", eangle::eAsin(-0.5), -PI / 6},
        {"asin 1.0000001", eangle::eAsin(1.0000001), 10000},
        {"asin -1.0000001", eangle::eAsin(-1.0000001), 10000},
        {"asin nan", eangle::eAsin(NAN_), 10000},
        {"acos -1", eangle::eAcos(-1), PI},
        {"acos 0.5", eangle::eAcos(0.5), PI / 3},
        {"acos 2", eangle::eAcos(2), 10000},
        {"atan 1", eangle::eAtan(1), PI / 4},
        {"atan2 y first", eangle::eAtan2(1, 0), PI / 2},
        {"atan2 3rd quadrant", eangle::eAtan2(-1, -1), -3 * PI / 4},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // An unknown result comes back as the marker in degree mode, and a known result in radian
        // mode.
        if (c.want == 10000) {
            EXPECT_EQ(10000.0, c.got.value);
            EXPECT_EQ(eangle::DEG, c.got.mode);
        } else {
            EXPECT_EQ(eangle::RAD, c.got.mode);
            EXPECT_NEAR(c.want, c.got.value, 1e-15);
        }
    }
}

TEST(EanglePrintTest, StreamFormRoundsWithinASecond)
{
    struct Case {
        eangle a;
        const char* text;
    };
    // The stream form rounds to whole seconds and carries upward, so 29.99999 prints as 30^. For
    // 10.515625, 0.515625 * 60 = 30.9375 minutes and 0.9375 * 60 = 56.25 seconds, printed as 56. A
    // tiny negative value rounds to 0 without a sign, while -0.5 keeps its minus in front of 0.
    const Case cases[] = {
        {deg(30), "30^"},
        {deg(0), "0^"},
        {deg(29.99999), "30^"},
        {deg(-0.00001), "0^"},
        {deg(30.5), "30^30'"},
        {deg(10.515625), "10^30'56\""},       // 30.9375 minutes
        {deg(10.25 + 0.2 / 3600), "10^15'"},  // within 1/60 of a minute
        {deg(-10.5), "-10^30'"},
        {deg(-10.515625), "-10^30'56\""},
        {deg(-0.5), "-0^30'"},  // the sign survives a zero whole part
        {rad(PI / 2), "90^"},
        {eangle(), "10000^"},
        {eangle(INF), "inf^"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(c.text, streamed(c.a));
    }
}

TEST(EanglePrintTest, PrintingConvertsToDegreesInPlace)
{
    eangle a = rad(PI / 2);
    // The result is ignored. Only the change printing makes to a is checked.
    streamed(a);
    EXPECT_EQ(eangle::DEG, a.mode);
    EXPECT_DOUBLE_EQ(90.0, a.value);

    eangle b = rad(PI / 4);
    char buf[32];
    // The buffer form converts to degrees as well.
    b.dump(buf, sizeof buf);
    EXPECT_EQ(eangle::DEG, b.mode);
}

TEST(EanglePrintTest, FileAndBufferFormsPrintExactSeconds)
{
    struct Case {
        double v;
        const char* text;
    };
    // The FILE and buffer forms print seconds with six decimals instead of rounding them, so 56.25
    // becomes 56.250000.
    const Case cases[] = {
        {30, "30^"},
        {30.5, "30^30'"},
        {10.515625, "10^30'56.250000\""},
        {-10.515625, "-10^30'56.250000\""},
        {-0.5, "-0^30'"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.v);
        eangle a = deg(c.v);
        EXPECT_EQ(c.text, written([&](FILE* f) { a.dump(f); }));
        char buf[64];
        // The buffer form returns the pointer it was given.
        EXPECT_EQ(buf, a.dump(buf, sizeof buf));
        EXPECT_STREQ(c.text, buf);
    }
}

// An unknown value far beyond any integer type is printed, not converted.
TEST(EanglePrintTest, HugeValuesPrintWithoutIntegerConversion)
{
    eangle a;
    a.value = -1e300;
    char want[400];
    // %.0f writes every integer digit of -1e300, which gives the exact text all three forms must
    // match.
    std::snprintf(want, sizeof want, "%.0f^", -1e300);
    EXPECT_EQ(want, written([&](FILE* f) { a.dump(f); }));
    char buf[400];
    EXPECT_STREQ(want, a.dump(buf, sizeof buf));
    EXPECT_EQ(want, streamed(a));
}

// The buffer forms write no further than the size they are given; the
// buffers are exact heap blocks so that the address sanitizer sees any byte
// written past them.
TEST(EanglePrintTest, BufferFormStopsAtTheGivenSize)
{
    // Five bytes hold four characters and the terminator, so the output is cut to "-10^".
    const size_t size = 5;
    std::unique_ptr<char[]> buf(new char[size]);
    eangle a = deg(-10.515625);
    EXPECT_EQ(buf.get(), a.dump(buf.get(), size));
    EXPECT_STREQ("-10^", buf.get());

    std::unique_ptr<char[]> one(new char[1]);
    a.dump(one.get(), 1);
    // With size 1, only the terminator fits.
    EXPECT_EQ('\0', one[0]);
    // A null buffer of size 0 writes nothing and returns nullptr.
    EXPECT_EQ(nullptr, a.dump(nullptr, 0));
}

// ---------------------------------------------------------------------------
// evector

TEST(EvectorTest, NegativeDistanceReversesTheDirection)
{
    // A negative distance becomes positive, and the direction is reversed by half a turn: 30 - 180
    // = -150, still in degrees.
    evector a(-5, deg(30));
    EXPECT_EQ(0, a.form());
    EXPECT_EQ(5.0, a.dist());
    EXPECT_DOUBLE_EQ(-150.0, a.dir().value);
    EXPECT_EQ(eangle::DEG, a.dir().mode);

    // 0 reversed gives 180, not -180.
    EXPECT_DOUBLE_EQ(180.0, evector(-5, deg(0)).dir().value);

    evector r(-2, rad(PI / 6));
    EXPECT_EQ(eangle::RAD, r.dir().mode);
    // pi/6 - pi = -5pi/6, kept in radians.
    EXPECT_NEAR(-5 * PI / 6, r.dir().value, 1e-15);

    evector s;
    s.set(-3, deg(90));
    EXPECT_EQ(3.0, s.dist());
    EXPECT_DOUBLE_EQ(-90.0, s.dir().value);
    // Setting a negative distance reverses the current -90 to 90.
    s.dist(-1);
    EXPECT_EQ(1.0, s.dist());
    EXPECT_DOUBLE_EQ(90.0, s.dir().value);

    // An unknown direction leaves a negative distance as it is.
    evector u(-5, eangle());
    // An unknown direction cannot be reversed, so the sign stays on the distance.
    EXPECT_EQ(-5.0, u.dist());
    EXPECT_FALSE(u.valid());
}

TEST(EvectorTest, CartesianDerivesPolarInRadians)
{
    evector v(3, 4);
    // Reading dist() derives the polar form, so form() goes from 1 (Cartesian) to 2 (both).
    EXPECT_EQ(1, v.form());
    EXPECT_EQ(5.0, v.dist());
    EXPECT_EQ(2, v.form());
    eangle d = v.dir();
    EXPECT_EQ(eangle::RAD, d.mode);
    // The derived direction is atan2(y, x) in radians.
    EXPECT_DOUBLE_EQ(std::atan2(4.0, 3.0), d.value);
    EXPECT_EQ(3.0, v.x());
    EXPECT_EQ(4.0, v.y());
}

TEST(EvectorTest, PolarDerivesCartesianAndTurnsTheDirectionToRadians)
{
    evector v(2, deg(90));
    // cos(pi/2) is not exactly 0 in doubles, hence EXPECT_NEAR.
    EXPECT_NEAR(0.0, v.x(), 1e-15);
    EXPECT_DOUBLE_EQ(2.0, v.y());
    EXPECT_EQ(2, v.form());
    // Deriving x and y turned the stored direction into radians.
    EXPECT_EQ(eangle::RAD, v.dir().mode);
    EXPECT_DOUBLE_EQ(PI / 2, v.dir().value);
}

TEST(EvectorTest, EachSetterDropsTheOtherForm)
{
    evector v(3, 4);
    v.dist();  // both forms now
    // x(6) drops the polar form, so dist() is derived again: sqrt(36 + 16) = sqrt(52).
    v.x(6);
    EXPECT_EQ(1, v.form());
    EXPECT_EQ(4.0, v.y());
    EXPECT_DOUBLE_EQ(std::sqrt(52.0), v.dist());  // derived again, not the old 5

    evector w(3, 4);
    // The direction atan2(4, 3) is kept with the new distance 10, giving (6, 8).
    w.dist(10);  // the direction is derived and kept
    EXPECT_EQ(0, w.form());
    EXPECT_DOUBLE_EQ(6.0, w.x());
    EXPECT_DOUBLE_EQ(8.0, w.y());

    evector p(5, deg(0));
    // y(2) first derives x = 5 from the polar form, then drops the polar form.
    p.y(2);  // x derived first, then kept
    EXPECT_EQ(1, p.form());
    EXPECT_DOUBLE_EQ(5.0, p.x());
    EXPECT_EQ(2.0, p.y());

    evector q(5, deg(0));
    q.dir(deg(90));
    EXPECT_EQ(0, q.form());
    EXPECT_NEAR(0.0, q.x(), 1e-12);
    EXPECT_DOUBLE_EQ(5.0, q.y());

    evector s(1, 1);
    // Each set call replaces the held form, first with polar and then with Cartesian.
    s.set(2, deg(0));
    EXPECT_DOUBLE_EQ(2.0, s.x());
    s.set(7.0, 8.0);
    EXPECT_EQ(1, s.form());
    EXPECT_EQ(7.0, s.x());
}

TEST(EvectorTest, UnknownComponentsStayUnknownThroughGetters)
{
    evector u;
    EXPECT_FALSE(u.valid());
    EXPECT_EQ(10000.0, u.dist());
    EXPECT_FALSE(u.dir().known());
    EXPECT_EQ(10000.0, u.x());
    EXPECT_EQ(10000.0, u.y());
    // form() reports 3 when neither form is known.
    EXPECT_EQ(3, u.form());
    EXPECT_EQ("Evector::( INVALID )", written([&](FILE* f) { u.dump(f); }));
    char buf[64];
    EXPECT_STREQ("Evector::( INVALID )", u.dump(buf, sizeof buf));

    // Half-known vectors derive nothing.
    evector c(3, 10000);
    EXPECT_FALSE(c.valid());
    EXPECT_EQ(10000.0, c.dist());
    EXPECT_EQ(1, c.form());
    // An unknown direction blocks deriving x, so the vector stays polar (form 0).
    evector p(5, eangle());
    EXPECT_EQ(10000.0, p.x());
    EXPECT_EQ(0, p.form());
    evector n(5, eangle(INF));
    EXPECT_FALSE(n.valid());
    evector q(NAN_, 1.0);
    EXPECT_FALSE(q.valid());

    // Setting one component of an unknown vector leaves it invalid.
    evector s;
    // Setting x alone cannot make the vector valid, because y is still the marker.
    s.x(3);
    EXPECT_FALSE(s.valid());
    EXPECT_EQ(10000.0, s.y());
}

TEST(EvectorTest, EqualsNeedsBothValid)
{
    evector c(3, 4);
    // 5 at atan2(4, 3) is the same point as (3, 4).
    evector p(5, eangle::eAtan2(4, 3));
    EXPECT_TRUE(evector::equals(c, p));
    EXPECT_TRUE(evector::equals(evector(2, deg(90)), evector(2, rad(PI / 2))));
    EXPECT_FALSE(evector::equals(c, evector(4, 3)));
    // Unlike eangle::equals, two unknown vectors are never equal.
    EXPECT_FALSE(evector::equals(evector(), evector()));
    EXPECT_FALSE(evector::equals(c, evector(3, 10000)));
}

TEST(EvectorTest, DumpForms)
{
    evector v(5, deg(30.5));
    // The distance prints with six decimals, and the direction in degrees without a seconds part,
    // since 30.5 has none.
    EXPECT_EQ("Evector::( 5.000000, 30^30' )", written([&](FILE* f) { v.dump(f); }));
    char buf[64];
    EXPECT_EQ(buf, v.dump(buf, sizeof buf));
    EXPECT_STREQ("Evector::( 5.000000, 30^30' )", buf);

    evector c(0, 2);
    // The Cartesian (0, 2) is printed through its derived polar form: 2 at 90 degrees.
    EXPECT_STREQ("Evector::( 2.000000, 90^ )", c.dump(buf, sizeof buf));
}

TEST(EvectorTest, BufferDumpStopsAtTheGivenSize)
{
    // 9999.5 lies below the marker, so it counts as a known distance.
    evector v(123456, deg(-10.515625));
    v.dist(9999.5);
    const size_t sizes[] = {1, 8, 20};
    for (size_t size : sizes) {
        SCOPED_TRACE(size);
        std::unique_ptr<char[]> buf(new char[size]);
        v.dump(buf.get(), size);
        // Each size gives the full text cut to size - 1 characters: empty, "Evector", and
        // "Evector::( 9999.500".
        EXPECT_EQ(std::string("Evector::( 9999.500000, -10^30'56.250000\" )").substr(0, size - 1),
                  buf.get());
    }
    std::unique_ptr<char[]> small(new char[4]);
    evector().dump(small.get(), 4);
    // The invalid text is cut to its first three characters.
    EXPECT_STREQ("Eve", small.get());
}

// ---------------------------------------------------------------------------
// The world model's vector steps

TEST(EvectorStepTest, SumAndDifferenceAreCartesianOnly)
{
    // (0, 2) - (1, 1) = (-1, 1). The result holds the Cartesian form only.
    evector d = evector(2, deg(90)) - evector(1, 1);
    EXPECT_EQ(1, d.form());
    EXPECT_NEAR(-1.0, d.x(), 1e-12);
    EXPECT_DOUBLE_EQ(1.0, d.y());

    // (3, 4) + (-1, 0) = (2, 4), whose length is sqrt(20).
    evector s = evector(3, 4) + evector(1, deg(180));
    EXPECT_EQ(1, s.form());
    EXPECT_DOUBLE_EQ(2.0, s.x());
    EXPECT_NEAR(4.0, s.y(), 1e-12);
    EXPECT_DOUBLE_EQ(std::sqrt(20.0), s.dist());
}

// The 10000 marker minus a field coordinate must not pass for a coordinate.
TEST(EvectorStepTest, UnknownComponentsPropagateThroughSumAndDifference)
{
    // Every result below has at least one whole operand unknown, so both of its coordinates become
    // the marker.
    const evector known(-50, 20);
    const evector results[] = {
        evector() - known,
        known - evector(),
        evector() + known,
        known + evector(),
        known + evector(3, eangle()),  // polar with an unknown direction
    };
    for (const evector& r : results) {
        EXPECT_FALSE(r.valid());
        EXPECT_EQ(10000.0, r.x());
        EXPECT_EQ(10000.0, r.y());
    }
    // Only the unknown component is lost.
    evector half = known + evector(1, 10000);
    // x is -50 + 1 = -49, while y stays the marker instead of becoming 10020.
    EXPECT_EQ(-49.0, half.x());
    EXPECT_EQ(10000.0, half.y());
}

TEST(EvectorStepTest, TurnedByAKnownDirectionIsPolarOnly)
{
    evector v(1, 0);
    eangle r = deg(90);
    // r is converted to radians because the direction derived from v is in radians.
    evector t = v.turned(r);
    EXPECT_EQ(0, t.form());
    EXPECT_EQ(eangle::RAD, t.dir().mode);
    EXPECT_DOUBLE_EQ(PI / 2, t.dir().value);
    EXPECT_EQ(eangle::RAD, r.mode);  // converted in place: the units differed
    EXPECT_NEAR(0.0, t.x(), 1e-15);
    EXPECT_DOUBLE_EQ(1.0, t.y());

    // 170 + 20 folds to -170, and the distance is unchanged.
    evector p = evector(2, deg(170)).turned(deg(20));
    EXPECT_DOUBLE_EQ(-170.0, p.dir().value);
    EXPECT_EQ(2.0, p.dist());
}

TEST(EvectorStepTest, TurnedByAnUnknownDirectionLosesOnlyTheDirection)
{
    evector polar = evector(2, deg(30)).turned(eangle());
    EXPECT_FALSE(polar.valid());
    // Only the direction is lost, so the distance is still 2.
    EXPECT_EQ(2.0, polar.dist());

    // A Cartesian operand comes back unchanged.
    evector cart = evector(3, 4).turned(eangle());
    EXPECT_EQ(1, cart.form());
    EXPECT_EQ(3.0, cart.x());
    EXPECT_EQ(4.0, cart.y());

    evector unknown = evector().turned(deg(10));
    EXPECT_FALSE(unknown.valid());
    EXPECT_EQ(3, unknown.form());
}

TEST(EvectorStepTest, ScalingKeepsTheHeldForm)
{
    // Scaling multiplies the coordinates of a Cartesian vector: (2, 4) * 0.5 = (1, 2).
    evector c = evector(2, 4) * 0.5;
    EXPECT_EQ(1, c.form());
    EXPECT_EQ(1.0, c.x());
    EXPECT_EQ(2.0, c.y());

    evector both(3, 4);
    both.dist();
    // With both forms held, the result keeps only the Cartesian form.
    evector b = both / 2;
    EXPECT_EQ(1, b.form());
    EXPECT_EQ(1.5, b.x());

    // A negative factor reverses the direction, 30 - 180 = -150, and keeps the distance at 2.
    evector p = evector(2, deg(30)) * -1;
    EXPECT_EQ(0, p.form());
    EXPECT_EQ(2.0, p.dist());
    EXPECT_DOUBLE_EQ(-150.0, p.dir().value);

    // 3 / 1.5 = 2, and the result stays polar.
    evector q = evector(3, deg(0)) / 1.5;
    EXPECT_EQ(2.0, q.dist());

    evector u = evector() * 0.94;
    EXPECT_EQ(3, u.form());
    EXPECT_EQ(10000.0, u.x());
}

TEST(EvectorStepTest, ScalingNeverMakesAnUnknownComponentKnown)
{
    // Dividing by zero and scaling the marker must all leave the result invalid.
    const evector results[] = {
        evector(10000, deg(30)) * 0.94,  // 9400 would pass for a distance
        evector(10000, 10000) * 0.5,
        evector(1, 2) / 0.0,
        evector(0, 2) / 0.0,
    };
    for (const evector& r : results)
        EXPECT_FALSE(r.valid());
    // Only the known y is scaled to 1. The marker x stays 10000.
    EXPECT_EQ(10000.0, (evector(10000, 2.0) * 0.5).x());
    EXPECT_EQ(1.0, (evector(10000, 2.0) * 0.5).y());
}

// ---------------------------------------------------------------------------
// angle

TEST(AngleTest, ConstructionNormalisesWrappedAndOutlyingIntervals)
{
    struct Case {
        angle a;
        double lo, hi;
    };
    // A reversed pair is treated as wrapping through 180, so (170, -170) becomes 170..190. An
    // interval lying wholly outside the range is moved one turn: (200, 220) becomes -160..-140. A
    // single value gives lo = hi, and the default is the full circle.
    const Case cases[] = {
        {angle(), -180, 180},
        {angle(30), 30, 30},
        {angle(170, -170), 170, 190},  // wrapped: rebuilt around 180
        {angle(200, 220), -160, -140},
        {angle(-200, -190), 160, 170},
        {angle(1500.7), 1500.7 - 1440, 1500.7 - 1440},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.lo << "," << c.hi);
        EXPECT_NEAR(c.lo, c.a.lo, 1e-9);
        EXPECT_NEAR(c.hi, c.a.hi, 1e-9);
        EXPECT_EQ(angle::DEG, c.a.mode);
    }
    EXPECT_EQ(angle::RAD, angle::Q_0_90.mode);
    EXPECT_DOUBLE_EQ(PI / 2, angle::Q_0_90.hi);
    EXPECT_DOUBLE_EQ(-PI, angle::Q_n180_n90.lo);
    EXPECT_EQ(-180.0, angle::UNKNOWN_ANGLE.lo);
}

TEST(AngleTest, CentreAndSpan)
{
    angle a(10, 50);
    // The centre of 10..50 is 30. spanRad converts the 40-degree span and leaves the angle in
    // radian mode.
    EXPECT_EQ(30.0, a.val());
    EXPECT_DOUBLE_EQ(40 * PI / 180, a.spanRad());
    EXPECT_EQ(angle::RAD, a.mode);

    angle w(0, 0);
    w.lo = 170;
    w.hi = -170;  // wrapped without normalising
    // A raw wrapped pair 170..-170 has its centre at 180, not at 0.
    EXPECT_EQ(180.0, w.val());
}

TEST(AngleTest, OverlapAcrossTheSeam)
{
    // b normalises to 170..190, which covers a across the seam.
    angle a(170, 175);
    angle b(-190, -170);
    EXPECT_TRUE(angle::overlap(a, b));
    EXPECT_TRUE(angle::overlap(b, a));
    EXPECT_FALSE(angle::overlap(angle(10, 20), angle(30, 40)));
    EXPECT_TRUE(angle::overlap(angle(10, 20), angle(15, 40)));
    EXPECT_TRUE(angle::overlap(angle(0, 40), angle(10, 20)));
    // 0.2..0.3 rad is about 11.5..17.2 degrees and overlaps 10..20. 1..2 rad is about 57..115
    // degrees and does not.
    EXPECT_TRUE(angle::overlap(angle(10, 20), angle(0.2, 0.3, angle::RAD)));
    EXPECT_FALSE(angle::overlap(angle(10, 20), angle(1, 2, angle::RAD)));
}

TEST(AngleTest, ExcludeCutsTheOverlappingEnd)
{
    struct Case {
        angle own, other;
        double lo, hi;
    };
    // The end of own that lies inside other moves to other's boundary, and disjoint intervals are
    // left as they are. When other covers own entirely, lo takes other's hi and hi takes other's
    // lo, giving 60 and 0.
    const Case cases[] = {
        {angle(0, 40), angle(30, 60), 0, 30},
        {angle(20, 60), angle(0, 30), 30, 60},
        {angle(0, 10), angle(30, 60), 0, 10},
        {angle(20, 30), angle(0, 60), 60, 0},
    };
    for (const Case& c : cases) {
        angle a = c.own;
        a.exclude(c.other);
        EXPECT_DOUBLE_EQ(c.lo, a.lo);
        EXPECT_DOUBLE_EQ(c.hi, a.hi);
    }
    angle r(0, 0.5, angle::RAD);
    // The radian interval is converted to degrees, and its hi (about 28.6 degrees) is cut back to
    // 10.
    r.exclude(angle(10, 60));
    EXPECT_EQ(angle::DEG, r.mode);
    EXPECT_NEAR(10.0, r.hi, 1e-12);
}

TEST(AngleTest, ErrorWidensAroundTheCentre)
{
    angle a(10, 20);
    // The span 10 is scaled by 2 around the centre 15, giving 5..25.
    a.error(2);
    EXPECT_EQ(5.0, a.lo);
    EXPECT_EQ(25.0, a.hi);
    angle whole;
    // The full circle still starts at -180 after error(0.5).
    whole.error(0.5);
    EXPECT_EQ(-180.0, whole.lo);
}

TEST(AngleTest, EqualsAndTrunc)
{
    EXPECT_TRUE(angle::equals(angle(0, 90), angle(0, PI / 2, angle::RAD)));
    EXPECT_FALSE(angle::equals(angle(0, 90), angle(0, 90.1)));
    angle a(0, 0);
    a.lo = -200;
    a.hi = 200;
    // truncDeg clamps both ends to -180..180 without folding them.
    a.truncDeg();
    EXPECT_EQ(-180.0, a.lo);
    EXPECT_EQ(180.0, a.hi);
}

TEST(AngleTest, PrintsCentreAndHalfSpan)
{
    angle a(10, 21);
    std::ostringstream os;
    os << a;
    // 10..21 has centre 15.5 (15^30') and half-span 5.5 (5^30').
    EXPECT_EQ("15^30' +/- 5^30'", os.str());
    EXPECT_EQ("15^30' +/- 5^30'", written([&](FILE* f) { a.dump(f); }));
    std::unique_ptr<char[]> buf(new char[9]);
    // Nine bytes hold eight characters plus the terminator.
    EXPECT_STREQ("15^30' +", a.dump(buf.get(), 9));
}

}  // namespace
