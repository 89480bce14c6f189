/*
 * Does calendar, clock and time zone arithmetic on one 64-bit word: a count of 100-nanosecond
 * ticks since 0001-01-01 00:00 in the low bits and the kind above them. Dates become ticks through
 * a day count and come back through ToCivil, and the additions carry the kind bits along.
 * Conversions between UTC and local time ask the system's time zone for offsets, and a separate
 * kind marks the earlier pass of a repeated local time. The binary, OLE Automation and Unix forms
 * are computed from the same ticks, each with its own range checks.
 */
#include "core/time/DateTime.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <ctime>
#include <optional>

#include "base/Errors.h"
#include "core/time/DateTimeDetail.h"

namespace qzr::core {

namespace detail {

constexpr std::int64_t kTicksPerMillisecond = TimeSpan::TicksPerMillisecond;
constexpr std::int64_t kMillisPerDay = 86'400'000;

constexpr int kDaysPerYear = 365;
// The cycle lengths follow the Gregorian leap rule: 4 years have one leap day (1461 days), a
// century drops one (36524) and 400 years win one back (146097).
constexpr int kDaysPer4Years = kDaysPerYear * 4 + 1;
constexpr int kDaysPer100Years = kDaysPer4Years * 25 - 1;
constexpr int kDaysPer400Years = kDaysPer100Years * 4 + 1;
// Gives 693593, the days from 0001-01-01 to 1899-12-30.
constexpr std::int64_t kDaysTo1899 = kDaysPer400Years * 4 + kDaysPer100Years * 3 - 367;
constexpr std::int64_t kDaysTo10000 = static_cast<std::int64_t>(kDaysPer400Years) * 25 - 366;
constexpr std::int64_t kMaxMillis = kDaysTo10000 * kMillisPerDay;
// 1970-01-01 is day 719162, and this is that many days in ticks.
constexpr std::int64_t kUnixEpochTicks = 621'355'968'000'000'000;

// The OLE Automation epoch 1899-12-30 and the earliest date it can hold, 0100-01-01.
constexpr std::int64_t kDoubleDateOffset = kDaysTo1899 * kTicksPerDay;
// 0100-01-01 is day 36159: 99 years of 365 days plus 24 leap days.
constexpr std::int64_t kOADateMinAsTicks = (kDaysPer100Years - kDaysPerYear) * kTicksPerDay;
// Both limits are exclusive. 0100-01-01 is -657434, and its times of day run on towards -657435,
// because the fraction of a negative date counts forward.
constexpr double kOADateMinAsDouble = -657435.0;
constexpr double kOADateMaxAsDouble = 2958466.0;

// Negative binary-form ticks of local times are kept just below 2^62.
constexpr std::int64_t kTicksCeiling = 0x4000'0000'0000'0000;

// Days before each month, with the length of the year as a last entry. For a month m, entry m - 1
// is its first day counted from zero, and entry m minus entry m - 1 is its length.
constexpr int kDaysToMonth365[] = {0, 31, 59, 90, 120, 151, 181, 212, 243, 273, 304, 334, 365};
constexpr int kDaysToMonth366[] = {0, 31, 60, 91, 121, 152, 182, 213, 244, 274, 305, 335, 366};

constexpr const char* kDateArithmetic =
    "The added or subtracted value results in an un-representable DateTime.";
constexpr const char* kBadTicks =
    "Ticks must be between DateTime.MinValue.Ticks and DateTime.MaxValue.Ticks.";
constexpr const char* kBadBinaryData =
    "The binary data must result in a DateTime with ticks between DateTime.MinValue.Ticks and "
    "DateTime.MaxValue.Ticks.";

bool IsLeap(int year) {
    return year % 4 == 0 && (year % 100 != 0 || year % 400 == 0);
}

// C++ division cuts towards zero, which would move instants before an epoch to the wrong second:
// -1 / 10000000 is 0, but the second that contains it is -1.
std::int64_t FloorDiv(std::int64_t a, std::int64_t b) {
    std::int64_t q = a / b;
    if ((a % b != 0) && ((a < 0) != (b < 0))) {
        --q;
    }
    return q;
}

std::optional<std::int64_t> TryDateToTicks(int year, int month, int day) {
    if (year < 1 || year > 9999 || month < 1 || month > 12) {
        return std::nullopt;
    }
    const int* days = IsLeap(year) ? kDaysToMonth366 : kDaysToMonth365;
    // The month was checked above, so both table reads stay inside the array.
    if (day < 1 || day > days[month] - days[month - 1]) {
        return std::nullopt;
    }
    const std::int64_t y = year - 1;
    // Counts the whole years before this one with their leap days, then the days within the year.
    // For 1970-01-01, y is 1969 and 718685 + 492 - 19 + 4 gives day 719162.
    const std::int64_t n = y * 365 + y / 4 - y / 100 + y / 400 + days[month - 1] + day - 1;
    return n * kTicksPerDay;
}

std::optional<std::int64_t> TryTimeToTicks(int hour, int minute, int second) {
    // Second 60 is refused, so a leap second cannot be represented.
    if (hour < 0 || hour >= 24 || minute < 0 || minute >= 60 || second < 0 || second >= 60) {
        return std::nullopt;
    }
    return (static_cast<std::int64_t>(hour) * 3600 + minute * 60 + second) * kTicksPerSecond;
}

std::int64_t DateToTicks(int year, int month, int day) {
    if (const auto ticks = TryDateToTicks(year, month, day)) {
        return *ticks;
    }
    throw base::ArgumentOutOfRangeError(
        "Year, Month, and Day parameters describe an un-representable DateTime.");
}

std::int64_t TimeToTicks(int hour, int minute, int second) {
    if (const auto ticks = TryTimeToTicks(hour, minute, second)) {
        return *ticks;
    }
    throw base::ArgumentOutOfRangeError(
        "Hour, Minute, and Second parameters describe an un-representable DateTime.");
}

// Takes the largest cycles out of the day number first and leaves the day within the year in n.
// Expects ticks that are not negative, since the divisions would cut towards zero.
CivilDate ToCivil(std::int64_t ticks) {
    int n = static_cast<int>(ticks / kTicksPerDay);
    const int y400 = n / kDaysPer400Years;
    n -= y400 * kDaysPer400Years;
    int y100 = n / kDaysPer100Years;
    // The last day of a 400-year cycle belongs to its fourth century.
    if (y100 == 4) {
        y100 = 3;
    }
    n -= y100 * kDaysPer100Years;
    const int y4 = n / kDaysPer4Years;
    n -= y4 * kDaysPer4Years;
    int y1 = n / kDaysPerYear;
    // The last day of a leap year is day 1460 of its 4-year cycle, and 1460 / 365 is 4. It belongs
    // to the fourth year, whose index is 3.
    if (y1 == 4) {
        y1 = 3;
    }
    n -= y1 * kDaysPerYear;
    const int year = y400 * 400 + y100 * 100 + y4 * 4 + y1 + 1;
    // The fourth year of a cycle is a leap year, except in the last cycle of a century (y4 is 24),
    // unless that century ends the 400 years. So 1900, with y100 at 2, is not a leap year, but
    // 2000 is.
    const bool leap = y1 == 3 && (y4 != 24 || y100 == 3);
    const int* days = leap ? kDaysToMonth366 : kDaysToMonth365;
    // Dividing by 32 gives a first guess that is never too late, because no month is longer than
    // 31 days; the loop moves it forward. Day 59 of a common year starts at month 2 and ends at
    // month 3, the first of March.
    int month = (n >> 5) + 1;
    while (n >= days[month]) {
        ++month;
    }
    return {year, month, n - days[month - 1] + 1, n + 1};
}

void CheckKind(DateTimeKind kind) {
    if (kind != DateTimeKind::Unspecified && kind != DateTimeKind::Utc && kind != DateTimeKind::Local) {
        throw base::ArgumentError("Invalid DateTimeKind value.");
    }
}

// ---- Local time zone ----

// The system time zone's offset from UTC at a UTC instant.
std::int64_t OffsetAtUtc(std::int64_t utcTicks) {
    const std::time_t seconds =
        static_cast<std::time_t>(FloorDiv(utcTicks - kUnixEpochTicks, kTicksPerSecond));
    std::tm local{};
    if (localtime_r(&seconds, &local) == nullptr) {
        // When the system cannot convert the instant, the local time is treated as UTC.
        return 0;
    }
    return static_cast<std::int64_t>(local.tm_gmtoff) * kTicksPerSecond;
}

// The offsets that can apply to a local clock time: those in force at the UTC instants that could
// show that clock time. More than one means the clock time is repeated; none means clocks skipped it.
struct LocalCandidates {
    // There are six probes, two for each of three shifts, so the array cannot overflow.
    std::int64_t valid[6];
    int validCount = 0;
    std::int64_t largest = 0;
};

// Collects offsets in force around the clock time, reading it as if it were UTC and also a day
// before and after. It then keeps each offset that confirms itself, meaning that the instant it
// leads to really has that offset.
LocalCandidates CandidatesForLocal(std::int64_t localTicks) {
    std::int64_t probes[6];
    int probeCount = 0;
    for (std::int64_t shift : {-kTicksPerDay, std::int64_t{0}, kTicksPerDay}) {
        const std::int64_t offset = OffsetAtUtc(localTicks + shift);
        probes[probeCount++] = offset;
        probes[probeCount++] = OffsetAtUtc(localTicks - offset);
    }
    LocalCandidates result;
    result.largest = probes[0];
    for (int i = 0; i < probeCount; ++i) {
        const std::int64_t offset = probes[i];
        result.largest = std::max(result.largest, offset);
        bool seen = false;
        for (int j = 0; j < result.validCount; ++j) {
            seen = seen || result.valid[j] == offset;
        }
        // Take a zone that goes from +1 to +2 hours at 01:00 UTC. For 02:30, +1 leads to 01:30
        // UTC, where +2 holds, and +2 leads to 00:30 UTC, where +1 holds, so neither is kept. When
        // the zone goes back at 01:00 UTC, both are kept.
        if (!seen && OffsetAtUtc(localTicks - offset) == offset) {
            result.valid[result.validCount++] = offset;
        }
    }
    return result;
}

// The offset from UTC of a local clock time. A repeated time is taken in its later occurrence
// (standard time) unless `earlierOccurrence`; a skipped time uses the offset after the change.
std::int64_t OffsetForLocal(std::int64_t localTicks, bool earlierOccurrence) {
    const LocalCandidates candidates = CandidatesForLocal(localTicks);
    if (candidates.validCount == 0) {
        // Clocks that skip a time have moved forward, so the offset after the change is the larger
        // one.
        return candidates.largest;
    }
    std::int64_t chosen = candidates.valid[0];
    for (int i = 1; i < candidates.validCount; ++i) {
        const std::int64_t offset = candidates.valid[i];
        // A larger offset means an earlier instant. For a repeated 02:30 with offsets +2 and +1,
        // the maximum gives 00:30 UTC and the minimum 01:30 UTC.
        chosen = earlierOccurrence ? std::max(chosen, offset) : std::min(chosen, offset);
    }
    return chosen;
}

LocalFromUtc ToLocalClock(std::int64_t utcTicks) {
    const std::int64_t offset = OffsetAtUtc(utcTicks);
    const LocalCandidates candidates = CandidatesForLocal(utcTicks + offset);
    bool earlier = false;
    if (candidates.validCount > 1) {
        earlier = true;
        // The instant is the earlier pass when no other valid offset is larger than its own.
        // OffsetForLocal later picks the maximum for such a value and so returns to this instant.
        for (int i = 0; i < candidates.validCount; ++i) {
            earlier = earlier && candidates.valid[i] <= offset;
        }
    }
    return {offset, earlier};
}

// The offset from UTC that the value's clock time has: zero for UTC, the local zone's otherwise.
std::int64_t LocalUtcOffset(DateTime value) {
    const std::uint64_t kind = DateTimeAccess::KindBits(value);
    if (kind == kKindUtc) {
        return OffsetAtUtc(value.Ticks());
    }
    return OffsetForLocal(value.Ticks(), kind == kKindLocalAmbiguousDst);
}

std::int64_t Clamp(std::int64_t ticks) {
    return std::min(std::max(ticks, DateTime::MinTicks), DateTime::MaxTicks);
}

}  // namespace detail

using namespace detail;

DateTime::DateTime(std::int64_t ticks, DateTimeKind kind) {
    // Has to be checked before the word is put together: ticks outside the range could spill into
    // the kind bits.
    if (ticks < MinTicks || ticks > MaxTicks) {
        throw base::ArgumentOutOfRangeError(kBadTicks);
    }
    CheckKind(kind);
    _dateData = static_cast<std::uint64_t>(ticks) | (static_cast<std::uint64_t>(kind) << kKindShift);
}

// The kind bits stay zero, which Kind reads as Unspecified.
DateTime::DateTime(int year, int month, int day)
    : _dateData(static_cast<std::uint64_t>(DateToTicks(year, month, day))) {}

DateTime::DateTime(int year, int month, int day, int hour, int minute, int second, DateTimeKind kind) {
    CheckKind(kind);
    // The time part is less than a day, so adding it cannot run into the next date.
    const std::int64_t ticks = DateToTicks(year, month, day) + TimeToTicks(hour, minute, second);
    _dateData = static_cast<std::uint64_t>(ticks) | (static_cast<std::uint64_t>(kind) << kKindShift);
}

DateTime::DateTime(int year, int month, int day, int hour, int minute, int second, int millisecond,
                   DateTimeKind kind) {
    if (millisecond < 0 || millisecond >= 1000) {
        throw base::ArgumentOutOfRangeError("Valid values are between 0 and 999, inclusive.");
    }
    CheckKind(kind);
    const std::int64_t ticks = DateToTicks(year, month, day) + TimeToTicks(hour, minute, second) +
                               millisecond * kTicksPerMillisecond;
    _dateData = static_cast<std::uint64_t>(ticks) | (static_cast<std::uint64_t>(kind) << kKindShift);
}

DateTime DateTime::UtcNow() {
    const auto sinceEpoch = std::chrono::system_clock::now().time_since_epoch();
    const auto ticks =
        std::chrono::duration_cast<std::chrono::duration<std::int64_t, std::ratio<1, 10'000'000>>>(sinceEpoch)
            .count();
    // The system clock is clamped and not refused, so that reading it does not throw for a date
    // outside the range.
    return FromParts(Clamp(kUnixEpochTicks + ticks), kKindUtc);
}

DateTime DateTime::Now() {
    return UtcNow().ToLocalTime();
}

DateTime DateTime::Today() {
    return Now().Date();
}

bool DateTime::IsLeapYear(int year) {
    if (year < 1 || year > 9999) {
        throw base::ArgumentOutOfRangeError("Year must be between 1 and 9999.");
    }
    return IsLeap(year);
}

int DateTime::DaysInMonth(int year, int month) {
    // The month is checked here because it indexes the table; the year is checked by IsLeapYear,
    // which throws for it.
    if (month < 1 || month > 12) {
        throw base::ArgumentOutOfRangeError("Month must be between one and twelve.");
    }
    const int* days = IsLeapYear(year) ? kDaysToMonth366 : kDaysToMonth365;
    return days[month] - days[month - 1];
}

// Relabels the clock reading without converting it: 12:00 stays 12:00 and only the meaning
// changes.
DateTime DateTime::SpecifyKind(DateTime value, DateTimeKind kind) {
    return DateTime(value.Ticks(), kind);
}

DateTimeKind DateTime::Kind() const {
    switch (KindBits()) {
        case 0:
            return DateTimeKind::Unspecified;
        case kKindUtc:
            return DateTimeKind::Utc;
        // Covers both local forms, so the mark for a repeated time does not show in the public
        // kind.
        default:
            return DateTimeKind::Local;
    }
}

DateTime DateTime::Date() const {
    const std::int64_t ticks = Ticks();
    // Keeps the raw kind bits, so midnight of a local value is still local.
    return FromParts(ticks - ticks % kTicksPerDay, KindBits());
}

int DateTime::Year() const {
    return ToCivil(Ticks()).year;
}
int DateTime::Month() const {
    return ToCivil(Ticks()).month;
}
int DateTime::Day() const {
    return ToCivil(Ticks()).day;
}
int DateTime::DayOfYear() const {
    return ToCivil(Ticks()).dayOfYear;
}

core::DayOfWeek DateTime::DayOfWeek() const {
    // Day 0, 0001-01-01, was a Monday and gives 1, so the enumeration has to count from Sunday as
    // 0. Day 719162, 1970-01-01, gives 719163 % 7 = 4, a Thursday.
    return static_cast<core::DayOfWeek>((Ticks() / kTicksPerDay + 1) % 7);
}

DateTime DateTime::AddTicks(std::int64_t value) const {
    const std::int64_t ticks = Ticks();
    // Compares with the room left on each side. Adding first could overflow the signed integer
    // when the value is very large.
    if (value > MaxTicks - ticks || value < MinTicks - ticks) {
        throw base::ArgumentOutOfRangeError(kDateArithmetic);
    }
    return FromParts(ticks + value, KindBits());
}

DateTime DateTime::Add(TimeSpan value) const {
    return AddTicks(value.Ticks());
}

DateTime DateTime::Subtract(TimeSpan value) const {
    const std::int64_t ticks = Ticks();
    const std::int64_t delta = value.Ticks();
    // Does not call AddTicks with the negated value, because the most negative int64 has no
    // positive counterpart. The first test finds results below the minimum, the second those above
    // the maximum.
    if (ticks - MinTicks < delta || ticks - MaxTicks > delta) {
        throw base::ArgumentOutOfRangeError(kDateArithmetic);
    }
    return FromParts(ticks - delta, KindBits());
}

namespace {

DateTime AddScaled(const DateTime& value, double amount, double millisPerUnit) {
    // Rounds to whole milliseconds, halves away from zero, because the cast below cuts off the
    // fraction: 1.5 ms becomes 2.0 and gives 2, while 0.4 ms becomes 0.9 and adds nothing.
    const double millis = amount * millisPerUnit + (amount >= 0 ? 0.5 : -0.5);
    // Also rejects NaN.
    if (!(millis > -static_cast<double>(kMaxMillis) && millis < static_cast<double>(kMaxMillis))) {
        throw base::ArgumentOutOfRangeError("Value to add was out of range.");
    }
    // The check above only keeps the cast and the multiplication within their limits; AddTicks
    // decides whether the resulting date exists.
    return value.AddTicks(static_cast<std::int64_t>(millis) * kTicksPerMillisecond);
}

}  // namespace

DateTime DateTime::AddMilliseconds(double value) const {
    return AddScaled(*this, value, 1.0);
}
DateTime DateTime::AddSeconds(double value) const {
    return AddScaled(*this, value, 1000.0);
}
DateTime DateTime::AddMinutes(double value) const {
    return AddScaled(*this, value, 60'000.0);
}
DateTime DateTime::AddHours(double value) const {
    return AddScaled(*this, value, 3'600'000.0);
}
DateTime DateTime::AddDays(double value) const {
    return AddScaled(*this, value, 86'400'000.0);
}

DateTime DateTime::AddMonths(int months) const {
    if (months < -120000 || months > 120000) {
        throw base::ArgumentOutOfRangeError("Months value must be between +/-120000.");
    }
    const CivilDate date = ToCivil(Ticks());
    int year = date.year;
    int month = date.month;
    // Months are counted from zero here, so i leaves 0 to 11 when the year changes. The limit on
    // the argument keeps the sum far from int overflow.
    const int i = month - 1 + months;
    if (i >= 0) {
        month = i % 12 + 1;
        year += i / 12;
    } else {
        // C++ remainders of negative numbers are negative, so this branch counts back from
        // December. March minus 3 months gives i = -1, which is month 12 and (-1 - 11) / 12 = -1
        // year. An i of -12 gives January of the previous year.
        month = 12 + (i + 1) % 12;
        year += (i - 11) / 12;
    }
    if (year < 1 || year > 9999) {
        throw base::ArgumentOutOfRangeError(kDateArithmetic);
    }
    // A day that the target month lacks becomes its last day: January 31 plus one month is
    // February 28 or 29. Adding a month back therefore need not return to the start.
    const int day = std::min(date.day, DaysInMonth(year, month));
    return FromParts(DateToTicks(year, month, day) + Ticks() % kTicksPerDay, KindBits());
}

DateTime DateTime::AddYears(int years) const {
    // The limit is the one of AddMonths divided by 12, so the product below is always accepted
    // there. February 29 plus one year becomes February 28.
    if (years < -10000 || years > 10000) {
        throw base::ArgumentOutOfRangeError("Years value must be between +/-10000.");
    }
    return AddMonths(years * 12);
}

DateTime DateTime::ToUniversalTime() const {
    if (KindBits() == kKindUtc) {
        return *this;
    }
    // An Unspecified value is taken as local time here, while ToLocalTime takes it as UTC. Such a
    // value is shifted by either call.
    const std::int64_t offset = OffsetForLocal(Ticks(), KindBits() == kKindLocalAmbiguousDst);
    return FromParts(Clamp(Ticks() - offset), kKindUtc);
}

DateTime DateTime::ToLocalTime() const {
    if (Kind() == DateTimeKind::Local) {
        return *this;
    }
    const LocalFromUtc local = ToLocalClock(Ticks());
    const std::int64_t ticks = Ticks() + local.offsetTicks;
    // A result beyond the first or last representable date is held at that limit and loses any
    // mark for a repeated time.
    if (ticks > MaxTicks || ticks < MinTicks) {
        return FromParts(Clamp(ticks), kKindLocal);
    }
    return FromParts(ticks, local.earlierOfRepeated ? kKindLocalAmbiguousDst : kKindLocal);
}

std::int64_t DateTime::ToBinary() const {
    // UTC and Unspecified values are stored as the word itself. A local value is stored as its UTC
    // instant, so that it names the same moment when read in another time zone.
    if (Kind() != DateTimeKind::Local) {
        return static_cast<std::int64_t>(_dateData);
    }
    // The UTC instant may lie just outside the range; below zero it wraps to just under 2^62.
    std::int64_t stored = Ticks() - LocalUtcOffset(*this);
    if (stored < 0) {
        stored += kTicksCeiling;
    }
    return static_cast<std::int64_t>(static_cast<std::uint64_t>(stored) | (kKindLocal << kKindShift));
}

DateTime DateTime::FromBinary(std::int64_t dateData) {
    const auto bits = static_cast<std::uint64_t>(dateData);
    std::int64_t ticks = static_cast<std::int64_t>(bits & kTicksMask);
    if ((bits >> kKindShift & kKindLocal) == 0) {
        if (ticks < MinTicks || ticks > MaxTicks) {
            throw base::ArgumentError(kBadBinaryData);
        }
        return DateTime(bits, RawTag{});
    }
    // Undoes the wrap of ToBinary. With an offset of +2 hours, a local 01:00 on the first day is
    // stored as 2^62 minus one hour; this makes it -1 hour, and adding the offset gives 01:00
    // again.
    if (ticks > kTicksCeiling - kTicksPerDay) {
        ticks -= kTicksCeiling;
    }
    bool earlier = false;
    std::int64_t offset = 0;
    // An instant outside the range cannot be looked up as a date, so the offset at the nearest
    // limit is used.
    if (ticks < MinTicks) {
        offset = OffsetForLocal(MinTicks, false);
    } else if (ticks > MaxTicks) {
        offset = OffsetForLocal(MaxTicks, false);
    } else {
        // The stored form does not say which pass of a repeated time was meant; the mark is worked
        // out again from the UTC instant.
        const LocalFromUtc local = ToLocalClock(ticks);
        offset = local.offsetTicks;
        earlier = local.earlierOfRepeated;
    }
    ticks += offset;
    // A time of day on the first day may wrap below zero; keep it a time of day.
    if (ticks < 0) {
        ticks += kTicksPerDay;
    }
    if (ticks < MinTicks || ticks > MaxTicks) {
        throw base::ArgumentError(kBadBinaryData);
    }
    return FromParts(ticks, earlier ? kKindLocalAmbiguousDst : kKindLocal);
}

double DateTime::ToOADate() const {
    std::int64_t value = Ticks();
    // The default value maps to zero, the same number as midnight of 1899-12-30.
    if (value == 0) {
        return 0.0;
    }
    // A bare time of day (on 0001-01-01) is taken as on the OLE Automation epoch.
    if (value < kTicksPerDay) {
        value += kDoubleDateOffset;
    }
    if (value < kOADateMinAsTicks) {
        throw base::OverflowError("Not a legal OleAut date.");
    }
    std::int64_t millis = (value - kDoubleDateOffset) / kTicksPerMillisecond;
    if (millis < 0) {
        // Before the epoch the whole days are negative but the time of day still counts forward.
        const std::int64_t fraction = millis % kMillisPerDay;
        if (fraction != 0) {
            // For 1899-12-29 18:00, millis is -21600000, a quarter of a day before the epoch.
            // Taking off 2 * 64800000 gives -151200000, which is -1.75: day -1 and 0.75 of a day
            // forward.
            millis -= (kMillisPerDay + fraction) * 2;
        }
    }
    return static_cast<double>(millis) / kMillisPerDay;
}

DateTime DateTime::FromOADate(double value) {
    // The negated comparisons also refuse NaN, for which a plain test against the limits would be
    // false.
    if (!(value < kOADateMaxAsDouble) || !(value > kOADateMinAsDouble)) {
        throw base::ArgumentError("Not a legal OleAut date.");
    }
    // Rounds to the nearest millisecond, since day fractions are seldom exact in a double.
    std::int64_t millis = static_cast<std::int64_t>(value * kMillisPerDay + (value >= 0 ? 0.5 : -0.5));
    if (millis < 0) {
        // The remainder is negative here, so taking it off twice turns the time of day forward.
        // -1.75 is -151200000 with remainder -64800000 and becomes -21600000, or 18:00 on
        // 1899-12-29. Both -0.25 and 0.25 give 06:00 on the epoch day.
        millis -= (millis % kMillisPerDay) * 2;
    }
    millis += kDoubleDateOffset / kTicksPerMillisecond;
    if (millis < 0 || millis >= kMaxMillis) {
        throw base::ArgumentError("OleAut date did not convert to a DateTime correctly.");
    }
    return DateTime(millis * kTicksPerMillisecond, DateTimeKind::Unspecified);
}

DateTime DateTime::FromUnixTimeSeconds(std::int64_t seconds) {
    constexpr std::int64_t kMin = -kUnixEpochTicks / kTicksPerSecond;
    constexpr std::int64_t kMax = (MaxTicks - kUnixEpochTicks) / kTicksPerSecond;
    // Checked before the multiplication, which could overflow for large arguments.
    if (seconds < kMin || seconds > kMax) {
        throw base::ArgumentOutOfRangeError(
            "Valid values are between -62135596800 and 253402300799, inclusive.");
    }
    return FromParts(kUnixEpochTicks + seconds * kTicksPerSecond, kKindUtc);
}

DateTime DateTime::FromUnixTimeMilliseconds(std::int64_t milliseconds) {
    constexpr std::int64_t kMin = -kUnixEpochTicks / kTicksPerMillisecond;
    constexpr std::int64_t kMax = (MaxTicks - kUnixEpochTicks) / kTicksPerMillisecond;
    if (milliseconds < kMin || milliseconds > kMax) {
        throw base::ArgumentOutOfRangeError(
            "Valid values are between -62135596800000 and 253402300799999, inclusive.");
    }
    return FromParts(kUnixEpochTicks + milliseconds * kTicksPerMillisecond, kKindUtc);
}

std::int64_t DateTime::ToUnixTimeSeconds() const {
    // Divides before subtracting. Ticks are never negative, so the division rounds down, and half
    // a second before 1970 gives -1; subtracting first would cut towards zero and give 0.
    return ToUniversalTime().Ticks() / kTicksPerSecond - kUnixEpochTicks / kTicksPerSecond;
}

std::int64_t DateTime::ToUnixTimeMilliseconds() const {
    return ToUniversalTime().Ticks() / kTicksPerMillisecond - kUnixEpochTicks / kTicksPerMillisecond;
}

}  // namespace qzr::core
