#pragma once

// Cell texts that stand for whole numbers: the report grid sorts a column numerically when every shown
// value is one.

#include <cstdint>
#include <optional>
#include <string_view>

namespace qzr::output {

// The whole number a text writes in the invariant culture with every number style allowed: white space
// before and after, a leading or trailing sign or parentheses for a negative value, thousands separators
// (","), a decimal point ("."), an exponent ("e" or "E") and the currency sign ("¤"). A non-zero
// fraction, an empty text and a value outside the 32-bit signed range give none.
std::optional<std::int32_t> ParseWholeNumber(std::string_view text);

}  // namespace qzr::output
