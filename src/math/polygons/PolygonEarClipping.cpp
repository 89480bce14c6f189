#include "math/polygons/PolygonEarClipping.h"

#include "math/algebra/DiagnosticTrace.h"
#include "math/algebra/Line2D.h"

namespace qzr::math {

PolygonEarClipping::PolygonEarClipping(std::span<const Vector2D> vertices,
                                       Polygon::PolygonDirection direction)
    : _inputVertices(vertices.begin(), vertices.end()) {
    if (_inputVertices.size() < 3) {
        DiagnosticTrace::WriteLine("To make a polygon,  at least 3 points are required!");
        _inputVertices.clear();
        return;
    }
    SetUpdatedPolygonVertices(direction);
}

void PolygonEarClipping::SetUpdatedPolygonVertices(Polygon::PolygonDirection direction) {
    _updatedPolygonVertices = _inputVertices;
    if (direction != Polygon::PolygonDirection::Unknown) {
        _verticesDirection = direction;
        return;
    }
    _verticesDirection = Polygon::VerticesDirection(_updatedPolygonVertices);
    if (_verticesDirection == Polygon::PolygonDirection::Clockwise) {
        Polygon::ReversePointsDirection(_updatedPolygonVertices);
        _verticesDirection = Polygon::PolygonDirection::CountClockwise;
    }
}

void PolygonEarClipping::CutEar() {
    while (_updatedPolygonVertices.size() > 3) {
        // No ear at all (an outline the convexity test misjudges): cutting the last corner still ends.
        int cut = static_cast<int>(_updatedPolygonVertices.size()) - 1;
        for (std::size_t i = 0; i < _updatedPolygonVertices.size(); ++i) {
            if (IsEarOfUpdatedPolygon(_updatedPolygonVertices[i], static_cast<int>(i))) {
                cut = static_cast<int>(i);
                break;
            }
        }
        const std::size_t before = _updatedPolygonVertices.size();
        UpdatePolygonVertices(_updatedPolygonVertices[static_cast<std::size_t>(cut)], cut);
        if (_updatedPolygonVertices.size() == before) {
            break;
        }
    }
    SetPolygons();
}

std::vector<std::array<Vector3D, 3>> PolygonEarClipping::Triangles() const {
    std::vector<std::array<Vector3D, 3>> triangles;
    triangles.reserve(_polygons.size());
    for (const Ear& ear : _polygons) {
        triangles.push_back({Vector3D(0.0, ear[0].X, ear[0].Y), Vector3D(0.0, ear[1].X, ear[1].Y),
                             Vector3D(0.0, ear[2].X, ear[2].Y)});
    }
    return triangles;
}

bool PolygonEarClipping::TriangleContainsVertex(std::span<const Vector2D> t, const Vector2D& vertex) {
    if (t.size() != 3) {
        return false;
    }
    if (vertex.Equals(t[0]) || vertex.Equals(t[1]) || vertex.Equals(t[2])) {
        return true;
    }
    if (LineSegment2D(t[0], t[1]).InLine(vertex) || LineSegment2D(t[1], t[2]).InLine(vertex) ||
        LineSegment2D(t[2], t[0]).InLine(vertex)) {
        return true;
    }
    const Vector2D a0[3] = {t[0], t[1], vertex};
    const Vector2D a1[3] = {t[1], t[2], vertex};
    const Vector2D a2[3] = {t[2], t[0], vertex};
    const double area0 = Polygon::PolygonArea(a0);
    const double area1 = Polygon::PolygonArea(a1);
    const double area2 = Polygon::PolygonArea(a2);
    return (area0 > 0.0 && area1 > 0.0 && area2 > 0.0) || (area0 < 0.0 && area1 < 0.0 && area2 < 0.0);
}

bool PolygonEarClipping::IsEarOfUpdatedPolygon(const Vector2D& vertex, int index) const {
    const Polygon polygon(_updatedPolygonVertices);
    if (!polygon.PolygonVertex(vertex)) {
        DiagnosticTrace::WriteLine("IsEarOfUpdatedPolygon: Not a polygon vertex");
        return false;
    }
    if (polygon.PolygonVertexType(vertex, index, _verticesDirection) != Polygon::VertexType::ConvexPoint) {
        return false;
    }
    const Vector2D previous = polygon.PreviousPoint(vertex, index);
    const Vector2D next = polygon.NextPoint(vertex, index);
    const Vector2D triangle[3] = {previous, vertex, next};
    for (const Vector2D& w : _updatedPolygonVertices) {
        if (w.Equals(vertex) || w.Equals(previous) || w.Equals(next)) {
            continue;
        }
        if (TriangleContainsVertex(triangle, w)) {
            return false;
        }
    }
    return true;
}

void PolygonEarClipping::UpdatePolygonVertices(const Vector2D& vertex, int index) {
    const std::size_t n = _updatedPolygonVertices.size();
    if (index < 0 || static_cast<std::size_t>(index) >= n ||
        !_updatedPolygonVertices[static_cast<std::size_t>(index)].Equals(vertex)) {
        return;
    }
    const auto i = static_cast<std::size_t>(index);
    const Vector2D& previous = _updatedPolygonVertices[i == 0 ? n - 1 : i - 1];
    const Vector2D& next = _updatedPolygonVertices[i + 1 == n ? 0 : i + 1];
    _ears.push_back({previous, vertex, next});
    _updatedPolygonVertices.erase(_updatedPolygonVertices.begin() + index);
}

void PolygonEarClipping::SetPolygons() {
    _polygons = _ears;
    if (_updatedPolygonVertices.size() == 3) {
        _polygons.push_back(
            {_updatedPolygonVertices[0], _updatedPolygonVertices[1], _updatedPolygonVertices[2]});
    }
}

}  // namespace qzr::math
