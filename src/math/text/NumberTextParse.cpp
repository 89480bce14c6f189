/*
 * Turns invariant-culture text into doubles, floats and signed integers, answering nullopt for
 * text that does not fit the chosen styles. Decimal text goes through ParseNumber, which fills a
 * NumberBuffer whose digits d and scale s stand for 0.d times ten to the power s.
 * DigitsToFloating, or the loop in TryParseInt64, then turns that buffer into a value. Floating
 * point falls back to ParseSymbol when the number grammar fails, while integers go through
 * ParseHex instead when the hex style is set.
 */
#include "math/text/NumberText.h"

#include <algorithm>
#include <charconv>
#include <cstdint>
#include <limits>
#include <optional>
#include <string>
#include <system_error>

#include "base/Ascii.h"
#include "base/Errors.h"
#include "math/text/NumberBuffer.h"

namespace qzr::math {

using namespace detail;

namespace {

// Callers keep pos below text.size(), because substr throws once pos is past the end. Close to the
// end substr returns a shorter piece, which simply compares unequal.
bool MatchAt(std::string_view text, std::size_t pos, std::string_view token) {
    return text.substr(pos, token.size()) == token;
}

struct ParsedNumber {
    NumberBuffer number;
    bool decimalSeen = false;
};

// The permissive invariant number grammar. Succeeds only when the whole text is consumed.
std::optional<ParsedNumber> ParseNumber(std::string_view text, NumberStyles styles) {
    // An opening parenthesis sets Sign as well as Parens, so no other sign can follow it. Digits
    // is set by any digit, even a zero, while NonZero is set once a digit has been stored.
    constexpr int kStateSign = 1;
    constexpr int kStateParens = 2;
    constexpr int kStateDigits = 4;
    constexpr int kStateNonZero = 8;
    constexpr int kStateDecimal = 16;
    constexpr int kStateCurrency = 32;

    ParsedNumber parsed;
    NumberBuffer& number = parsed.number;
    int state = 0;
    bool currencyAllowed = HasStyle(styles, NumberStyles::AllowCurrencySymbol);
    std::size_t p = 0;
    // Past the end this yields a NUL, which is no digit, sign or exponent mark, so the exponent
    // code can look ahead without bounds checks.
    auto at = [&](std::size_t i) { return i < text.size() ? text[i] : '\0'; };

    while (p < text.size()) {
        const char ch = text[p];
        // White space is allowed before a sign but not between the sign and the digits.
        if (!base::Ascii::IsSpace(ch) || !HasStyle(styles, NumberStyles::AllowLeadingWhite) ||
            ((state & kStateSign) != 0 && (state & kStateCurrency) == 0)) {
            if (HasStyle(styles, NumberStyles::AllowLeadingSign) && (state & kStateSign) == 0 &&
                (ch == '+' || ch == '-')) {
                state |= kStateSign;
                number.negative = ch == '-';
            } else if (ch == '(' && HasStyle(styles, NumberStyles::AllowParentheses) &&
                       (state & kStateSign) == 0) {
                state |= kStateSign | kStateParens;
                number.negative = true;
            } else if (currencyAllowed && MatchAt(text, p, kCurrencySymbol)) {
                state |= kStateCurrency;
                currencyAllowed = false;
                // The symbol can span several bytes; the increment at the end of the loop steps
                // over the last one.
                p += kCurrencySymbol.size() - 1;
            } else {
                break;
            }
        }
        ++p;
    }

    // Group separators are skipped anywhere between the first digit and the decimal point,
    // whatever the group size, so "12,5" reads as 125.
    while (p < text.size()) {
        const char ch = text[p];
        if (base::Ascii::IsDigit(ch)) {
            state |= kStateDigits;
            // Leading zeros are not stored. Integral digits raise the scale, and zeros between the
            // point and the first non-zero digit lower it: "123.45" gives digits 12345 with scale
            // 3, "0.05" gives digit 5 with scale -1, which is 0.5e-1.
            if (ch != '0' || (state & kStateNonZero) != 0) {
                number.digits.push_back(ch);
                if ((state & kStateDecimal) == 0) {
                    number.scale++;
                }
                state |= kStateNonZero;
            } else if ((state & kStateDecimal) != 0) {
                number.scale--;
            }
        } else if (HasStyle(styles, NumberStyles::AllowDecimalPoint) && (state & kStateDecimal) == 0 &&
                   ch == '.') {
            state |= kStateDecimal;
            parsed.decimalSeen = true;
        } else if (HasStyle(styles, NumberStyles::AllowThousands) && (state & kStateDigits) != 0 &&
                   (state & kStateDecimal) == 0 && ch == ',') {
        } else {
            break;
        }
        ++p;
    }

    // A zero counts as a digit although it stores nothing, so "0" passes with an empty buffer
    // while "." fails.
    if ((state & kStateDigits) == 0) {
        return std::nullopt;
    }
    if ((at(p) == 'E' || at(p) == 'e') && HasStyle(styles, NumberStyles::AllowExponent)) {
        const std::size_t mark = p;
        ++p;
        bool negativeExponent = false;
        if (at(p) == '+') {
            ++p;
        } else if (at(p) == '-') {
            ++p;
            negativeExponent = true;
        }
        if (base::Ascii::IsDigit(at(p))) {
            long long exponent = 0;
            while (base::Ascii::IsDigit(at(p))) {
                // Beyond this the value is zero or infinite anyway; keep reading the digits.
                if (exponent < 100'000'000) {
                    exponent = exponent * 10 + (at(p) - '0');
                }
                ++p;
            }
            // The loop above stops growing the exponent at 999,999,999 at the latest, so this sum
            // fits in long long and the clamp brings it back into int range.
            const long long scale = number.scale + (negativeExponent ? -exponent : exponent);
            number.scale = static_cast<int>(std::clamp<long long>(scale, -1'000'000'000, 1'000'000'000));
        } else {
            // An exponent mark without digits is given back. The trailing loop then stops at the
            // E, so "1e" fails as a whole.
            p = mark;
        }
    }

    while (p < text.size()) {
        const char ch = text[p];
        if (!base::Ascii::IsSpace(ch) || !HasStyle(styles, NumberStyles::AllowTrailingWhite)) {
            // A trailing sign needs the sign bit still clear: "3-" is -3, but "-3-" and "(3)-"
            // fail.
            if (HasStyle(styles, NumberStyles::AllowTrailingSign) && (state & kStateSign) == 0 &&
                (ch == '+' || ch == '-')) {
                state |= kStateSign;
                number.negative = ch == '-';
            } else if (ch == ')' && (state & kStateParens) != 0) {
                // Clearing the bit records the match, so a second closing parenthesis is refused.
                state &= ~kStateParens;
            } else if (currencyAllowed && MatchAt(text, p, kCurrencySymbol)) {
                currencyAllowed = false;
                p += kCurrencySymbol.size() - 1;
            } else {
                break;
            }
        }
        ++p;
    }
    if ((state & kStateParens) != 0 || p != text.size()) {
        return std::nullopt;
    }
    StripTrailingZeros(number);
    return parsed;
}

std::string_view TrimWhite(std::string_view text, NumberStyles styles) {
    if (HasStyle(styles, NumberStyles::AllowLeadingWhite)) {
        while (!text.empty() && base::Ascii::IsSpace(text.front())) {
            text.remove_prefix(1);
        }
    }
    if (HasStyle(styles, NumberStyles::AllowTrailingWhite)) {
        while (!text.empty() && base::Ascii::IsSpace(text.back())) {
            text.remove_suffix(1);
        }
    }
    return text;
}

// The named values: "NaN", "Infinity", "-Infinity", "+Infinity", "-NaN", "+NaN" ignoring case, and the
// infinity symbols.
template <class T>
std::optional<T> ParseSymbol(std::string_view text, NumberStyles styles) {
    text = TrimWhite(text, styles);
    constexpr std::string_view kInfinitySign = "\xE2\x88\x9E";  // U+221E
    bool negative = false;
    // The sign is accepted here without consulting AllowLeadingSign, and it makes no difference to
    // NaN.
    if (!text.empty() && (text.front() == '+' || text.front() == '-')) {
        negative = text.front() == '-';
        text.remove_prefix(1);
    }
    if (base::Ascii::EqualsIgnoreCase(text, kNaNSymbol)) {
        return std::numeric_limits<T>::quiet_NaN();
    }
    if (base::Ascii::EqualsIgnoreCase(text, kPositiveInfinitySymbol) || text == kInfinitySign) {
        return negative ? -std::numeric_limits<T>::infinity() : std::numeric_limits<T>::infinity();
    }
    return std::nullopt;
}

template <class T>
T DigitsToFloating(const NumberBuffer& number) {
    T result = 0;
    if (!number.digits.empty()) {
        // The first stored digit is not zero, so the value lies between 0.1 and 1 times ten to the
        // scale. Beyond 400 either way that is outside the range of double, and so of float.
        if (number.scale > 400) {
            result = std::numeric_limits<T>::infinity();
        } else if (number.scale < -400) {
            result = 0;
        } else {
            std::string text = "0." + number.digits + "e" + std::to_string(number.scale);
            auto [ptr, ec] = std::from_chars(text.data(), text.data() + text.size(), result);
            // On this error from_chars leaves result unmodified, so the sign of the scale tells
            // overflow from underflow: "1e399" arrives with scale 400, "1e-400" with scale -399.
            if (ec == std::errc::result_out_of_range) {
                result = number.scale > 0 ? std::numeric_limits<T>::infinity() : T(0);
            }
        }
    }
    // Negating at the end also turns a zero result into -0.0, so "-0" keeps its sign.
    return number.negative ? -result : result;
}

template <class T>
std::optional<T> TryParseFloating(std::string_view text, NumberStyles styles) {
    // Asking for hex here is an error of the caller and throws, unlike unreadable text, which
    // gives nullopt.
    if (HasStyle(styles, NumberStyles::AllowHexSpecifier)) {
        throw base::ArgumentError(
            "The number style AllowHexSpecifier is not supported on floating point data types.");
    }
    // The grammar demands at least one digit, so "NaN" and "Infinity" fail it and reach
    // ParseSymbol.
    if (auto parsed = ParseNumber(text, styles)) {
        return DigitsToFloating<T>(parsed->number);
    }
    return ParseSymbol<T>(text, styles);
}

// The bit pattern of a hexadecimal text of at most `bits` bits (leading zeros do not count).
std::optional<std::uint64_t> ParseHex(std::string_view text, NumberStyles styles, int bits) {
    text = TrimWhite(text, styles);
    // One character is kept so that "000" still parses as zero. The length check below then counts
    // significant digits only.
    while (text.size() > 1 && text.front() == '0') {
        text.remove_prefix(1);
    }
    if (text.empty() || text.size() > static_cast<std::size_t>(bits / 4)) {
        return std::nullopt;
    }
    std::uint64_t value = 0;
    auto [ptr, ec] = std::from_chars(text.data(), text.data() + text.size(), value, 16);
    // from_chars stops quietly at the first character that is not a hex digit, so the end pointer
    // must be checked to refuse "12G".
    if (ec != std::errc() || ptr != text.data() + text.size()) {
        return std::nullopt;
    }
    return value;
}

}  // namespace

std::optional<double> TryParseDouble(std::string_view text, NumberStyles styles) {
    return TryParseFloating<double>(text, styles);
}

// The digits are converted straight to float; going through double would round twice.
std::optional<float> TryParseFloat(std::string_view text, NumberStyles styles) {
    return TryParseFloating<float>(text, styles);
}

std::optional<std::int64_t> TryParseInt64(std::string_view text, NumberStyles styles) {
    if (HasStyle(styles, NumberStyles::AllowHexSpecifier)) {
        if (auto bits = ParseHex(text, styles, 64)) {
            // The bits are taken as two's complement, so sixteen F digits give -1.
            return static_cast<std::int64_t>(*bits);
        }
        return std::nullopt;
    }
    auto parsed = ParseNumber(text, styles);
    if (!parsed) {
        return std::nullopt;
    }
    const NumberBuffer& number = parsed->number;
    // Zero is settled before the scale check, because zeros after the point lower the scale, as in
    // "0.0".
    if (number.digits.empty()) {
        return 0;
    }
    // Digits after the decimal point must all be zeros, which the buffer does not hold.
    if (number.scale > 19 || number.scale < static_cast<int>(number.digits.size())) {
        // An int64 has at most 19 decimal digits. "2.5" leaves digits 25 with scale 1 and ends
        // here, while "2.0" leaves digit 2 with scale 1 and goes on.
        return std::nullopt;
    }
    std::uint64_t magnitude = 0;
    // Places beyond the stored digits count as zeros: "1e3" holds digit 1 with scale 4, read as 1,
    // 0, 0, 0.
    for (int i = 0; i < number.scale; ++i) {
        const std::uint64_t digit =
            static_cast<std::uint64_t>(number.At(static_cast<std::size_t>(i)) == '\0'
                                           ? 0
                                           : number.digits[static_cast<std::size_t>(i)] - '0');
        if (magnitude > (std::numeric_limits<std::uint64_t>::max() - digit) / 10) {
            return std::nullopt;
        }
        magnitude = magnitude * 10 + digit;
    }
    constexpr std::uint64_t kMaxPositive =
        static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max());
    if (number.negative) {
        // The negative side reaches one further than the positive. That last magnitude does not
        // fit in int64, so the minimum is returned directly instead of by negation.
        if (magnitude > kMaxPositive + 1) {
            return std::nullopt;
        }
        return magnitude == kMaxPositive + 1 ? std::numeric_limits<std::int64_t>::min()
                                             : -static_cast<std::int64_t>(magnitude);
    }
    if (magnitude > kMaxPositive) {
        return std::nullopt;
    }
    return static_cast<std::int64_t>(magnitude);
}

std::optional<std::int32_t> TryParseInt32(std::string_view text, NumberStyles styles) {
    if (HasStyle(styles, NumberStyles::AllowHexSpecifier)) {
        // Parsing at 32 bits makes "FFFFFFFF" give -1; through TryParseInt64 it would be
        // 4294967295 and out of range.
        if (auto bits = ParseHex(text, styles, 32)) {
            return static_cast<std::int32_t>(static_cast<std::uint32_t>(*bits));
        }
        return std::nullopt;
    }
    auto value = TryParseInt64(text, styles);
    if (!value || *value < std::numeric_limits<std::int32_t>::min() ||
        *value > std::numeric_limits<std::int32_t>::max()) {
        return std::nullopt;
    }
    return static_cast<std::int32_t>(*value);
}

}  // namespace qzr::math
