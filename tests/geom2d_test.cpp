/*
 * Checks how Vector holds a magnitude and a heading in degrees. set_xy and the Point constructor
 * convert Cartesian input, x_val and y_val convert back, and the setters, rotate and the compound
 * operators keep the heading between -180 and 180. The cases pin which end of that range each way
 * of reversing a direction lands on. They then check how Point, Rect and Vector print to a stream
 * and how Points and Rects are read back.
 */
#include "geom2d.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <sstream>

namespace {

const double INF = std::numeric_limits<double>::infinity();
// The trailing underscore keeps the name clear of the NAN macro from <cmath>.
const double NAN_ = std::numeric_limits<double>::quiet_NaN();

TEST(VectorTest, SetXyHeadingByQuadrantAndAxis)
{
    struct Case {
        double x, y;
        double mag, head;
    };
    // Each case gives the input coordinates and the expected magnitude and heading; the 3-4-5
    // headings are atan2 results turned from radians into degrees.
    const Case cases[] = {
        {-1, 0, 1, -180},  // negative x axis is -180, never 180
        {-1, 1, std::sqrt(2.0), 135},
        {-1, -1, std::sqrt(2.0), -135},
        {0, 0, 0, 0},
        {0, 2, 2, 90},
        {0, -2, 2, -90},
        {3, 0, 3, 0},
        {1, 1, std::sqrt(2.0), 45},
        {3, 4, 5, std::atan2(4.0, 3.0) * 57.29577951308232},
        {-3, -4, 5, std::atan2(-4.0, -3.0) * 57.29577951308232},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.x << "," << c.y);
        Vector v;
        v.set_xy(c.x, c.y);
        // A 1e-12 tolerance absorbs rounding in sqrt and atan2, and the round trip through x_val
        // and y_val must give back the inputs.
        EXPECT_NEAR(c.mag, v.mag(), 1e-12);
        EXPECT_NEAR(c.head, v.head(), 1e-12);
        EXPECT_NEAR(c.x, v.x_val(), 1e-12);
        EXPECT_NEAR(c.y, v.y_val(), 1e-12);
    }
}

TEST(VectorTest, SetXyOnNonFiniteInputKeepsAHeadingInRange)
{
    // Infinite or NaN coordinates in either place; only a finite heading within ±180 is asked for,
    // not a particular value.
    const double cases[][2] = {{INF, 1}, {INF, INF}, {-INF, 2}, {NAN_, 1}, {1, NAN_}};
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c[0] << "," << c[1]);
        Vector v;
        v.set_xy(c[0], c[1]);
        EXPECT_TRUE(std::isfinite(v.head()));
        EXPECT_LE(std::fabs(v.head()), 180.0);
    }
}

TEST(VectorTest, ConstructorFromPointGoesThroughSetXy)
{
    // Point holds floats; (-2, 0) ends up with the -180 heading that set_xy gives the negative x
    // axis.
    Vector v(Point{-2.0f, 0.0f});
    EXPECT_DOUBLE_EQ(2.0, v.mag());
    EXPECT_DOUBLE_EQ(-180.0, v.head());
}

TEST(VectorTest, PolarConstructorStoresValuesAsGiven)
{
    // The constructor neither wraps 500 nor flips the negative magnitude.
    Vector v(-3, 500);
    EXPECT_EQ(-3.0, v.mag());
    EXPECT_EQ(500.0, v.head());
    v.set_mag(-3);  // fixes the sign and reverses the heading
    EXPECT_EQ(3.0, v.mag());
    // 500 + 180 = 680, which wraps by 720 down to -40.
    EXPECT_DOUBLE_EQ(-40.0, v.head());
}

