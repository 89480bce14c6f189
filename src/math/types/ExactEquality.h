#pragma once

// Component comparison for Equals: exact, except that NaN equals NaN so that a value equals itself.

#include <cmath>

namespace qzr::math::types {

template <typename T>
constexpr bool ExactlyEqual(T a, T b) {
    return a == b || (std::isnan(a) && std::isnan(b));
}

}  // namespace qzr::math::types
