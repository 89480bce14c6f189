#pragma once

// What the standard and the custom number formats share: the rounding of a number's digits, the
// exponent's text and the custom formats themselves. Only the number text sources include it.

#include <string>
#include <string_view>

#include "math/text/NumberBuffer.h"

namespace qzr::math::detail {

// Digits between group separators.
inline constexpr int kGroupSize = 3;

// Keeps the first `pos` digits. Correctly rounded floating point digits are only cut; the others (and
// the 15 digits custom formats start from) round half up on the first digit dropped.
void RoundNumber(NumberBuffer& number, int pos, bool correctlyRounded);
// Appends `expChar` and the exponent with at least `minDigits` digits, its sign when negative or asked for.
void FormatExponent(std::string& out, int value, char expChar, int minDigits, bool positiveSign);
// Custom numeric formats ("0.00", "#,##0.###", "0.0E+00", "0.0%", sections separated by ';').
std::string NumberToStringFormat(NumberBuffer& number, std::string_view format);

}  // namespace qzr::math::detail
