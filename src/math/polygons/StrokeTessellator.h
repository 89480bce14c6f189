#pragma once

// Triangles of a stroked polyline of straight segments with round caps and round joins: the shape a pen of
// a given width leaves when drawn along the points. An opaque stroke comes as one quad per segment and a
// disc per point (overlaps do not matter when every triangle is drawn in one opaque colour); a translucent
// one as the union of the pen's outline, so that no spot is blended twice.

#include <cstdint>
#include <vector>

#include "math/types/Vector2.h"

namespace qzr::math {

struct StrokeMesh {
    std::vector<types::Vector2> Points;
    std::vector<std::int32_t> Triangles;
};

// `halfWidth` in the points' units; `closed` joins the last point to the first. Nothing for no points or a
// width that is not positive.
StrokeMesh TessellateStroke(const std::vector<types::Vector2>& points, float halfWidth, bool closed,
                            bool overlapFree);

// Whether p lies in the triangle a, b, c, edges included; a degenerate triangle holds nothing.
bool TriangleContains(const types::Vector2& a, const types::Vector2& b, const types::Vector2& c,
                      const types::Vector2& p);

}  // namespace qzr::math
