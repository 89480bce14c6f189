#pragma once

#include <compare>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "core/time/TimeSpan.h"

namespace qzr::core {

enum class DateTimeKind { Unspecified = 0, Utc = 1, Local = 2 };

enum class DayOfWeek { Sunday = 0, Monday, Tuesday, Wednesday, Thursday, Friday, Saturday };

// How text is read into a date and time. The numbers are those stored settings and callers pass on.
enum class DateTimeStyles : std::uint32_t {
    None = 0,
    AllowLeadingWhite = 1,
    AllowTrailingWhite = 2,
    AllowInnerWhite = 4,
    AllowWhiteSpaces = 7,
    // A text with only a time of day is on 0001-01-01 instead of today.
    NoCurrentDateDefault = 8,
    // The result is in UTC (kind Utc), converted from the zone the text gives or assumes.
    AdjustToUniversal = 16,
    // A text without a zone is local time (kind Local unless AdjustToUniversal is also given).
    AssumeLocal = 32,
    // A text without a zone is UTC (converted to local time unless AdjustToUniversal is also given).
    AssumeUniversal = 64,
    // A text ending in "Z" stays UTC (kind Utc) instead of being converted to local time.
    RoundtripKind = 128,
};

constexpr DateTimeStyles operator|(DateTimeStyles a, DateTimeStyles b) {
    return static_cast<DateTimeStyles>(static_cast<std::uint32_t>(a) | static_cast<std::uint32_t>(b));
}
constexpr DateTimeStyles operator&(DateTimeStyles a, DateTimeStyles b) {
    return static_cast<DateTimeStyles>(static_cast<std::uint32_t>(a) & static_cast<std::uint32_t>(b));
}

// A date and time of the proleptic Gregorian calendar as a count of 100-nanosecond ticks since
// 0001-01-01 00:00, from 0001-01-01 to 9999-12-31 23:59:59.9999999, with a kind that says whether it is
// UTC, local time or unspecified. Local time is the system time zone as the C library sees it.
// Comparisons and differences look at the ticks only, never at the kind.
class DateTime {
public:
    static constexpr std::int64_t MinTicks = 0;
    static constexpr std::int64_t MaxTicks = 3'155'378'975'999'999'999;

    static const DateTime MinValue;
    static const DateTime MaxValue;
    // 1970-01-01 00:00 UTC.
    static const DateTime UnixEpoch;

    // MinValue, unspecified kind.
    constexpr DateTime() = default;
    // Ticks outside MinTicks..MaxTicks are an ArgumentOutOfRangeError, a kind that is none of the three
    // an ArgumentError.
    explicit DateTime(std::int64_t ticks, DateTimeKind kind = DateTimeKind::Unspecified);
    // An impossible date or time of day is an ArgumentOutOfRangeError.
    DateTime(int year, int month, int day);
    DateTime(int year, int month, int day, int hour, int minute, int second,
             DateTimeKind kind = DateTimeKind::Unspecified);
    DateTime(int year, int month, int day, int hour, int minute, int second, int millisecond,
             DateTimeKind kind = DateTimeKind::Unspecified);

    // The current time in local time (kind Local) or UTC (kind Utc); Today is the local date at midnight.
    static DateTime Now();
    static DateTime UtcNow();
    static DateTime Today();

    static bool IsLeapYear(int year);
    static int DaysInMonth(int year, int month);
    // The same ticks with another kind; no conversion.
    static DateTime SpecifyKind(DateTime value, DateTimeKind kind);

    std::int64_t Ticks() const { return static_cast<std::int64_t>(_dateData & kTicksMask); }
    DateTimeKind Kind() const;
    // Midnight of the same day, same kind.
    DateTime Date() const;
    TimeSpan TimeOfDay() const { return TimeSpan(Ticks() % TimeSpan::TicksPerDay); }
    int Year() const;
    int Month() const;
    int Day() const;
    int Hour() const { return static_cast<int>(Ticks() / TimeSpan::TicksPerHour % 24); }
    int Minute() const { return static_cast<int>(Ticks() / TimeSpan::TicksPerMinute % 60); }
    int Second() const { return static_cast<int>(Ticks() / TimeSpan::TicksPerSecond % 60); }
    int Millisecond() const { return static_cast<int>(Ticks() / TimeSpan::TicksPerMillisecond % 1000); }
    core::DayOfWeek DayOfWeek() const;
    // 1 to 366.
    int DayOfYear() const;

