/*
 * Answers orientation and corner questions about a polygon from the signs of cross products and
 * signed areas. Corner queries take a point together with its index, and the index counts only if
 * that exact point is stored there. Classifying a corner also needs the orientation, which the
 * caller passes in and which can come from VerticesDirection. The sign tests assume a simple
 * polygon whose edges do not cross.
 */
#include "math/polygons/Polygon.h"

#include <algorithm>
#include <limits>

#include "base/Errors.h"
#include "math/algebra/Line2D.h"

namespace qzr::math {

namespace {

bool SitsAt(const std::vector<Vector2D>& points, const Vector2D& vertex, int index) {
    return index >= 0 && static_cast<std::size_t>(index) < points.size() &&
           points[static_cast<std::size_t>(index)].Equals(vertex);
}

}  // namespace

Polygon::Polygon(std::span<const Vector2D> points) {
    if (points.size() < 3) {
        throw base::ArgumentError("To make a polygon,  at least 3 points are required!");
    }
    _vertices.assign(points.begin(), points.end());
}

// Takes the cross product of each pair of successive edges, wrapping at the end, and compares its
// sign with the first non-zero one. For (0,0), (4,0), (1,1), (0,4) the first two products are 4
// and -8, so the result is Concave. If all points lie on one line no sign is found and the result
// is Convex.
Polygon::PolygonType Polygon::GetPolygonType() const {
    const std::size_t n = _vertices.size();
    int firstSign = 0;
    for (std::size_t i = 0; i < n; ++i) {
        const Vector2D& a = _vertices[i];
        const Vector2D& b = _vertices[(i + 1) % n];
        const Vector2D& c = _vertices[(i + 2) % n];
        const double z = (b.X - a.X) * (c.Y - b.Y) - (b.Y - a.Y) * (c.X - b.X);
        const int sign = z > 0.0 ? 1 : (z < 0.0 ? -1 : 0);
        if (sign == 0) {
            continue;
        }
        if (firstSign == 0) {
            firstSign = sign;
        } else if (sign != firstSign) {
            return PolygonType::Concave;
        }
    }
    return PolygonType::Convex;
}

int Polygon::VertexIndex(const Vector2D& vertex) const {
    // Counts down so that the last of several equal points wins, as when a ring repeats its first
    // point at the end. The test before the decrement stops the unsigned counter at 0.
    for (std::size_t i = _vertices.size(); i-- > 0;) {
        if (_vertices[i].Equals(vertex)) {
            return static_cast<int>(i);
        }
    }
    return -1;
}

bool Polygon::PolygonVertex(const Vector2D& vertex) const {
    const int index = VertexIndex(vertex);
    return index >= 0 && static_cast<std::size_t>(index) < _vertices.size();
}

// The zero vector can also be a real corner, so the return value alone does not tell a caller that
// the index was wrong.
Vector2D Polygon::PreviousPoint(const Vector2D& vertex, int index) const {
    if (!SitsAt(_vertices, vertex, index)) {
        return Vector2D::Zero;
    }
    return index == 0 ? _vertices.back() : _vertices[static_cast<std::size_t>(index) - 1];
}

Vector2D Polygon::NextPoint(const Vector2D& vertex, int index) const {
    if (!SitsAt(_vertices, vertex, index)) {
        return Vector2D::Zero;
    }
    const auto i = static_cast<std::size_t>(index);
    return i + 1 == _vertices.size() ? _vertices.front() : _vertices[i + 1];
}

Polygon::VertexType Polygon::PolygonVertexType(const Vector2D& vertex, int index,
                                               PolygonDirection direction) const {
    if (!PolygonVertex(vertex)) {
        return VertexType::ErrorPoint;
    }
    // If the vertex is a corner but does not sit at `index`, both neighbours come back as zero.
    // The triangle (0, v, 0) has area 0, so the mismatch ends as ErrorPoint below.
    const Vector2D corner[3] = {PreviousPoint(vertex, index), vertex, NextPoint(vertex, index)};
    const double area = PolygonArea(corner);
    if (area == 0.0) {
        return VertexType::ErrorPoint;
    }
    switch (direction) {
        case PolygonDirection::Clockwise:
            return area < 0.0 ? VertexType::ConvexPoint : VertexType::ConcavePoint;
        case PolygonDirection::CountClockwise:
            return area > 0.0 ? VertexType::ConvexPoint : VertexType::ConcavePoint;
        default:
            return VertexType::ErrorPoint;
    }
}

// The unit square (0,0), (1,0), (1,1), (0,1) sums to 0 + 1 + 1 + 0 = 2, giving area 1. An empty
// span skips the loop, so the modulo never sees n = 0, and the result is 0.
double Polygon::PolygonArea(std::span<const Vector2D> points) {
    const std::size_t n = points.size();
    double sum = 0.0;
    for (std::size_t i = 0; i < n; ++i) {
        const Vector2D& p = points[i];
        const Vector2D& q = points[(i + 1) % n];
        sum += p.X * q.Y - p.Y * q.X;
    }
    return sum / 2.0;
}

Polygon::PolygonDirection Polygon::VerticesDirection(std::span<const Vector2D> points) {
    const std::size_t n = points.size();
    if (n < 3) {
        return PolygonDirection::Unknown;
    }
    double maxX = -std::numeric_limits<double>::max();
    double maxY = -std::numeric_limits<double>::max();
    double minX = std::numeric_limits<double>::max();
    double minY = std::numeric_limits<double>::max();
    for (const Vector2D& p : points) {
        maxX = std::max(maxX, p.X);
        maxY = std::max(maxY, p.Y);
        minX = std::min(minX, p.X);
        minY = std::min(minY, p.Y);
    }
    for (std::size_t i = 0; i < n; ++i) {
        const Vector2D& m = points[i];
        // Exact comparison works because the limits were copied from these same points. In a
        // simple polygon a corner on the bounding box bulges outwards, so its turn gives the
        // orientation of the whole; an inner corner may be reflex and mislead.
        if (m.X != maxX && m.Y != maxY && m.X != minX && m.Y != minY) {
            continue;
        }
        const Vector2D& l = points[i == 0 ? n - 1 : i - 1];
        const Vector2D& nx = points[(i + 1) % n];
        if (LineSegment2D::Collinear(l, m, nx)) {
            continue;
        }
        // Twice the signed area of the triangle l, m, nx. For (0,1), (0,0), (1,0) it is 1 - 0 = 1,
        // which means counter-clockwise.
        const double d = (l.Y * nx.X + m.Y * l.X + m.X * nx.Y) - (m.X * l.Y + m.Y * nx.X + l.X * nx.Y);
        if (d < 0.0) {
            return PolygonDirection::Clockwise;
        }
        if (d > 0.0) {
            return PolygonDirection::CountClockwise;
        }
    }
    return PolygonDirection::Unknown;
}

// Reverses in place, which flips the sign of PolygonArea. The point at index i moves to n - 1 - i,
// so indices kept from before no longer match.
void Polygon::ReversePointsDirection(std::span<Vector2D> points) {
    std::reverse(points.begin(), points.end());
}

}  // namespace qzr::math
