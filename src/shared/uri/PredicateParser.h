#pragma once

// The pairs of a link query: "Name=P-101&Task=Pump&CMD!Color=#FF0000".

#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace qzr::shared {

class PredicateParser {
public:
    // Key and value; the value is none for a piece without "=".
    using Pair = std::pair<std::string, std::optional<std::string>>;

    // The attribute pairs in text order: every piece between "&" whose key (the part before the first
    // "=", percent-decoded and trimmed) is not empty and does not start with "CMD!" (any case).
    static std::vector<Pair> ParseAttributes(std::string_view text);
    // The command pairs in text order, their keys without the leading "CMD!".
    static std::vector<Pair> ParseCommands(std::string_view text);
};

}  // namespace qzr::shared
