#pragma once

// The values of a ticket's template properties as the property editors read them from their text.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <variant>

#include "core/time/DateTime.h"

namespace qzr::remote::workflow {

// A value of the ticket's property map: a whole number, a decimal number, a date or a text.
using PropertyValue = std::variant<std::int32_t, double, core::DateTime, std::string>;

// `text` read as a value of the property kind `type` (a kind number), in the invariant culture:
// Integer a 32-bit number with an optional leading sign; Decimal with "," grouping, "." as the point and
// a sign before or after; Date exactly "yyyy-MM-dd" in local time; any other kind the text itself.
// Surrounding white space is allowed for numbers. None when the text is no such value.
std::optional<PropertyValue> ConvertPropertyText(int type, std::string_view text);

}  // namespace qzr::remote::workflow
