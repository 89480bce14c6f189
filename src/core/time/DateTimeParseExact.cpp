/*
 * Matches text strictly against a date format, reading both from left to right. ParseStrict
 * expands a one-letter format into its standard pattern, trims white space as the styles allow,
 * and then calls MatchElement until the format is used up. MatchElement chooses a handler by the
 * character at the current position; the handler moves the shared TextCursor, records what it read
 * in the shared ParsedFields and returns how many format characters it used. An empty optional
 * means the text does not match, while a malformed format throws base::FormatError. The gathered
 * fields become a DateTime only at the end, in Complete.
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
            // One or two y leave the century open; Complete rejects a value of 100 or more and
            // widens the rest with ToFourDigitYear.
            if (length <= 2) {
                fields.useTwoDigitYear = true;
            }
            // A single y accepts one or two digits; a longer run asks for exactly as many digits
            // as it has letters, so yyyy takes 2024 but not 24.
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
            // Up to two letters give the day of the month, longer runs a weekday name; the weekday
            // goes into a field of its own, which Complete later checks against the date.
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
            // Digits are required for f and optional for F, so a missing fraction fails only the
            // former.
            if (!text.Fraction(length, fraction) && c == 'f') {
                return std::nullopt;
            }
            // A negative value marks the fraction as not read yet; a format that asks for it twice
            // must find the same value both times.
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
            // Only h marks the hour as one on a 12-hour clock; Complete then combines it with the
            // AM/PM mark, turning 3 with PM into 15.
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
            // A second offset is accepted only if it equals the first; fields.offsetTicks is
            // compared only once timeZoneUsed is set.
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
            // timeZoneUtc tells a written UTC designator from a numeric offset of zero; with
            // RoundtripKind, AdjustToZone returns the UTC kind only when this flag is set.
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
            // One K is used even when nothing was read; timeZoneUsed is then left as it was, so
            // Complete can still fall back on the styles' assumption.
            return Used(1);
        default:  // "GMT"
            if (!text.MatchIgnoreCase("GMT")) {
                return std::nullopt;
            }
            // timeZoneUtc stays as it was, so this literal gives a zero offset but does not by
            // itself make RoundtripKind return a UTC value.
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
            // Using up only the % lets a two-character format such as %d reach the custom d,
            // whereas d alone would be looked up as a standard pattern.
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
                // The point is skipped together with its F run: with ss.FFF against 07, four
                // format characters are used after ss and the fraction stays unset.
                return Used(1 + RepeatCount(format, pos + 1));
            }
            return std::nullopt;
        case ' ':
            // When inner white space is allowed, ParseStrict has already skipped the text's spaces
            // before this element, so there may be nothing left to match.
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
            // GMT is tested before the literals so that it also records a zone; read as three
            // plain letters it would leave timeZoneUsed unset.
            if (format.substr(pos, 3) == "GMT") {
                return MatchZoneElement(text, format, pos, length, fields);
            }
            return MatchLiteralElement(text, format, pos, styles);
    }
}

}  // namespace

// Returns false on a mismatch and throws on an empty or malformed format. The format is checked as
// it is reached, so a mismatch in the text can end the call before a later malformed part is seen.
// The result is written only on success.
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
        // The U pattern counts as UTC from the start, so the styles' assumption for text without a
        // zone does not apply.
        if (format[0] == 'U') {
            fields.timeZoneUsed = true;
            fields.timeZoneUtc = true;
        }
        format = pattern;
    }
    TextCursor cursor(text);
    // Both sides are trimmed, so white space at the end of either one does not count.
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

}  // namespace qzr::core::parsing
