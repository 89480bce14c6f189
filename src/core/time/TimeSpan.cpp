/*
 * Builds, adds, parses and prints durations held as one signed 64-bit count of 100 ns ticks.
 * Fractional inputs share one routine that rounds to milliseconds and checks the range before
 * scaling up to ticks. Printing first breaks the count into a sign, days and a time of day, then
 * follows either a one-letter standard format or a longer custom pattern. Reading runs the other
 * way: a scanner collects digit runs and the separators between them, and the separators decide
 * which run is which component. The throwing and the non-throwing parser share that scanner and
 * differ in how they report its failure.
 */
#include "core/time/TimeSpan.h"

#include <cmath>
#include <limits>

#include "base/Ascii.h"
#include "base/Errors.h"
#include "core/time/FormatText.h"

namespace qzr::core {

using detail::AppendFraction;
using detail::AppendPadded;
using detail::kBadFormat;
using detail::kMaxFractionDigits;
using detail::kPow10;
using detail::WalkCustomFormat;

namespace {

constexpr const char* kTooLong = "TimeSpan overflowed because the duration is too long.";
constexpr const char* kBadTimeSpan = "String was not recognized as a valid TimeSpan.";
constexpr const char* kComponentOutOfRange =
    "The TimeSpan could not be parsed because at least one of the numeric components is out of range or "
    "contains too many digits.";

// Division truncates toward zero, so both second limits are 922,337,203,685 in size, and a whole
// second count inside them can be multiplied by TicksPerSecond without overflow.
constexpr std::int64_t kMaxSeconds = std::numeric_limits<std::int64_t>::max() / TimeSpan::TicksPerSecond;
constexpr std::int64_t kMinSeconds = std::numeric_limits<std::int64_t>::min() / TimeSpan::TicksPerSecond;
constexpr std::int64_t kMaxMilliseconds =
    std::numeric_limits<std::int64_t>::max() / TimeSpan::TicksPerMillisecond;
constexpr std::int64_t kMinMilliseconds =
    std::numeric_limits<std::int64_t>::min() / TimeSpan::TicksPerMillisecond;

// Scale is the number of milliseconds in one unit of value. Rounding adds half a millisecond away
// from zero and lets the cast truncate: -2.5 ms becomes -3.0 and so -30,000 ticks, while 2.4999 ms
// becomes 2.9999 and so 2 ms.
TimeSpan Interval(double value, double scale) {
    if (std::isnan(value)) {
        throw base::ArgumentError("TimeSpan does not accept floating point Not-a-Number values.");
    }
    const double millis = value * scale + (value >= 0 ? 0.5 : -0.5);
    // Must come before the cast, since converting a double outside the 64-bit range is undefined.
    // Infinities fail this test as well.
    if (!(millis <= static_cast<double>(kMaxMilliseconds) &&
          millis >= static_cast<double>(kMinMilliseconds))) {
        throw base::OverflowError(kTooLong);
    }
    return TimeSpan(static_cast<std::int64_t>(millis) * TimeSpan::TicksPerMillisecond);
}

// A tick count taken apart for printing. Both numbers are non-negative and the sign is kept apart,
// so digits can be written without minding it.
struct Parts {
    bool negative;
    std::int64_t days;
    std::int64_t timeOfDay;  // ticks below one day
};

// Divides first and negates afterwards: the smallest tick count has no positive counterpart in 64
// bits, but its quotient and remainder do. It comes out as 10,675,199 days and 02:48:05.4775808.
Parts Split(std::int64_t ticks) {
    std::int64_t days = ticks / TimeSpan::TicksPerDay;
    std::int64_t time = ticks % TimeSpan::TicksPerDay;
    if (ticks < 0) {
        days = -days;
        time = -time;
    }
    return {ticks < 0, days, time};
}

void AppendCustom(std::string& out, const Parts& parts, std::string_view format) {
    const std::int64_t hours = parts.timeOfDay / TimeSpan::TicksPerHour;
    const std::int64_t minutes = parts.timeOfDay / TimeSpan::TicksPerMinute % 60;
    const std::int64_t seconds = parts.timeOfDay / TimeSpan::TicksPerSecond % 60;
    const std::int64_t fraction = parts.timeOfDay % TimeSpan::TicksPerSecond;
    WalkCustomFormat(out, format, [&](char c, int length) {
        switch (c) {
            case 'h':
            case 'm':
            case 's':
                // Hours stop at 23 and minutes and seconds at 59, so two digits cover them and a
                // longer run is rejected.
                if (length > 2) {
                    throw base::FormatError(kBadFormat);
                }
                AppendPadded(out, c == 'h' ? hours : (c == 'm' ? minutes : seconds), length);
                return length;
            case 'd':
                // Eight digits hold the largest day count, 10,675,199.
                if (length > 8) {
                    throw base::FormatError(kBadFormat);
                }
                AppendPadded(out, parts.days, length);
                return length;
            case 'f':
            case 'F':
                AppendFraction(out, fraction, c, length);
                return length;
            default:
                throw base::FormatError(kBadFormat);
        }
    });
}

// Malformed text, or a number that cannot be its component.
struct ParseFailure {
    // True when the layout was valid but a number did not fit, which Parse turns into an
    // OverflowError; false becomes a FormatError.
    bool overflow;
};

// Reads [ws][-]numbers separated by '.' and ':'[ws]; which number is which component follows from
// the separators between them.
std::optional<ParseFailure> ReadSpan(std::string_view text, std::int64_t& ticks) {
    // An empty result means success, and ticks is written on that path alone. The layout is
    // settled before the numbers are evaluated, so text that is both malformed and out of range
    // counts as malformed.
    std::size_t begin = 0;
    std::size_t end = text.size();
    while (begin < end && base::Ascii::IsSpace(text[begin])) {
        ++begin;
    }
    while (end > begin && base::Ascii::IsSpace(text[end - 1])) {
        --end;
    }
    text = text.substr(begin, end - begin);
    std::size_t pos = 0;
    // The sign is remembered here and applied to the whole sum at the end, so "-0:0:0.5" is still
    // negative although its leading number is zero.
    const bool negative = !text.empty() && text[0] == '-';
    if (negative) {
        ++pos;
    }

    constexpr int kMaxNumbers = 5;
    std::string_view numbers[kMaxNumbers];
    std::string shape;  // the separators between the numbers, e.g. ".::." for "1.02:03:04.5"
    int count = 0;
    while (true) {
        const std::size_t start = pos;
        while (pos < text.size() && text[pos] >= '0' && text[pos] <= '9') {
            ++pos;
        }
        // An empty run catches empty text, doubled or trailing separators and stray characters.
        // The count test keeps a sixth number from being written past the array.
        if (pos == start || count == kMaxNumbers) {
            return ParseFailure{false};
        }
        numbers[count++] = text.substr(start, pos - start);
        if (pos == text.size()) {
            break;
        }
        if (text[pos] != ':' && text[pos] != '.') {
            return ParseFailure{false};
        }
        shape += text[pos++];
    }

    // Indexes into numbers; -1 marks a component that the text leaves out.
    int day = -1, hour = -1, minute = -1, second = -1, fraction = -1;
    // A lone number is days, while one colon means hours and minutes, so "10:20" is 10 h 20 min. A
    // single '.' matches no layout, which makes "1.2" malformed.
    if (shape.empty()) {
        day = 0;
    } else if (shape == ":") {
        hour = 0, minute = 1;
    } else if (shape == "::") {
        hour = 0, minute = 1, second = 2;
    } else if (shape == ".:") {
        day = 0, hour = 1, minute = 2;
    } else if (shape == ".::" || shape == ":::") {
        day = 0, hour = 1, minute = 2, second = 3;
    } else if (shape == "::.") {
        hour = 0, minute = 1, second = 2, fraction = 3;
    } else if (shape == ".::." || shape == ":::.") {
        day = 0, hour = 1, minute = 2, second = 3, fraction = 4;
    } else {
        return ParseFailure{false};
    }

    // Reads one whole-number component: an absent one counts as 0, an oversized one gives nothing.
    // Leading zeros are dropped before the digits are counted, so "0000000001" is 1, and the last
    // digit is kept so that "000" is still 0.
    auto value = [&](int index) -> std::optional<std::int64_t> {
        if (index < 0) {
            return 0;
        }
        std::string_view digits = numbers[index];
        while (digits.size() > 1 && digits.front() == '0') {
            digits.remove_prefix(1);
        }
        // Ten digits reach at most 9,999,999,999, which keeps the accumulation below well inside
        // 64 bits.
        if (digits.size() > 10) {
            return std::nullopt;
        }
        std::int64_t result = 0;
        for (char c : digits) {
            result = result * 10 + (c - '0');
        }
        return result;
    };
    const auto days = value(day);
    const auto hours = value(hour);
    const auto minutes = value(minute);
    const auto seconds = value(second);
    // Days have no limit of their own here; too many of them are caught by the range check on the
    // final sum.
    if (!days || !hours || !minutes || !seconds || *hours > 23 || *minutes > 59 || *seconds > 59) {
        return ParseFailure{true};
    }
    std::int64_t fractionTicks = 0;
    if (fraction >= 0) {
        const std::string_view digits = numbers[fraction];
        // Zeros count toward this limit, unlike in the whole numbers, because each place in a
        // fraction carries weight.
        if (digits.size() > static_cast<std::size_t>(kMaxFractionDigits)) {
            return ParseFailure{true};
        }
        for (char c : digits) {
            fractionTicks = fractionTicks * 10 + (c - '0');
        }
        // Scales the digits to seven places: ".25" reads as 25 and is multiplied by 10^5, giving
        // 2,500,000 ticks or a quarter of a second.
        fractionTicks *= kPow10[kMaxFractionDigits - static_cast<int>(digits.size())];
    }
    // A ten-digit day count can reach about 8.6e21 ticks, past the 64-bit limit, hence the 128-bit
    // sum. The sign goes on before narrowing because the minimum's magnitude is one tick larger
    // than the maximum.
    const __int128 magnitude = static_cast<__int128>(*days) * TimeSpan::TicksPerDay +
                               *hours * TimeSpan::TicksPerHour + *minutes * TimeSpan::TicksPerMinute +
                               *seconds * TimeSpan::TicksPerSecond + fractionTicks;
    const __int128 signedTicks = negative ? -magnitude : magnitude;
    if (signedTicks > std::numeric_limits<std::int64_t>::max() ||
        signedTicks < std::numeric_limits<std::int64_t>::min()) {
        return ParseFailure{true};
    }
    ticks = static_cast<std::int64_t>(signedTicks);
    return std::nullopt;
}

}  // namespace

TimeSpan::TimeSpan(int hours, int minutes, int seconds) {
    // The total is what gets checked, so components may be negative or exceed their usual range:
    // 25 h 61 min 61 s is 93,721 s, or 1.02:02:01.
    const std::int64_t total =
        static_cast<std::int64_t>(hours) * 3600 + static_cast<std::int64_t>(minutes) * 60 + seconds;
    if (total > kMaxSeconds || total < kMinSeconds) {
        throw base::ArgumentOutOfRangeError(kTooLong);
    }
    _ticks = total * TicksPerSecond;
}

TimeSpan::TimeSpan(int days, int hours, int minutes, int seconds, int milliseconds) {
    const std::int64_t totalSeconds = static_cast<std::int64_t>(days) * 86400 +
                                      static_cast<std::int64_t>(hours) * 3600 +
                                      static_cast<std::int64_t>(minutes) * 60 + seconds;
    // Even the largest int day count gives about 1.9e17 ms, so this sum stays inside 64 bits and
    // the check below sees a true value.
    const std::int64_t total = totalSeconds * 1000 + milliseconds;
    if (total > kMaxMilliseconds || total < kMinMilliseconds) {
        throw base::ArgumentOutOfRangeError(kTooLong);
    }
    _ticks = total * TicksPerMillisecond;
}

TimeSpan TimeSpan::FromDays(double value) {
    return Interval(value, 86'400'000.0);
}
TimeSpan TimeSpan::FromHours(double value) {
    return Interval(value, 3'600'000.0);
}
TimeSpan TimeSpan::FromMinutes(double value) {
    return Interval(value, 60'000.0);
}
TimeSpan TimeSpan::FromSeconds(double value) {
    return Interval(value, 1000.0);
}
TimeSpan TimeSpan::FromMilliseconds(double value) {
    return Interval(value, 1.0);
}

double TimeSpan::TotalMilliseconds() const {
    const double value = static_cast<double>(_ticks) / TicksPerMillisecond;
    // Kept within the range FromMilliseconds accepts, so that the two round-trip.
    if (value > static_cast<double>(kMaxMilliseconds)) {
        return static_cast<double>(kMaxMilliseconds);
    }
    if (value < static_cast<double>(kMinMilliseconds)) {
        return static_cast<double>(kMinMilliseconds);
    }
    return value;
}

TimeSpan TimeSpan::Duration() const {
    // Tested first, because negating the smallest 64-bit integer is undefined behaviour.
    if (_ticks == MinValue._ticks) {
        throw base::OverflowError(
            "The duration cannot be returned for TimeSpan.MinValue because the absolute value of "
            "TimeSpan.MinValue exceeds the value of TimeSpan.MaxValue.");
    }
    return TimeSpan(_ticks < 0 ? -_ticks : _ticks);
}

TimeSpan TimeSpan::Negate() const {
    if (_ticks == MinValue._ticks) {
        throw base::OverflowError("Negating the minimum value of a twos complement number is invalid.");
    }
    return TimeSpan(-_ticks);
}

TimeSpan TimeSpan::Add(TimeSpan other) const {
    std::int64_t result = 0;
    // The builtin reports overflow through its return value, where a plain signed addition would
    // be undefined.
    if (__builtin_add_overflow(_ticks, other._ticks, &result)) {
        throw base::OverflowError(kTooLong);
    }
    return TimeSpan(result);
}

TimeSpan TimeSpan::Subtract(TimeSpan other) const {
    std::int64_t result = 0;
    if (__builtin_sub_overflow(_ticks, other._ticks, &result)) {
        throw base::OverflowError(kTooLong);
    }
    return TimeSpan(result);
}

std::string TimeSpan::ToString(std::string_view format) const {
    const Parts parts = Split(_ticks);
    std::string out;
    // A single character is looked up as a standard format, so "d" throws while "%d" takes the
    // custom path below.
    if (format.size() <= 1) {
        const char kind = format.empty() ? 'c' : format[0];
        const std::int64_t hours = parts.timeOfDay / TicksPerHour;
        const std::int64_t minutes = parts.timeOfDay / TicksPerMinute % 60;
        const std::int64_t seconds = parts.timeOfDay / TicksPerSecond % 60;
        const std::int64_t fraction = parts.timeOfDay % TicksPerSecond;
        if (parts.negative) {
            out += '-';
        }
        switch (kind) {
            case 'c':
            case 't':
            case 'T':
                if (parts.days != 0) {
                    out += std::to_string(parts.days) + '.';
                }
                AppendPadded(out, hours, 2);
                out += ':';
                AppendPadded(out, minutes, 2);
                out += ':';
                AppendPadded(out, seconds, 2);
                // The fraction is left out or written at full width: one tick prints as
                // 00:00:00.0000001.
                if (fraction != 0) {
                    out += '.';
                    AppendPadded(out, fraction, kMaxFractionDigits);
                }
                return out;
            case 'g':
                if (parts.days != 0) {
                    out += std::to_string(parts.days) + ':';
                }
                out += std::to_string(hours) + ':';
                AppendPadded(out, minutes, 2);
                out += ':';
                AppendPadded(out, seconds, 2);
                if (fraction != 0) {
                    std::int64_t digits = fraction;
                    int width = kMaxFractionDigits;
                    // Each trailing zero removed also narrows the width, so leading zeros survive:
                    // 5 ms is 50,000 ticks, four zeros go, and 5 is padded to three places as
                    // "005". A zero fraction would loop forever, which the enclosing check
                    // prevents.
                    while (digits % 10 == 0) {
                        digits /= 10;
                        --width;
                    }
                    out += '.';
                    AppendPadded(out, digits, width);
                }
                return out;
            case 'G':
                // Days and all seven fraction digits appear even when zero, so 2 min 3 s prints as
                // 0:00:02:03.0000000.
                out += std::to_string(parts.days) + ':';
                AppendPadded(out, hours, 2);
                out += ':';
                AppendPadded(out, minutes, 2);
                out += ':';
                AppendPadded(out, seconds, 2);
                out += '.';
                AppendPadded(out, fraction, kMaxFractionDigits);
                return out;
            default:
                throw base::FormatError(kBadFormat);
        }
    }
    AppendCustom(out, parts, format);
    return out;
}

TimeSpan TimeSpan::Parse(std::string_view text) {
    std::int64_t ticks = 0;
    // Holding a value means that reading failed, so the condition is the reverse of a usual
    // optional check.
    if (const auto failure = ReadSpan(text, ticks)) {
        if (failure->overflow) {
            throw base::OverflowError(kComponentOutOfRange);
        }
        throw base::FormatError(kBadTimeSpan);
    }
    return TimeSpan(ticks);
}

std::optional<TimeSpan> TimeSpan::TryParse(std::string_view text) {
    std::int64_t ticks = 0;
    if (ReadSpan(text, ticks)) {
        return std::nullopt;
    }
    return TimeSpan(ticks);
}

}  // namespace qzr::core
