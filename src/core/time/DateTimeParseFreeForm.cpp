/*
 * Reads a date and time without a given format by trying the common written forms in a fixed
 * order. FreeFormReader::Read takes an optional weekday, then a date, a time and a zone, moving
 * one TextCursor forward and filling the caller's ParsedFields. After a failed form the cursor is
 * put back, so the next one starts from the same character. Whatever is still unread at the end
 * makes the whole text fail, which is why ReadZone need not report failure itself. ParseFreeForm
 * then passes the fields to Complete, as strict parsing does.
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

namespace {

// Reads the date and time forms people and other programs commonly write, in the invariant culture.
class FreeFormReader {
public:
    FreeFormReader(std::string_view text, ParsedFields& fields) : _text(text), _fields(fields) {}

    bool Read() {
        _text.SkipSpaces();
        int dayOfWeek = 0;
        // Full names are tried first: matching Mon in Monday would leave day behind, and the date
        // could not be read.
        if (base::Ascii::IsLetter(_text.Peek()) &&
            (MatchDay(_text, false, dayOfWeek) || MatchDay(_text, true, dayOfWeek))) {
            _fields.dayOfWeek = dayOfWeek;
            _text.SkipSpaces();
            _text.Match(',');
            _text.SkipSpaces();
        }
        if (ReadDate()) {
            // The time after a date is optional unless a T announces it; if none can be read, the
            // cursor returns here and anything but spaces left over makes Read fail.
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
            // Without a date, the text must go on with a time; for 14:30, ReadDate takes 14, finds
            // neither a date separator nor a month name, and rewinds.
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
        // A number followed by a colon is an hour, not a year: in 5 May 14:30 the 14 is given back
        // for ReadTime. Three digits are not taken as a year either.
        if (_text.Digits(1, 4, year, &digits) && digits != 3 && !base::Ascii::IsDigit(_text.Peek()) &&
            _text.Peek() != ':') {
            SetYear(year, digits);
        } else {
            _text.Reset(start);
        }
    }

    bool ReadDate() {
        const std::size_t start = _text.Position();
        // The comma expression rewinds the cursor before the second form is tried, since the first
        // may have read digits.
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
                // Both separators must be the same character, so 2024-05/06 is refused.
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
                // The month comes first: 5/6 is 6 May, and a missing year is filled in by
                // Complete.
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
            // No digits follow the separator, as in 5-May-2024: going back to it lets the form
            // with a month name take the hyphen.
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
        // Four digits are a year, as in May 2024, and leave the day unset for Complete to make 1;
        // one or two are a day.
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
        // Values are kept in locals and stored only at the end, so a failed attempt changes no
        // field. A fraction of -1 means none was written.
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
                        // Fifteen digits and their power of ten are exact in a double; further
                        // digits are read but dropped. For .25 this gives 25 / 100.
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
            // A bare number is not a time: 3 PM is accepted, 3 alone is not.
            if (!hasMinutes) {
                _text.Reset(start);
                return false;
            }
        } else {
            if (hour > 12) {
                _text.Reset(start);
                return false;
            }
            // The hour is already converted here, so 3 PM is stored as 15 and the mark is left out
            // of the fields; Complete therefore skips its own 12-hour conversion.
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
        // A letter right after the designator means it is part of a longer word, so it is not
        // taken as a zone.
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
                    // Minutes must be split off first: for +0530 the value 530 gives 30 minutes,
                    // then 5 hours.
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
    // Refers to the caller's object, which must outlive the reader and keeps whatever was stored,
    // even if Read fails later.
    ParsedFields& _fields;
};

}  // namespace

bool ParseFreeForm(std::string_view text, DateTimeStyles styles, DateTime& result) {
    ParsedFields fields;
    // The reader gets no styles, so white space is skipped whether or not they allow it; they take
    // effect only in Complete.
    if (!FreeFormReader(text, fields).Read()) {
        return false;
    }
    return Complete(fields, styles, result);
}

}  // namespace qzr::core::parsing
