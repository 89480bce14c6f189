#pragma once

// The values of a ticket's template properties as the property editors read them from their text.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "remote/workflow/WorkflowDtos.h"

namespace qzr::remote::workflow {

// `text` read as a value of the property kind `type`, in the invariant culture:
// Integer a 32-bit number with an optional leading sign; Decimal with "," grouping, "." as the point and
// a sign before or after (a `Decimal`); Date exactly "yyyy-MM-dd" in local time; any other kind the text itself.
// Surrounding white space is allowed for numbers. None when the text is no such value.
std::optional<LooseValue> ConvertPropertyText(PropertyType type, std::string_view text);

}  // namespace qzr::remote::workflow
