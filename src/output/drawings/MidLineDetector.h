#pragma once

// Centre lines of a coloured line picture, for the DXF form of drawings: every colour becomes a list of
// polylines in picture pixels, a straight run of pixels one segment.

#include <cstdint>
#include <utility>
#include <vector>

#include "math/algebra/Vector2D.h"
#include "output/drawings/Grid.h"

namespace qzr::output::drawings {

class MidLineDetector {
public:
    using Polyline = std::vector<math::Vector2D>;
    // Per colour, in the order the colours were first met, its polylines in the order they were begun.
    using Groups = std::vector<std::pair<std::uint32_t, std::vector<Polyline>>>;

    // Fills LineGroups from a picture of ARGB colours, BackgroundColor where empty. The last row and
    // the last column are not read.
    void GetLines(const Grid<std::uint32_t>& image);
    // Grows a straight run by moving its end to (x, y), else appends the point. Always true.
    static bool CheckIt(Polyline& line, int x, int y);

    Groups LineGroups;
};

}  // namespace qzr::output::drawings
