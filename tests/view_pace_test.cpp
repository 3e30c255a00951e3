// The pace of the scripted servers' visual messages: a wrong pace would let a
// program bring its view into step where the real server gives it no chance,
// or keep it from doing so.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "view_pace.h"

namespace {

struct PaceCase {
    ViewMode mode;
    std::vector<int> perCycle;  // the first three cycles; then over again
};

TEST(ViewPace, EachModeSendsItsVisualMessagesOverThreeCyclesAndAgain)
{
    const PaceCase cases[] = {
        {{"narrow", "low"}, {3, 3, 2}}, {{"narrow", "high"}, {2, 1, 1}},
        {{"normal", "low"}, {2, 1, 1}}, {{"normal", "high"}, {1, 1, 0}},
        {{"wide", "low"}, {1, 1, 0}},   {{"wide", "high"}, {1, 0, 0}},
    };
    for (const PaceCase& c : cases) {
        for (int k = 0; k < 6; ++k)
            EXPECT_EQ(c.perCycle[k % 3], seesInCycle(c.mode, k)) << c.mode.reportText() << " " << k;
    }
    // The narrow low view's third message leaves well before the next report.
    EXPECT_LT(seeOffset(2).count(), 80);
}

TEST(ViewPace, ReadsTheViewAskedForAndShowsItInTheBodyReport)
{
    ViewMode mode;
    ASSERT_TRUE(viewRequested("(change_view narrow low)", &mode));
    EXPECT_EQ(ViewMode::narrowLow(), mode);
    for (const char* other : {"(change_view narrow)", "(change_view slim low)",
                              "(change_view wide best)", "(turn 10)", "(change_view wide high"})
        EXPECT_FALSE(viewRequested(other, &mode)) << other;
    EXPECT_EQ(ViewMode::narrowLow(), mode);

    const std::string report = withViewMode(
        "(sense_body 4 (view_mode high normal) (stamina 8000 1))", ViewMode{"wide", "low"});
    EXPECT_EQ("(sense_body 4 (view_mode low wide) (stamina 8000 1))", report);
    ASSERT_TRUE(viewReported(report, &mode));
    EXPECT_EQ((ViewMode{"wide", "low"}), mode);
}

}  // namespace
