#pragma once

// Which node types may stand directly under which in a symbol's node tree. Shape nodes under a geometry
// node are not in the table: the node loader accepts them by rules of its own.

#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace qzr::math {

class AllowedXmlCombinations {
public:
    // A new list of all 216 (parent type, child type) pairs at every call.
    static std::vector<std::pair<std::string, std::string>> GetAllowedXmlCombinations();
    // Some pair equals the two types exactly (letter case counts).
    static bool IsAllowed(std::string_view parentType, std::string_view childType);
};

}  // namespace qzr::math
