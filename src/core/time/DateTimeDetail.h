#pragma once

// What the calendar, the formatting and the parsing of DateTime share: the calendar arithmetic, the local
// time zone lookups, the invariant names and messages, and the standard format patterns (with the pieces of
// format strings from FormatText.h). Only the DateTime sources include it.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "core/time/DateTime.h"
#include "core/time/FormatText.h"
#include "core/time/TimeSpan.h"

namespace qzr::core {

// The raw bits, kept out of the public header.
struct DateTimeAccess {
    static std::uint64_t KindBits(DateTime value) { return value.KindBits(); }
    static DateTime FromParts(std::int64_t ticks, std::uint64_t kindBits) {
        return DateTime::FromParts(ticks, kindBits);
    }
};

namespace detail {

inline constexpr std::int64_t kTicksPerDay = TimeSpan::TicksPerDay;
inline constexpr std::int64_t kTicksPerSecond = TimeSpan::TicksPerSecond;

inline constexpr std::uint64_t kKindUtc = 1;
inline constexpr std::uint64_t kKindLocal = 2;
inline constexpr std::uint64_t kKindLocalAmbiguousDst = 3;

inline constexpr const char* kBadDateTime = "String was not recognized as a valid DateTime.";

inline constexpr const char* kDayNames[] = {"Sunday",   "Monday", "Tuesday", "Wednesday",
                                            "Thursday", "Friday", "Saturday"};
inline constexpr const char* kAbbreviatedDayNames[] = {"Sun", "Mon", "Tue", "Wed", "Thu", "Fri", "Sat"};
inline constexpr const char* kMonthNames[] = {"January",   "February", "March",    "April",
                                              "May",       "June",     "July",     "August",
                                              "September", "October",  "November", "December"};
inline constexpr const char* kAbbreviatedMonthNames[] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                                         "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};

// ---- Calendar and local time zone (DateTime.cpp) ----

struct CivilDate {
    int year;
    int month;
    int day;
    int dayOfYear;
};

CivilDate ToCivil(std::int64_t ticks);
// None for a date or time outside the calendar.
std::optional<std::int64_t> TryDateToTicks(int year, int month, int day);
std::optional<std::int64_t> TryTimeToTicks(int hour, int minute, int second);

// A UTC instant as local clock ticks, and whether that clock time is the earlier of two.
struct LocalFromUtc {
    std::int64_t offsetTicks;
    bool earlierOfRepeated;
};

LocalFromUtc ToLocalClock(std::int64_t utcTicks);
// The offset from UTC of a local clock time. A repeated time is taken in its later occurrence
// (standard time) unless `earlierOccurrence`; a skipped time uses the offset after the change.
std::int64_t OffsetForLocal(std::int64_t localTicks, bool earlierOccurrence);
// The offset from UTC that the value's clock time has: zero for UTC, the local zone's otherwise.
std::int64_t LocalUtcOffset(DateTime value);

// ---- Format strings (DateTimeFormat.cpp) ----

// The invariant culture's patterns behind the standard one-letter formats; nullptr for other letters.
const char* StandardPattern(char format);

}  // namespace detail
}  // namespace qzr::core
