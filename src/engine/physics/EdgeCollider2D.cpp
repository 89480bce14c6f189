/*
 * Works on the world outline that the base class caches: point tests take the smallest distance to
 * its segments, and rays go to RaycastEdges with closing turned off, so nothing joins the last
 * point to the first.
 */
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
    // Clamping t keeps the nearest point on the segment: for a (0, 0), b (10, 0) and p (12, 0),
    // 1.2 becomes 1 and the distance is 2. Coinciding ends take t = 0, avoiding a division by
    // zero.
    const float t = length > 0.0F ? std::clamp(Vector2::Dot(p - a, ab) / length, 0.0F, 1.0F) : 0.0F;
    return (p - (a + ab * t)).magnitude();
}
}  // namespace

float EdgeCollider2D::Distance(const Vector2& point) const {
    const std::vector<Vector2>& line = Outline();
    if (line.size() == 1) {
        return (point - line[0]).magnitude();
    }
    // An empty outline leaves this at infinity.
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
    return RaycastEdges(origin, d, distance, Outline(), false);
}

}  // namespace qzr::engine
