/*
 * Checks which texts pass as durations, how seconds round to milliseconds and how dates are
 * displayed. No time zone is set here, so the expected text for a UTC value is computed through
 * ToLocalTime, and only zone-independent results are written out.
 */
#include "core/time/TimeExtensions.h"

#include <gtest/gtest.h>

#include <utility>

#include "base/Errors.h"

namespace qzr::core {
namespace {

namespace X = Extensions;

TEST(TimeExtensionsTest, TimeSpanFormat) {
    // "123:02:03" fails because at most two hour digits are taken and a colon must follow;
    // "1.2:02:03" fails because a day needs two hour digits after it.
    const std::pair<const char*, bool> cases[] = {
        {"1:02:03", true},      {"12:02:03", true},     {"1.12:02:03", true},
        {"01:02:03.5", true},   {"01:02:03.125", true}, {"123:02:03", false},
        {"1.12:02:03x", false}, {"1.12:02", false},     {"1:60:03", false},
        {"1:02:60", false},     {"1:2:03", false},      {"01:02:03.", false},
        {" 01:02:03", false},   {"1.2:02:03", false},   {"", false},
    };
    for (const auto& [text, expected] : cases) {
        EXPECT_EQ(X::IsTimeSpanFormat(text), expected) << text;
    }
}

TEST(TimeExtensionsTest, ToTimeSpanRoundsHalvesAwayFromZero) {
    // 0.0025 s is 2.5 ms, a half that moves to 3, while 2.4 ms below goes to 2.
    EXPECT_EQ(X::ToTimeSpan(0.0025).TotalMilliseconds(), 3.0);
    EXPECT_EQ(X::ToTimeSpan(-0.0025).TotalMilliseconds(), -3.0);
    EXPECT_EQ(X::ToTimeSpan(0.0024).TotalMilliseconds(), 2.0);
    EXPECT_EQ(X::ToTimeSpan(90.0), TimeSpan(0, 1, 30));
    EXPECT_THROW(X::ToTimeSpan(1e300), base::OverflowError);
}

TEST(TimeExtensionsTest, UserDisplayOfDates) {
    const DateTime day(2024, 3, 9, 7, 5, 3);
    EXPECT_EQ(X::AsUserDisplayDay(day), "2024-03-09");
    const DateTime local = DateTime::SpecifyKind(day, DateTimeKind::Local);
    EXPECT_EQ(X::AsUserDisplay(local), "2024-03-09 07:05:03");
    // The day has no kind given, and AsUserDisplay reads an unspecified kind as UTC, so both texts
    // agree.
    EXPECT_EQ(X::AsUserDisplay(day), X::AsUserDisplay(DateTime::SpecifyKind(day, DateTimeKind::Utc)));
    EXPECT_EQ(X::AsUserDisplay(DateTime::SpecifyKind(day, DateTimeKind::Utc)),
              DateTime::SpecifyKind(day, DateTimeKind::Utc).ToLocalTime().ToString("yyyy-MM-dd HH:mm:ss"));
    // If the conversion throws at the end of the range, the unconverted value is shown instead.
    EXPECT_NO_THROW(X::AsUserDisplay(DateTime::MaxValue));
}

}  // namespace
}  // namespace qzr::core
