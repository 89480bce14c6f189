/*
 * Matches month and day names, reads signed offsets and turns the gathered ParsedFields into a
 * DateTime. Complete is the last step of both strict and free-form parsing. It settles the year
 * and hour, fills missing date parts, adds up the ticks, checks the weekday and then hands the
 * value to AdjustToZone. In the integer date and time fields -1 means not given, and the default
 * for a date part depends on which others are absent, so the order of these steps matters.
 */
#include "core/time/DateTimeParsing.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "base/Ascii.h"
#include "base/Errors.h"

namespace qzr::core::parsing {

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
    // The index is stored as it is and later compared with DateTime::DayOfWeek, so the name tables
    // must follow that enumeration's order.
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
    // For -05:30 this is 5 * 60 + 30 = 330 minutes, negated below. The offset is local time minus
    // UTC, so AdjustToZone subtracts it.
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
        // Text without a zone: if the assumed zone is already the one wanted, the clock time stays
        // and only the kind is set. Otherwise the assumption becomes an offset and takes the
        // common path below.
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
    // The written time minus its offset is UTC: 10:00 at +02:00 becomes 08:00.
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
        // The UTC instant is outside the range, so the offset is taken from the written time
        // instead; the check below decides whether the local result fits.
        ticks += OffsetForLocal(value.Ticks(), false);
    } else {
        const LocalFromUtc local = ToLocalClock(ticks);
        ticks += local.offsetTicks;
        earlier = local.earlierOfRepeated;
    }
    if (ticks < DateTime::MinTicks || ticks > DateTime::MaxTicks) {
        return false;
    }
    // When the clock goes back, the same local time occurs twice; the special kind records that
    // this is the earlier one.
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
        // An hour without a mark counts as AM. Below, 12 AM becomes 0 and 12 PM stays 12.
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
        // On a 24-hour clock the mark must agree with the hour: 15 with PM passes, 15 with AM does
        // not.
        return false;
    }

    // Taken before the defaults are filled in, since afterwards the three fields no longer show
    // what was given.
    const bool timeOnly = fields.year == -1 && fields.month == -1 && fields.day == -1;
    if (fields.year == -1 || fields.month == -1 || fields.day == -1) {
        const DateTime now = DateTime::Now();
        // A year alone means 1 January of it; a month and day without a year fall in the current
        // year.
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
        // Rounding can carry into the next second, so a time at the very end of the range needs
        // the check below.
        ticks += static_cast<std::int64_t>(std::nearbyint(fields.fraction * kTicksPerSecond));
        if (ticks > DateTime::MaxTicks) {
            return false;
        }
    }
    DateTime value(ticks);
    // The weekday belongs to the date as written, so it is compared before the zone can shift the
    // value to another day.
    if (fields.dayOfWeek != -1 && fields.dayOfWeek != static_cast<int>(value.DayOfWeek())) {
        return false;
    }
    if (!AdjustToZone(fields, styles, timeOnly, value)) {
        return false;
    }
    result = value;
    return true;
}

}  // namespace qzr::core::parsing
