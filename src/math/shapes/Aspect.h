#pragma once

// The aspect tables of symbols: each aspect is a power of two with a name, a fill pattern, a colour and
// a list of item names. The symbol configuration fills them once; afterwards they are only read.

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "math/types/Color32.h"

namespace qzr::math {

class Aspect {
public:
    Aspect() = delete;

    static std::map<std::int32_t, std::string> List;
    static std::map<std::int32_t, std::vector<std::uint8_t>> Pattern;
    static std::map<std::int32_t, types::Color32> Color;
    static std::map<std::int32_t, std::vector<std::string>> Items;
};

}  // namespace qzr::math
