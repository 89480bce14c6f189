/*
 * Turns a term such as ">= 5" into a predicate on a float. TrySetMatchFunctionFrom splits the term
 * at its first digit, looks up the operator in front of it, reads the rest with ParseNumber and
 * stores the result in QueryNumber. The predicate reads QueryNumber at each call, so a second
 * successful parse on the same parser also changes what an earlier predicate compares with.
 */
#include "attributes/search/CompareOperationParser.h"

#include <charconv>
#include <cmath>

#include "base/Ascii.h"
#include "core/logging/IDebugLogger.h"
#include "core/text/Utf8.h"

namespace qzr::attributes {

namespace {

// An absolute distance, not a relative one: 2.0005 equals 2, while 2.002 does not. Through Equal
// it also widens "<=" and ">=".
constexpr float Tolerance = 0.001F;
// Two bytes in UTF-8, hence stripped as a string and not as one character.
constexpr std::string_view CurrencySign = "\xC2\xA4";

// Shortens `text` in place, and only on a match; a text shorter than the prefix simply does not
// match.
bool StripPrefix(std::string_view& text, std::string_view prefix) {
    if (text.substr(0, prefix.size()) == prefix) {
        text.remove_prefix(prefix.size());
        return true;
    }
    return false;
}

bool StripSuffix(std::string_view& text, std::string_view suffix) {
    // The size is checked first because the subtraction would wrap around on a shorter text and
    // substr would throw.
    if (text.size() >= suffix.size() && text.substr(text.size() - suffix.size()) == suffix) {
        text.remove_suffix(suffix.size());
        return true;
    }
    return false;
}

std::string_view TrimBlanks(std::string_view text) {
    while (!text.empty() && base::Ascii::IsSpace(text.front())) {
        text.remove_prefix(1);
    }
    while (!text.empty() && base::Ascii::IsSpace(text.back())) {
        text.remove_suffix(1);
    }
    return text;
}

// Digits with an optional decimal point and exponent; at least one digit before the exponent.
bool IsPlainNumber(std::string_view text) {
    std::size_t i = 0;
    std::size_t digits = 0;
    while (i < text.size() && base::Ascii::IsDigit(text[i])) {
        ++i;
        ++digits;
    }
    if (i < text.size() && text[i] == '.') {
        ++i;
        while (i < text.size() && base::Ascii::IsDigit(text[i])) {
            ++i;
            ++digits;
        }
    }
    // Digits on both sides of the point count together, so "5." and ".5" pass and "." does not.
    if (digits == 0) {
        return false;
    }
    if (i < text.size() && (text[i] == 'e' || text[i] == 'E')) {
        ++i;
        if (i < text.size() && (text[i] == '+' || text[i] == '-')) {
            ++i;
        }
        std::size_t exponentDigits = 0;
        while (i < text.size() && base::Ascii::IsDigit(text[i])) {
            ++i;
            ++exponentDigits;
        }
        if (exponentDigits == 0) {
            return false;
        }
    }
    // Anything left over, such as a second point or a unit, makes the text no number.
    return i == text.size();
}

}  // namespace

std::shared_ptr<CompareOperationParser> CompareOperationParser::Create() {
    // make_shared cannot reach the private constructor. The shared_ptr is required, since
    // shared_from_this throws for an object that none owns.
    return std::shared_ptr<CompareOperationParser>(new CompareOperationParser());
}

// The lambdas capture nothing and so convert to plain function pointers; the parser to compare
// with is handed in at each call.
CompareOperationParser::CompareOperationParser() {
    _commandIdentifierToMatchFunction.emplace(
        ">", [](const CompareOperationParser& p, float v) { return p.BiggerThan(v); });
    _commandIdentifierToMatchFunction.emplace(
        "<", [](const CompareOperationParser& p, float v) { return p.SmallerThan(v); });
    _commandIdentifierToMatchFunction.emplace(
        "!=", [](const CompareOperationParser& p, float v) { return p.UnEqual(v); });
    _commandIdentifierToMatchFunction.emplace(
        "==", [](const CompareOperationParser& p, float v) { return p.Equal(v); });
    _commandIdentifierToMatchFunction.emplace(
        "<=", [](const CompareOperationParser& p, float v) { return p.Equal(v) || p.SmallerThan(v); });
    _commandIdentifierToMatchFunction.emplace(
        ">=", [](const CompareOperationParser& p, float v) { return p.Equal(v) || p.BiggerThan(v); });
}

bool CompareOperationParser::Equal(float value) const {
    return std::fabs(value - QueryNumber) < Tolerance;
}

bool CompareOperationParser::UnEqual(float value) const {
    return std::fabs(value - QueryNumber) > Tolerance;
}

std::optional<float> CompareOperationParser::ParseNumber(std::string_view text) {
    text = TrimBlanks(text);
    bool negative = false;
    // Parentheses mean a negative number: "(5)" gives -5. No further sign is then stripped, so
    // "(-5)" is refused.
    if (text.size() >= 2 && text.front() == '(' && text.back() == ')') {
        negative = true;
        text = TrimBlanks(text.substr(1, text.size() - 2));
    }
    // The currency sign and one sign may stand before or after the digits.
    bool signSeen = false;
    // Two passes, because a sign may hide the currency sign: for a minus, the currency sign and 5,
    // the first pass takes the minus and the second the currency sign, giving -5. Only one sign is
    // taken, so "--5" is refused.
    for (int pass = 0; pass < 2; ++pass) {
        if (StripPrefix(text, CurrencySign) || StripSuffix(text, CurrencySign)) {
            text = TrimBlanks(text);
        }
        if (!signSeen && !negative && !text.empty()) {
            if (text.front() == '+' || text.front() == '-') {
                negative = text.front() == '-';
                text = TrimBlanks(text.substr(1));
                signSeen = true;
            } else if (text.back() == '+' || text.back() == '-') {
                negative = text.back() == '-';
                text = TrimBlanks(text.substr(0, text.size() - 1));
                signSeen = true;
            }
        }
    }
    if (!IsPlainNumber(text)) {
        return std::nullopt;
    }
    float number = 0.0F;
    // IsPlainNumber has refused an empty text, so front() is valid here.
    const std::string plain(text.front() == '.' ? "0" + std::string(text) : std::string(text));
    const auto [end, error] = std::from_chars(plain.data(), plain.data() + plain.size(), number);
    // from_chars leaves `number` untouched when the value does not fit; strtof supplies the limit
    // instead, so "1e50" becomes infinity and "1e-60" zero.
    if (error == std::errc::result_out_of_range) {
        number = std::strtof(plain.c_str(), nullptr);
    } else if (error != std::errc() || end != plain.data() + plain.size()) {
        return std::nullopt;
    }
    return negative ? -number : number;
}

std::optional<FloatPredicate> CompareOperationParser::TrySetMatchFunctionFrom(std::string_view searchQuery) {
    const auto digit = searchQuery.find_first_of("0123456789");
    if (digit == std::string_view::npos) {
        return std::nullopt;
    }
    const std::string command = core::Utf8::Trim(searchQuery.substr(0, digit));
    std::string numberText(searchQuery.substr(digit));
    // A decimal comma is read as a point: "2,5" gives 2.5, while "1,234.5" ends up with two points
    // and is refused.
    for (char& c : numberText) {
        if (c == ',') {
            c = '.';
        }
    }
    numberText = core::Utf8::Trim(numberText);
    const auto match = _commandIdentifierToMatchFunction.find(command);
    // The text before the digit must be exactly one of the operators; a bare "5" leaves it empty
    // and is no comparison.
    if (match == _commandIdentifierToMatchFunction.end()) {
        return std::nullopt;
    }
    const auto number = ParseNumber(numberText);
    if (!number) {
        core::Logger().Log("Could not parse number from: " + numberText);
        return std::nullopt;
    }
    // Set only after operator and number have both been accepted, so a refused term leaves the
    // previous number in place.
    QueryNumber = *number;
    auto function = match->second;
    return FloatPredicate(
        [self = shared_from_this(), function](float value) { return function(*self, value); });
}

}  // namespace qzr::attributes
