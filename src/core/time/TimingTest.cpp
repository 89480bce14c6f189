/*
 * Checks the frame budget and the stopwatch against a test clock that is moved by hand, so elapsed
 * times are exact and no test has to wait.
 */
#include <gtest/gtest.h>

#include "core/time/StopWatch.h"
#include "core/time/TimeWatcher.h"
#include "testing/core/CapturingLogger.h"
#include "testing/core/TestClock.h"

namespace qzr::core {
namespace {

TEST(TimeWatcherTest, TimeIsLeftUntilTheBudgetIsUsedUp) {
    testing::TestClock clock;
    // Set before the watcher is built, because its constructor reads the clock as the start.
    clock.Set(10.0);
    TimeWatcher watcher(0.5F);
    EXPECT_TRUE(watcher.AnyTimeLeft());
    clock.Advance(0.499);
    EXPECT_TRUE(watcher.AnyTimeLeft());
    clock.Advance(0.001);
    EXPECT_FALSE(watcher.AnyTimeLeft());
    watcher.Reset();
    EXPECT_TRUE(watcher.AnyTimeLeft());
}

TEST(StopWatchTest, StopReturnsTheElapsedTimeAndLogsTheTagTotals) {
    testing::TestClock clock;
    testing::ScopedLogCapture log;
    // Totals are kept per tag outside the instance, so earlier uses of "load" would otherwise
    // change the figures below.
    StopWatch::ResetTotals();

    StopWatch watch("load", false);
    clock.Advance(1.5);
    EXPECT_DOUBLE_EQ(watch.Stop(false), 1.5);
    EXPECT_TRUE(log->Lines().empty());

    watch.Start("load");
    clock.Advance(0.25);
    EXPECT_DOUBLE_EQ(watch.Stop(true), 0.25);
    // The unlogged first run still counts: 1.5 + 0.25 is 1.750 over 2 calls, an average of 0.875.
    EXPECT_EQ(log->Texts(LogLevel::Info),
              std::vector<std::string>{
                  "StopWatch <color=blue><b>load</b></color> needed <b>0.250</b>, total time:  "
                  "1.750, calls: 2, avg: 0.875"});
    EXPECT_EQ(StopWatch::TotalsOf("load").calls, 2);
    EXPECT_EQ(StopWatch::TotalsOf("other").calls, 0);
}

}  // namespace
}  // namespace qzr::core
