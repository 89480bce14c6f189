#pragma once

// One simple plane polygon: orientation, convexity and the neighbours of its corners. Points are compared
// exactly, component by component (Vector2D::Equals), never with the tolerant ==.

#include <cstdint>
#include <span>
#include <vector>

#include "math/algebra/Vector2D.h"

namespace qzr::math {

class Polygon {
public:
    enum class VertexType : std::int32_t { ErrorPoint = -1, ConvexPoint = 0, ConcavePoint = 1 };
    enum class PolygonType : std::int32_t { Unknown = -1, Convex = 0, Concave = 1 };
    // Orientation in a y-up plane: CountClockwise means a positive signed area.
    enum class PolygonDirection : std::int32_t { Unknown = -1, Clockwise = 0, CountClockwise = 1 };

    // Copies the points. Fewer than three points are no polygon: throws base::ArgumentError, so that no
    // object without corners can be queried later.
    explicit Polygon(std::span<const Vector2D> points);

    const std::vector<Vector2D>& Vertices() const { return _vertices; }

    // Concave as soon as the turn direction changes anywhere; straight corners are ignored, so a
    // polygon is never Unknown.
    PolygonType GetPolygonType() const;
    // The last index holding `vertex`, -1 if none.
    int VertexIndex(const Vector2D& vertex) const;
    bool PolygonVertex(const Vector2D& vertex) const;
    // The cyclic neighbours of corner `index`, or the zero vector when `vertex` does not sit at `index`.
    Vector2D PreviousPoint(const Vector2D& vertex, int index) const;
    Vector2D NextPoint(const Vector2D& vertex, int index) const;
    // Convex or reflex as seen from the given orientation; ErrorPoint for a point that is no corner, a
    // straight corner, or an Unknown orientation.
    VertexType PolygonVertexType(const Vector2D& vertex, int index, PolygonDirection direction) const;

    // Signed shoelace area (positive when counter-clockwise in a y-up plane).
    static double PolygonArea(std::span<const Vector2D> points);
    // Decided at the first corner on the bounding box whose neighbours are not collinear with it;
    // Unknown for fewer than three points or when no corner decides.
    static PolygonDirection VerticesDirection(std::span<const Vector2D> points);
    static void ReversePointsDirection(std::span<Vector2D> points);

private:
    std::vector<Vector2D> _vertices;
};

}  // namespace qzr::math
