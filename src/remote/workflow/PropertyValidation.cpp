/*
 * Reads the text of a property editor as a typed value and answers with an empty optional when the
 * text is not exactly one value of the kind. ConvertPropertyText picks the reader: the number
 * readers trim, take off the sign by hand and leave the digits to std::from_chars, while the date
 * reader checks the shape before it parses.
 */
#include "remote/workflow/PropertyValidation.h"

#include <cctype>
#include <charconv>
#include <string>

namespace qzr::remote::workflow {
namespace {

bool IsSpace(char c) {
    return std::isspace(static_cast<unsigned char>(c)) != 0;
}
bool IsDigit(char c) {
    return c >= '0' && c <= '9';
}

// The result points into the caller's characters and is valid only as long as they are.
std::string_view Trim(std::string_view text) {
    while (!text.empty() && IsSpace(text.front())) {
        text.remove_prefix(1);
    }
    while (!text.empty() && IsSpace(text.back())) {
        text.remove_suffix(1);
    }
    return text;
}

std::optional<LooseValue> ToInteger(std::string_view text) {
    text = Trim(text);
    bool negative = false;
    // from_chars accepts a minus but no plus, so the sign is taken off here and applied to the
    // result.
    if (!text.empty() && (text.front() == '+' || text.front() == '-')) {
        negative = text.front() == '-';
        text.remove_prefix(1);
    }
    // A second sign has to be refused here: from_chars would take the minus in "+-1" and give -1.
    if (text.empty() || text.front() == '+' || text.front() == '-') {
        return std::nullopt;
    }
    // Read as 64 bits so that the sign applies before the range check (-2147483648 is valid).
    std::int64_t magnitude = 0;
    const auto [at, error] = std::from_chars(text.data(), text.data() + text.size(), magnitude);
    // "1.0" and "1,000" both read as 1 without an error; only the end position shows the rest.
    // Digits beyond 64 bits set the error.
    if (error != std::errc{} || at != text.data() + text.size()) {
        return std::nullopt;
    }
    const std::int64_t value = negative ? -magnitude : magnitude;
    if (value < INT32_MIN || value > INT32_MAX) {
        return std::nullopt;
    }
    return static_cast<std::int32_t>(value);
}

std::optional<LooseValue> ToDecimal(std::string_view text) {
    text = Trim(text);
    bool negative = false;
    // One sign at most is removed. "-12-" leaves "12-", and the loop below refuses the second one.
    if (!text.empty() && (text.front() == '+' || text.front() == '-')) {
        negative = text.front() == '-';
        text.remove_prefix(1);
    } else if (!text.empty() && (text.back() == '+' || text.back() == '-')) {
        negative = text.back() == '-';
        text.remove_suffix(1);
    }
    // Digits with group separators, then an optional point and digits.
    std::string plain;
    bool point = false;
    bool digits = false;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (IsDigit(c)) {
            digits = true;
            plain += c;
        } else if (c == ',' && !point && i > 0) {
            // Separators are dropped without a look at the group size, so "1,0,00" reads as 1000.
            // One in front of the digits or after the point is refused, as in ",5".
            continue;
        } else if (c == '.' && !point) {
            point = true;
            plain += c;
        } else {
            return std::nullopt;
        }
    }
    // A lone "." gets through the loop without a digit.
    if (!digits) {
        return std::nullopt;
    }
    double value = 0;
    // Only digits and one point get this far, so forms from_chars itself would take, such as "1e3"
    // or "inf", are already refused.
    const auto [at, error] = std::from_chars(plain.data(), plain.data() + plain.size(), value);
    if (error != std::errc{} || at != plain.data() + plain.size()) {
        return std::nullopt;
    }
    return Decimal{negative ? -value : value};
}

std::optional<LooseValue> ToDate(std::string_view text) {
    // The length is tested first because the indexes below rely on it. The text is not trimmed, so
    // a leading space fails.
    if (text.size() != 10 || text[4] != '-' || text[7] != '-') {
        return std::nullopt;
    }
    for (const std::size_t i : {0, 1, 2, 3, 5, 6, 8, 9}) {
        if (!IsDigit(text[i])) {
            return std::nullopt;
        }
    }
    const auto date = core::DateTime::TryParseExact(text, "yyyy-MM-dd");
    if (!date) {
        return std::nullopt;
    }
    // Marks the parsed day as local without moving its clock time.
    return core::DateTime::SpecifyKind(*date, core::DateTimeKind::Local);
}

}  // namespace

std::optional<LooseValue> ConvertPropertyText(PropertyType type, std::string_view text) {
    switch (type) {
        case PropertyType::Integer:
            return ToInteger(text);
        case PropertyType::Decimal:
            return ToDecimal(text);
        case PropertyType::Date:
            return ToDate(text);
        // A code list entry stays text here too; AsInt32 in FeedChanges.cpp reads a number out of
        // such text.
        default:
            return std::string(text);
    }
}

}  // namespace qzr::remote::workflow
