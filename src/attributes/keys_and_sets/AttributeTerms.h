#pragma once

// The localised texts of the attribute panels, searches and links, read through the localisation the
// shell registers (platform::ITermLocalizer). Without it, the key (or the fallback) is shown.

#include <string>
#include <string_view>

namespace qzr::attributes {

// The term's text; the key itself when no localisation is there.
std::string LocalizedTerm(std::string_view term);

// The term's text; `fallback` when no localisation is there or it knows no text for the term (it gives
// an empty text or the key back).
std::string LocalizedTerm(std::string_view term, std::string_view fallback);

}  // namespace qzr::attributes
