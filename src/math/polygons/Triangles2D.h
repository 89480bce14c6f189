#pragma once

// Triangulation of one plane outline without holes, for the faces of extruded text: concave outlines are
// ear-clipped, convex ones split recursively at their leftmost corner.

#include <span>
#include <vector>

#include "math/algebra/Vector2D.h"
#include "math/polygons/Triangle2D.h"

namespace qzr::math {

class Triangles2D {
public:
    Triangles2D() = default;

    // Replaces the triangle list by the triangles of `polygon`. The leftmost-corner road removes the
    // corners it cuts from `polygon`.
    void LoadFromPolygon(std::vector<Vector2D>& polygon);
    // Holes are not supported on this road: `polygonsToSubtract` is ignored.
    void LoadFromPolygon(std::vector<Vector2D>& polygon,
                         const std::vector<std::vector<Vector2D>>& polygonsToSubtract);

    const std::vector<Triangle2D>& Triangles() const { return _triangleList; }

    // Whether the outline turns both ways (turns below 0.005 rad are ignored). An outline may repeat its
    // first point at the end. False for fewer than two points.
    static bool IsConcave(std::span<const Vector2D> polygon);
    // Appends the triangles of the leftmost-corner method and consumes `polygon`.
    void Triangulate(std::vector<Vector2D>& polygon);
    // The last corner that lies in the wedge of `mid` between its neighbours and left of the line
    // between them, or `mid` when there is none.
    static int GetLeftmostPointInTriangle(int mid, int previous, int nextOne,
                                          std::span<const Vector2D> points);

private:
    std::vector<Triangle2D> _triangleList;
};

}  // namespace qzr::math
