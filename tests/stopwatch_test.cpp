/*
 * Checks Stopwatch only through the line its print writes. A new watch shows zero, Stop freezes
 * the count, and a second Start while running keeps the first start. Print while running shows the
 * time so far without stopping, and Start after Stop measures from zero. Timing checks use lower
 * bounds a millisecond under each usleep, plus one loose upper bound.
 */
#include "stopwatch.h"

#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <unistd.h>

namespace {

// The milliseconds of one "Time elapsed = " line, or -1 when the line is not
// of that form.
double printedMilliseconds(const Stopwatch& watch)
{
    std::ostringstream out;
    watch.print(out);
    const std::string text = out.str();
    const std::string prefix = "Time elapsed = ";
    // Needs the prefix at the start and a newline at the end; the number is what stream extraction
    // reads after the prefix, e.g. "Time elapsed = 30.2\n" gives 30.2.
    if (text.compare(0, prefix.size(), prefix) != 0 || text.empty() || text.back() != '\n')
        return -1;
    std::istringstream number(text.substr(prefix.size()));
    double ms = -1;
    number >> ms;
    return number.fail() ? -1 : ms;
}

TEST(StopwatchTest, NewWatchPrintsZero)
{
    Stopwatch watch;
    std::ostringstream out;
    watch.print(out);
    EXPECT_EQ("Time elapsed = 0\n", out.str());
    watch.Stop();  // not running: nothing changes
    EXPECT_EQ(0, printedMilliseconds(watch));
}

TEST(StopwatchTest, StopKeepsTheElapsedTime)
{
    Stopwatch watch;
    watch.Start();
    usleep(30000);
    watch.Stop();
    double first = printedMilliseconds(watch);
    // The bound a millisecond under the sleep leaves room for how the time is measured; the 5000
    // upper bound only catches a grossly wrong count.
    EXPECT_GE(first, 29.0);
    EXPECT_LT(first, 5000.0);

    usleep(30000);
    EXPECT_EQ(first, printedMilliseconds(watch));  // stopped: no longer counting
    watch.Stop();
    EXPECT_EQ(first, printedMilliseconds(watch));
}

TEST(StopwatchTest, StartOnARunningWatchKeepsTheFirstStart)
{
    Stopwatch watch;
    watch.Start();
    usleep(50000);
    watch.Start();
    watch.Stop();
    EXPECT_GE(printedMilliseconds(watch), 49.0);
}

TEST(StopwatchTest, PrintWhileRunningShowsTimeSoFarAndKeepsRunning)
{
    Stopwatch watch;
    watch.Start();
    usleep(20000);
    double sofar = printedMilliseconds(watch);
    EXPECT_GE(sofar, 19.0);
    usleep(20000);
    double later = printedMilliseconds(watch);
    EXPECT_GE(later, sofar + 19.0);
    watch.Stop();
    EXPECT_GE(printedMilliseconds(watch), later);
}

TEST(StopwatchTest, RestartAfterStopMeasuresAfresh)
{
    Stopwatch watch;
    watch.Start();
    usleep(60000);
    watch.Stop();
    double first = printedMilliseconds(watch);
    watch.Start();
    watch.Stop();
    double second = printedMilliseconds(watch);
    EXPECT_GE(first, 59.0);
    EXPECT_GE(second, 0.0);
    // second covers an empty Start/Stop pair, so it must stay below the 60 ms of the first: Start
    // after Stop measures afresh, not on top of the old total.
    EXPECT_LT(second, first);
}

}  // namespace
