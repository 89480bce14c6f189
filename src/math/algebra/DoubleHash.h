#pragma once

// Hash codes of the double-precision types: the same 32-bit values as the platform the stored
// records come from, so that hash-ordered output matches (0 and -0 hash alike, as do all NaNs).

#include <bit>
#include <cmath>
#include <cstdint>

namespace qzr::math {

inline std::int32_t HashDouble(double value) {
    std::uint64_t bits = std::bit_cast<std::uint64_t>(value);
    if (value == 0.0 || std::isnan(value)) {
        bits &= 0x7FF0000000000000ULL;
    }
    return static_cast<std::int32_t>(static_cast<std::uint32_t>(bits) ^
                                     static_cast<std::uint32_t>(bits >> 32U));
}

// h = h·397 xor next, in wrapping 32-bit arithmetic.
inline std::int32_t CombineHash(std::int32_t hash, std::int32_t next) {
    return static_cast<std::int32_t>((static_cast<std::uint32_t>(hash) * 397U) ^
                                     static_cast<std::uint32_t>(next));
}

}  // namespace qzr::math
