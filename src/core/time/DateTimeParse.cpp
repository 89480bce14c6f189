#include "core/time/DateTime.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "base/Ascii.h"
#include "base/Errors.h"
#include "core/time/DateTimeDetail.h"

namespace qzr::core {

using namespace detail;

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

std::optional<std::size_t> Used(int count) {
    return static_cast<std::size_t>(count);
}

// Era, year, month, day and day of the week: `c` repeated `length` times.
std::optional<std::size_t> MatchDateElement(TextCursor& text, char c, int length, ParsedFields& fields) {
    int value = 0;
    switch (c) {
        case 'g':
            if (!text.MatchIgnoreCase("A.D.") && !text.MatchIgnoreCase("AD")) {
                return std::nullopt;
            }
            return Used(length);
        case 'y':
            if (length <= 2) {
                fields.useTwoDigitYear = true;
            }
            if (!text.Digits(length == 1 ? 1 : length, length == 1 ? 2 : length, value) ||
                !SetOnce(fields.year, value)) {
                return std::nullopt;
            }
            return Used(length);
        case 'M':
            if (length <= 2 ? !text.Digits(length, 2, value) : !MatchMonth(text, length == 3, value)) {
                return std::nullopt;
            }
            if (!SetOnce(fields.month, value)) {
                return std::nullopt;
            }
            return Used(length);
        default:  // 'd'
            if (length <= 2) {
                if (!text.Digits(length, 2, value) || !SetOnce(fields.day, value)) {
                    return std::nullopt;
                }
            } else if (!MatchDay(text, length == 3, value) || !SetOnce(fields.dayOfWeek, value)) {
                return std::nullopt;
            }
            return Used(length);
    }
}

// Hours, minutes, seconds, fractions of a second and the AM/PM mark.
std::optional<std::size_t> MatchTimeElement(TextCursor& text, char c, int length, ParsedFields& fields) {
    switch (c) {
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
            return Used(length);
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
            return Used(length);
        }
        default: {  // 'h', 'H', 'm', 's'
            int value = 0;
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
            return Used(length);
        }
    }
}

// Offsets and zone designators: 'z' (an offset), 'Z' ("Z" or "GMT"), 'K' (optional) and a literal
// "GMT" in the format.
std::optional<std::size_t> MatchZoneElement(TextCursor& text, std::string_view format, std::size_t pos,
                                            int length, ParsedFields& fields) {
    switch (format[pos]) {
        case 'z': {
            std::int64_t offset = 0;
            if (!ParseOffset(text, length, offset) || (fields.timeZoneUsed && offset != fields.offsetTicks)) {
                return std::nullopt;
            }
            fields.offsetTicks = offset;
            fields.timeZoneUsed = true;
            return Used(length);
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
            return Used(1);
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
            return Used(1);
        default:  // "GMT"
            if (!text.MatchIgnoreCase("GMT")) {
                return std::nullopt;
            }
            fields.timeZoneUsed = true;
            fields.offsetTicks = 0;
            return Used(3);
    }
}

// Separators, quoted and escaped literals, and any other character, which must stand in the text.
std::optional<std::size_t> MatchLiteralElement(TextCursor& text, std::string_view format, std::size_t pos,
                                               DateTimeStyles styles) {
    const char c = format[pos];
    switch (c) {
        case ':':
        case '/':
            if (!text.Match(c)) {
                return std::nullopt;
            }
            return Used(1);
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
            return Used(1);
        case '\\':
            if (pos + 1 >= format.size()) {
                throw base::FormatError(kBadFormatSpecifier);
            }
            if (!text.Match(format[pos + 1])) {
                return std::nullopt;
            }
            return Used(2);
        case '.':
            if (text.Match('.')) {
                return Used(1);
            }
            // ".FFF" matches a text without any fraction.
            if (pos + 1 < format.size() && format[pos + 1] == 'F') {
                return Used(1 + RepeatCount(format, pos + 1));
            }
            return std::nullopt;
        case ' ':
            if (Has(styles, DateTimeStyles::AllowInnerWhite) || text.Match(' ')) {
                return Used(1);
            }
            // With trailing white space allowed, a space may stand for nothing.
            if (Has(styles, DateTimeStyles::AllowTrailingWhite)) {
                return Used(1);
            }
            return std::nullopt;
        default:
            if (!text.Match(c)) {
                return std::nullopt;
            }
            return Used(1);
    }
}

// Reads the text against one element of the format, which starts at `pos`; returns how many format
// characters it used.
std::optional<std::size_t> MatchElement(TextCursor& text, std::string_view format, std::size_t pos,
                                        ParsedFields& fields, DateTimeStyles styles) {
    const char c = format[pos];
    const int length = RepeatCount(format, pos);
    switch (c) {
        case 'g':
        case 'y':
        case 'M':
        case 'd':
            return MatchDateElement(text, c, length, fields);
        case 'h':
        case 'H':
        case 'm':
        case 's':
        case 'f':
        case 'F':
        case 't':
            return MatchTimeElement(text, c, length, fields);
        case 'z':
        case 'Z':
        case 'K':
            return MatchZoneElement(text, format, pos, length, fields);
        default:
            if (format.substr(pos, 3) == "GMT") {
                return MatchZoneElement(text, format, pos, length, fields);
            }
            return MatchLiteralElement(text, format, pos, styles);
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
