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
    // Built anew rather than in place, so that many matches cost no more than the text's length.
    std::size_t at = text.find(from);
    if (at == std::string::npos) {
        return text;
    }
    std::string result;
    result.reserve(text.size());
    std::size_t done = 0;
    for (; at != std::string::npos; at = text.find(from, done)) {
        result.append(text, done, at - done);
        result.append(to);
        done = at + from.size();
    }
    result.append(text, done, std::string::npos);
    return result;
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
