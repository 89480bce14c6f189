#pragma once

// The text lexing of the sheet reader: blanks, names, the parts of lists, invariant numbers and the few
// patterns that style items and colours follow. Only the sheet reader's sources include it.

#include <cmath>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "base/Ascii.h"
#include "pid/vector/PathOps.h"
#include "pid/vector/Primitives.h"

namespace qzr::pid::Lintava::svg {

using base::Ascii::EqualsIgnoreCase;
using base::Ascii::IsSpace;
using base::Ascii::Trim;

inline bool IsBlank(std::string_view text) {
    return Trim(text).empty();
}

inline std::string_view LocalName(std::string_view name) {
    const auto colon = name.find(':');
    return colon == std::string_view::npos ? name : name.substr(colon + 1);
}

// The non-empty parts of a text between any of the separators.
std::vector<std::string_view> Split(std::string_view text, std::string_view separators);

inline std::optional<double> ParseDouble(std::string_view text) {
    return ParseInvariantNumber(text);
}

// The non-empty parts of a text between separators, one by one until `each` answers false; nothing is
// allocated.
template <typename Each>
void EachPart(std::string_view text, char separator, const Each& each) {
    while (!text.empty()) {
        const std::size_t end = text.find(separator);
        const std::string_view part = text.substr(0, end);
        if (!part.empty() && !each(part)) {
            return;
        }
        if (end == std::string_view::npos) {
            return;
        }
        text.remove_prefix(end + 1);
    }
}

// The non-empty parts of a text between characters that `isSeparator` answers true for, one by one;
// nothing is allocated.
template <typename IsSeparator, typename Each>
void EachPartBetween(std::string_view text, const IsSeparator& isSeparator, const Each& each) {
    std::size_t start = 0;
    for (std::size_t i = 0; i <= text.size(); ++i) {
        if (i == text.size() || isSeparator(text[i])) {
            if (i > start) {
                each(text.substr(start, i - start));
            }
            start = i + 1;
        }
    }
}

inline std::optional<float> ParseFloat(std::string_view text) {
    const auto value = ParseDouble(text);
    if (!value || !std::isfinite(static_cast<float>(*value))) {
        return std::nullopt;
    }
    return static_cast<float>(*value);
}

// The system attributes on the root must be numbers when present.
float RequireFloat(std::string_view text);

// One style item by the pattern \s*([\w-]+)\s*:\s*(.*) (searched, not anchored).
bool MatchKeyValue(std::string_view item, std::string& key, std::string& value);

// Three runs of decimal digits as the pattern ([0-9]+).*?([0-9]+).*?([0-9]+) groups them.
bool MatchThreeNumbers(std::string_view text, double (&values)[3]);

// The UTF-8 characters of a text, each as its own string (a broken sequence byte by byte).
std::vector<std::string> CodePoints(const std::string& text);

}  // namespace qzr::pid::Lintava::svg
