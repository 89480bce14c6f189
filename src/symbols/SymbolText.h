#pragma once

// Text helpers of the symbol interpreter: ordinal replacements, trimming and letter-case tests as the
// node paths and formulas need them.

#include <algorithm>
#include <string>
#include <string_view>

#include "base/Ascii.h"

namespace qzr::symbols::text {

inline std::string Replace(std::string text, std::string_view from, std::string_view to) {
    if (from.empty()) {
        return text;
    }
    for (auto at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size())) {
        text.replace(at, from.size(), to);
    }
    return text;
}

inline std::string Trim(std::string_view text, std::string_view characters = " \t\r\n") {
    const auto first = text.find_first_not_of(characters);
    if (first == std::string_view::npos) {
        return {};
    }
    return std::string(text.substr(first, text.find_last_not_of(characters) - first + 1));
}

inline bool StartsWithIgnoreCase(std::string_view text, std::string_view prefix) {
    return text.size() >= prefix.size() &&
           base::Ascii::Lower(text.substr(0, prefix.size())) == base::Ascii::Lower(prefix);
}

inline bool Contains(std::string_view text, std::string_view part) {
    return text.find(part) != std::string_view::npos;
}

// The last dotted segment of a node path.
inline std::string LastSegment(std::string_view path) {
    const auto dot = path.rfind('.');
    return std::string(dot == std::string_view::npos ? path : path.substr(dot + 1));
}

template <class Range>
bool IsOneOf(std::string_view value, const Range& range) {
    return std::find(std::begin(range), std::end(range), value) != std::end(range);
}

}  // namespace qzr::symbols::text
