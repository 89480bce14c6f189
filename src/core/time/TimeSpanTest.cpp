/*
 * Pins down the behaviour of the duration type at its edges: component signs, rounding, overflow,
 * and the text forms in both directions. Formatting and parsing are driven by tables whose failing
 * entry is printed with the assertion. Several expectations are exact tick counts or the two
 * extreme values, so a change in rounding or in the order of checks shows up here.
 */
#include "core/time/TimeSpan.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

#include "base/Errors.h"

namespace qzr::core {
namespace {

TEST(TimeSpanTest, ComponentsCarryTheSignOfTheWhole) {
    const TimeSpan span(1, 2, 3, 4, 5);
    // 864,000,000,000 for the day, 72,000,000,000 for the hours, 1,800,000,000 for the minutes,
    // 40,000,000 for the seconds and 50,000 for the milliseconds.
    EXPECT_EQ(span.Ticks(), 937'840'050'000);
    EXPECT_EQ(span.Days(), 1);
    EXPECT_EQ(span.Hours(), 2);
    EXPECT_EQ(span.Minutes(), 3);
    EXPECT_EQ(span.Seconds(), 4);
    EXPECT_EQ(span.Milliseconds(), 5);
    EXPECT_DOUBLE_EQ(span.TotalHours(), 26.0 + 3.0 / 60 + 4.005 / 3600);

    const TimeSpan negative(-1, -2, -3, -4, -5);
    EXPECT_EQ(negative, -span);
    EXPECT_EQ(negative.Days(), -1);
    EXPECT_EQ(negative.Hours(), -2);
    EXPECT_EQ(negative.Milliseconds(), -5);
    // Excess carries upward: 61 s is 1 min 1 s, 62 min is 1 h 2 min, and 26 h is 1 day 2 h.
    EXPECT_EQ(TimeSpan(25, 61, 61), TimeSpan(1, 2, 2, 1));
}

TEST(TimeSpanTest, FractionalUnitsRoundToWholeMillisecondsAwayFromZero) {
    EXPECT_EQ(TimeSpan::FromMilliseconds(2.5), TimeSpan(30'000));
    EXPECT_EQ(TimeSpan::FromMilliseconds(-2.5), TimeSpan(-30'000));
    EXPECT_EQ(TimeSpan::FromMilliseconds(2.4999), TimeSpan(20'000));
    // 0.1 ms plus the rounding half is 0.6, which truncates to nothing.
    EXPECT_EQ(TimeSpan::FromSeconds(0.0001), TimeSpan::Zero);
    EXPECT_EQ(TimeSpan::FromSeconds(1.5), TimeSpan(0, 0, 0, 1, 500));
    EXPECT_EQ(TimeSpan::FromMinutes(1.5), TimeSpan(0, 1, 30));
    EXPECT_EQ(TimeSpan::FromHours(-0.5), TimeSpan(0, -30, 0));
    EXPECT_EQ(TimeSpan::FromDays(1.25), TimeSpan(1, 6, 0, 0));

    EXPECT_THROW(TimeSpan::FromSeconds(std::nan("")), base::ArgumentError);
    // 1e10 days is 8.64e17 ms, against a limit of about 9.2e14.
    EXPECT_THROW(TimeSpan::FromDays(1e10), base::OverflowError);
    EXPECT_THROW(TimeSpan::FromSeconds(std::numeric_limits<double>::infinity()), base::OverflowError);
    EXPECT_THROW(TimeSpan::FromMilliseconds(-std::numeric_limits<double>::infinity()), base::OverflowError);
    // Rounding happens before the range check, so the last whole millisecond is already too long.
    EXPECT_EQ(TimeSpan::FromMilliseconds(922'337'203'685'476.0).Ticks(), 9'223'372'036'854'760'000);
    // With the half added this is 922,337,203,685,477.5, just above the limit of
    // 922,337,203,685,477.
    EXPECT_THROW(TimeSpan::FromMilliseconds(922'337'203'685'477.0), base::OverflowError);
}

TEST(TimeSpanTest, ArithmeticBeyondTheRangeIsAnError) {
    EXPECT_THROW(TimeSpan::MaxValue + TimeSpan(1), base::OverflowError);
    EXPECT_THROW(TimeSpan::MinValue - TimeSpan(1), base::OverflowError);
    EXPECT_THROW(TimeSpan::MinValue.Negate(), base::OverflowError);
    EXPECT_THROW(TimeSpan::MinValue.Duration(), base::OverflowError);
    EXPECT_EQ(TimeSpan(-5).Duration(), TimeSpan(5));
    // The largest int is far more days than the 10,675,199 that fit. The constructors report this
    // with a different error type than the arithmetic does.
    EXPECT_THROW(TimeSpan(std::numeric_limits<int>::max(), 0, 0, 0), base::ArgumentOutOfRangeError);
    // The exact quotient is 922,337,203,685,477.5807, so this expects the cap in TotalMilliseconds
    // to apply.
    EXPECT_EQ(TimeSpan::MaxValue.TotalMilliseconds(), 922'337'203'685'477.0);
}

TEST(TimeSpanTest, StandardAndCustomFormats) {
    const TimeSpan span(1, 2, 3, 4, 5);
    struct Case {
        TimeSpan value;
        const char* format;
        const char* text;
    };
    // The extreme values check that splitting works without negating the minimum. The 5 ms cases
    // check that zeros before the first significant fraction digit are kept, and the "%h" case
    // that a custom format drops the sign.
    for (const Case& c : std::vector<Case>{
             {TimeSpan::Zero, "", "00:00:00"},
             {span, "", "1.02:03:04.0050000"},
             {span, "c", "1.02:03:04.0050000"},
             {span, "T", "1.02:03:04.0050000"},
             {-span, "c", "-1.02:03:04.0050000"},
             {TimeSpan(0, 2, 3), "c", "00:02:03"},
             {TimeSpan(1), "c", "00:00:00.0000001"},
             {span, "g", "1:2:03:04.005"},
             {-span, "g", "-1:2:03:04.005"},
             {TimeSpan(0, 2, 3), "g", "0:02:03"},
             {span, "G", "1:02:03:04.0050000"},
             {TimeSpan(0, 2, 3), "G", "0:00:02:03.0000000"},
             {TimeSpan::MaxValue, "c", "10675199.02:48:05.4775807"},
             {TimeSpan::MinValue, "c", "-10675199.02:48:05.4775808"},
             {span, "hh\\:mm\\:ss", "02:03:04"},
             {span, "mm':'ss", "03:04"},
             {span, "hh':'", "02:"},
             {span, "d'.'", "1."},
             {span, "'.'f", ".0"},
             {span, "'.'fff", ".005"},
             {span, "FFF", "005"},
             {TimeSpan(0, 0, 0, 0, 500), "FFF", "5"},
             {TimeSpan::Zero, "ss'.'FFF", "00."},
             {span, "%d", "1"},
             {span, "dddddddd", "00000001"},
             {-span, "%h", "2"},
             {span, "\"d\"\\:%h", "d:2"},
         }) {
        EXPECT_EQ(c.value.ToString(c.format), c.text) << c.format;
    }
    // "d" fails because a lone letter must be a standard format. The others have runs that are too
    // long, a dangling '%' or backslash, an open quote, or a '-' that is not quoted.
    for (const char* bad :
         {"x", "d", "hhh", "mmm", "ddddddddd", "ffffffff", "%", "h%", "\\", "'open", "hh-mm"}) {
        EXPECT_THROW(span.ToString(bad), base::FormatError) << bad;
    }
}

TEST(TimeSpanTest, ParseReadsTheConstantAndGeneralForms) {
    struct Case {
        const char* text;
        TimeSpan value;
    };
    // The first entries show how the separators pick the components: a bare number is days, two
    // numbers are hours and minutes, and four joined by colons start with days. The last two reach
    // the exact ends of the range, where the minimum is one tick further from zero.
    for (const Case& c : std::vector<Case>{
             {"1", TimeSpan(1, 0, 0, 0)},
             {"10:20", TimeSpan(10, 20, 0)},
             {"10:20:30", TimeSpan(10, 20, 30)},
             {"1:2:3", TimeSpan(1, 2, 3)},
             {"1.10:20", TimeSpan(1, 10, 20, 0)},
             {"1.10:20:30", TimeSpan(1, 10, 20, 30)},
             {"1.10:20:30.5", TimeSpan(1, 10, 20, 30, 500)},
             {"10:20:30.0000001", TimeSpan(10, 20, 30) + TimeSpan(1)},
             {"1:10:20:30", TimeSpan(1, 10, 20, 30)},
             {"1:10:20:30.25", TimeSpan(1, 10, 20, 30, 250)},
             {"-1:2:3", -TimeSpan(1, 2, 3)},
             {"-0:0:0.5", TimeSpan(-5'000'000)},
             {" \t00:00:01 ", TimeSpan(0, 0, 1)},
             {"0000000001:00", TimeSpan(1, 0, 0)},
             {"10675199.02:48:05.4775807", TimeSpan::MaxValue},
             {"-10675199.02:48:05.4775808", TimeSpan::MinValue},
         }) {
        EXPECT_EQ(TimeSpan::Parse(c.text), c.value) << c.text;
        EXPECT_EQ(TimeSpan::TryParse(c.text), c.value) << c.text;
    }
    // What ToString writes in the constant form reads back.
    for (const TimeSpan span : {TimeSpan(1, 2, 3, 4, 5), TimeSpan(-123456789), TimeSpan::MaxValue}) {
        // The middle value is -12.3456789 s, which covers a sign together with a fraction that
        // uses all seven digits.
        EXPECT_EQ(TimeSpan::Parse(span.ToString()), span);
    }
}

TEST(TimeSpanTest, ParseTellsMalformedTextFromComponentsOutOfRange) {
    // "1.2" and "1:2:3:4:5" contain valid numbers but their separators match no layout; "1::2" has
    // an empty number, and a plus sign is not accepted.
    for (const char* text :
         {"", " ", "abc", "1:", ":1", "1.2", "1.2.3", "1:2:3:4:5", "+1:00", "1:00 x", "1::2"}) {
        EXPECT_THROW(TimeSpan::Parse(text), base::FormatError) << text;
        EXPECT_EQ(TimeSpan::TryParse(text), std::nullopt) << text;
    }
    // These have a valid layout, so the numbers are to blame: an hour of 24, eight fraction
    // digits, one day too many, one tick past either end, and eleven significant digits.
    for (const char* text : {"24:00", "00:60", "00:00:60", "0:0:0.12345678", "10675200",
                             "10675199.02:48:05.4775808", "-10675199.02:48:05.4775809", "99999999999:00"}) {
        EXPECT_THROW(TimeSpan::Parse(text), base::OverflowError) << text;
        EXPECT_EQ(TimeSpan::TryParse(text), std::nullopt) << text;
    }
}

}  // namespace
}  // namespace qzr::core
