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

}  // namespace detail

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

}  // namespace qzr::core
