#pragma once

// Triangulation of an outer profile with holes: the outlines are thinned, the holes are subtracted on an
// integer grid by the polygon clipping library, and the remaining area is cut into triangles by the
// polygon tessellation library. The extruded solid builds its caps from the triangles and its side walls
// from the boundary contours.

#include <optional>
#include <vector>

#include "math/algebra/Vector2D.h"
#include "math/mesh/Mesh2D.h"

namespace qzr::math {

class Tesselator {
public:
    // An open list of corners; the closing edge from the last corner to the first is implied.
    struct Polygon {
        std::vector<Vector2D> Vertices;
    };

    Tesselator() = delete;

    // Drops corners that turn by less than `angleDeviation` radians, then corners no farther than
    // `distanceDeviation` from their predecessor; every corner is judged against the list as it was on
    // entry. Lists of fewer than two corners stay as they are.
    static void Simplify(Polygon& polygon, double distanceDeviation, double angleDeviation);

    // Triangles of `polygon` minus `polygonsToSubtract` (null or empty: no holes). The outer polygon and
    // the holes are simplified in place. Each triangle has three vertices of its own.
    static Mesh2D CreateTriangles(Polygon& polygon, std::vector<Polygon>* polygonsToSubtract);
    // As above; `contours` receives the boundary of the result, outer boundaries and holes alike.
    static Mesh2D CreateTriangles(Polygon& polygon, std::vector<Polygon>* polygonsToSubtract,
                                  std::vector<Polygon>& contours);
    // The worker of both: `contours` is filled when `generateContours`, otherwise set to none.
    static Mesh2D CreateTriangles(Polygon& polygon, std::vector<Polygon>* polygonsToSubtract,
                                  std::optional<std::vector<Polygon>>& contours, bool generateContours);
};

}  // namespace qzr::math
