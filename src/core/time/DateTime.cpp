#include "core/time/DateTime.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <ctime>

#include "base/Ascii.h"
#include "base/Errors.h"

namespace qzr::core {

// Local time zone lookups and the raw bits, kept out of the header.
struct DateTimeAccess {
    static std::uint64_t KindBits(DateTime value) { return value.KindBits(); }
    static DateTime FromParts(std::int64_t ticks, std::uint64_t kindBits) {
        return DateTime::FromParts(ticks, kindBits);
    }
};

namespace {

constexpr std::int64_t kTicksPerDay = TimeSpan::TicksPerDay;
constexpr std::int64_t kTicksPerSecond = TimeSpan::TicksPerSecond;
constexpr std::int64_t kTicksPerMillisecond = TimeSpan::TicksPerMillisecond;
constexpr std::int64_t kMillisPerDay = 86'400'000;

constexpr int kDaysPerYear = 365;
constexpr int kDaysPer4Years = kDaysPerYear * 4 + 1;
constexpr int kDaysPer100Years = kDaysPer4Years * 25 - 1;
constexpr int kDaysPer400Years = kDaysPer100Years * 4 + 1;
constexpr std::int64_t kDaysTo1899 = kDaysPer400Years * 4 + kDaysPer100Years * 3 - 367;
constexpr std::int64_t kDaysTo10000 = static_cast<std::int64_t>(kDaysPer400Years) * 25 - 366;
constexpr std::int64_t kMaxMillis = kDaysTo10000 * kMillisPerDay;
constexpr std::int64_t kUnixEpochTicks = 621'355'968'000'000'000;

// The OLE Automation epoch 1899-12-30 and the earliest date it can hold, 0100-01-01.
constexpr std::int64_t kDoubleDateOffset = kDaysTo1899 * kTicksPerDay;
constexpr std::int64_t kOADateMinAsTicks = (kDaysPer100Years - kDaysPerYear) * kTicksPerDay;
constexpr double kOADateMinAsDouble = -657435.0;
constexpr double kOADateMaxAsDouble = 2958466.0;

// Negative binary-form ticks of local times are kept just below 2^62.
constexpr std::int64_t kTicksCeiling = 0x4000'0000'0000'0000;

constexpr std::uint64_t kKindUtc = 1;
constexpr std::uint64_t kKindLocal = 2;
constexpr std::uint64_t kKindLocalAmbiguousDst = 3;

constexpr int kDaysToMonth365[] = {0, 31, 59, 90, 120, 151, 181, 212, 243, 273, 304, 334, 365};
constexpr int kDaysToMonth366[] = {0, 31, 60, 91, 121, 152, 182, 213, 244, 274, 305, 335, 366};

constexpr const char* kDateArithmetic =
    "The added or subtracted value results in an un-representable DateTime.";
constexpr const char* kBadTicks =
    "Ticks must be between DateTime.MinValue.Ticks and DateTime.MaxValue.Ticks.";
constexpr const char* kBadBinaryData =
    "The binary data must result in a DateTime with ticks between DateTime.MinValue.Ticks and "
    "DateTime.MaxValue.Ticks.";
constexpr const char* kBadFormat = "Input string was not in a correct format.";
constexpr const char* kBadDateTime = "String was not recognized as a valid DateTime.";

bool IsLeap(int year) {
    return year % 4 == 0 && (year % 100 != 0 || year % 400 == 0);
}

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
    if (day < 1 || day > days[month] - days[month - 1]) {
        return std::nullopt;
    }
    const std::int64_t y = year - 1;
    const std::int64_t n = y * 365 + y / 4 - y / 100 + y / 400 + days[month - 1] + day - 1;
    return n * kTicksPerDay;
}

std::optional<std::int64_t> TryTimeToTicks(int hour, int minute, int second) {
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

struct CivilDate {
    int year;
    int month;
    int day;
    int dayOfYear;
};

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
    if (y1 == 4) {
        y1 = 3;
    }
    n -= y1 * kDaysPerYear;
    const int year = y400 * 400 + y100 * 100 + y4 * 4 + y1 + 1;
    const bool leap = y1 == 3 && (y4 != 24 || y100 == 3);
    const int* days = leap ? kDaysToMonth366 : kDaysToMonth365;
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
        return 0;
    }
    return static_cast<std::int64_t>(local.tm_gmtoff) * kTicksPerSecond;
}

// The offsets that can apply to a local clock time: those in force at the UTC instants that could
// show that clock time. More than one means the clock time is repeated; none means clocks skipped it.
struct LocalCandidates {
    std::int64_t valid[6];
    int validCount = 0;
    std::int64_t largest = 0;
};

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
        return candidates.largest;
    }
    std::int64_t chosen = candidates.valid[0];
    for (int i = 1; i < candidates.validCount; ++i) {
        const std::int64_t offset = candidates.valid[i];
        chosen = earlierOccurrence ? std::max(chosen, offset) : std::min(chosen, offset);
    }
    return chosen;
}

// A UTC instant as local clock ticks, and whether that clock time is the earlier of two.
struct LocalFromUtc {
    std::int64_t offsetTicks;
    bool earlierOfRepeated;
};

