/*
 * Exercises DateTime from the outside: calendar arithmetic over the range, overflow errors, OLE
 * Automation, binary and Unix forms, local time conversion, and writing and reading text. Larger
 * groups of inputs sit in tables of a local Case struct, walked by one loop whose failure messages
 * name the row. Equality of DateTime looks at ticks only, so a test that cares about the kind has
 * to check Kind() in a line of its own. Tests whose expected values depend on the local offset
 * create a ScopedTimeZone before the first conversion, and it must stay alive until the last one.
 */
#include "core/time/DateTime.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <ctime>
#include <string>
#include <vector>

#include "base/Errors.h"
#include "core/time/ScopedTimeZoneTestSupport.h"

namespace qzr::core {
namespace {

// Central European rules written out, so the tests do not depend on the machine's zone database.
constexpr const char* kCentralEurope = "CET-1CEST,M3.5.0,M10.5.0/3";

// The time parts default to midnight, so a bare date is enough. Used as an expected value this
// pins the ticks but not the kind, since a comparison with a Local or Unspecified value of the
// same digits also succeeds.
DateTime Utc(int year, int month, int day, int hour = 0, int minute = 0, int second = 0) {
    return DateTime(year, month, day, hour, minute, second, DateTimeKind::Utc);
}

// The digits are stored as the wall clock shows them and nothing is converted here; the zone
// matters only once the value is converted or written with an offset. That is why Local(2020, 1,
// 1) equals Utc(2020, 1, 1) in any zone.
DateTime Local(int year, int month, int day, int hour = 0, int minute = 0, int second = 0) {
    return DateTime(year, month, day, hour, minute, second, DateTimeKind::Local);
}

// Ticks count from midnight of 1 January 0001, a Monday, so a row can be worked out by hand. For
// 31 December of year 4: three years of 365 days and 365 days of a leap year give 1460 whole days;
// 1460 leaves 4 when divided by 7, and Monday plus 4 is Friday.
TEST(DateTimeTest, CalendarFieldsOfKnownTicks) {
    struct Case {
        DateTime value;
        std::int64_t ticks;
        DayOfWeek dayOfWeek;
        int dayOfYear;
    };
    // 29 February 2000 is 31 + 28 = 59 days after 1 January, hence day 60 of the year. The last
    // row stops at millisecond 999, which is 9,999 ticks short of the maximum because a
    // millisecond has 10,000 ticks.
    for (const Case& c : std::vector<Case>{
             {DateTime(1, 1, 1), 0, DayOfWeek::Monday, 1},
             {DateTime(1, 12, 31), 364 * TimeSpan::TicksPerDay, DayOfWeek::Monday, 365},
             {DateTime(4, 12, 31), 1460 * TimeSpan::TicksPerDay, DayOfWeek::Friday, 366},
             {DateTime(1899, 12, 30), 599'264'352'000'000'000, DayOfWeek::Saturday, 364},
             {DateTime(1970, 1, 1), 621'355'968'000'000'000, DayOfWeek::Thursday, 1},
             {DateTime(2000, 1, 1), 630'822'816'000'000'000, DayOfWeek::Saturday, 1},
             {DateTime(2000, 2, 29), 630'822'816'000'000'000 + 59 * TimeSpan::TicksPerDay, DayOfWeek::Tuesday,
              60},
             {DateTime(2020, 1, 2, 3, 4, 5), 637'135'310'450'000'000, DayOfWeek::Thursday, 2},
             {DateTime(9999, 12, 31, 23, 59, 59, 999), DateTime::MaxTicks - 9'999, DayOfWeek::Friday, 365},
         }) {
        EXPECT_EQ(c.value.Ticks(), c.ticks) << c.value.ToString("o");
        EXPECT_EQ(c.value.DayOfWeek(), c.dayOfWeek) << c.value.ToString("o");
        EXPECT_EQ(c.value.DayOfYear(), c.dayOfYear) << c.value.ToString("o");
    }
    // Unequal numbers in each field make a mix-up of two accessors visible.
    const DateTime value(2020, 1, 2, 3, 4, 5, 678, DateTimeKind::Utc);
    EXPECT_EQ(value.Year(), 2020);
    EXPECT_EQ(value.Month(), 1);
    EXPECT_EQ(value.Day(), 2);
    EXPECT_EQ(value.Hour(), 3);
    EXPECT_EQ(value.Minute(), 4);
    EXPECT_EQ(value.Second(), 5);
    EXPECT_EQ(value.Millisecond(), 678);
    EXPECT_EQ(value.Kind(), DateTimeKind::Utc);
    EXPECT_EQ(value.Date(), DateTime(2020, 1, 2));
    // The comparison above would pass with any kind, so this line is what proves that cutting off
    // the time keeps it.
    EXPECT_EQ(value.Date().Kind(), DateTimeKind::Utc);
    EXPECT_EQ(value.TimeOfDay(), TimeSpan(0, 3, 4, 5, 678));
    // The range has 3,652,059 days of 864,000,000,000 ticks; the last valid tick is that product
    // less one, the final tick of 31 December 9999.
    EXPECT_EQ(DateTime::MaxValue.Ticks(), 3'155'378'975'999'999'999);
    EXPECT_EQ(DateTime::UnixEpoch, Utc(1970, 1, 1));
    EXPECT_EQ(DateTime::UnixEpoch.Kind(), DateTimeKind::Utc);
}

// Keeps a calendar by plain counting and compares it with the fields DateTime derives by
// arithmetic from ticks, then builds the ticks again from the counted date. Only the month lengths
// are borrowed from DateTime. ASSERT is used so that one wrong day ends the test; with EXPECT a
// single slip could print a failure for each of the millions of days after it.
TEST(DateTimeTest, EveryDayOfTheRangeRoundTripsThroughItsCalendarDate) {
    int year = 1, month = 1, day = 1, dayOfYear = 1;
    // The division drops the time of day, so this is the index of 31 December 9999, 3,652,058, and
    // the loop has to include it.
    const std::int64_t lastDay = DateTime::MaxTicks / TimeSpan::TicksPerDay;
    for (std::int64_t n = 0; n <= lastDay; ++n) {
        const DateTime value(n * TimeSpan::TicksPerDay);
        ASSERT_EQ(value.Year(), year) << n;
        ASSERT_EQ(value.Month(), month) << n;
        ASSERT_EQ(value.Day(), day) << n;
        ASSERT_EQ(value.DayOfYear(), dayOfYear) << n;
        ASSERT_EQ(DateTime(year, month, day).Ticks(), value.Ticks()) << n;
        ++dayOfYear;
        // The length must be asked for while year and month still name the day just checked. On 31
        // December the day goes to 32, exceeds 31 and rolls month, day of year and year over
        // together. After the final day the year reaches 10000, but the loop ends before
        // DaysInMonth could be asked about it.
        if (++day > DateTime::DaysInMonth(year, month)) {
            day = 1;
            if (++month > 12) {
                month = 1;
                dayOfYear = 1;
                ++year;
            }
        }
    }
}

// Centuries are the interesting rows: 1900 and 2100 divide by 100 but not by 400 and are common
// years, while 2000 divides by 400 and is a leap year.
TEST(DateTimeTest, LeapYears) {
    EXPECT_TRUE(DateTime::IsLeapYear(2000));
    EXPECT_TRUE(DateTime::IsLeapYear(2004));
    EXPECT_TRUE(DateTime::IsLeapYear(4));
    EXPECT_FALSE(DateTime::IsLeapYear(1900));
    EXPECT_FALSE(DateTime::IsLeapYear(2100));
    EXPECT_FALSE(DateTime::IsLeapYear(2019));
    EXPECT_EQ(DateTime::DaysInMonth(2000, 2), 29);
    EXPECT_EQ(DateTime::DaysInMonth(1900, 2), 28);
    EXPECT_EQ(DateTime::DaysInMonth(2019, 4), 30);
    EXPECT_NO_THROW(DateTime(2020, 2, 29));
    EXPECT_THROW(DateTime(2019, 2, 29), base::ArgumentOutOfRangeError);
    EXPECT_THROW(DateTime(1900, 2, 29), base::ArgumentOutOfRangeError);
    EXPECT_THROW(DateTime::IsLeapYear(0), base::ArgumentOutOfRangeError);
    // By the division rule alone 10000 would be a leap year, so the error shows that the year's
    // range counts before the arithmetic. Callers get an error for years outside 1 to 9999, not
    // false.
    EXPECT_THROW(DateTime::IsLeapYear(10000), base::ArgumentOutOfRangeError);
    EXPECT_THROW(DateTime::DaysInMonth(2020, 13), base::ArgumentOutOfRangeError);
}

// The first half covers constructors, the second arithmetic that leaves the range. Limits are
// tested one step outside where possible, such as hour 24, minute 60 or millisecond 1000, so a
// check written with the wrong comparison shows up.
TEST(DateTimeTest, ValuesOutsideTheRangeAreErrors) {
    EXPECT_THROW(DateTime(-1), base::ArgumentOutOfRangeError);
    EXPECT_THROW(DateTime(DateTime::MaxTicks + 1), base::ArgumentOutOfRangeError);
    // An undefined kind is expected as ArgumentError, while numbers out of bounds are expected as
    // ArgumentOutOfRangeError.
    EXPECT_THROW(DateTime(0, static_cast<DateTimeKind>(3)), base::ArgumentError);
    EXPECT_THROW(DateTime(0, 1, 1), base::ArgumentOutOfRangeError);
    EXPECT_THROW(DateTime(10000, 1, 1), base::ArgumentOutOfRangeError);
    EXPECT_THROW(DateTime(2020, 0, 1), base::ArgumentOutOfRangeError);
    EXPECT_THROW(DateTime(2020, 1, 32), base::ArgumentOutOfRangeError);
    EXPECT_THROW(DateTime(2020, 1, 1, 24, 0, 0), base::ArgumentOutOfRangeError);
    EXPECT_THROW(DateTime(2020, 1, 1, 0, 60, 0), base::ArgumentOutOfRangeError);
    EXPECT_THROW(DateTime(2020, 1, 1, 0, 0, -1), base::ArgumentOutOfRangeError);
    EXPECT_THROW(DateTime(2020, 1, 1, 0, 0, 0, 1000), base::ArgumentOutOfRangeError);

    EXPECT_THROW(DateTime::MaxValue.AddTicks(1), base::ArgumentOutOfRangeError);
    EXPECT_THROW(DateTime::MinValue.AddTicks(-1), base::ArgumentOutOfRangeError);
    EXPECT_THROW(DateTime::MaxValue + TimeSpan(1), base::ArgumentOutOfRangeError);
    EXPECT_THROW(DateTime::MinValue - TimeSpan(1), base::ArgumentOutOfRangeError);
    // Subtracting a negative span moves forward, so this one has to fail at the upper end although
    // it starts from the lowest value. Code that simply negates the span must cope with the most
    // negative one.
    EXPECT_THROW(DateTime::MinValue - TimeSpan::MinValue, base::ArgumentOutOfRangeError);
    EXPECT_THROW(DateTime::MinValue.AddDays(-1), base::ArgumentOutOfRangeError);
    // NaN compares false with any number, so a test of the form "below minimum or above maximum"
    // lets it through; it needs to end as a range error too.
    EXPECT_THROW(DateTime::MinValue.AddDays(std::nan("")), base::ArgumentOutOfRangeError);
    EXPECT_THROW(DateTime::MinValue.AddYears(10000), base::ArgumentOutOfRangeError);
    EXPECT_THROW(DateTime::MaxValue.AddMonths(1), base::ArgumentOutOfRangeError);
    // 120,001 months are 10,000 years and one month, more than the whole calendar holds. Counts
    // this large must be reported and not wrap round into a plausible date.
    EXPECT_THROW(DateTime::MinValue.AddMonths(120001), base::ArgumentOutOfRangeError);
    EXPECT_THROW(DateTime::MinValue.AddYears(10001), base::ArgumentOutOfRangeError);
    // The widest possible difference between two values is still an ordinary span, so subtracting
    // dates needs no range error here.
    EXPECT_EQ(DateTime::MaxValue - DateTime::MinValue, TimeSpan(DateTime::MaxTicks));
}

// Month and year steps keep the day where the target month has it and otherwise fall back to that
// month's last day: 31 January plus a month is 29 February in 2020 and 28 February in 2019. The
// fractional Add methods round to whole milliseconds, with halves going away from zero.
TEST(DateTimeTest, AdditionKeepsTheKindAndRoundsToMilliseconds) {
    const DateTime start = Utc(2020, 1, 31, 12, 0, 0);
    EXPECT_EQ(start.AddMonths(1), Utc(2020, 2, 29, 12, 0, 0));
    EXPECT_EQ(start.AddMonths(1).Kind(), DateTimeKind::Utc);
    EXPECT_EQ(DateTime(2019, 1, 31).AddMonths(1), DateTime(2019, 2, 28));
    EXPECT_EQ(DateTime(2020, 3, 31).AddMonths(-1), DateTime(2020, 2, 29));
    // Going back over a year boundary: 12 months from January 2020 give January 2019, and one more
    // gives December 2018. The next line stops exactly on January, where month arithmetic with
    // negative numbers easily slips by a year.
    EXPECT_EQ(DateTime(2020, 1, 15).AddMonths(-13), DateTime(2018, 12, 15));
    EXPECT_EQ(DateTime(2020, 1, 15).AddMonths(-12), DateTime(2019, 1, 15));
    EXPECT_EQ(DateTime(2020, 2, 29).AddYears(1), DateTime(2021, 2, 28));
    EXPECT_EQ(DateTime(2020, 2, 29).AddYears(-4), DateTime(2016, 2, 29));

    EXPECT_EQ(start.AddDays(1.5), Utc(2020, 2, 2, 0, 0, 0));
    EXPECT_EQ(start.AddHours(-12), Utc(2020, 1, 31));
    EXPECT_EQ(start.AddMinutes(90), Utc(2020, 1, 31, 13, 30, 0));
    // 0.0005 seconds is half a millisecond and becomes 1, its negative becomes -1, and 0.4
    // milliseconds becomes 0. Rounding halves to the even neighbour would give 0 for the first
    // two.
    EXPECT_EQ(start.AddSeconds(0.0005) - start, TimeSpan(0, 0, 0, 0, 1));
    EXPECT_EQ(start.AddSeconds(-0.0005) - start, TimeSpan(0, 0, 0, 0, -1));
    EXPECT_EQ(start.AddSeconds(0.0004) - start, TimeSpan::Zero);
    EXPECT_EQ(start.AddMilliseconds(1.5) - start, TimeSpan(0, 0, 0, 0, 2));
    // AddTicks is exact: 7 ticks are far below a millisecond and still arrive.
    EXPECT_EQ(start.AddTicks(7).Ticks() - start.Ticks(), 7);

    // The compound operators take the same path of 12:00 plus an hour less half an hour, and must
    // leave the UTC kind in place.
    DateTime moving = start;
    moving += TimeSpan(1, 0, 0);
    moving -= TimeSpan(0, 30, 0);
    EXPECT_EQ(moving, Utc(2020, 1, 31, 12, 30, 0));
    EXPECT_EQ(moving.Kind(), DateTimeKind::Utc);
}

// No zone is set up because no conversion happens: two values with the same digits are equal even
// if they name different instants. Code that wants to compare instants has to bring both sides to
// UTC first.
TEST(DateTimeTest, ComparisonsLookAtTicksOnly) {
    EXPECT_EQ(Utc(2020, 1, 1), DateTime(2020, 1, 1));
    EXPECT_EQ(Local(2020, 1, 1), Utc(2020, 1, 1));
    EXPECT_LT(DateTime(2020, 1, 1), Utc(2020, 1, 2));
    EXPECT_GT(Local(2020, 1, 2), DateTime(2020, 1, 1, 23, 59, 59));
    EXPECT_EQ(DateTime::SpecifyKind(Utc(2020, 1, 1), DateTimeKind::Local).Kind(), DateTimeKind::Local);
    // Values that compare equal must hash equal, or unordered containers would miss keys. As
    // equality ignores the kind, the hash has to ignore it as well.
    EXPECT_EQ(std::hash<DateTime>()(Utc(2020, 1, 1)), std::hash<DateTime>()(Local(2020, 1, 1)));
}

// Day zero is 30 December 1899. The whole part of the number counts days in either direction, but
// the fraction always runs forward from midnight of that day: -1.25 is day -1, 29 December, plus a
// quarter of a day, so 06:00 on the 29th and not 18:00 on the 28th.
TEST(DateTimeTest, OleAutomationDatesFollowTheirOwnRulesForNegativeDays) {
    struct Case {
        DateTime value;
        double date;
    };
    for (const Case& c : std::vector<Case>{
             {DateTime(2020, 1, 2, 3, 4, 5), 43832.12783564815},
             {DateTime(1899, 12, 30), 0.0},
             {DateTime(1899, 12, 30, 12, 0, 0), 0.5},
             {DateTime(1899, 12, 29, 6, 0, 0), -1.25},
             {DateTime(1899, 12, 29), -1.0},
             {DateTime(1900, 1, 1), 2.0},
             {DateTime(100, 1, 1), -657434.0},
             {DateTime(9999, 12, 31), 2958465.0},
         }) {
        EXPECT_DOUBLE_EQ(c.value.ToOADate(), c.date) << c.value.ToString("o");
        // The first row's literal is a decimal cut short, off by a little more than a tick. It
        // still reads back as exactly 03:04:05 because the result is rounded to milliseconds.
        EXPECT_EQ(DateTime::FromOADate(c.date), c.value) << c.date;
    }
    // A bare time of day is taken as on the epoch, and MinValue is zero.
    EXPECT_EQ(DateTime(1, 1, 1, 18, 0, 0).ToOADate(), 0.75);
    // Counted strictly, 1 January 0001 would be day -693593, which lies below the lowest date this
    // form allows; it is written as 0 instead and so does not read back as MinValue.
    EXPECT_EQ(DateTime::MinValue.ToOADate(), 0.0);
    // With a whole part of zero the sign has no effect, so -0.5 and 0.5 are the same noon. It
    // stands outside the table because ToOADate gives back 0.5, not -0.5.
    EXPECT_EQ(DateTime::FromOADate(-0.5), DateTime(1899, 12, 30, 12, 0, 0));
    // The argument is 0.4 milliseconds expressed in days, which rounds down to midnight.
    EXPECT_EQ(DateTime::FromOADate(1.0 / 86'400'000 * 0.4), DateTime(1899, 12, 30));
    EXPECT_EQ(DateTime::FromOADate(0.5).Kind(), DateTimeKind::Unspecified);
    EXPECT_EQ(Utc(2020, 1, 2, 3, 4, 5).ToOADate(), DateTime(2020, 1, 2, 3, 4, 5).ToOADate());

    // The form starts at 1 January of year 100, day -657434, so the day before it overflows.
    // Reading is limited likewise: 2958465 is the last day of 9999, and the next whole number is
    // refused.
    EXPECT_THROW(DateTime(99, 12, 31).ToOADate(), base::OverflowError);
    EXPECT_THROW(DateTime::FromOADate(2958466.0), base::ArgumentError);
    EXPECT_THROW(DateTime::FromOADate(-657435.0), base::ArgumentError);
    EXPECT_THROW(DateTime::FromOADate(std::nan("")), base::ArgumentError);
}

// The low 62 bits hold the ticks and the bits above them the kind. An unspecified value is
// therefore just its ticks, and a UTC value is its ticks plus 2 to the power of 62:
// 637,450,560,000,000,000 + 4,611,686,018,427,387,904 gives the first number here.
TEST(DateTimeTest, BinaryFormCarriesTheKindInTheTopBits) {
    EXPECT_EQ(Utc(2021, 1, 1).ToBinary(), 5'249'136'578'427'387'904);
    EXPECT_EQ(DateTime(2021, 1, 1).ToBinary(), 637'450'560'000'000'000);
    EXPECT_EQ(DateTime::FromBinary(5'249'136'578'427'387'904), Utc(2021, 1, 1));
    EXPECT_EQ(DateTime::FromBinary(5'249'136'578'427'387'904).Kind(), DateTimeKind::Utc);
    EXPECT_EQ(DateTime::FromBinary(637'450'560'000'000'000).Kind(), DateTimeKind::Unspecified);
    // The 62 bits can hold more than the calendar allows, so the ticks need their own range check
    // after the kind bits are taken off. The next line fills all 62 of them under the UTC mark.
    EXPECT_THROW(DateTime::FromBinary(DateTime::MaxTicks + 1), base::ArgumentError);
    EXPECT_THROW(DateTime::FromBinary(static_cast<std::int64_t>(0x7FFF'FFFF'FFFF'FFFF)), base::ArgumentError);
}

// Storing the instant and not the wall clock lets the number travel between zones: noon in Central
// European summer is stored as 10:00 UTC, in winter as 11:00 UTC. Both directions consult the
// local zone, hence the scoped zones.
TEST(DateTimeTest, BinaryFormStoresLocalTimesAsTheirUtcInstant) {
    const std::int64_t localFlag = static_cast<std::int64_t>(0x8000'0000'0000'0000ull);
    // Declared outside the blocks because the number written under the first zone is read again
    // under the second.
    std::int64_t summer = 0;
    {
        ScopedTimeZone zone(kCentralEurope);
        summer = Local(2021, 7, 1, 12, 0, 0).ToBinary();
        EXPECT_EQ(summer, Utc(2021, 7, 1, 10, 0, 0).Ticks() | localFlag);
        EXPECT_EQ(Local(2021, 1, 1, 12, 0, 0).ToBinary(), Utc(2021, 1, 1, 11, 0, 0).Ticks() | localFlag);
        const DateTime back = DateTime::FromBinary(summer);
        EXPECT_EQ(back, Local(2021, 7, 1, 12, 0, 0));
        EXPECT_EQ(back.Kind(), DateTimeKind::Local);
        // A local time whose instant falls before the range wraps to just below 2^62 and back.
        const std::int64_t early = Local(1, 1, 1, 0, 30, 0).ToBinary();
        // 00:30 local on the first day is 23:30 UTC of the day before, minus 30 minutes in ticks.
        // That negative count is stored modulo 2 to the power of 62, a region far above the
        // highest valid tick, so the reader can tell it from a real date.
        EXPECT_EQ(early, (0x4000'0000'0000'0000 - TimeSpan(0, 30, 0).Ticks()) | localFlag);
        EXPECT_EQ(DateTime::FromBinary(early), DateTime(1, 1, 1, 0, 30, 0));
    }
    {
        // Another machine reads the same instant in its own zone.
        ScopedTimeZone zone("EST5EDT,M3.2.0,M11.1.0");
        // The stored 10:00 UTC falls in eastern daylight time, four hours behind, and so appears
        // as 06:00.
        EXPECT_EQ(DateTime::FromBinary(summer), Local(2021, 7, 1, 6, 0, 0));
    }
}

// The zone is one hour ahead of UTC in January and two in July, so noon UTC becomes 13:00 or
// 14:00. Using both seasons catches code that applies a single fixed offset.
TEST(DateTimeTest, LocalConversionsFollowTheSystemZone) {
    ScopedTimeZone zone(kCentralEurope);
    EXPECT_EQ(Utc(2021, 1, 15, 12, 0, 0).ToLocalTime(), Local(2021, 1, 15, 13, 0, 0));
    EXPECT_EQ(Utc(2021, 1, 15, 12, 0, 0).ToLocalTime().Kind(), DateTimeKind::Local);
    EXPECT_EQ(Utc(2021, 7, 15, 12, 0, 0).ToLocalTime(), Local(2021, 7, 15, 14, 0, 0));
    EXPECT_EQ(Local(2021, 7, 15, 14, 0, 0).ToUniversalTime(), Utc(2021, 7, 15, 12, 0, 0));
    EXPECT_EQ(Local(2021, 7, 15, 14, 0, 0).ToUniversalTime().Kind(), DateTimeKind::Utc);
    // Unspecified counts as UTC one way and as local time the other.
    EXPECT_EQ(DateTime(2021, 1, 15, 12, 0, 0).ToLocalTime(), Local(2021, 1, 15, 13, 0, 0));
    EXPECT_EQ(DateTime(2021, 1, 15, 12, 0, 0).ToUniversalTime(), Utc(2021, 1, 15, 11, 0, 0));
    // Converting twice in the same direction changes nothing.
    EXPECT_EQ(Local(2021, 1, 15, 13, 0, 0).ToLocalTime(), Local(2021, 1, 15, 13, 0, 0));
    EXPECT_EQ(Utc(2021, 1, 15, 13, 0, 0).ToUniversalTime(), Utc(2021, 1, 15, 13, 0, 0));
    // Results beyond the range are cut to its ends.
    EXPECT_EQ(DateTime::MaxValue.ToLocalTime(), DateTime::MaxValue);
    // Taken as local time, the minimum would move an hour back to before the first tick, just as
    // the maximum above, taken as UTC, would move past the last. Conversion clamps here, whereas
    // the Add methods throw.
    EXPECT_EQ(DateTime::MinValue.ToUniversalTime(), DateTime::MinValue);
    EXPECT_EQ(DateTime::FromUnixTimeSeconds(0).ToLocalTime(), Local(1970, 1, 1, 1, 0, 0));
}

// Around a clock change the wall time alone does not determine the instant, so a local value
// obtained by conversion must remember which of two equal readings it was. These checks pin how
// that memory survives and what is assumed without it.
TEST(DateTimeTest, RepeatedAndSkippedLocalHours) {
    ScopedTimeZone zone(kCentralEurope);
    // Clocks go back from 03:00 to 02:00 on 31 October 2021, so 02:30 happens at 00:30 and at 01:30 UTC.
    const DateTime first = Utc(2021, 10, 31, 0, 30, 0).ToLocalTime();
    const DateTime second = Utc(2021, 10, 31, 1, 30, 0).ToLocalTime();
    // Both conversions show 02:30 and compare equal, yet the lines after this expect different
    // instants and offsets from them. Nothing that relies on equality can tell the two apart.
    EXPECT_EQ(first, Local(2021, 10, 31, 2, 30, 0));
    EXPECT_EQ(second, Local(2021, 10, 31, 2, 30, 0));
    EXPECT_EQ(first.ToUniversalTime(), Utc(2021, 10, 31, 0, 30, 0));
    EXPECT_EQ(second.ToUniversalTime(), Utc(2021, 10, 31, 1, 30, 0));
    EXPECT_EQ(first.ToString("zzz"), "+02:00");
    EXPECT_EQ(second.ToString("zzz"), "+01:00");
    // The binary form stores the UTC instant, so the first 02:30 comes back as the first one.
    // Adding a minute also has to carry the distinction along; otherwise 02:31 would jump to an
    // hour later in UTC.
    EXPECT_EQ(DateTime::FromBinary(first.ToBinary()).ToUniversalTime(), Utc(2021, 10, 31, 0, 30, 0));
    EXPECT_EQ(first.AddMinutes(1).ToUniversalTime(), Utc(2021, 10, 31, 0, 31, 0));
    // Written by hand, the repeated hour is standard time.
    EXPECT_EQ(Local(2021, 10, 31, 2, 30, 0).ToUniversalTime(), Utc(2021, 10, 31, 1, 30, 0));
    // 02:30 on 28 March 2021 never happened; it is read with the summer offset.
    EXPECT_EQ(Local(2021, 3, 28, 2, 30, 0).ToUniversalTime(), Utc(2021, 3, 28, 0, 30, 0));
}

// Conversions to whole units round toward the past, so the milliseconds .678 are dropped after
// 1970, and before 1970 the result moves away from zero.
TEST(DateTimeTest, UnixTime) {
    EXPECT_EQ(DateTime::FromUnixTimeSeconds(0), DateTime::UnixEpoch);
    EXPECT_EQ(DateTime::FromUnixTimeSeconds(0).Kind(), DateTimeKind::Utc);
    EXPECT_EQ(DateTime::FromUnixTimeMilliseconds(1'577'934'245'678), DateTime(2020, 1, 2, 3, 4, 5, 678));
    EXPECT_EQ(DateTime(2020, 1, 2, 3, 4, 5, 678, DateTimeKind::Utc).ToUnixTimeMilliseconds(),
              1'577'934'245'678);
    EXPECT_EQ(DateTime(2020, 1, 2, 3, 4, 5, 678, DateTimeKind::Utc).ToUnixTimeSeconds(), 1'577'934'245);
    // Before 1970 the earlier whole unit.
    const DateTime justBefore = DateTime(1969, 12, 31, 23, 59, 59, 999, DateTimeKind::Utc).AddTicks(5);
    // The value lies 9,995 ticks before the epoch, less than one millisecond. Integer division
    // that truncates would give 0 for both units; rounding down gives -1.
    EXPECT_EQ(justBefore.ToUnixTimeMilliseconds(), -1);
    EXPECT_EQ(justBefore.ToUnixTimeSeconds(), -1);
    // The two ends in seconds: the lowest is exactly the first tick of year 1, the highest the
    // last second of 9999. One second more, or one millisecond less at the lower end, is an error.
    EXPECT_EQ(DateTime::FromUnixTimeSeconds(-62'135'596'800), DateTime::MinValue);
    EXPECT_EQ(DateTime::FromUnixTimeSeconds(253'402'300'799), DateTime(9999, 12, 31, 23, 59, 59));
    EXPECT_THROW(DateTime::FromUnixTimeSeconds(253'402'300'800), base::ArgumentOutOfRangeError);
    EXPECT_THROW(DateTime::FromUnixTimeMilliseconds(-62'135'596'800'001), base::ArgumentOutOfRangeError);
    {
        ScopedTimeZone zone(kCentralEurope);
        // A Local value is converted to UTC before counting: 01:00 in this zone on 1 January 1970
        // is the epoch itself.
        EXPECT_EQ(Local(1970, 1, 1, 1, 0, 0).ToUnixTimeSeconds(), 0);
    }
}

// Now is taken between two readings of UtcNow and must fall between them.
TEST(DateTimeTest, NowIsLocalAndTodayIsItsDate) {
    ScopedTimeZone zone(kCentralEurope);
    const DateTime before = DateTime::UtcNow();
    const DateTime now = DateTime::Now();
    const DateTime after = DateTime::UtcNow();
    EXPECT_EQ(before.Kind(), DateTimeKind::Utc);
    EXPECT_EQ(now.Kind(), DateTimeKind::Local);
    // The conversion matters: comparing now directly would set local wall-clock ticks against UTC
    // ticks, one or two hours apart in this zone.
    EXPECT_LE(before, now.ToUniversalTime());
    EXPECT_LE(now.ToUniversalTime(), after);
    const DateTime today = DateTime::Today();
    EXPECT_EQ(today.TimeOfDay(), TimeSpan::Zero);
    EXPECT_EQ(today.Kind(), DateTimeKind::Local);
    EXPECT_LE(today, now);
    EXPECT_GT(today.AddDays(1), now);
}

// A format of one letter names a whole pattern, and an empty format means the same as "G". For
// some letters the case matters, as with "t" and "T" or "d" and "D"; for "m", "o", "r" and "y"
// both cases give the same text. The added 1,234,567 ticks appear only under "o", whose seven
// decimals are fine enough for a single tick.
TEST(DateTimeTest, StandardFormatsOfTheInvariantCulture) {
    const DateTime value = DateTime(2009, 6, 15, 13, 45, 30).AddTicks(1'234'567);
    struct Case {
        const char* format;
        const char* text;
    };
    for (const Case& c : std::vector<Case>{
             {"", "06/15/2009 13:45:30"},
             {"G", "06/15/2009 13:45:30"},
             {"g", "06/15/2009 13:45"},
             {"d", "06/15/2009"},
             {"D", "Monday, 15 June 2009"},
             {"f", "Monday, 15 June 2009 13:45"},
             {"F", "Monday, 15 June 2009 13:45:30"},
             {"M", "June 15"},
             {"m", "June 15"},
             {"o", "2009-06-15T13:45:30.1234567"},
             {"O", "2009-06-15T13:45:30.1234567"},
             {"r", "Mon, 15 Jun 2009 13:45:30 GMT"},
             {"R", "Mon, 15 Jun 2009 13:45:30 GMT"},
             {"s", "2009-06-15T13:45:30"},
             {"t", "13:45"},
             {"T", "13:45:30"},
             {"u", "2009-06-15 13:45:30Z"},
             {"y", "2009 June"},
             {"Y", "2009 June"},
         }) {
        EXPECT_EQ(value.ToString(c.format), c.text) << c.format;
    }
    EXPECT_EQ(DateTime(2009, 6, 15, 13, 45, 30, DateTimeKind::Utc).ToString("o"),
              "2009-06-15T13:45:30.0000000Z");
    EXPECT_EQ(DateTime(1, 1, 1).ToString(), "01/01/0001 00:00:00");
    // The letters "K" and "z" work inside longer formats but do not name a standard one, so alone
    // they are errors. The last entry is a single backslash.
    for (const char* bad : {"x", "a", "K", "z", "%", "\\"}) {
        EXPECT_THROW(value.ToString(bad), base::FormatError) << bad;
    }
}

// "K" depends on the kind: an offset for Local, Z for Utc and nothing for Unspecified. The "z"
// family writes a number in all three cases.
TEST(DateTimeTest, ZoneFormatsDependOnTheKind) {
    ScopedTimeZone zone(kCentralEurope);
    const DateTime summer = Local(2021, 7, 1, 12, 0, 0);
    EXPECT_EQ(summer.ToString("o"), "2021-07-01T12:00:00.0000000+02:00");
    EXPECT_EQ(summer.ToString("K|z|zz|zzz"), "+02:00|+2|+02|+02:00");
    EXPECT_EQ(Utc(2021, 7, 1).ToString("K|z|zz|zzz"), "Z|+0|+00|+00:00");
    // An unspecified time has no zone of its own; "z" writes the local offset it would have.
    EXPECT_EQ(DateTime(2021, 1, 1).ToString("K|zzz"), "|+01:00");
    // "r" and "u" attach GMT or Z to the digits as they stand, without converting, so a caller
    // must pass a UTC value to get a true statement. "U" does convert, which turns 12:00 into
    // 10:00.
    EXPECT_EQ(summer.ToString("r"), "Thu, 01 Jul 2021 12:00:00 GMT");
    EXPECT_EQ(summer.ToString("u"), "2021-07-01 12:00:00Z");
    EXPECT_EQ(summer.ToString("U"), "Thursday, 01 July 2021 10:00:00");
    // POSIX zone strings count hours west of Greenwich as positive, so 3:30 here means an offset
    // of -03:30. "zz" and "z" write just the hours, and the 30 minutes are lost without rounding.
    // This zone replaces the first one while both objects are alive.
    ScopedTimeZone west("<-0330>3:30");
    EXPECT_EQ(Local(2021, 7, 1).ToString("zzz|zz|z"), "-03:30|-03|-3");
}

// Runs of a letter choose width and form. The two base values are picked for the edges: one has
// the fraction .12 and an hour past noon, the other a year of one digit and hour 0, which the
// 12-hour clock writes as 12.
TEST(DateTimeTest, CustomFormats) {
    const DateTime afternoon = DateTime(2009, 6, 5, 13, 5, 7).AddTicks(1'200'000);
    const DateTime morning = DateTime(5, 1, 2, 0, 4, 9);
    struct Case {
        DateTime value;
        const char* format;
        const char* text;
    };
    // "f" keeps trailing zeros and "F" drops them, together with a point before them when nothing
    // remains. "%" makes a single letter a custom format, so "%d" is the day number where "d" is
    // the full date. Two adjacent quotes end one literal and open the next, so 'it''s' gives its;
    // a quote inside a literal needs a backslash.
    for (const Case& c : std::vector<Case>{
             {afternoon, "yyyy-MM-dd HH:mm:ss", "2009-06-05 13:05:07"},
             {afternoon, "yyyy-MM-dd HH-mm-ss", "2009-06-05 13-05-07"},
             {afternoon, "yyyy-MM-ddTHH:mm:ss.fffZ", "2009-06-05T13:05:07.120Z"},
             {afternoon, "dd/MM/yyyy\nddd HH:mm", "05/06/2009\nFri 13:05"},
             {afternoon, "y yy yyy yyyy yyyyy", "9 09 2009 2009 02009"},
             {morning, "y yy yyy yyyy", "5 05 005 0005"},
             {afternoon, "M MM MMM MMMM", "6 06 Jun June"},
             {afternoon, "d dd ddd dddd", "5 05 Fri Friday"},
             {afternoon, "h hh H HH hhh", "1 01 13 13 01"},
             {morning, "h hh H HH t tt", "12 12 0 00 A AM"},
             {afternoon, "t tt", "P PM"},
             {afternoon, "m mm s ss", "5 05 7 07"},
             {afternoon, "f ff fff ffff fffffff", "1 12 120 1200 1200000"},
             {afternoon, "F FF FFF FFFFFFF", "1 12 12 12"},
             {DateTime(2009, 6, 5, 13, 5, 7), "HH:mm:ss.FFFFFFF", "13:05:07"},
             {DateTime(2009, 6, 5, 13, 5, 7), "ss.fff", "07.000"},
             {afternoon, "g", "06/05/2009 13:05"},
             {afternoon, "gg yyyy", "A.D. 2009"},
             {afternoon, "%d", "5"},
             {afternoon, "%M", "6"},
             {afternoon, "%y", "9"},
             {afternoon, "'yyyy' \"MM\" \\d", "yyyy MM d"},
             {afternoon, "'it''s'", "its"},
             {afternoon, "'a\\'b'", "a'b"},
             {afternoon, "HH':'mm", "13:05"},
             {afternoon, "yyyy-MM-ddTHH:mm:ss.FFFFFFFK", "2009-06-05T13:05:07.12"},
             {DateTime(2009, 6, 5, 13, 5, 7, DateTimeKind::Utc), "yyyy-MM-ddTHH:mm:ss.FFFFFFFK",
              "2009-06-05T13:05:07Z"},
             {afternoon, "Ti\\me: HH", "Time: 13"},
             {DateTime(2009, 6, 5), "%K", ""},
         }) {
        EXPECT_EQ(c.value.ToString(c.format), c.text) << c.format;
    }
    // Seven decimals are the limit, as a tick is a ten-millionth of a second. The others end in
    // the middle of something: an open quote, or a backslash or percent sign with no usable
    // character after it.
    for (const char* bad : {"ffffffff", "FFFFFFFF", "'open", "\"open", "yyyy\\", "dd%", "%%", "'a\\"}) {
        EXPECT_THROW(afternoon.ToString(bad), base::FormatError) << bad;
    }
    // Checks the wording as well, which EXPECT_THROW cannot do. ADD_FAILURE is reached only if no
    // exception was thrown. The message puts the offending quote between quotes, hence three in a
    // row.
    try {
        afternoon.ToString("yyyy 'open");
        ADD_FAILURE();
    } catch (const base::FormatError& error) {
        EXPECT_STREQ(error.what(), "Cannot find a matching quote character for the character '''.");
    }
}

// Each row gives text, format and styles and expects both the value and its kind. The zone is
// fixed because text with an offset is turned into local time unless a style says otherwise.
TEST(DateTimeTest, ParseExactReadsCustomFormats) {
    ScopedTimeZone zone(kCentralEurope);
    struct Case {
        const char* text;
        const char* format;
        DateTimeStyles styles;
        DateTime value;
        DateTimeKind kind;
    };
    const auto none = DateTimeStyles::None;
    // AssumeUniversal only says how to read text without a zone; the result is still converted to
    // local, so 12:00 becomes 13:00 in March. Adding AdjustToUniversal keeps it at 12:00 UTC.
    const auto asUtc = DateTimeStyles::AssumeUniversal | DateTimeStyles::AdjustToUniversal;
    // An offset is subtracted to reach UTC: 14:30 at +02:00 is 12:30, and 14:30 at -0130 is 16:00.
    // Without styles, 14:30+02:00 goes through 12:30 UTC and lands on 14:30 again, because this
    // zone has the same offset in June. Two-digit years change century between 29 and 30. Once the
    // year is given, a missing month and day become 1; a missing year is the current one.
    for (const Case& c : std::vector<Case>{
             {"2021-03-04 12:00:00", "yyyy-MM-dd HH:mm:ss", none, DateTime(2021, 3, 4, 12, 0, 0),
              DateTimeKind::Unspecified},
             {"2021-03-04 12:00:00", "yyyy-MM-dd HH:mm:ss", asUtc, Utc(2021, 3, 4, 12, 0, 0),
              DateTimeKind::Utc},
             {"2021-03-04 12:00:00", "yyyy-MM-dd HH:mm:ss", DateTimeStyles::AssumeLocal,
              Local(2021, 3, 4, 12, 0, 0), DateTimeKind::Local},
             {"2021-03-04 12:00:00", "yyyy-MM-dd HH:mm:ss",
              DateTimeStyles::AssumeLocal | DateTimeStyles::AdjustToUniversal, Utc(2021, 3, 4, 11, 0, 0),
              DateTimeKind::Utc},
             {"2021-03-04 12:00:00", "yyyy-MM-dd HH:mm:ss", DateTimeStyles::AssumeUniversal,
              Local(2021, 3, 4, 13, 0, 0), DateTimeKind::Local},
             {"2021-03-04T12:00:00", "s", asUtc, Utc(2021, 3, 4, 12, 0, 0), DateTimeKind::Utc},
             {"2021-03-04", "yyyy-MM-dd", asUtc, Utc(2021, 3, 4), DateTimeKind::Utc},
             {"2021-06-01T14:30:00+02:00", "yyyy-MM-dd'T'HH:mm:ssK", DateTimeStyles::AdjustToUniversal,
              Utc(2021, 6, 1, 12, 30, 0), DateTimeKind::Utc},
             {"2021-06-01T14:30:00-0130", "yyyy-MM-dd'T'HH:mm:ssK", DateTimeStyles::AdjustToUniversal,
              Utc(2021, 6, 1, 16, 0, 0), DateTimeKind::Utc},
             {"2021-06-01T14:30:00+02:00", "yyyy-MM-dd'T'HH:mm:ssK", none, Local(2021, 6, 1, 14, 30, 0),
              DateTimeKind::Local},
             {"2021-06-01T14:30:00Z", "yyyy-MM-dd'T'HH:mm:ssK", DateTimeStyles::RoundtripKind,
              Utc(2021, 6, 1, 14, 30, 0), DateTimeKind::Utc},
             {"2021-06-01T14:30:00", "yyyy-MM-dd'T'HH:mm:ssK", none, DateTime(2021, 6, 1, 14, 30, 0),
              DateTimeKind::Unspecified},
             {"2021-06-01T14:30:00.5Z", "yyyy-MM-dd'T'HH:mm:ss.FFFFFFFK", DateTimeStyles::RoundtripKind,
              DateTime(2021, 6, 1, 14, 30, 0, 500), DateTimeKind::Utc},
             {"2021-06-01T14:30:00", "yyyy-MM-dd'T'HH:mm:ss.FFFFFFFK", DateTimeStyles::RoundtripKind,
              DateTime(2021, 6, 1, 14, 30, 0), DateTimeKind::Unspecified},
             {"2021-06-01 14:30 +1", "yyyy-MM-dd HH:mm z", DateTimeStyles::AdjustToUniversal,
              Utc(2021, 6, 1, 13, 30, 0), DateTimeKind::Utc},
             {"Sun, 06 Nov 1994 08:49:37 GMT", "ddd, dd MMM yyyy HH:mm:ss Z",
              DateTimeStyles::AdjustToUniversal, Utc(1994, 11, 6, 8, 49, 37), DateTimeKind::Utc},
             {"Sun, 06 Nov 1994 08:49:37 Z", "ddd, dd MMM yyyy HH:mm:ss Z", DateTimeStyles::AdjustToUniversal,
              Utc(1994, 11, 6, 8, 49, 37), DateTimeKind::Utc},
             {"sun, 06 nov 1994 08:49:37 gmt", "ddd, dd MMM yyyy HH:mm:ss Z", none,
              Local(1994, 11, 6, 9, 49, 37), DateTimeKind::Local},
             // The standard "r" form names GMT only as text; the value stays as written.
             {"Sun, 06 Nov 1994 08:49:37 GMT", "r", none, DateTime(1994, 11, 6, 8, 49, 37),
              DateTimeKind::Unspecified},
             {"Sunday, 06 November 1994 08:49:37", "U", DateTimeStyles::AdjustToUniversal,
              Utc(1994, 11, 6, 8, 49, 37), DateTimeKind::Utc},
             {"10:20:30", "HH:mm:ss.FFF", DateTimeStyles::NoCurrentDateDefault, DateTime(1, 1, 1, 10, 20, 30),
              DateTimeKind::Unspecified},
             {"10:20:30.5", "HH:mm:ss.FFF", DateTimeStyles::NoCurrentDateDefault,
              DateTime(1, 1, 1, 10, 20, 30, 500), DateTimeKind::Unspecified},
             {"2009-06-15T13:45:30.1234567", "o", none, DateTime(2009, 6, 15, 13, 45, 30).AddTicks(1'234'567),
              DateTimeKind::Unspecified},
             {"01:15 PM", "hh:mm tt", DateTimeStyles::NoCurrentDateDefault, DateTime(1, 1, 1, 13, 15, 0),
              DateTimeKind::Unspecified},
             {"12:15 am", "hh:mm tt", DateTimeStyles::NoCurrentDateDefault, DateTime(1, 1, 1, 0, 15, 0),
              DateTimeKind::Unspecified},
             {"3:15", "h:mm", DateTimeStyles::NoCurrentDateDefault, DateTime(1, 1, 1, 3, 15, 0),
              DateTimeKind::Unspecified},
             {"2/3/29", "M/d/yy", none, DateTime(2029, 2, 3), DateTimeKind::Unspecified},
             {"2/3/30", "M/d/yy", none, DateTime(1930, 2, 3), DateTimeKind::Unspecified},
             {"12 December", "dd MMMM", none, DateTime(DateTime::Today().Year(), 12, 12),
              DateTimeKind::Unspecified},
             {"2020", "yyyy", none, DateTime(2020, 1, 1), DateTimeKind::Unspecified},
             {"  2020-01-02  ", "yyyy-MM-dd", DateTimeStyles::AllowWhiteSpaces, DateTime(2020, 1, 2),
              DateTimeKind::Unspecified},
             {"2020 - 01 - 02", "yyyy-MM-dd", DateTimeStyles::AllowInnerWhite, DateTime(2020, 1, 2),
              DateTimeKind::Unspecified},
             {"20200102", "yyyyMMdd", none, DateTime(2020, 1, 2), DateTimeKind::Unspecified},
             {"A.D. 2020", "g yyyy", none, DateTime(2020, 1, 1), DateTimeKind::Unspecified},
         }) {
        const DateTime parsed = DateTime::ParseExact(c.text, c.format, c.styles);
        EXPECT_EQ(parsed, c.value) << c.text << " / " << c.format;
        EXPECT_EQ(parsed.Kind(), c.kind) << c.text << " / " << c.format;
    }
    // Fields missing from the format are today's date and midnight.
    const DateTime timeOnly = DateTime::ParseExact("10:20", "HH:mm");
    EXPECT_EQ(timeOnly.Date(), DateTime::Today());
    EXPECT_EQ(timeOnly.TimeOfDay(), TimeSpan(10, 20, 0));
}

// ParseExact and TryParseExact must agree on each row, one by throwing FormatError and the other
// by returning an empty optional.
TEST(DateTimeTest, ParseExactRejectsTextThatDoesNotMatch) {
    struct Case {
        const char* text;
        const char* format;
    };
    // Beyond plain mismatches, some rows contradict themselves: 6 November 1994 was a Sunday,
    // 01:15 on a 24-hour clock is not PM, and a year given twice must be the same both times.
    // "fff" wants exactly three digits, so two are too few and a fourth is left over. Text
    // remaining after the format is used up is an error, and offsets may not exceed 14 hours.
    for (const Case& c : std::vector<Case>{
             {"", "yyyy-MM-dd"},
             {"2020-1-02", "yyyy-MM-dd"},
             {"20-01-02", "yyyy-MM-dd"},
             {"2020-01-02x", "yyyy-MM-dd"},
             {" 2020-01-02", "yyyy-MM-dd"},
             {"2020-01-02 ", "yyyy-MM-dd"},
             {"2020-02-30", "yyyy-MM-dd"},
             {"2020-13-01", "yyyy-MM-dd"},
             {"2020-01-02 24:00:00", "yyyy-MM-dd HH:mm:ss"},
             {"2020-01-02T10:00:00", "yyyy-MM-dd HH:mm:ss"},
             {"Mon, 06 Nov 1994 08:49:37 GMT", "ddd, dd MMM yyyy HH:mm:ss Z"},
             {"Sun, 06 Nov 1994 08:49:37 EST", "ddd, dd MMM yyyy HH:mm:ss Z"},
             {"13:15 PM", "hh:mm tt"},
             {"01:15 PM", "HH:mm tt"},
             {"13:15 AM", "HH:mm tt"},
             {"10:20:30.12", "HH:mm:ss.fff"},
             {"10:20:30.1234", "HH:mm:ss.fff"},
             {"2021-06-01T14:30:00+02", "yyyy-MM-dd'T'HH:mm:ssK"},
             {"2021-06-01T14:30:00+15:00", "yyyy-MM-dd'T'HH:mm:ssK"},
             {"2021-06-01T14:30:00+02:60", "yyyy-MM-dd'T'HH:mm:ssK"},
             {"2021-06-01 x", "yyyy-MM-dd 'y'"},
             {"100", "yy"},
             {"2020-01-02 2021", "yyyy-MM-dd yyyy"},
             {"2009-06-15T13:45:30.123", "o"},
         }) {
        EXPECT_THROW(DateTime::ParseExact(c.text, c.format), base::FormatError)
            << c.text << " / " << c.format;
        EXPECT_EQ(DateTime::TryParseExact(c.text, c.format), std::nullopt) << c.text << " / " << c.format;
    }
    // Here the format itself is malformed. The Try form reports that as an empty result too, so
    // its caller cannot tell a bad format from text that does not match.
    for (const char* format : {"", "x", "'open", "%", "yyyy\\"}) {
        EXPECT_THROW(DateTime::ParseExact("2020", format), base::FormatError) << format;
        EXPECT_EQ(DateTime::TryParseExact("2020", format), std::nullopt) << format;
    }
}

// Parse has no format to follow and must recognize the form itself. Dates in numbers with slashes
// are read month first unless the year leads, so 1/2/2020 is 2 January.
TEST(DateTimeTest, ParseReadsIsoAndInvariantForms) {
    ScopedTimeZone zone(kCentralEurope);
    struct Case {
        const char* text;
        DateTimeStyles styles;
        DateTime value;
        DateTimeKind kind;
    };
    const auto none = DateTimeStyles::None;
    const DateTime value(2020, 1, 2, 3, 4, 5);
    // Digits beyond the seventh round to the nearest tick: .123456789 is 1,234,567.89 ticks and
    // becomes 1,234,568. A trailing Z without styles yields local time, 03:04:05 turning into
    // 04:04:05. RoundtripKind keeps UTC for Z, while an offset of +01:00 still yields Local, with
    // unchanged digits because that is this zone's winter offset.
    for (const Case& c : std::vector<Case>{
             {"2020-01-02", none, DateTime(2020, 1, 2), DateTimeKind::Unspecified},
             {"2020-1-2", none, DateTime(2020, 1, 2), DateTimeKind::Unspecified},
             {"2020/01/02", none, DateTime(2020, 1, 2), DateTimeKind::Unspecified},
             {"2020-01-02T03:04:05", none, value, DateTimeKind::Unspecified},
             {"2020-01-02 03:04:05", none, value, DateTimeKind::Unspecified},
             {"2020-01-02T03:04", none, DateTime(2020, 1, 2, 3, 4, 0), DateTimeKind::Unspecified},
             {"2020-01-02T03:04:05.1234567", none, value.AddTicks(1'234'567), DateTimeKind::Unspecified},
             {"2020-01-02T03:04:05.123456789", none, value.AddTicks(1'234'568), DateTimeKind::Unspecified},
             {"2020-01-02T03:04:05.5", none, value.AddMilliseconds(500), DateTimeKind::Unspecified},
             {"2020-01-02T03:04:05Z", none, Local(2020, 1, 2, 4, 4, 5), DateTimeKind::Local},
             {"2020-01-02T03:04:05Z", DateTimeStyles::RoundtripKind, value, DateTimeKind::Utc},
             {"2020-01-02T03:04:05Z", DateTimeStyles::AdjustToUniversal, value, DateTimeKind::Utc},
             {"2020-01-02T03:04:05+01:00", DateTimeStyles::AdjustToUniversal, value.AddHours(-1),
              DateTimeKind::Utc},
             {"2020-01-02T03:04:05-0230", DateTimeStyles::AdjustToUniversal, value.AddMinutes(150),
              DateTimeKind::Utc},
             {"2020-01-02T03:04:05+01:00", DateTimeStyles::RoundtripKind, value, DateTimeKind::Local},
             {"2020-01-02T03:04:05", DateTimeStyles::AssumeUniversal, value.AddHours(1), DateTimeKind::Local},
             {"2020-01-02T03:04:05", DateTimeStyles::AssumeLocal, value, DateTimeKind::Local},
             {"01/02/2020 03:04:05", none, value, DateTimeKind::Unspecified},
             {"1/2/2020 3:04:05 AM", none, value, DateTimeKind::Unspecified},
             {"1/2/2020 3:04 PM", none, DateTime(2020, 1, 2, 15, 4, 0), DateTimeKind::Unspecified},
             {"1/2/2020 12:00 AM", none, DateTime(2020, 1, 2), DateTimeKind::Unspecified},
             {"1/2/20", none, DateTime(2020, 1, 2), DateTimeKind::Unspecified},
             {"Thu, 02 Jan 2020 03:04:05 GMT", DateTimeStyles::AdjustToUniversal, value, DateTimeKind::Utc},
             {"Thursday, 02 January 2020 03:04:05", none, value, DateTimeKind::Unspecified},
             {"Thursday, 02 January 2020", none, DateTime(2020, 1, 2), DateTimeKind::Unspecified},
             {"2 Jan 2020 03:04:05 UTC", DateTimeStyles::AdjustToUniversal, value, DateTimeKind::Utc},
             {"02-Jan-2020", none, DateTime(2020, 1, 2), DateTimeKind::Unspecified},
             {"January 2, 2020", none, DateTime(2020, 1, 2), DateTimeKind::Unspecified},
             {"2020 January", none, DateTime(2020, 1, 1), DateTimeKind::Unspecified},
             {"  2020-01-02  ", none, DateTime(2020, 1, 2), DateTimeKind::Unspecified},
             {"03:04:05", DateTimeStyles::NoCurrentDateDefault, DateTime(1, 1, 1, 3, 4, 5),
              DateTimeKind::Unspecified},
         }) {
        const auto parsed = DateTime::TryParse(c.text, c.styles);
        // ASSERT and not EXPECT, because the lines below dereference the optional.
        ASSERT_TRUE(parsed.has_value()) << c.text;
        EXPECT_EQ(*parsed, c.value) << c.text;
        EXPECT_EQ(parsed->Kind(), c.kind) << c.text;
        EXPECT_EQ(DateTime::Parse(c.text, c.styles), c.value) << c.text;
    }
    EXPECT_EQ(DateTime::Parse("3 PM").Date(), DateTime::Today());
    EXPECT_EQ(DateTime::Parse("3 PM").Hour(), 15);

    // What the standard formats write reads back.
    const DateTime written = DateTime(2009, 6, 15, 13, 45, 30, DateTimeKind::Utc).AddTicks(1'234'567);
    for (const char* format : {"o", "s", "G", "F", "R", "u"}) {
        // RoundtripKind stops the forms that end in Z or GMT from being moved to local time, which
        // would add two hours in June. Fractions are not compared, since of these formats only "o"
        // writes them.
        const DateTime read = DateTime::Parse(written.ToString(format), DateTimeStyles::RoundtripKind);
        EXPECT_EQ(read.Date(), written.Date()) << format;
        EXPECT_EQ(read.Hour(), written.Hour()) << format;
        EXPECT_EQ(read.Second(), written.Second()) << format;
    }
    // The 7 extra ticks are the last of the seven decimals, so equality proves that "o" loses
    // nothing. The offset it writes leads back to the same local time under the same zone.
    const DateTime local = Local(2021, 7, 1, 12, 0, 0).AddTicks(7);
    EXPECT_EQ(DateTime::Parse(local.ToString("o")), local);
    EXPECT_EQ(DateTime::Parse(local.ToString("o")).Kind(), DateTimeKind::Local);
}

// The rows are near misses of accepted forms. A "T" must be followed by a time and a decimal point
// by a digit, a year needs two or four digits here and not three, and 13/01/2020 is refused
// instead of being retried with the day first. 2 January 2020 was a Thursday, so the wrong weekday
// fails the whole text.
TEST(DateTimeTest, ParseRejectsWhatIsNotADate) {
    for (const char* text :
         {"", "   ", "abc", "2020-01-02T", "2020-01-02T25:00", "2020-02-30", "2020-13-01", "13/01/2020",
          "2020-01-02 03:04:05 +15:00", "Friday, 02 January 2020", "2020-01-02x", "1/2/2020 13:00 PM",
          "10:61", "03:04:05.", "Smarch 3, 2020", "202-01-02", "2020--01-02"}) {
        EXPECT_THROW(DateTime::Parse(text), base::FormatError) << text;
        EXPECT_EQ(DateTime::TryParse(text), std::nullopt) << text;
    }
    try {
        DateTime::Parse("nonsense");
        ADD_FAILURE();
    } catch (const base::FormatError& error) {
        // The message is fixed and does not repeat the text that failed, so a caller who wants it
        // in a log has to add it.
        EXPECT_STREQ(error.what(), "String was not recognized as a valid DateTime.");
    }
}

}  // namespace
}  // namespace qzr::core