    // All keep the kind. A result outside the range is an ArgumentOutOfRangeError. Fractional amounts
    // are rounded to whole milliseconds, halves away from zero.
    DateTime Add(TimeSpan value) const;
    DateTime AddTicks(std::int64_t value) const;
    DateTime AddMilliseconds(double value) const;
    DateTime AddSeconds(double value) const;
    DateTime AddMinutes(double value) const;
    DateTime AddHours(double value) const;
    DateTime AddDays(double value) const;
    // The day is cut to the last day of the resulting month (31 March plus one month is 30 April).
    DateTime AddMonths(int months) const;
    DateTime AddYears(int years) const;
    DateTime Subtract(TimeSpan value) const;
    TimeSpan Subtract(DateTime other) const { return TimeSpan(Ticks() - other.Ticks()); }

    // Unspecified times count as local time in ToUniversalTime and as UTC in ToLocalTime; a result
    // beyond the range is cut to MinValue or MaxValue. An ambiguous local time (the repeated hour when
    // clocks go back) is taken as standard time unless it came from converting a UTC time in the
    // earlier of the two hours.
    DateTime ToUniversalTime() const;
    DateTime ToLocalTime() const;

    // The 64-bit binary form: ticks in bits 0-61 and the kind in bits 62-63 (1 UTC, 2 local). A local
    // time is stored as the ticks of the same instant in UTC, and FromBinary turns it into the reading
    // machine's local time. Ticks beyond the range are an ArgumentError.
    std::int64_t ToBinary() const;
    static DateTime FromBinary(std::int64_t dateData);

    // The OLE Automation date: days since 1899-12-30 00:00 with the time of day as the fraction, which
    // for days before that date counts forward from the negative whole day (-1.25 is 1899-12-29 06:00).
    // Values are whole milliseconds. ToOADate of a time before 0100-01-01 is an OverflowError (a bare
    // time of day on 0001-01-01 counts as on 1899-12-30); FromOADate of a value outside
    // -657435..2958466 (exclusive) an ArgumentError. The kind is not converted.
    double ToOADate() const;
    static DateTime FromOADate(double value);

    // Seconds and milliseconds since 1970-01-01 00:00 UTC. The From* results are UTC; the To* methods
    // convert to UTC first and round towards the earlier whole unit.
    static DateTime FromUnixTimeSeconds(std::int64_t seconds);
    static DateTime FromUnixTimeMilliseconds(std::int64_t milliseconds);
    std::int64_t ToUnixTimeSeconds() const;
    std::int64_t ToUnixTimeMilliseconds() const;

    // Invariant culture. Standard formats (one letter): "d" MM/dd/yyyy, "D" dddd, dd MMMM yyyy,
    // "f" dddd, dd MMMM yyyy HH:mm, "F" dddd, dd MMMM yyyy HH:mm:ss, "g" MM/dd/yyyy HH:mm,
    // "G" (also empty) MM/dd/yyyy HH:mm:ss, "M"/"m" MMMM dd, "o"/"O" yyyy-MM-ddTHH:mm:ss.fffffffK,
    // "r"/"R" ddd, dd MMM yyyy HH:mm:ss GMT (the value as it is), "s" yyyy-MM-ddTHH:mm:ss, "t" HH:mm,
    // "T" HH:mm:ss, "u" yyyy-MM-dd HH:mm:ssZ (the value as it is), "U" the "F" form of the value in UTC,
    // "Y"/"y" yyyy MMMM. Any other single letter is a FormatError. Longer texts are custom formats:
    // y..yyyyy, M..MMMM, d..dddd, h, hh, H, HH, m, mm, s, ss, f..fffffff, F..FFFFFFF (a '.' before an
    // empty F part is dropped), t, tt, g, z, zz, zzz, K, ':' and '/', quoted literals, '\' escapes and
    // '%' for a single-letter custom format; other characters are copied.
    std::string ToString(std::string_view format = {}) const;

