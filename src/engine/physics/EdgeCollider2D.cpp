#include "engine/physics/EdgeCollider2D.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace qzr::engine {

using math::types::Vector2;

namespace {
float SegmentDistance(const Vector2& p, const Vector2& a, const Vector2& b) {
    const Vector2 ab = b - a;
    const float length = ab.sqrMagnitude();
    const float t = length > 0.0F ? std::clamp(Vector2::Dot(p - a, ab) / length, 0.0F, 1.0F) : 0.0F;
    return (p - (a + ab * t)).magnitude();
}
}  // namespace

float EdgeCollider2D::Distance(const Vector2& point) const {
    const std::vector<Vector2> line = worldOutline();
    if (line.size() == 1) {
        return (point - line[0]).magnitude();
    }
    float best = std::numeric_limits<float>::infinity();
    for (std::size_t i = 1; i < line.size(); ++i) {
        best = std::min(best, SegmentDistance(point, line[i - 1], line[i]));
    }
    return best;
}

bool EdgeCollider2D::OverlapPoint(const Vector2& point) const {
    // A small allowance so that points computed on the line count as on it.
    return Distance(point) <= edgeRadius + 1e-4F;
}

RaycastHit2D EdgeCollider2D::Raycast(const Vector2& origin, const Vector2& direction, float distance) const {
    RaycastHit2D hit;
    const Vector2 d = direction.normalized();
    if (d.sqrMagnitude() == 0.0F || !(distance >= 0.0F)) {
        return hit;
    }
    const std::vector<Vector2> line = worldOutline();
    float best = std::numeric_limits<float>::infinity();
    Vector2 bestEdge;
    for (std::size_t i = 1; i < line.size(); ++i) {
        const Vector2 a = line[i - 1];
        const Vector2 edge = line[i] - a;
        const float denominator = d.x * edge.y - d.y * edge.x;
        if (std::fabs(denominator) < 1e-12F) {
            continue;
        }
        const Vector2 toA = a - origin;
        const float t = (toA.x * edge.y - toA.y * edge.x) / denominator;
        const float u = (toA.x * d.y - toA.y * d.x) / denominator;
        if (t >= 0.0F && u >= 0.0F && u <= 1.0F && t < best) {
            best = t;
            bestEdge = edge;
        }
    }
    if (best == std::numeric_limits<float>::infinity() || best > distance) {
        return hit;
    }
    Vector2 normal = Vector2(bestEdge.y, -bestEdge.x).normalized();
    if (Vector2::Dot(normal, d) > 0.0F) {
        normal = -normal;
    }
    hit.point = origin + d * best;
    hit.normal = normal;
    hit.distance = best;
    hit.collider = const_cast<EdgeCollider2D*>(this);
    return hit;
}

}  // namespace qzr::engine
