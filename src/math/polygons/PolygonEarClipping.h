#pragma once

// Ear clipping of one simple outline without holes. Call order: constructor, CutEar, Triangles.

#include <array>
#include <span>
#include <vector>

#include "math/algebra/Vector2D.h"
#include "math/algebra/Vector3D.h"
#include "math/polygons/Polygon.h"

namespace qzr::math {

class PolygonEarClipping {
public:
    using Ear = std::array<Vector2D, 3>;

    // Fewer than three points are reported to the diagnostic trace and leave nothing to cut.
    PolygonEarClipping(std::span<const Vector2D> vertices, Polygon::PolygonDirection direction);

    // Cuts one ear per pass until three corners remain, then collects the result.
    void CutEar();
    // The result triangles (previous, ear, next corner), each as points (0, x, y).
    std::vector<std::array<Vector3D, 3>> Triangles() const;
    // The same in the plane: the ears in cutting order, then the last remaining triangle.
    const std::vector<Ear>& Polygons() const { return _polygons; }

    // Whether `vertex` is a corner of, lies on an edge of, or lies strictly inside the triangle; false
    // unless exactly three points are given.
    static bool TriangleContainsVertex(std::span<const Vector2D> triangleVertices, const Vector2D& vertex);

    bool IsEarOfUpdatedPolygon(const Vector2D& vertex, int index) const;
    void UpdatePolygonVertices(const Vector2D& vertex, int index);
    // Copies the input; an Unknown direction is detected, and a clockwise outline is reversed so that
    // the convexity test always sees it counter-clockwise.
    void SetUpdatedPolygonVertices(Polygon::PolygonDirection direction);
    void SetPolygons();

private:
    std::vector<Vector2D> _inputVertices;
    std::vector<Vector2D> _updatedPolygonVertices;
    Polygon::PolygonDirection _verticesDirection = Polygon::PolygonDirection::Unknown;
    std::vector<Ear> _ears;
    std::vector<Ear> _polygons;
};

}  // namespace qzr::math
