#include "math/polygons/Triangles2D.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "math/algebra/Vector3D.h"
#include "math/polygons/Polygon.h"
#include "math/polygons/PolygonEarClipping.h"

namespace qzr::math {

namespace {

constexpr double IgnoredTurn = 0.005;
// 0.9 π: two turns whose axes differ by more than this turn opposite ways.
constexpr double OppositeTurn = 2.827433388230814;

Vector3D Spatial(const Vector2D& p) {
    return {p.X, p.Y, 0.0};
}

// The angle below the horizontal from `mid` to `q`; π/2 when they coincide.
double AngleFrom(const Vector2D& mid, const Vector2D& q) {
    const double distance = (q - mid).Magnitude();
    return distance == 0.0 ? std::numbers::pi / 2.0 : std::asin((mid.Y - q.Y) / distance);
}

void AddTriangle(std::vector<Triangle2D>& list, const Vector2D& a, const Vector2D& b, const Vector2D& c,
                 bool flag) {
    list.emplace_back(a.X, a.Y, flag, b.X, b.Y, flag, c.X, c.Y, flag);
}

}  // namespace

void Triangles2D::LoadFromPolygon(std::vector<Vector2D>& polygon) {
    LoadFromPolygon(polygon, {});
}

void Triangles2D::LoadFromPolygon(std::vector<Vector2D>& polygon,
                                  const std::vector<std::vector<Vector2D>>& /*polygonsToSubtract*/) {
    _triangleList.clear();
    if (!IsConcave(polygon)) {
        Triangulate(polygon);
        return;
    }
    // Letter outlines are authored counter-clockwise, but a clockwise one must not give crossing
    // triangles: it is turned round first. Where no orientation can be found, counter-clockwise is
    // the best guess.
    const auto detected = Polygon::VerticesDirection(polygon);
    PolygonEarClipping clipping(polygon, detected == Polygon::PolygonDirection::Clockwise
                                             ? Polygon::PolygonDirection::Unknown
                                             : Polygon::PolygonDirection::CountClockwise);
    clipping.CutEar();
    for (const PolygonEarClipping::Ear& ear : clipping.Polygons()) {
        AddTriangle(_triangleList, ear[0], ear[1], ear[2], false);
    }
}

bool Triangles2D::IsConcave(std::span<const Vector2D> polygon) {
    const std::size_t n = polygon.size();
    if (n < 2) {
        return false;
    }
    Vector3D e = Spatial(polygon[0]) - Spatial(polygon[n - 2]);
    bool haveFirst = false;
    Vector3D first;
    for (std::size_t i = 0; i + 1 < n; ++i) {
        const Vector3D f = Spatial(polygon[i + 1]) - Spatial(polygon[i]);
        if (e.AngleTo(f) > IgnoredTurn) {
            const Vector3D turn = Vector3D::Cross(e, f);
            if (!haveFirst) {
                first = turn;
                haveFirst = true;
            } else if (turn.AngleTo(first) > OppositeTurn) {
                return true;
            }
        }
        e = f;
    }
    return false;
}

void Triangles2D::Triangulate(std::vector<Vector2D>& polygon) {
    while (true) {
        const std::size_t n = polygon.size();
        if (n < 3) {
            return;
        }
        if (n == 3) {
            AddTriangle(_triangleList, polygon[0], polygon[1], polygon[2], true);
            return;
        }
        std::size_t c = 0;
        for (std::size_t i = 1; i < n; ++i) {
            if (polygon[i].X < polygon[c].X) {
                c = i;
            }
        }
        const std::size_t prev = c == 0 ? n - 1 : c - 1;
        const std::size_t next = c + 1 == n ? 0 : c + 1;
        const auto k = static_cast<std::size_t>(GetLeftmostPointInTriangle(
            static_cast<int>(c), static_cast<int>(prev), static_cast<int>(next), polygon));
        if (k == c) {
            const Vector2D corner = polygon[c];
            AddTriangle(_triangleList, corner, polygon[prev], polygon[next], true);
            polygon.erase(std::find_if(polygon.begin(), polygon.end(),
                                       [&](const Vector2D& p) { return p.Equals(corner); }));
            continue;
        }
        // Split along the diagonal from c to k; both parts keep both ends.
        std::vector<Vector2D> firstPart;
        for (std::size_t i = c;; i = (i + 1) % n) {
            firstPart.push_back(polygon[i]);
            if (i == k) {
                break;
            }
        }
        std::vector<Vector2D> secondPart;
        for (std::size_t i = k;; i = (i + 1) % n) {
            secondPart.push_back(polygon[i]);
            if (i == c) {
                break;
            }
        }
        Triangulate(firstPart);
        Triangulate(secondPart);
        return;
    }
}

int Triangles2D::GetLeftmostPointInTriangle(int mid, int previous, int nextOne,
                                            std::span<const Vector2D> points) {
    const Vector2D& m = points[static_cast<std::size_t>(mid)];
    const bool previousIsLower =
        points[static_cast<std::size_t>(previous)].Y < points[static_cast<std::size_t>(nextOne)].Y;
    const int lo = previousIsLower ? previous : nextOne;
    const int hi = previousIsLower ? nextOne : previous;
    const Vector2D& low = points[static_cast<std::size_t>(lo)];
    const Vector2D& high = points[static_cast<std::size_t>(hi)];

    double angleLo = AngleFrom(m, low);
    double angleHi = 0.0;
    if ((high - m).Magnitude() == 0.0) {
        angleLo = std::numbers::pi / 2.0;
    } else {
        angleHi = std::asin((m.Y - high.Y) / (high - m).Magnitude());
    }

    int result = mid;
    for (std::size_t i = 0; i < points.size(); ++i) {
        const int index = static_cast<int>(i);
        if (index == lo || index == hi || index == mid) {
            continue;
        }
        const Vector2D& q = points[i];
        const double a = AngleFrom(m, q);
        if (!(angleHi <= a && a <= angleLo)) {
            continue;
        }
        if (low.Y != high.Y) {
            const double x = high.X + (q.Y - high.Y) * (low.X - high.X) / (low.Y - high.Y);
            if (q.X <= x) {
                result = index;
            }
        } else if (q.X > std::min(low.X, high.X) && q.X < std::max(low.X, high.X)) {
            result = index;
        }
    }
    return result;
}

}  // namespace qzr::math
