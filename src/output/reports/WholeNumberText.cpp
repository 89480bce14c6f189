/*
 * Reads a whole number from text that may carry blanks, one currency sign, a sign or parentheses,
 * grouping commas, a fraction and an exponent. ParseWholeNumber walks the text once with Reader
 * and gathers the digits and a power of ten separately, so no floating point is involved and the
 * fraction is judged only after the exponent is known. Anything left over, a remaining fraction or
 * a value outside 32 bits gives none.
 */
#include "output/reports/WholeNumberText.h"

#include <algorithm>
#include <cstdint>
#include <string>

namespace qzr::output {

namespace {

constexpr std::string_view kCurrency = "\xC2\xA4";  // ¤, the invariant culture's currency sign

bool IsWhite(char c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f';
}

bool IsDigit(char c) {
    return c >= '0' && c <= '9';
}

class Reader {
public:
    explicit Reader(std::string_view text) : _text(text) {}
    bool AtEnd() const { return _pos >= _text.size(); }
    char Peek() const { return AtEnd() ? '\0' : _text[_pos]; }
    // Peek gives '\0' at the end, so the AtEnd test keeps Take('\0') from stepping past the text.
    bool Take(char c) {
        if (Peek() != c || AtEnd()) {
            return false;
        }
        ++_pos;
        return true;
    }
    // The sign takes two bytes in UTF-8, so it is matched as a prefix; Take compares a single
    // char.
    bool TakeCurrency() {
        if (_text.substr(_pos).starts_with(kCurrency)) {
            _pos += kCurrency.size();
            return true;
        }
        return false;
    }
    void SkipWhite() {
        while (!AtEnd() && IsWhite(_text[_pos])) {
            ++_pos;
        }
    }
    // Does not check for the end: call it only after Peek has shown a character.
    char Next() { return _text[_pos++]; }

private:
    std::string_view _text;
    std::size_t _pos = 0;
};

}  // namespace

std::optional<std::int32_t> ParseWholeNumber(std::string_view text) {
    Reader in(text);
    in.SkipWhite();
    bool negative = false;
    bool signSeen = false;
    bool parenthesis = false;
    bool currency = in.TakeCurrency();
    in.SkipWhite();
    // Parentheses stand for a minus, so "(12)" gives -12; a sign inside or after them is refused.
    if (in.Take('(')) {
        parenthesis = true;
        negative = true;
    } else if (in.Take('-')) {
        negative = signSeen = true;
    } else if (in.Take('+')) {
        signSeen = true;
    }
    // The sign may stand in several places but is taken once; a second one stays unread and makes
    // the text fail at the end.
    if (!currency) {
        currency = in.TakeCurrency();
    }

    // The significant digits, without leading zeros, and the power of ten they are scaled by.
    std::string digits;
    std::int64_t scale = 0;
    bool anyDigit = false;
    // Commas count only after a digit and their spacing is not checked: "1,2,34" gives 1234, while
    // ",12" is refused.
    while (IsDigit(in.Peek()) || (anyDigit && in.Peek() == ',')) {
        const char c = in.Next();
        if (c == ',') {
            continue;
        }
        anyDigit = true;
        if (c != '0' || !digits.empty()) {
            digits.push_back(c);
        }
    }
    if (in.Take('.')) {
        while (IsDigit(in.Peek())) {
            const char c = in.Next();
            anyDigit = true;
            if (c != '0' || !digits.empty()) {
                digits.push_back(c);
            }
            if (!digits.empty()) {
                --scale;
            }
        }
    }
    if (!anyDigit) {
        return std::nullopt;
    }
    if (in.Peek() == 'e' || in.Peek() == 'E') {
        in.Next();
        bool expNegative = false;
        if (in.Take('-')) {
            expNegative = true;
        } else {
            in.Take('+');
        }
        if (!IsDigit(in.Peek())) {
            return std::nullopt;
        }
        std::int64_t exponent = 0;
        while (IsDigit(in.Peek())) {
            // Beyond a few hundred the value is zero or out of range whatever follows.
            exponent = std::min<std::int64_t>(exponent * 10 + (in.Next() - '0'), 100000);
        }
        scale += expNegative ? -exponent : exponent;
    }
    if (!currency) {
        currency = in.TakeCurrency();
    }
    // A sign may follow the number if none came before: "12-" gives -12, "-12-" is refused.
    if (!parenthesis && !signSeen) {
        if (in.Take('-')) {
            negative = signSeen = true;
        } else if (in.Take('+')) {
            signSeen = true;
        }
    }
    if (parenthesis && !in.Take(')')) {
        return std::nullopt;
    }
    if (!currency) {
        in.TakeCurrency();
    }
    in.SkipWhite();
    if (!in.AtEnd()) {
        return std::nullopt;
    }

    // Drop trailing zeros into the scale, so that 1.50e1 and 15 read alike.
    while (!digits.empty() && digits.back() == '0') {
        digits.pop_back();
        ++scale;
    }
    // Zero returns before the scale is checked, so "0e-5" gives 0.
    if (digits.empty()) {
        return 0;
    }
    // A negative scale means a fraction is left: "12.5" has digits 125 and scale -1 and is
    // refused, while "12.5e1" has scale 0 and gives 125. The limit of ten digits keeps the loops
    // below well within 64 bits.
    if (scale < 0 || static_cast<std::int64_t>(digits.size()) + scale > 10) {
        return std::nullopt;
    }
    std::int64_t value = 0;
    for (const char c : digits) {
        value = value * 10 + (c - '0');
    }
    for (std::int64_t i = 0; i < scale; ++i) {
        value *= 10;
    }
    if (negative) {
        value = -value;
    }
    // Checked after the sign is applied, so -2147483648 is accepted and 2147483648 is not.
    if (value < INT32_MIN || value > INT32_MAX) {
        return std::nullopt;
    }
    return static_cast<std::int32_t>(value);
}

}  // namespace qzr::output