LocalFromUtc ToLocalClock(std::int64_t utcTicks) {
    const std::int64_t offset = OffsetAtUtc(utcTicks);
    const LocalCandidates candidates = CandidatesForLocal(utcTicks + offset);
    bool earlier = false;
    if (candidates.validCount > 1) {
        earlier = true;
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

}  // namespace

DateTime::DateTime(std::int64_t ticks, DateTimeKind kind) {
    if (ticks < MinTicks || ticks > MaxTicks) {
        throw base::ArgumentOutOfRangeError(kBadTicks);
    }
    CheckKind(kind);
    _dateData = static_cast<std::uint64_t>(ticks) | (static_cast<std::uint64_t>(kind) << kKindShift);
}

DateTime::DateTime(int year, int month, int day)
    : _dateData(static_cast<std::uint64_t>(DateToTicks(year, month, day))) {}

DateTime::DateTime(int year, int month, int day, int hour, int minute, int second, DateTimeKind kind) {
    CheckKind(kind);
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
    if (month < 1 || month > 12) {
        throw base::ArgumentOutOfRangeError("Month must be between one and twelve.");
    }
    const int* days = IsLeapYear(year) ? kDaysToMonth366 : kDaysToMonth365;
    return days[month] - days[month - 1];
}

DateTime DateTime::SpecifyKind(DateTime value, DateTimeKind kind) {
    return DateTime(value.Ticks(), kind);
}

DateTimeKind DateTime::Kind() const {
    switch (KindBits()) {
        case 0:
            return DateTimeKind::Unspecified;
        case kKindUtc:
            return DateTimeKind::Utc;
        default:
            return DateTimeKind::Local;
    }
}

DateTime DateTime::Date() const {
    const std::int64_t ticks = Ticks();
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
    return static_cast<core::DayOfWeek>((Ticks() / kTicksPerDay + 1) % 7);
}

DateTime DateTime::AddTicks(std::int64_t value) const {
    const std::int64_t ticks = Ticks();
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
    if (ticks - MinTicks < delta || ticks - MaxTicks > delta) {
        throw base::ArgumentOutOfRangeError(kDateArithmetic);
    }
    return FromParts(ticks - delta, KindBits());
}

namespace {

DateTime AddScaled(const DateTime& value, double amount, double millisPerUnit) {
    const double millis = amount * millisPerUnit + (amount >= 0 ? 0.5 : -0.5);
    // Also rejects NaN.
    if (!(millis > -static_cast<double>(kMaxMillis) && millis < static_cast<double>(kMaxMillis))) {
        throw base::ArgumentOutOfRangeError("Value to add was out of range.");
    }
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
    const int i = month - 1 + months;
    if (i >= 0) {
        month = i % 12 + 1;
        year += i / 12;
    } else {
        month = 12 + (i + 1) % 12;
        year += (i - 11) / 12;
    }
    if (year < 1 || year > 9999) {
        throw base::ArgumentOutOfRangeError(kDateArithmetic);
    }
    const int day = std::min(date.day, DaysInMonth(year, month));
    return FromParts(DateToTicks(year, month, day) + Ticks() % kTicksPerDay, KindBits());
}

DateTime DateTime::AddYears(int years) const {
    if (years < -10000 || years > 10000) {
        throw base::ArgumentOutOfRangeError("Years value must be between +/-10000.");
    }
    return AddMonths(years * 12);
}

DateTime DateTime::ToUniversalTime() const {
    if (KindBits() == kKindUtc) {
        return *this;
    }
    const std::int64_t offset = OffsetForLocal(Ticks(), KindBits() == kKindLocalAmbiguousDst);
    return FromParts(Clamp(Ticks() - offset), kKindUtc);
}

DateTime DateTime::ToLocalTime() const {
    if (Kind() == DateTimeKind::Local) {
        return *this;
    }
    const LocalFromUtc local = ToLocalClock(Ticks());
    const std::int64_t ticks = Ticks() + local.offsetTicks;
    if (ticks > MaxTicks || ticks < MinTicks) {
        return FromParts(Clamp(ticks), kKindLocal);
    }
    return FromParts(ticks, local.earlierOfRepeated ? kKindLocalAmbiguousDst : kKindLocal);
}

std::int64_t DateTime::ToBinary() const {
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
    if (ticks > kTicksCeiling - kTicksPerDay) {
        ticks -= kTicksCeiling;
    }
    bool earlier = false;
    std::int64_t offset = 0;
    if (ticks < MinTicks) {
        offset = OffsetForLocal(MinTicks, false);
    } else if (ticks > MaxTicks) {
        offset = OffsetForLocal(MaxTicks, false);
    } else {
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
            millis -= (kMillisPerDay + fraction) * 2;
        }
    }
    return static_cast<double>(millis) / kMillisPerDay;
}

DateTime DateTime::FromOADate(double value) {
    if (!(value < kOADateMaxAsDouble) || !(value > kOADateMinAsDouble)) {
        throw base::ArgumentError("Not a legal OleAut date.");
    }
    std::int64_t millis = static_cast<std::int64_t>(value * kMillisPerDay + (value >= 0 ? 0.5 : -0.5));
    if (millis < 0) {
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
    return ToUniversalTime().Ticks() / kTicksPerSecond - kUnixEpochTicks / kTicksPerSecond;
}

std::int64_t DateTime::ToUnixTimeMilliseconds() const {
    return ToUniversalTime().Ticks() / kTicksPerMillisecond - kUnixEpochTicks / kTicksPerMillisecond;
}

// ---- Formatting ----

namespace {

constexpr const char* kDayNames[] = {"Sunday",   "Monday", "Tuesday", "Wednesday",
                                     "Thursday", "Friday", "Saturday"};
constexpr const char* kAbbreviatedDayNames[] = {"Sun", "Mon", "Tue", "Wed", "Thu", "Fri", "Sat"};
constexpr const char* kMonthNames[] = {"January", "February", "March",     "April",   "May",      "June",
                                       "July",    "August",   "September", "October", "November", "December"};
constexpr const char* kAbbreviatedMonthNames[] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                                  "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
constexpr int kMaxFractionDigits = 7;
constexpr std::int64_t kPow10[] = {1, 10, 100, 1000, 10000, 100000, 1000000, 10000000};

// The invariant culture's patterns behind the standard one-letter formats; nullptr for other letters.
const char* StandardPattern(char format) {
    switch (format) {
        case 'd':
            return "MM/dd/yyyy";
        case 'D':
            return "dddd, dd MMMM yyyy";
        case 'f':
            return "dddd, dd MMMM yyyy HH:mm";
        case 'F':
        case 'U':
            return "dddd, dd MMMM yyyy HH:mm:ss";
        case 'g':
            return "MM/dd/yyyy HH:mm";
        case 'G':
            return "MM/dd/yyyy HH:mm:ss";
        case 'm':
        case 'M':
            return "MMMM dd";
        case 'o':
        case 'O':
            return "yyyy'-'MM'-'dd'T'HH':'mm':'ss.fffffffK";
        case 'r':
        case 'R':
            return "ddd, dd MMM yyyy HH':'mm':'ss 'GMT'";
        case 's':
            return "yyyy'-'MM'-'dd'T'HH':'mm':'ss";
        case 't':
            return "HH:mm";
        case 'T':
            return "HH:mm:ss";
        case 'u':
            return "yyyy'-'MM'-'dd HH':'mm':'ss'Z'";
        case 'y':
        case 'Y':
            return "yyyy MMMM";
        default:
            return nullptr;
    }
}

int RepeatCount(std::string_view format, std::size_t pos) {
    const char c = format[pos];
    std::size_t end = pos + 1;
    while (end < format.size() && format[end] == c) {
        ++end;
    }
    return static_cast<int>(end - pos);
}

void AppendPadded(std::string& out, std::int64_t value, int width) {
    const std::string digits = std::to_string(value);
    if (static_cast<int>(digits.size()) < width) {
        out.append(static_cast<std::size_t>(width) - digits.size(), '0');
    }
    out += digits;
}

// Copies the quoted text starting at `pos` (the quote) to `out`, honouring '\' escapes inside it.
// Returns the number of format characters used, quotes included.
std::size_t ReadQuoted(std::string_view format, std::size_t pos, std::string& out) {
    const std::size_t begin = pos;
    const char quote = format[pos++];
    while (pos < format.size()) {
        const char c = format[pos++];
        if (c == quote) {
            return pos - begin;
        }
        if (c == '\\') {
            if (pos >= format.size()) {
                throw base::FormatError(kBadFormat);
            }
            out += format[pos++];
        } else {
            out += c;
        }
    }
    throw base::FormatError(std::string("Cannot find a matching quote character for the character '") +
                            quote + "'.");
}

void AppendOffset(std::string& out, std::int64_t offsetTicks, int length) {
    out += offsetTicks >= 0 ? '+' : '-';
    const std::int64_t magnitude = offsetTicks < 0 ? -offsetTicks : offsetTicks;
    const std::int64_t hours = magnitude / TimeSpan::TicksPerHour;
    if (length <= 1) {
        out += std::to_string(hours);
        return;
    }
    AppendPadded(out, hours, 2);
    if (length >= 3) {
        out += ':';
        AppendPadded(out, magnitude / TimeSpan::TicksPerMinute % 60, 2);
    }
}

void FormatCustom(std::string& out, DateTime value, std::string_view format) {
    const CivilDate date = ToCivil(value.Ticks());
    const std::int64_t timeTicks = value.Ticks() % kTicksPerDay;
    const int hour = static_cast<int>(timeTicks / TimeSpan::TicksPerHour);
    // Whether the format so far names no part of the date, for the offset of a bare time of day.
    bool timeOnly = true;
    std::size_t i = 0;
    while (i < format.size()) {
        const char c = format[i];
        int length = 1;
        switch (c) {
            case 'g':
                length = RepeatCount(format, i);
                out += "A.D.";
                break;
            case 'h':
                length = RepeatCount(format, i);
                AppendPadded(out, hour % 12 == 0 ? 12 : hour % 12, std::min(length, 2));
                break;
            case 'H':
                length = RepeatCount(format, i);
                AppendPadded(out, hour, std::min(length, 2));
                break;
            case 'm':
                length = RepeatCount(format, i);
                AppendPadded(out, timeTicks / TimeSpan::TicksPerMinute % 60, std::min(length, 2));
                break;
            case 's':
                length = RepeatCount(format, i);
                AppendPadded(out, timeTicks / TimeSpan::TicksPerSecond % 60, std::min(length, 2));
                break;
            case 'f':
            case 'F': {
                length = RepeatCount(format, i);
                if (length > kMaxFractionDigits) {
                    throw base::FormatError(kBadFormat);
                }
                std::int64_t digits = value.Ticks() % kTicksPerSecond / kPow10[kMaxFractionDigits - length];
                int width = length;
                if (c == 'F') {
                    while (width > 0 && digits % 10 == 0) {
                        digits /= 10;
                        --width;
                    }
                }
                if (width > 0) {
                    AppendPadded(out, digits, width);
                } else if (!out.empty() && out.back() == '.') {
                    out.pop_back();
                }
                break;
            }
            case 't':
                length = RepeatCount(format, i);
                out += length == 1 ? (hour < 12 ? "A" : "P") : (hour < 12 ? "AM" : "PM");
                break;
            case 'd':
                length = RepeatCount(format, i);
                if (length <= 2) {
                    AppendPadded(out, date.day, length);
                } else {
                    const int weekday = static_cast<int>(value.DayOfWeek());
                    out += length == 3 ? kAbbreviatedDayNames[weekday] : kDayNames[weekday];
                }
                timeOnly = false;
                break;
            case 'M':
                length = RepeatCount(format, i);
                if (length <= 2) {
                    AppendPadded(out, date.month, length);
                } else {
                    out += length == 3 ? kAbbreviatedMonthNames[date.month - 1] : kMonthNames[date.month - 1];
                }
                timeOnly = false;
                break;
            case 'y':
                length = RepeatCount(format, i);
                AppendPadded(out, length <= 2 ? date.year % 100 : date.year, length);
                timeOnly = false;
                break;
            case 'z': {
                length = RepeatCount(format, i);
                std::int64_t offset = 0;
                if (timeOnly && value.Ticks() < kTicksPerDay) {
                    // A bare time of day has today's offset, not that of year 1.
                    offset = LocalUtcOffset(DateTime::Now());
                } else if (value.Kind() != DateTimeKind::Utc) {
                    offset = LocalUtcOffset(value);
                }
                AppendOffset(out, offset, length);
                break;
            }
            case 'K':
                if (value.Kind() == DateTimeKind::Utc) {
                    out += 'Z';
                } else if (value.Kind() == DateTimeKind::Local) {
                    AppendOffset(out, LocalUtcOffset(value), 3);
                }
                break;
            case ':':
                out += ':';
                break;
            case '/':
                out += '/';
                break;
            case '\'':
            case '"':
                length = static_cast<int>(ReadQuoted(format, i, out));
                break;
            case '%':
                if (i + 1 >= format.size() || format[i + 1] == '%') {
                    throw base::FormatError(kBadFormat);
                }
                FormatCustom(out, value, format.substr(i + 1, 1));
                length = 2;
                break;
            case '\\':
                if (i + 1 >= format.size()) {
                    throw base::FormatError(kBadFormat);
                }
                out += format[i + 1];
                length = 2;
                break;
            default:
                out += c;
                break;
        }
        i += static_cast<std::size_t>(length);
    }
}

}  // namespace

std::string DateTime::ToString(std::string_view format) const {
    std::string out;
    DateTime value = *this;
    if (format.empty()) {
        format = "G";
    }
    if (format.size() == 1) {
        const char* pattern = StandardPattern(format[0]);
        if (pattern == nullptr) {
            throw base::FormatError(kBadFormat);
        }
        if (format[0] == 'U') {
            value = ToUniversalTime();
        }
        format = pattern;
    }
    FormatCustom(out, value, format);
    return out;
}

// ---- Parsing ----

namespace {

constexpr const char* kBadFormatSpecifier = "Format specifier was invalid.";
constexpr std::int64_t kMaxOffsetTicks = 14 * TimeSpan::TicksPerHour;

enum class TimeMark { NotSet, AM, PM };

// What a text said, field by field; -1 where it said nothing.
struct ParsedFields {
    int year = -1;
    int month = -1;
    int day = -1;
    int hour = -1;
    int minute = -1;
    int second = -1;
    double fraction = -1;
    int dayOfWeek = -1;
    TimeMark timeMark = TimeMark::NotSet;
    bool useHour12 = false;
    bool useTwoDigitYear = false;
    bool timeZoneUsed = false;
    bool timeZoneUtc = false;
    std::int64_t offsetTicks = 0;
};

bool Has(DateTimeStyles styles, DateTimeStyles flag) {
    return (styles & flag) != DateTimeStyles::None;
}

// The same field given twice must agree.
bool SetOnce(int& field, int value) {
    if (field == -1) {
        field = value;
        return true;
    }
    return field == value;
}

// Two-digit years fall in 1930..2029.
int ToFourDigitYear(int year) {
    return year + (year <= 29 ? 2000 : 1900);
}

class TextCursor {
public:
    explicit TextCursor(std::string_view text) : _text(text) {}

    bool AtEnd() const { return _pos >= _text.size(); }
    char Peek() const { return AtEnd() ? '\0' : _text[_pos]; }
    std::size_t Position() const { return _pos; }
    void Reset(std::size_t pos) { _pos = pos; }
    void Advance(std::size_t count) { _pos += count; }

    bool Match(char c) {
        if (!AtEnd() && _text[_pos] == c) {
            ++_pos;
            return true;
        }
        return false;
    }

    bool StartsWithIgnoreCase(std::string_view word) const {
        if (_text.size() - _pos < word.size()) {
            return false;
        }
        for (std::size_t i = 0; i < word.size(); ++i) {
            if (base::Ascii::Lower(_text[_pos + i]) != base::Ascii::Lower(word[i])) {
                return false;
            }
        }
        return true;
    }

    bool MatchIgnoreCase(std::string_view word) {
        if (!StartsWithIgnoreCase(word)) {
            return false;
        }
        _pos += word.size();
        return true;
    }

    void SkipSpaces() {
        while (!AtEnd() && base::Ascii::IsSpace(_text[_pos])) {
            ++_pos;
        }
    }

    void TrimEnd() {
        while (_text.size() > _pos && base::Ascii::IsSpace(_text.back())) {
            _text.remove_suffix(1);
        }
    }

    // Between minLength and maxLength digits, as many as there are.
    bool Digits(int minLength, int maxLength, int& value, int* length = nullptr) {
        int count = 0;
        int result = 0;
        while (count < maxLength && !AtEnd() && base::Ascii::IsDigit(_text[_pos])) {
            // Long runs of digits saturate; no field accepts such a value anyway.
            result = result > 99'999'999 ? 999'999'999 : result * 10 + (_text[_pos] - '0');
            ++_pos;
            ++count;
        }
        if (count < minLength) {
            _pos -= static_cast<std::size_t>(count);
            return false;
        }
        value = result;
        if (length != nullptr) {
            *length = count;
        }
        return true;
    }

    // One to maxLength digits as a fraction of one; true when exactly maxLength were there.
    bool Fraction(int maxLength, double& value) {
        if (AtEnd() || !base::Ascii::IsDigit(Peek())) {
            return false;
        }
        std::int64_t digits = 0;
        int count = 0;
        while (count < maxLength && !AtEnd() && base::Ascii::IsDigit(Peek())) {
            digits = digits * 10 + (_text[_pos++] - '0');
            ++count;
        }
        value = static_cast<double>(digits) / static_cast<double>(kPow10[count]);
        return count == maxLength;
    }

private:
    std::string_view _text;
    std::size_t _pos = 0;
};

// The longest of the names that the text starts with, in any letter case.
bool MatchName(TextCursor& text, const char* const* names, int count, int& index) {
    int best = -1;
    std::size_t bestLength = 0;
    for (int i = 0; i < count; ++i) {
        const std::string_view name = names[i];
        if (name.size() > bestLength && text.StartsWithIgnoreCase(name)) {
            best = i;
            bestLength = name.size();
        }
    }
    if (best < 0) {
        return false;
    }
    text.Advance(bestLength);
    index = best;
    return true;
}

bool MatchMonth(TextCursor& text, bool abbreviated, int& month) {
    int index = 0;
    if (!MatchName(text, abbreviated ? kAbbreviatedMonthNames : kMonthNames, 12, index)) {
        return false;
    }
    month = index + 1;
    return true;
}

bool MatchDay(TextCursor& text, bool abbreviated, int& dayOfWeek) {
    return MatchName(text, abbreviated ? kAbbreviatedDayNames : kDayNames, 7, dayOfWeek);
}

// A signed offset: "z" one or two digits of hours, "zz" two, "zzz" hours and minutes with an
// optional colon.
bool ParseOffset(TextCursor& text, int length, std::int64_t& offsetTicks) {
    const bool negative = text.Peek() == '-';
    if (!text.Match('+') && !text.Match('-')) {
        return false;
    }
    int hours = 0;
    int minutes = 0;
    if (length <= 2) {
        if (!text.Digits(length == 1 ? 1 : 2, 2, hours)) {
            return false;
        }
    } else {
        if (!text.Digits(1, 2, hours)) {
            return false;
        }
        text.Match(':');
        if (!text.Digits(2, 2, minutes)) {
            return false;
        }
    }
    if (minutes >= 60) {
        return false;
    }
    const std::int64_t ticks = (static_cast<std::int64_t>(hours) * 60 + minutes) * TimeSpan::TicksPerMinute;
    offsetTicks = negative ? -ticks : ticks;
    return true;
}

// Applies the zone the text gave, or the styles' assumption, and sets the kind.
bool AdjustToZone(ParsedFields& fields, DateTimeStyles styles, bool timeOnly, DateTime& value) {
    if (fields.offsetTicks < -kMaxOffsetTicks || fields.offsetTicks > kMaxOffsetTicks) {
        return false;
    }
    if (!fields.timeZoneUsed) {
        if (Has(styles, DateTimeStyles::AssumeLocal)) {
            if (!Has(styles, DateTimeStyles::AdjustToUniversal)) {
                value = DateTime::SpecifyKind(value, DateTimeKind::Local);
                return true;
            }
            fields.timeZoneUsed = true;
            fields.offsetTicks = LocalUtcOffset(value);
        } else if (Has(styles, DateTimeStyles::AssumeUniversal)) {
            if (Has(styles, DateTimeStyles::AdjustToUniversal)) {
                value = DateTime::SpecifyKind(value, DateTimeKind::Utc);
                return true;
            }
            fields.timeZoneUsed = true;
            fields.offsetTicks = 0;
        } else {
            return true;
        }
    }
    if (Has(styles, DateTimeStyles::RoundtripKind) && fields.timeZoneUtc) {
        value = DateTime::SpecifyKind(value, DateTimeKind::Utc);
        return true;
    }
    std::int64_t ticks = value.Ticks() - fields.offsetTicks;
    if (Has(styles, DateTimeStyles::AdjustToUniversal)) {
        // A time of day stays a time of day.
        if (ticks < 0) {
            ticks += kTicksPerDay;
        }
        if (ticks < DateTime::MinTicks || ticks > DateTime::MaxTicks) {
            return false;
        }
        value = DateTime(ticks, DateTimeKind::Utc);
        return true;
    }
    bool earlier = false;
    if (value.Ticks() < kTicksPerDay) {
        // A time of day: today's offset, not that of year 1.
        ticks +=
            timeOnly ? OffsetForLocal(DateTime::Now().Ticks(), false) : OffsetForLocal(value.Ticks(), false);
        if (ticks < 0) {
            ticks += kTicksPerDay;
        }
    } else if (ticks < DateTime::MinTicks || ticks > DateTime::MaxTicks) {
        ticks += OffsetForLocal(value.Ticks(), false);
    } else {
        const LocalFromUtc local = ToLocalClock(ticks);
        ticks += local.offsetTicks;
        earlier = local.earlierOfRepeated;
    }
    if (ticks < DateTime::MinTicks || ticks > DateTime::MaxTicks) {
        return false;
    }
    value = DateTimeAccess::FromParts(ticks, earlier ? kKindLocalAmbiguousDst : kKindLocal);
    return true;
}

// Turns the fields into a value: missing date parts from today (or 0001-01-01), missing time parts
// zero, then the zone.
bool Complete(ParsedFields& fields, DateTimeStyles styles, DateTime& result) {
    if (fields.useTwoDigitYear) {
        if (fields.year >= 100) {
            return false;
        }
        fields.year = ToFourDigitYear(fields.year);
    }
    if (fields.useHour12) {
        if (fields.timeMark == TimeMark::NotSet) {
            fields.timeMark = TimeMark::AM;
        }
        if (fields.hour > 12) {
            return false;
        }
        if (fields.timeMark == TimeMark::AM) {
            if (fields.hour == 12) {
                fields.hour = 0;
            }
        } else {
            fields.hour = fields.hour == 12 ? 12 : fields.hour + 12;
        }
    } else if ((fields.timeMark == TimeMark::AM && fields.hour >= 12) ||
               (fields.timeMark == TimeMark::PM && fields.hour < 12)) {
        return false;
    }

    const bool timeOnly = fields.year == -1 && fields.month == -1 && fields.day == -1;
    if (fields.year == -1 || fields.month == -1 || fields.day == -1) {
        const DateTime now = DateTime::Now();
        if (fields.month == -1 && fields.day == -1) {
            if (fields.year == -1) {
                if (Has(styles, DateTimeStyles::NoCurrentDateDefault)) {
                    fields.year = fields.month = fields.day = 1;
                } else {
                    fields.year = now.Year();
                    fields.month = now.Month();
                    fields.day = now.Day();
                }
            } else {
                fields.month = 1;
                fields.day = 1;
            }
        } else {
            if (fields.year == -1) {
                fields.year = now.Year();
            }
            if (fields.month == -1) {
                fields.month = 1;
            }
            if (fields.day == -1) {
                fields.day = 1;
            }
        }
    }
    const auto date = TryDateToTicks(fields.year, fields.month, fields.day);
    const auto time =
        TryTimeToTicks(std::max(fields.hour, 0), std::max(fields.minute, 0), std::max(fields.second, 0));
    if (!date || !time) {
        return false;
    }
    std::int64_t ticks = *date + *time;
    if (fields.fraction > 0) {
        ticks += static_cast<std::int64_t>(std::nearbyint(fields.fraction * kTicksPerSecond));
        if (ticks > DateTime::MaxTicks) {
            return false;
        }
    }
    DateTime value(ticks);
    if (fields.dayOfWeek != -1 && fields.dayOfWeek != static_cast<int>(value.DayOfWeek())) {
        return false;
    }
    if (!AdjustToZone(fields, styles, timeOnly, value)) {
        return false;
    }
    result = value;
    return true;
}

// ---- Exact parsing ----

// Reads the text against one element of the format, which starts at `pos`; returns how many format
// characters it used.
std::optional<std::size_t> MatchElement(TextCursor& text, std::string_view format, std::size_t pos,
                                        ParsedFields& fields, DateTimeStyles styles) {
    const char c = format[pos];
    const int length = RepeatCount(format, pos);
    const auto used = [](int count) { return std::optional<std::size_t>(static_cast<std::size_t>(count)); };
    int value = 0;
    switch (c) {
        case 'g':
            if (!text.MatchIgnoreCase("A.D.") && !text.MatchIgnoreCase("AD")) {
                return std::nullopt;
            }
            return used(length);
        case 'y':
            if (length <= 2) {
                fields.useTwoDigitYear = true;
            }
            if (!text.Digits(length == 1 ? 1 : length, length == 1 ? 2 : length, value) ||
                !SetOnce(fields.year, value)) {
                return std::nullopt;
            }
            return used(length);
        case 'M':
            if (length <= 2 ? !text.Digits(length, 2, value) : !MatchMonth(text, length == 3, value)) {
                return std::nullopt;
            }
            if (!SetOnce(fields.month, value)) {
                return std::nullopt;
            }
            return used(length);
        case 'd':
            if (length <= 2) {
                if (!text.Digits(length, 2, value) || !SetOnce(fields.day, value)) {
                    return std::nullopt;
                }
            } else if (!MatchDay(text, length == 3, value) || !SetOnce(fields.dayOfWeek, value)) {
                return std::nullopt;
            }
            return used(length);
        case 'h':
        case 'H':
        case 'm':
        case 's': {
            if (!text.Digits(length < 2 ? 1 : 2, 2, value)) {
                return std::nullopt;
            }
            int& field = (c == 'm') ? fields.minute : (c == 's') ? fields.second : fields.hour;
            if (!SetOnce(field, value)) {
                return std::nullopt;
            }
            if (c == 'h') {
                fields.useHour12 = true;
            }
            return used(length);
        }
        case 'f':
        case 'F': {
            if (length > kMaxFractionDigits) {
                return std::nullopt;
            }
            double fraction = 0;
            if (!text.Fraction(length, fraction) && c == 'f') {
                return std::nullopt;
            }
            if (fields.fraction < 0) {
                fields.fraction = fraction;
            } else if (fraction != fields.fraction) {
                return std::nullopt;
            }
            return used(length);
        }
        case 't': {
            TimeMark mark = TimeMark::NotSet;
            if (length == 1) {
                mark = text.Match('A') ? TimeMark::AM : text.Match('P') ? TimeMark::PM : TimeMark::NotSet;
            } else {
                mark = text.MatchIgnoreCase("AM")   ? TimeMark::AM
                       : text.MatchIgnoreCase("PM") ? TimeMark::PM
                                                    : TimeMark::NotSet;
            }
            if (mark == TimeMark::NotSet ||
                (fields.timeMark != TimeMark::NotSet && fields.timeMark != mark)) {
                return std::nullopt;
            }
            fields.timeMark = mark;
            return used(length);
        }
        case 'z': {
            std::int64_t offset = 0;
            if (!ParseOffset(text, length, offset) || (fields.timeZoneUsed && offset != fields.offsetTicks)) {
                return std::nullopt;
            }
            fields.offsetTicks = offset;
            fields.timeZoneUsed = true;
            return used(length);
        }
        case 'Z':
            // The zone designator of UTC, written "Z" or "GMT".
            if (fields.timeZoneUsed) {
                return std::nullopt;
            }
            fields.timeZoneUsed = true;
            fields.timeZoneUtc = true;
            fields.offsetTicks = 0;
            if (!text.MatchIgnoreCase("GMT") && !text.MatchIgnoreCase("Z")) {
                return std::nullopt;
            }
            return used(1);
        case 'K':
            // Optional: "Z", an offset, or nothing.
            if (text.Match('Z')) {
                if (fields.timeZoneUsed && fields.offsetTicks != 0) {
                    return std::nullopt;
                }
                fields.timeZoneUsed = true;
                fields.timeZoneUtc = true;
                fields.offsetTicks = 0;
            } else if (text.Peek() == '+' || text.Peek() == '-') {
                std::int64_t offset = 0;
                if (!ParseOffset(text, 3, offset) || (fields.timeZoneUsed && offset != fields.offsetTicks)) {
                    return std::nullopt;
                }
                fields.offsetTicks = offset;
                fields.timeZoneUsed = true;
            }
            return used(1);
        case ':':
        case '/':
            if (!text.Match(c)) {
                return std::nullopt;
            }
            return used(1);
        case '\'':
        case '"': {
            std::string literal;
            const std::size_t quotedLength = ReadQuoted(format, pos, literal);
            for (char ch : literal) {
                if (ch == ' ' && Has(styles, DateTimeStyles::AllowInnerWhite)) {
                    text.SkipSpaces();
                } else if (!text.Match(ch)) {
                    return std::nullopt;
                }
            }
            return quotedLength;
        }
        case '%':
            // Marks the next letter as a custom format of its own; it is read next.
            if (pos + 1 >= format.size() || format[pos + 1] == '%') {
                throw base::FormatError(kBadFormatSpecifier);
            }
            return used(1);
        case '\\':
            if (pos + 1 >= format.size()) {
                throw base::FormatError(kBadFormatSpecifier);
            }
            if (!text.Match(format[pos + 1])) {
                return std::nullopt;
            }
            return used(2);
        case '.':
            if (text.Match('.')) {
                return used(1);
            }
            // ".FFF" matches a text without any fraction.
            if (pos + 1 < format.size() && format[pos + 1] == 'F') {
                return used(1 + RepeatCount(format, pos + 1));
            }
            return std::nullopt;
        case ' ':
            if (Has(styles, DateTimeStyles::AllowInnerWhite) || text.Match(' ')) {
                return used(1);
            }
            // With trailing white space allowed, a space may stand for nothing.
            if (Has(styles, DateTimeStyles::AllowTrailingWhite)) {
                return used(1);
            }
            return std::nullopt;
        default:
            if (format.substr(pos, 3) == "GMT") {
                if (!text.MatchIgnoreCase("GMT")) {
                    return std::nullopt;
                }
                fields.timeZoneUsed = true;
                fields.offsetTicks = 0;
                return used(3);
            }
            if (!text.Match(c)) {
                return std::nullopt;
            }
            return used(1);
    }
}

// Throws FormatError for a malformed format; returns false when the text does not match.
bool ParseStrict(std::string_view text, std::string_view format, DateTimeStyles styles, DateTime& result) {
    if (format.empty()) {
        throw base::FormatError(kBadFormatSpecifier);
    }
    ParsedFields fields;
    if (format.size() == 1) {
        const char* pattern = StandardPattern(format[0]);
        if (pattern == nullptr) {
            throw base::FormatError(kBadFormatSpecifier);
        }
        if (format[0] == 'U') {
            fields.timeZoneUsed = true;
            fields.timeZoneUtc = true;
        }
        format = pattern;
    }
    TextCursor cursor(text);
    if (Has(styles, DateTimeStyles::AllowTrailingWhite)) {
        while (!format.empty() && base::Ascii::IsSpace(format.back())) {
            format.remove_suffix(1);
        }
        cursor.TrimEnd();
    }
    if (Has(styles, DateTimeStyles::AllowLeadingWhite)) {
        while (!format.empty() && base::Ascii::IsSpace(format.front())) {
            format.remove_prefix(1);
        }
        cursor.SkipSpaces();
    }
    std::size_t pos = 0;
    while (pos < format.size()) {
        if (Has(styles, DateTimeStyles::AllowInnerWhite)) {
            cursor.SkipSpaces();
        }
        const auto used = MatchElement(cursor, format, pos, fields, styles);
        if (!used) {
            return false;
        }
        pos += *used;
    }
    if (!cursor.AtEnd()) {
        return false;
    }
    return Complete(fields, styles, result);
}

// ---- Free-form parsing ----

// Reads the date and time forms people and other programs commonly write, in the invariant culture.
class FreeFormReader {
public:
    FreeFormReader(std::string_view text, ParsedFields& fields) : _text(text), _fields(fields) {}

    bool Read() {
        _text.SkipSpaces();
        int dayOfWeek = 0;
        if (base::Ascii::IsLetter(_text.Peek()) &&
            (MatchDay(_text, false, dayOfWeek) || MatchDay(_text, true, dayOfWeek))) {
            _fields.dayOfWeek = dayOfWeek;
            _text.SkipSpaces();
            _text.Match(',');
            _text.SkipSpaces();
        }
        if (ReadDate()) {
            const std::size_t afterDate = _text.Position();
            const bool separatorT = _text.Match('T') || _text.Match('t');
            if (!separatorT) {
                _text.SkipSpaces();
            }
            if (ReadTime()) {
                ReadZone();
            } else if (separatorT) {
                return false;
            } else {
                _text.Reset(afterDate);
            }
        } else {
            if (!ReadTime()) {
                return false;
            }
            ReadZone();
        }
        _text.SkipSpaces();
        return _text.AtEnd();
    }

private:
    static bool IsDateSeparator(char c) { return c == '-' || c == '/' || c == '.'; }

    void SetYear(int value, int digits) {
        _fields.year = value;
        _fields.useTwoDigitYear = digits <= 2;
    }

    // An optional year after a day and month: separators, then two or four digits.
    void ReadOptionalYear() {
        const std::size_t start = _text.Position();
        _text.SkipSpaces();
        _text.Match(',') || _text.Match('-');
        _text.SkipSpaces();
        int year = 0;
        int digits = 0;
        if (_text.Digits(1, 4, year, &digits) && digits != 3 && !base::Ascii::IsDigit(_text.Peek()) &&
            _text.Peek() != ':') {
            SetYear(year, digits);
        } else {
            _text.Reset(start);
        }
    }

    bool ReadDate() {
        const std::size_t start = _text.Position();
        if (ReadNumericDate() || (_text.Reset(start), ReadNamedMonthDate())) {
            return true;
        }
        _text.Reset(start);
        return false;
    }

    bool ReadNumericDate() {
        int first = 0;
        int firstDigits = 0;
        if (!_text.Digits(1, 4, first, &firstDigits) || firstDigits == 3) {
            return false;
        }
        const char separator = _text.Peek();
        if (firstDigits == 4) {
            if (IsDateSeparator(separator)) {
                // yyyy-MM-dd, yyyy/MM/dd
                _text.Advance(1);
                int month = 0;
                int day = 0;
                if (!_text.Digits(1, 2, month) || !_text.Match(separator) || !_text.Digits(1, 2, day)) {
                    return false;
                }
                SetYear(first, 4);
                _fields.month = month;
                _fields.day = day;
                return true;
            }
            // yyyy MMMM
            _text.SkipSpaces();
            int month = 0;
            if (!MatchMonth(_text, false, month) && !MatchMonth(_text, true, month)) {
                return false;
            }
            SetYear(first, 4);
            _fields.month = month;
            return true;
        }
        if (IsDateSeparator(separator)) {
            // M/d/yyyy, M/d/yy, M/d
            const std::size_t afterFirst = _text.Position();
            _text.Advance(1);
            int second = 0;
            if (_text.Digits(1, 2, second)) {
                _fields.month = first;
                _fields.day = second;
                if (_text.Peek() == separator) {
                    _text.Advance(1);
                    int year = 0;
                    int digits = 0;
                    if (!_text.Digits(1, 4, year, &digits) || digits == 3) {
                        return false;
                    }
                    SetYear(year, digits);
                }
                return true;
            }
            _text.Reset(afterFirst);
        }
        // dd MMM yyyy, dd-MMM-yyyy
        _text.SkipSpaces();
        _text.Match('-');
        _text.SkipSpaces();
        int month = 0;
        if (!MatchMonth(_text, false, month) && !MatchMonth(_text, true, month)) {
            return false;
        }
        _fields.day = first;
        _fields.month = month;
        ReadOptionalYear();
        return true;
    }

    // MMMM dd, yyyy; MMMM dd; MMMM yyyy
    bool ReadNamedMonthDate() {
        int month = 0;
        if (!base::Ascii::IsLetter(_text.Peek()) ||
            (!MatchMonth(_text, false, month) && !MatchMonth(_text, true, month))) {
            return false;
        }
        _text.SkipSpaces();
        _text.Match('-');
        int number = 0;
        int digits = 0;
        if (!_text.Digits(1, 4, number, &digits) || digits == 3) {
            return false;
        }
        _fields.month = month;
        if (digits == 4) {
            SetYear(number, 4);
            return true;
        }
        _fields.day = number;
        ReadOptionalYear();
        return true;
    }

    // H:mm[:ss[.fraction]] [AM|PM], or H AM|PM.
    bool ReadTime() {
        const std::size_t start = _text.Position();
        int hour = 0;
        int minute = 0;
        int second = 0;
        double fraction = -1;
        if (!_text.Digits(1, 2, hour)) {
            return false;
        }
        bool hasMinutes = false;
        if (_text.Match(':')) {
            if (!_text.Digits(1, 2, minute)) {
                _text.Reset(start);
                return false;
            }
            hasMinutes = true;
            if (_text.Match(':')) {
                if (!_text.Digits(1, 2, second)) {
                    _text.Reset(start);
                    return false;
                }
                if (_text.Match('.')) {
                    // Any number of digits; the fraction is rounded to ticks.
                    std::int64_t digits = 0;
                    double scale = 1;
                    int count = 0;
                    while (base::Ascii::IsDigit(_text.Peek())) {
                        if (count < 15) {
                            digits = digits * 10 + (_text.Peek() - '0');
                            scale *= 10;
                        }
                        _text.Advance(1);
                        ++count;
                    }
                    if (count == 0) {
                        _text.Reset(start);
                        return false;
                    }
                    fraction = static_cast<double>(digits) / scale;
                }
            }
        }
        const std::size_t beforeMark = _text.Position();
        _text.SkipSpaces();
        TimeMark mark = TimeMark::NotSet;
        if (_text.MatchIgnoreCase("AM")) {
            mark = TimeMark::AM;
        } else if (_text.MatchIgnoreCase("PM")) {
            mark = TimeMark::PM;
        }
        if (mark == TimeMark::NotSet) {
            _text.Reset(beforeMark);
            if (!hasMinutes) {
                _text.Reset(start);
                return false;
            }
        } else {
            if (hour > 12) {
                _text.Reset(start);
                return false;
            }
            if (mark == TimeMark::AM && hour == 12) {
                hour = 0;
            } else if (mark == TimeMark::PM && hour < 12) {
                hour += 12;
            }
        }
        _fields.hour = hour;
        _fields.minute = minute;
        _fields.second = second;
        _fields.fraction = fraction;
        return true;
    }

    // Z, GMT or UTC, or an offset +hh[:mm], +hhmm.
    void ReadZone() {
        const std::size_t start = _text.Position();
        _text.SkipSpaces();
        const bool utc = _text.MatchIgnoreCase("GMT") || _text.MatchIgnoreCase("UTC") || _text.Match('Z') ||
                         _text.Match('z');
        if (utc && !base::Ascii::IsLetter(_text.Peek())) {
            _fields.timeZoneUsed = true;
            _fields.timeZoneUtc = true;
            _fields.offsetTicks = 0;
            return;
        }
        _text.Reset(start);
        _text.SkipSpaces();
        if (_text.Peek() == '+' || _text.Peek() == '-') {
            const bool negative = _text.Peek() == '-';
            _text.Advance(1);
            int hours = 0;
            int minutes = 0;
            int digits = 0;
            if (_text.Digits(1, 4, hours, &digits)) {
                if (digits > 2) {
                    // +hhmm, +hmm
                    minutes = hours % 100;
                    hours /= 100;
                } else if (_text.Match(':') && !_text.Digits(2, 2, minutes)) {
                    _text.Reset(start);
                    return;
                }
                if (minutes < 60) {
                    const std::int64_t ticks =
                        (static_cast<std::int64_t>(hours) * 60 + minutes) * TimeSpan::TicksPerMinute;
                    _fields.timeZoneUsed = true;
                    _fields.offsetTicks = negative ? -ticks : ticks;
                    return;
                }
            }
        }
        _text.Reset(start);
    }

    TextCursor _text;
    ParsedFields& _fields;
};

bool ParseFreeForm(std::string_view text, DateTimeStyles styles, DateTime& result) {
    ParsedFields fields;
    if (!FreeFormReader(text, fields).Read()) {
        return false;
    }
    return Complete(fields, styles, result);
}

}  // namespace

DateTime DateTime::Parse(std::string_view text, DateTimeStyles styles) {
    DateTime result;
    if (!ParseFreeForm(text, styles, result)) {
        throw base::FormatError(kBadDateTime);
    }
    return result;
}

std::optional<DateTime> DateTime::TryParse(std::string_view text, DateTimeStyles styles) {
    DateTime result;
    if (!ParseFreeForm(text, styles, result)) {
        return std::nullopt;
    }
    return result;
}

DateTime DateTime::ParseExact(std::string_view text, std::string_view format, DateTimeStyles styles) {
    DateTime result;
    if (!ParseStrict(text, format, styles, result)) {
        throw base::FormatError(kBadDateTime);
    }
    return result;
}

std::optional<DateTime> DateTime::TryParseExact(std::string_view text, std::string_view format,
                                                DateTimeStyles styles) {
    try {
        DateTime result;
        if (ParseStrict(text, format, styles, result)) {
            return result;
        }
    } catch (const base::FormatError&) {
        // A malformed format matches nothing.
    }
    return std::nullopt;
}

}  // namespace qzr::core
