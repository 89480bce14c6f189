/*
 * Turns a DateTime into invariant-culture text. ToString resolves an empty or one-letter format to
 * a longer pattern through StandardPattern, then hands pattern and value to FormatCustom. That
 * splits the value once into calendar date and ticks since midnight, and appends text for each run
 * of format letters that WalkCustomFormat passes to its callback. No state is kept between calls,
 * but "U", "z" and "K" can make the text depend on the local time zone.
 */
#include "core/time/DateTime.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "base/Errors.h"
#include "core/time/DateTimeDetail.h"

namespace qzr::core {

using namespace detail;

namespace detail {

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
        // The pattern alone can't tell "U" from "F"; ToString does the conversion to UTC.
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
            // GMT is quoted because a bare M would be read as the month number.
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

// The sign is written first and the digits come from the magnitude, so minus 3.5 hours gives "-3",
// "-03" or "-03:30" for lengths 1, 2 and 3. Zero gets a plus sign.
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
    // The callback sees the runs in format order, so timeOnly depends on position: in "zzz yyyy"
    // the offset is written before yyyy clears the flag.
    WalkCustomFormat(out, format, [&](char c, int length) {
        switch (c) {
            case 'g':
                out += "A.D.";
                return length;
            case 'h':
                // Hours 0 and 12 both show as 12, and 15 shows as 3.
                AppendPadded(out, hour % 12 == 0 ? 12 : hour % 12, std::min(length, 2));
                return length;
            case 'H':
                AppendPadded(out, hour, std::min(length, 2));
                return length;
            case 'm':
                AppendPadded(out, timeTicks / TimeSpan::TicksPerMinute % 60, std::min(length, 2));
                return length;
            case 's':
                AppendPadded(out, timeTicks / TimeSpan::TicksPerSecond % 60, std::min(length, 2));
                return length;
            case 'f':
            case 'F':
                // With no fraction written, "ss.FFF" at 5 whole seconds must give "05", not "05.",
                // so the point already in the output is taken back. The empty test has to come
                // before back(), which is undefined on an empty string.
                if (!AppendFraction(out, value.Ticks() % kTicksPerSecond, c, length) && !out.empty() &&
                    out.back() == '.') {
                    out.pop_back();
                }
                return length;
            case 't':
                out += length == 1 ? (hour < 12 ? "A" : "P") : (hour < 12 ? "AM" : "PM");
                return length;
            case 'd':
                if (length <= 2) {
                    AppendPadded(out, date.day, length);
                } else {
                    // DayOfWeek counts from Sunday = 0, the order of both name tables.
                    const int weekday = static_cast<int>(value.DayOfWeek());
                    out += length == 3 ? kAbbreviatedDayNames[weekday] : kDayNames[weekday];
                }
                timeOnly = false;
                return length;
            case 'M':
                if (length <= 2) {
                    AppendPadded(out, date.month, length);
                } else {
                    out += length == 3 ? kAbbreviatedMonthNames[date.month - 1] : kMonthNames[date.month - 1];
                }
                timeOnly = false;
                return length;
            case 'y':
                // One or two letters show the year within its century (2005 gives "5" or "05");
                // longer runs show the whole year.
                AppendPadded(out, length <= 2 ? date.year % 100 : date.year, length);
                timeOnly = false;
                return length;
            case 'z': {
                // Stays zero for a UTC value that has a date, which prints as "+00:00" with zzz.
                // An unspecified kind is treated like local time.
                std::int64_t offset = 0;
                if (timeOnly && value.Ticks() < kTicksPerDay) {
                    // A bare time of day has today's offset, not that of year 1.
                    offset = LocalUtcOffset(DateTime::Now());
                } else if (value.Kind() != DateTimeKind::Utc) {
                    offset = LocalUtcOffset(value);
                }
                AppendOffset(out, offset, length);
                return length;
            }
            case 'K':
                // An unspecified kind adds nothing, so the "o" form then ends after the fraction.
                if (value.Kind() == DateTimeKind::Utc) {
                    out += 'Z';
                } else if (value.Kind() == DateTimeKind::Local) {
                    AppendOffset(out, LocalUtcOffset(value), 3);
                }
                return 1;
            default:
                // Other characters, ':' and '/' among them, stand for themselves.
                out += c;
                return 1;
        }
    });
}

}  // namespace detail

std::string DateTime::ToString(std::string_view format) const {
    std::string out;
    DateTime value = *this;
    if (format.empty()) {
        format = "G";
    }
    // A single character is always a standard format; "%d" has two and so reaches FormatCustom as
    // a custom one.
    if (format.size() == 1) {
        const char* pattern = StandardPattern(format[0]);
        if (pattern == nullptr) {
            throw base::FormatError(kBadFormat);
        }
        // The letter must be tested before format is replaced by the pattern, whose first
        // character is no longer 'U'.
        if (format[0] == 'U') {
            value = ToUniversalTime();
        }
        format = pattern;
    }
    FormatCustom(out, value, format);
    return out;
}

}  // namespace qzr::core
