#pragma once

// What formatting and parsing numbers as text share: the invariant symbols and the decimal digits a
// number is carried in between its binary value and its text.

#include <cstddef>
#include <string>
#include <string_view>

namespace qzr::math::detail {

// Invariant culture symbols.
inline constexpr std::string_view kNegativeSign = "-";
inline constexpr std::string_view kPositiveSign = "+";
inline constexpr std::string_view kPercentSymbol = "%";
inline constexpr std::string_view kPerMilleSymbol = "\xE2\x80\xB0";  // U+2030
inline constexpr std::string_view kCurrencySymbol = "\xC2\xA4";      // U+00A4
inline constexpr std::string_view kNaNSymbol = "NaN";
inline constexpr std::string_view kPositiveInfinitySymbol = "Infinity";
inline constexpr std::string_view kNegativeInfinitySymbol = "-Infinity";

// A decimal number as digits without leading or trailing zeros: value = 0.d1d2d3... x 10^scale.
// Zero has no digits and scale 0; floating point zero may still be negative.
struct NumberBuffer {
    std::string digits;
    int scale = 0;
    bool negative = false;
    bool floating = false;

    char At(std::size_t i) const { return i < digits.size() ? digits[i] : '\0'; }
};

inline void StripTrailingZeros(NumberBuffer& number) {
    while (!number.digits.empty() && number.digits.back() == '0') {
        number.digits.pop_back();
    }
    if (number.digits.empty()) {
        number.scale = 0;
    }
}

}  // namespace qzr::math::detail
