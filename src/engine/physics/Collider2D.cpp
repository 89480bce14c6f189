#include "engine/physics/Collider2D.h"

#include <cmath>
#include <limits>

#include "engine/physics/Physics2D.h"
#include "engine/scene/Transform.h"

namespace qzr::engine {

using math::types::Vector2;
using math::types::Vector3;

namespace {
float Cross(const Vector2& a, const Vector2& b) {
    return a.x * b.y - a.y * b.x;
}

bool OnSegment(const Vector2& p, const Vector2& a, const Vector2& b) {
    const Vector2 ab = b - a;
    const Vector2 ap = p - a;
    const float scale = std::max(ab.sqrMagnitude(), 1e-20F);
    if (std::fabs(Cross(ab, ap)) > 1e-5F * std::sqrt(scale)) {
        return false;
    }
    const float t = Vector2::Dot(ap, ab) / scale;
    return t >= 0.0F && t <= 1.0F;
}
}  // namespace

std::vector<Vector2> Collider2D::worldOutline() const {
    std::vector<Vector2> outline = localOutline();
    const math::types::Matrix4x4 toWorld = transform().localToWorldMatrix();
    for (Vector2& p : outline) {
        const Vector3 world = toWorld.MultiplyPoint3x4(Vector3(p.x + offset.x, p.y + offset.y, 0.0F));
        p = Vector2(world.x, world.y);
    }
    return outline;
}

bool Collider2D::OverlapPoint(const Vector2& point) const {
    const std::vector<Vector2> outline = worldOutline();
    const std::size_t n = outline.size();
    if (n < 3) {
        return false;
    }
    bool inside = false;
    for (std::size_t i = 0, j = n - 1; i < n; j = i++) {
        const Vector2& a = outline[i];
        const Vector2& b = outline[j];
        if (OnSegment(point, a, b)) {
            return true;
        }
        if ((a.y > point.y) != (b.y > point.y) &&
            point.x < (b.x - a.x) * (point.y - a.y) / (b.y - a.y) + a.x) {
            inside = !inside;
        }
    }
    return inside;
}

RaycastHit2D Collider2D::Raycast(const Vector2& origin, const Vector2& direction, float distance) const {
    RaycastHit2D hit;
    const Vector2 d = direction.normalized();
    if (d.sqrMagnitude() == 0.0F || !(distance >= 0.0F)) {
        return hit;
    }
    const std::vector<Vector2> outline = worldOutline();
    const std::size_t n = outline.size();
    if (n < 3) {
        return hit;
    }
    if (OverlapPoint(origin)) {
        hit.point = origin;
        hit.normal = -d;
        hit.distance = 0.0F;
        hit.collider = const_cast<Collider2D*>(this);
        return hit;
    }
    return RaycastEdges(origin, d, distance, outline, true);
}

RaycastHit2D Collider2D::RaycastEdges(const Vector2& origin, const Vector2& d, float distance,
                                      const std::vector<Vector2>& points, bool closed) const {
    RaycastHit2D hit;
    const std::size_t n = points.size();
    float best = std::numeric_limits<float>::infinity();
    Vector2 bestEdge;
    // Closed outlines also test the edge from the last point back to the first.
    for (std::size_t i = closed ? 0 : 1; i < n; ++i) {
        const Vector2 a = points[i == 0 ? n - 1 : i - 1];
        const Vector2 edge = points[i] - a;
        const float denominator = Cross(d, edge);
        if (std::fabs(denominator) < 1e-12F) {
            continue;
        }
        const Vector2 toA = a - origin;
        const float t = Cross(toA, edge) / denominator;
        const float u = Cross(toA, d) / denominator;
        if (t >= 0.0F && u >= 0.0F && u <= 1.0F && t < best) {
            best = t;
            bestEdge = edge;
        }
    }
    // No edge crossed (best stays infinite) or the crossing lies beyond the length.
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
    hit.collider = const_cast<Collider2D*>(this);
    return hit;
}

void Collider2D::OnEnable() {
    Physics2D::Add(this);
}
void Collider2D::OnDisable() {
    Physics2D::Remove(this);
}

}  // namespace qzr::engine
