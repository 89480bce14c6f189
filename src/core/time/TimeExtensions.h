#pragma once

// The general helpers for dates and durations (core::Extensions, beside those for texts in
// core/text/Extensions.h).

#include <string>
#include <string_view>

#include "core/time/DateTime.h"
#include "core/time/TimeSpan.h"

namespace qzr::core::Extensions {

// Whether the whole text is a time of day or duration "h:mm:ss", "hh:mm:ss" or "d.hh:mm:ss", with an
// optional fraction ".f..." (minutes and seconds 00..59).
bool IsTimeSpanFormat(std::string_view text);
// The seconds rounded to whole milliseconds, halves away from zero. Out of range is an OverflowError.
TimeSpan ToTimeSpan(double seconds);

// "yyyy-MM-dd HH:mm:ss" in local time; an unspecified kind is taken as UTC. Never fails.
std::string AsUserDisplay(const DateTime& dateTime);
// "yyyy-MM-dd", without any zone conversion.
std::string AsUserDisplayDay(const DateTime& dateTime);

}  // namespace qzr::core::Extensions