// Scaling reverses by subtracting a half turn, set_mag and set_mag_head by
// adding one; the two differ only at heading 0.
TEST(VectorTest, TwoWaysOfReversingADirection)
{
    Vector a(2, 30);
    a *= -1;
    EXPECT_DOUBLE_EQ(2.0, a.mag());
    // 30 - 180 = -150.
    EXPECT_DOUBLE_EQ(-150.0, a.head());

    Vector b(2, 0);
    b *= -1;
    // 0 - 180 stays -180; the wrap does not move it to 180.
    EXPECT_DOUBLE_EQ(-180.0, b.head());

    Vector c(2, 0);
    // Division by a negative number reverses the direction like multiplication does, and here
    // halves the magnitude.
    c /= -2;
    EXPECT_DOUBLE_EQ(1.0, c.mag());
    EXPECT_DOUBLE_EQ(-180.0, c.head());

    Vector d(2, 0);
    d.set_mag(-2);
    EXPECT_DOUBLE_EQ(2.0, d.mag());
    // 0 + 180 = 180, the other end of the range from the -180 that scaling gives.
    EXPECT_DOUBLE_EQ(180.0, d.head());

    Vector e;
    e.set_mag_head(-2, 0);
    EXPECT_DOUBLE_EQ(2.0, e.mag());
    EXPECT_DOUBLE_EQ(180.0, e.head());

    Vector f(2, 30);
    f *= 3;
    EXPECT_DOUBLE_EQ(6.0, f.mag());
    EXPECT_DOUBLE_EQ(30.0, f.head());
}

TEST(VectorTest, SettersNormaliseTheHeading)
{
    Vector v(1, 170);
    v.rotate(20);
    // 170 + 20 = 190 wraps to -170. Below, -190 wraps to 170 and 540 wraps to 180, so a positive
    // overflow keeps 180 rather than -180.
    EXPECT_DOUBLE_EQ(-170.0, v.head());
    v.set_head(-190);
    EXPECT_DOUBLE_EQ(170.0, v.head());
    v.set_mag_head(4, 540);
    EXPECT_DOUBLE_EQ(4.0, v.mag());
    EXPECT_DOUBLE_EQ(180.0, v.head());
}

TEST(VectorTest, CartesianSumsAndDifferences)
{
    Vector a(1, 0);
    // (1, 0) plus (0, 1) is (1, 1): magnitude √2, heading 45.
    a += Vector(1, 90);
    EXPECT_NEAR(std::sqrt(2.0), a.mag(), 1e-12);
    EXPECT_NEAR(45.0, a.head(), 1e-12);

    Vector b(1, 0);
    b -= Vector(1, 0);
    EXPECT_NEAR(0.0, b.mag(), 1e-12);

    Vector c(1, 90);
    // (0, 1) plus (-1, 0) is (-1, 1), heading 135; subtracting that same point leaves zero.
    c += Point{-1.0f, 0.0f};
    EXPECT_NEAR(135.0, c.head(), 1e-12);
    c -= Point{-1.0f, 1.0f};
    EXPECT_NEAR(0.0, c.mag(), 1e-12);
}

TEST(GeomStreamTest, OutputForms)
{
    std::ostringstream os;
    os << Point{1.5f, -2.0f} << "|" << Rect{{1, 2}, {3, 4}} << "|" << Vector(2, 30);
    // A Rect prints its two Points nested, and a Vector prints its magnitude and then its heading
    // followed by '^'.
    EXPECT_EQ("Point: (1.5, -2)|Rect: ( Point: (1, 2), Point: (3, 4))|Vector: (2, 30^)", os.str());
}

TEST(GeomStreamTest, InputReadsPointsAndRectsInOrder)
{
    // Input is bare whitespace-separated numbers with no labels, and a newline counts as
    // whitespace; a Rect reads p1 and then p2.
    std::istringstream is("1.5 -2\n -10 20.25 30 -34");
    Point p{};
    Rect r{};
    ASSERT_TRUE(is >> p >> r);
    EXPECT_FLOAT_EQ(1.5f, p.x);
    EXPECT_FLOAT_EQ(-2.0f, p.y);
    EXPECT_FLOAT_EQ(-10.0f, r.p1.x);
    EXPECT_FLOAT_EQ(20.25f, r.p1.y);
    EXPECT_FLOAT_EQ(30.0f, r.p2.x);
    EXPECT_FLOAT_EQ(-34.0f, r.p2.y);

    std::istringstream bad("1 2 3 x");
    // The fourth number fails to parse, so the stream tests false.
    EXPECT_FALSE(bad >> r);
}

}  // namespace
