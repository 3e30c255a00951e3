/*
 * Checks normaliseAngle: finite angles up to two turns either way fold into the half-turn range
 * with both ends, 180 and -180, kept, while larger magnitudes, infinities and NaN give 0.
 */
#include "utils.h"

#include <gtest/gtest.h>

#include <limits>

namespace {

const double INF = std::numeric_limits<double>::infinity();
const double NAN_ = std::numeric_limits<double>::quiet_NaN();

TEST(NormaliseAngleTest, FoldsIntoHalfTurnKeepingBothEnds)
{
    struct Case {
        double in;
        double out;
    };
    // An end keeps the input's sign: 540 folds to 180 and -540 to -180, while 360, 720 and -720
    // give 0.
    const Case cases[] = {
        {181, -179}, {-181, 179},   {180, 180}, {-180, -180}, {540, 180},   {-540, -180},
        {360, 0},    {719.5, -0.5}, {720, 0},   {-720, 0},    {0.25, 0.25},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.in);
        EXPECT_DOUBLE_EQ(c.out, normaliseAngle(c.in));
    }
}

TEST(NormaliseAngleTest, HugeOrNonFiniteGivesZero)
{
    const double cases[] = {720.0001, -721, 1e300, -1e300, INF, -INF, NAN_};
    for (double a : cases) {
        SCOPED_TRACE(a);
        EXPECT_EQ(0.0, normaliseAngle(a));
    }
}

}  // namespace