    // Reads ISO 8601 (yyyy-MM-dd, optionally with 'T' or a space and HH:mm[:ss[.fraction]]), the
    // invariant M/d/yyyy form with an optional h:mm[:ss] [AM|PM] time, day-first and month-name forms
    // (dd MMM yyyy, MMMM dd, yyyy, with an optional leading day name), and a bare time of day (today's
    // date). A zone (Z, GMT, UTC or an offset +hh:mm) converts the result to local time unless the
    // styles say otherwise; without one the kind is unspecified. Parse raises FormatError for anything
    // else; TryParse gives nothing.
    static DateTime Parse(std::string_view text, DateTimeStyles styles = DateTimeStyles::None);
    static std::optional<DateTime> TryParse(std::string_view text,
                                            DateTimeStyles styles = DateTimeStyles::None);

    // The text must match the format exactly (the standard and custom formats of ToString; in a custom
    // format 'Z' and an unquoted "GMT" accept the zone "Z" or "GMT" as UTC, 'K' an optional zone, and
    // ".F.." an absent fraction). Fields not in the format default to today (date) and zero (time).
    static DateTime ParseExact(std::string_view text, std::string_view format,
                               DateTimeStyles styles = DateTimeStyles::None);
    static std::optional<DateTime> TryParseExact(std::string_view text, std::string_view format,
                                                 DateTimeStyles styles = DateTimeStyles::None);

    friend bool operator==(DateTime a, DateTime b) { return a.Ticks() == b.Ticks(); }
    friend std::strong_ordering operator<=>(DateTime a, DateTime b) { return a.Ticks() <=> b.Ticks(); }

    friend DateTime operator+(DateTime a, TimeSpan b) { return a.Add(b); }
    friend DateTime operator-(DateTime a, TimeSpan b) { return a.Subtract(b); }
    friend TimeSpan operator-(DateTime a, DateTime b) { return a.Subtract(b); }
    DateTime& operator+=(TimeSpan value) { return *this = Add(value); }
    DateTime& operator-=(TimeSpan value) { return *this = Subtract(value); }

private:
    static constexpr std::uint64_t kTicksMask = 0x3FFF'FFFF'FFFF'FFFFull;
    static constexpr std::uint64_t kKindShift = 62;
    // Kind bits 3: local time that falls in the earlier of the two repeated hours when clocks go back.
    static constexpr std::uint64_t kLocalAmbiguousDst = 3;

    struct RawTag {};
    constexpr DateTime(std::uint64_t dateData, RawTag) : _dateData(dateData) {}
    static DateTime FromParts(std::int64_t ticks, std::uint64_t kindBits) {
        return DateTime(static_cast<std::uint64_t>(ticks) | (kindBits << kKindShift), RawTag{});
    }
    std::uint64_t KindBits() const { return _dateData >> kKindShift; }
    friend struct DateTimeAccess;

    std::uint64_t _dateData = 0;
};

inline constexpr DateTime DateTime::MinValue{0, DateTime::RawTag{}};
inline constexpr DateTime DateTime::MaxValue{static_cast<std::uint64_t>(DateTime::MaxTicks),
                                             DateTime::RawTag{}};
inline constexpr DateTime DateTime::UnixEpoch{621'355'968'000'000'000ull | (1ull << 62), DateTime::RawTag{}};

}  // namespace qzr::core

template <>
struct std::hash<qzr::core::DateTime> {
    std::size_t operator()(qzr::core::DateTime value) const noexcept {
        return std::hash<std::int64_t>()(value.Ticks());
    }
};
