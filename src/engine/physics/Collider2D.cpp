#include "engine/physics/Collider2D.h"

#include <algorithm>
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

bool Collider2D::SamePoints(const std::vector<Vector2>& a, const std::vector<Vector2>& b) {
    return std::equal(a.begin(), a.end(), b.begin(), b.end(),
                      [](const Vector2& p, const Vector2& q) { return p.x == q.x && p.y == q.y; });
}

const std::vector<Vector2>& Collider2D::Outline() const {
    const std::uint64_t stamp = transform().worldStamp();
    if (stamp == _outline.Stamp && offset.x == _outline.Offset.x && offset.y == _outline.Offset.y &&
        SameLocalOutline(_outline.Local)) {
        return _outline.World;
    }
    _outline.Local = localOutline();
    _outline.Offset = offset;
    _outline.Stamp = stamp;
    std::vector<Vector2>& outline = _outline.World;
    outline = _outline.Local;
    const math::types::Matrix4x4 toWorld = transform().localToWorldMatrix();
    for (Vector2& p : outline) {
        const Vector3 world = toWorld.MultiplyPoint3x4(Vector3(p.x + offset.x, p.y + offset.y, 0.0F));
        p = Vector2(world.x, world.y);
    }
    if (outline.empty()) {
        _outline.Bounds = {};
    } else {
        Vector2 lo = outline[0];
        Vector2 hi = outline[0];
        for (const Vector2& p : outline) {
            lo = Vector2::Min(lo, p);
            hi = Vector2::Max(hi, p);
        }
        _outline.Bounds = math::types::Rect::MinMaxRect(lo.x, lo.y, hi.x, hi.y);
    }
    return outline;
}

bool Collider2D::MayBeWithin(const Vector2& point, float distance) const {
    const std::vector<Vector2>& outline = Outline();
    if (outline.empty()) {
        return false;
    }
    const math::types::Rect& box = _outline.Bounds;
    const Vector2 nearest(std::clamp(point.x, box.x, box.x + box.width),
                          std::clamp(point.y, box.y, box.y + box.height));
    // The exact distance is computed in single precision from the same points: allow for its rounding.
    const float slack = 1e-4F * (1.0F + std::fabs(point.x) + std::fabs(point.y) + std::fabs(distance) +
                                 box.width + box.height);
    return !((point - nearest).magnitude() > distance + OutlineMargin() + slack);
}

bool Collider2D::OverlapPoint(const Vector2& point) const {
    const std::vector<Vector2>& outline = Outline();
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

float Collider2D::DistanceTo(const Vector2& point) const {
    const std::vector<Vector2>& outline = Outline();
    if (outline.empty()) {
        return std::numeric_limits<float>::infinity();
    }
    if (OverlapPoint(point)) {
        return 0.0F;
    }
    float best = (point - outline[0]).magnitude();
    const std::size_t n = outline.size();
    const std::size_t segments = closedOutline() && n > 2 ? n : n - 1;
    for (std::size_t i = 0; i < segments; ++i) {
        const Vector2& a = outline[i];
        const Vector2& b = outline[(i + 1) % n];
        const Vector2 ab = b - a;
        const float length = ab.sqrMagnitude();
        const float t = length > 0.0F ? std::clamp(Vector2::Dot(point - a, ab) / length, 0.0F, 1.0F) : 0.0F;
        best = std::min(best, (point - (a + ab * t)).magnitude());
    }
    return best;
}

math::types::Rect Collider2D::bounds() const {
    Outline();
    return _outline.Bounds;
}

namespace {
// Whether the segment meets the box (Liang-Barsky clipping).
bool SegmentMeetsBox(const Vector2& a, const Vector2& b, const Vector2& lo, const Vector2& hi) {
    float t0 = 0.0F;
    float t1 = 1.0F;
    const Vector2 d = b - a;
    const float p[4] = {-d.x, d.x, -d.y, d.y};
    const float q[4] = {a.x - lo.x, hi.x - a.x, a.y - lo.y, hi.y - a.y};
    for (int i = 0; i < 4; ++i) {
        if (p[i] == 0.0F) {
            if (q[i] < 0.0F) {
                return false;
            }
        } else {
            const float r = q[i] / p[i];
            if (p[i] < 0.0F) {
                t0 = std::max(t0, r);
            } else {
                t1 = std::min(t1, r);
            }
            if (t0 > t1) {
                return false;
            }
        }
    }
    return true;
}
}  // namespace

bool Collider2D::OverlapArea(const Vector2& pointA, const Vector2& pointB) const {
    const Vector2 lo = Vector2::Min(pointA, pointB);
    const Vector2 hi = Vector2::Max(pointA, pointB);
    const std::vector<Vector2>& outline = Outline();
    const std::size_t n = outline.size();
    if (n == 0) {
        return false;
    }
    if (n == 1) {
        return SegmentMeetsBox(outline[0], outline[0], lo, hi);
    }
    const std::size_t segments = closedOutline() && n > 2 ? n : n - 1;
    for (std::size_t i = 0; i < segments; ++i) {
        if (SegmentMeetsBox(outline[i], outline[(i + 1) % n], lo, hi)) {
            return true;
        }
    }
    // A box wholly inside a closed shape.
    return closedOutline() && OverlapPoint(lo);
}

RaycastHit2D Collider2D::Raycast(const Vector2& origin, const Vector2& direction, float distance) const {
    RaycastHit2D hit;
    const Vector2 d = direction.normalized();
    if (d.sqrMagnitude() == 0.0F || !(distance >= 0.0F)) {
        return hit;
    }
    const std::vector<Vector2>& outline = Outline();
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
