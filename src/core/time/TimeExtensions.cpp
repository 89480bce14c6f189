#include "core/time/TimeExtensions.h"

#include <algorithm>
#include <exception>

#include "base/Ascii.h"
#include "core/logging/IDebugLogger.h"
#include "math/text/NumberText.h"

namespace qzr::core::Extensions {

namespace {
// Consumes `count` digits at the front of the text.
bool TakeDigits(std::string_view& text, std::size_t count) {
    if (text.size() < count) {
        return false;
    }
    for (std::size_t i = 0; i < count; ++i) {
        if (!base::Ascii::IsDigit(text[i])) {
            return false;
        }
    }
    text.remove_prefix(count);
    return true;
}
// ":" and two digits of 00..59.
bool TakeSexagesimal(std::string_view& text) {
    if (text.size() < 3 || text[0] != ':' || text[1] < '0' || text[1] > '5') {
        return false;
    }
    text.remove_prefix(2);
    return TakeDigits(text, 1);
}
}  // namespace

bool IsTimeSpanFormat(std::string_view text) {
    // Hours of one or two digits, or a day digit, "." and two hour digits. Digits are ASCII only,
    // whatever the process locale says.
    if (text.size() >= 2 && base::Ascii::IsDigit(text[0]) && text[1] == '.') {
        text.remove_prefix(2);
        if (!TakeDigits(text, 2)) {
            return false;
        }
    } else if (!TakeDigits(text, 1)) {
        return false;
    } else if (!text.empty() && base::Ascii::IsDigit(text[0])) {
        text.remove_prefix(1);
    }
    if (!TakeSexagesimal(text) || !TakeSexagesimal(text)) {
        return false;
    }
    if (text.empty()) {
        return true;
    }
    if (text[0] != '.' || text.size() < 2) {
        return false;
    }
    text.remove_prefix(1);
    return std::all_of(text.begin(), text.end(), base::Ascii::IsDigit);
}

TimeSpan ToTimeSpan(double seconds) {
    return TimeSpan::FromMilliseconds(math::RoundHalfAwayFromZero(seconds * 1000.0));
}

std::string AsUserDisplay(const DateTime& dateTime) {
    try {
        DateTime value = dateTime;
        if (value.Kind() == DateTimeKind::Unspecified) {
            value = DateTime::SpecifyKind(value, DateTimeKind::Utc);
        }
        return value.ToLocalTime().ToString("yyyy-MM-dd HH:mm:ss");
    } catch (const std::exception& e) {
        // A value at the ends of the range may not convert; show it as it is rather than fail a label.
        Logger().LogDebug(e.what());
        return dateTime.ToString("yyyy-MM-dd HH:mm:ss");
    }
}

std::string AsUserDisplayDay(const DateTime& dateTime) {
    return dateTime.ToString("yyyy-MM-dd");
}

}  // namespace qzr::core::Extensions
