#pragma once

#include <cstdint>

namespace qzr::math {

struct MathD {
    // Nearest integer, halves to the even neighbour (2.5 -> 2, 3.5 -> 4, -2.5 -> -2). NaN gives 0 and
    // values beyond the 32-bit range saturate.
    static std::int32_t RoundToInt(double f);
    // Cut towards zero, with the same treatment of NaN and of values beyond the 32-bit range.
    static std::int32_t TruncateToInt(double f);
};

}  // namespace qzr::math
