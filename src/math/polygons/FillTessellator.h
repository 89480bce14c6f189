#pragma once

#include <cstdint>
#include <vector>

#include "math/types/Vector2.h"

namespace qzr::math {

// Triangles covering the rings by the non-zero or the even-odd rule (all rings together, so holes stay
// open), as indices into the rings' points taken in order; crossings add points at the end of `points`.
std::vector<std::int32_t> TessellateFill(const std::vector<std::vector<types::Vector2>>& rings, bool nonZero,
                                         std::vector<types::Vector2>& points);

}  // namespace qzr::math
