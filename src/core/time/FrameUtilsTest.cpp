#include "core/time/FrameUtils.h"

#include <gtest/gtest.h>

#include "core/time/Time.h"
#include "testing/core/TestClock.h"

namespace qzr::core {
namespace {

TEST(FrameUtilsTest, AsksForABreakOnlyAfterMoreThanATenthOfASecondOfTheFrame) {
    testing::TestClock clock;
    const FrameUtils frame;
    const IFrameUtils& service = frame;
    clock.Set(0.0);
    Time::BeginFrame();
    EXPECT_FALSE(service.FrameNeedsABreak());
    clock.Advance(0.0625);
    EXPECT_FALSE(service.FrameNeedsABreak());
    clock.Set(0.1);  // exactly the budget: not more than it
    EXPECT_FALSE(FrameUtils::CurrentFrameNeedsABreak());
    clock.Set(0.1001);
    EXPECT_TRUE(service.FrameNeedsABreak());
    EXPECT_TRUE(FrameUtils::CurrentFrameNeedsABreak());

    Time::BeginFrame();  // a new frame has its budget again
    EXPECT_FALSE(service.FrameNeedsABreak());
}

}  // namespace
}  // namespace qzr::core
