#pragma once

// The mesh of a straight prism over a regular polygon, shared by the hexagonal and octagonal solids.

#include <string_view>

#include "math/mesh/PseudoMesh.h"
#include "math/types/Color32.h"

namespace qzr::math {

// A prism along local +X from x = 0 to `length` over a regular polygon of `sides` corners on a circle of
// `circumDiameter`, laid out like the cylinder mesh of as many segments (the first corner at local -Y,
// then towards +Z), but turned by `turn` about its own axis before the placement. The caps are the
// cylinder's; each flat side has four vertices of its own with its face normal, so the prism shades
// flat rather than round. 6·sides + 2 vertices and 4·sides triangles; the side triangles at the quarter
// points keep the cylinder's marked edge. Bad dimensions give an empty mesh and one warning naming
// `mesher`.
PseudoMesh PlaceRegularPrism(std::string_view mesher, double circumDiameter, double length, double turn,
                             double rx, double ry, double rz, double tx, double ty, double tz, int sides,
                             const types::Color32& color);

}  // namespace qzr::math
