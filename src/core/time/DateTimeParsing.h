#pragma once

// What the two readers of DateTime texts share (ParseExact against a format, Parse of the common forms):
// the fields a text gave, the cursor over it, the names, offsets and zones, and the completion of the
// fields into a value. Only the DateTime sources include it.

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "base/Ascii.h"
#include "core/time/DateTime.h"
#include "core/time/DateTimeDetail.h"

namespace qzr::core::parsing {

using namespace detail;

inline constexpr const char* kBadFormatSpecifier = "Format specifier was invalid.";
inline constexpr std::int64_t kMaxOffsetTicks = 14 * TimeSpan::TicksPerHour;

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

inline bool Has(DateTimeStyles styles, DateTimeStyles flag) {
    return (styles & flag) != DateTimeStyles::None;
}

// The same field given twice must agree.
inline bool SetOnce(int& field, int value) {
    if (field == -1) {
        field = value;
        return true;
    }
    return field == value;
}

// Two-digit years fall in 1930..2029.
inline int ToFourDigitYear(int year) {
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
bool MatchName(TextCursor& text, const char* const* names, int count, int& index);
bool MatchMonth(TextCursor& text, bool abbreviated, int& month);
bool MatchDay(TextCursor& text, bool abbreviated, int& dayOfWeek);
// A signed offset: "z" one or two digits of hours, "zz" two, "zzz" hours and minutes with an
// optional colon.
bool ParseOffset(TextCursor& text, int length, std::int64_t& offsetTicks);
// Applies the zone the text gave, or the styles' assumption, and sets the kind.
bool AdjustToZone(ParsedFields& fields, DateTimeStyles styles, bool timeOnly, DateTime& value);
// Turns the fields into a value: missing date parts from today (or 0001-01-01), missing time parts
// zero, then the zone.
bool Complete(ParsedFields& fields, DateTimeStyles styles, DateTime& result);

// The text read against a format (ParseExact). Throws FormatError for a malformed format; returns false
// when the text does not match.
bool ParseStrict(std::string_view text, std::string_view format, DateTimeStyles styles, DateTime& result);
// The text read in the forms people and other programs commonly write (Parse); false when it is none.
bool ParseFreeForm(std::string_view text, DateTimeStyles styles, DateTime& result);

}  // namespace qzr::core::parsing
