#include "math/geometry/Math3D.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <limits>
#include <numbers>
#include <optional>
#include <utility>

#include "base/Errors.h"
#include "math/types/Mathf.h"

namespace qzr::math {

using types::Bounds;
using types::Quaternion;
using types::Ray;
using types::ScenePlane;
using types::Vector3;

namespace {

// Picking works far from the origin in single precision; the ray-to-shape solutions that cancel terms
// are computed in double and rounded once at the end.
struct Vec3d {
    double x = 0.0;
    double y = 0.0;
    double z = 0.0;

    Vec3d() = default;
    Vec3d(double x, double y, double z) : x(x), y(y), z(z) {}
    explicit Vec3d(const Vector3& v) : x(v.x), y(v.y), z(v.z) {}

    double operator[](int i) const { return i == 0 ? x : (i == 1 ? y : z); }
    Vector3 ToVector3() const {
        return {static_cast<float>(x), static_cast<float>(y), static_cast<float>(z)};
    }
};

Vec3d operator+(const Vec3d& a, const Vec3d& b) {
    return {a.x + b.x, a.y + b.y, a.z + b.z};
}
Vec3d operator-(const Vec3d& a, const Vec3d& b) {
    return {a.x - b.x, a.y - b.y, a.z - b.z};
}
Vec3d operator*(const Vec3d& a, double d) {
    return {a.x * d, a.y * d, a.z * d};
}
double Dot(const Vec3d& a, const Vec3d& b) {
    return a.x * b.x + a.y * b.y + a.z * b.z;
}
Vec3d Cross(const Vec3d& a, const Vec3d& b) {
    return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
}
// Unlike the scene vectors' normalisation this has no minimum length: tiny triangles and short offsets
// still have a direction. Zero stays zero.
Vec3d Normalize(const Vec3d& v) {
    const double length = std::sqrt(Dot(v, v));
    return length > 0.0 ? v * (1.0 / length) : Vec3d{};
}

// Below this share of |d1|²·|d2|² the squared sine of the angle between two lines is rounding noise.
constexpr double ParallelSineSquared = 1e-12;
// The fixed tolerance of the parallelism tests.
constexpr float ParallelTolerance = 0.0001F;

bool IsNearlyZero(const Vector3& v) {
    return std::fabs(v.x) < ParallelTolerance && std::fabs(v.y) < ParallelTolerance &&
           std::fabs(v.z) < ParallelTolerance;
}

// Where the ray meets the plane through `point` with the (not necessarily unit) `normal`, or none when
// it runs parallel to it, the plane lies behind it or the normal is zero.
std::optional<Vec3d> RayPlaneHit(const Ray& ray, const Vec3d& point, const Vec3d& normal) {
    const Vec3d unitNormal = Normalize(normal);
    const Vec3d origin(ray.origin());
    const Vec3d direction(ray.direction());
    const double along = Dot(direction, unitNormal);
    if (along == 0.0) {
        return std::nullopt;
    }
    const double t = Dot(point - origin, unitNormal) / along;
    if (!(t > 0.0) || !std::isfinite(t)) {
        return std::nullopt;
    }
    return origin + direction * t;
}

// Some unit vector at right angles to `normal`.
Vec3d AnyPerpendicular(const Vec3d& normal) {
    const Vec3d axis =
        std::fabs(normal.x) <= std::fabs(normal.y) && std::fabs(normal.x) <= std::fabs(normal.z)
            ? Vec3d{1.0, 0.0, 0.0}
            : (std::fabs(normal.y) <= std::fabs(normal.z) ? Vec3d{0.0, 1.0, 0.0} : Vec3d{0.0, 0.0, 1.0});
    return Normalize(Cross(normal, axis));
}

}  // namespace

void Math3D::CalculateFrustumPlaneSigns(std::span<const ScenePlane> planes, std::span<Vector3> signs) {
    if (signs.size() < planes.size()) {
        throw base::ArgumentOutOfRangeError("signs");
    }
    for (std::size_t i = 0; i < planes.size(); ++i) {
        const Vector3& normal = planes[i].normal();
        signs[i] = {types::Mathf::Sign(normal.x), types::Mathf::Sign(normal.y), types::Mathf::Sign(normal.z)};
    }
}

bool Math3D::IntersectsFrustum(const Bounds& bounds, std::span<const ScenePlane> planes,
                               std::span<const Vector3> planeSigns) {
    if (planeSigns.size() < planes.size()) {
        throw base::ArgumentOutOfRangeError("planeSigns");
    }
    const Vector3& center = bounds.center;
    const Vector3& extents = bounds.extents;
    for (std::size_t i = 0; i < planes.size(); ++i) {
        const Vector3& sign = planeSigns[i];
        const Vector3 corner{center.x + extents.x * sign.x, center.y + extents.y * sign.y,
                             center.z + extents.z * sign.z};
        // Written as "not greater" so that a NaN box is culled rather than drawn.
        if (!(Vector3::Dot(corner, planes[i].normal()) > -planes[i].distance())) {
            return false;
        }
    }
    return true;
}

Math3D::ClosestPoints Math3D::ClosestPointsFromAABBToRay(const Ray& ray, const Bounds& box) {
    // The squared distance from the ray point at t to the box is convex and, between the parameters
    // where the ray crosses a face plane, a quadratic in t: minimise each piece exactly.
    const Vec3d origin(ray.origin());
    const Vec3d direction(ray.direction());
    const Vec3d boxMin(box.min());
    const Vec3d boxMax(box.max());

    std::array<double, 8> breaks{};
    std::size_t breakCount = 0;
    breaks[breakCount++] = 0.0;
    for (int axis = 0; axis < 3; ++axis) {
        if (direction[axis] == 0.0) {
            continue;
        }
        for (const double bound : {boxMin[axis], boxMax[axis]}) {
            const double t = (bound - origin[axis]) / direction[axis];
            if (t > 0.0 && std::isfinite(t)) {
                breaks[breakCount++] = t;
            }
        }
    }
    // At most seven entries: an insertion sort.
    for (std::size_t i = 1; i < breakCount; ++i) {
        for (std::size_t j = i; j > 0 && breaks[j] < breaks[j - 1]; --j) {
            std::swap(breaks[j], breaks[j - 1]);
        }
    }

    auto squaredDistance = [&](double t) {
        double sum = 0.0;
        for (int axis = 0; axis < 3; ++axis) {
            const double p = origin[axis] + direction[axis] * t;
            const double clamped = std::clamp(p, boxMin[axis], boxMax[axis]);
            sum += (p - clamped) * (p - clamped);
        }
        return sum;
    };

    double bestT = 0.0;
    double bestDistance = squaredDistance(0.0);
    for (std::size_t i = 0; i < breakCount; ++i) {
        const double start = breaks[i];
        const bool last = i + 1 == breakCount;
        const double end = last ? std::numeric_limits<double>::infinity() : breaks[i + 1];
        const double probe = last ? start + 1.0 : 0.5 * (start + end);
        // On this piece every axis stays below, inside or above its slab.
        double quadratic = 0.0;
        double linear = 0.0;
        for (int axis = 0; axis < 3; ++axis) {
            const double p = origin[axis] + direction[axis] * probe;
            double face;
            if (p < boxMin[axis]) {
                face = boxMin[axis];
            } else if (p > boxMax[axis]) {
                face = boxMax[axis];
            } else {
                continue;
            }
            quadratic += direction[axis] * direction[axis];
            linear += 2.0 * direction[axis] * (origin[axis] - face);
        }
        double t = start;
        if (quadratic > 0.0) {
            t = std::clamp(-linear / (2.0 * quadratic), start, end);
        }
        const double distance = squaredDistance(t);
        if (distance < bestDistance) {
            bestDistance = distance;
            bestT = t;
        }
    }

    const Vec3d rayPoint = origin + direction * bestT;
    const Vec3d boxPoint{std::clamp(rayPoint.x, boxMin.x, boxMax.x),
                         std::clamp(rayPoint.y, boxMin.y, boxMax.y),
                         std::clamp(rayPoint.z, boxMin.z, boxMax.z)};
    return {rayPoint.ToVector3(), boxPoint.ToVector3()};
}

Vector3 Math3D::ClosestPointFromPointToRay(const Ray& ray, const Vector3& point) {
    const float t = Vector3::Dot(point - ray.origin(), ray.direction());
    if (t < 0.0F) {
        return ray.origin();
    }
    return ray.origin() + ray.direction() * t;
}

Math3D::ClosestPoints Math3D::ClosestPointsFromLineSegmentToRay(const Ray& ray, const Vector3& lineStart,
                                                                const Vector3& lineEnd) {
    const Vec3d origin(ray.origin());
    const Vec3d d1(ray.direction());
    const Vec3d start(lineStart);
    const Vec3d d2 = Vec3d(lineEnd) - start;

    const double a = Dot(d1, d1);
    const double b = Dot(d1, d2);
    const double e = Dot(d2, d2);
    const double denominator = a * e - b * b;
    if (denominator <= ParallelSineSquared * a * e) {
        // Parallel (or a segment without length): every segment point is as close to the line, so take
        // the end nearer to where the ray starts.
        const Vector3& nearer =
            (lineStart - ray.origin()).sqrMagnitude() <= (lineEnd - ray.origin()).sqrMagnitude() ? lineStart
                                                                                                 : lineEnd;
        return {ClosestPointFromPointToRay(ray, nearer), nearer};
    }
    const Vec3d r = origin - start;
    const double c = Dot(d1, r);
    const double f = Dot(d2, r);
    const double rayT = (b * f - c * e) / denominator;
    const double lineT = std::clamp((a * f - b * c) / denominator, 0.0, 1.0);
    const Vector3 rayPoint = rayT < 0.0 ? ray.origin() : (origin + d1 * rayT).ToVector3();
    return {rayPoint, (start + d2 * lineT).ToVector3()};
}

Math3D::ClosestPoints Math3D::ClosestPointsFromCircleToRay(const Ray& ray, const Vector3& center,
                                                           const Vector3& normal, float radius) {
    const Vec3d centre(center);
    const std::optional<Vec3d> hit = RayPlaneHit(ray, centre, Vec3d(normal));
    const Vec3d rayPoint = hit ? *hit : Vec3d(ray.origin());
    Vec3d towards = Normalize(rayPoint - centre);
    if (Dot(towards, towards) == 0.0) {
        // Through the very centre every rim point is as near; any of them is still a point of the rim.
        towards = AnyPerpendicular(Vec3d(normal));
    }
    return {rayPoint.ToVector3(), (centre + towards * radius).ToVector3()};
}

Math3D::ClosestPoints Math3D::ClosestPointsFromTriangleToRay(const Ray& ray, const Vector3& a,
                                                             const Vector3& b, const Vector3& c) {
    const Vec3d corner(a);
    const std::optional<Vec3d> hit = RayPlaneHit(ray, corner, Cross(Vec3d(b) - corner, Vec3d(c) - corner));
    const Vector3 planePoint = hit ? hit->ToVector3() : ray.origin();
    const Vector3 trianglePoint = ClosestPointOnTriangle(a, b, c, planePoint);
    return {ClosestPointFromPointToRay(ray, trianglePoint), trianglePoint};
}

Vector3 Math3D::ClosestPointOnTriangle(const Vector3& a, const Vector3& b, const Vector3& c,
                                       const Vector3& point) {
    // By the Voronoi regions of the corners, then of the edges, then the face.
    const Vector3 ab = b - a;
    const Vector3 ac = c - a;
    const Vector3 ap = point - a;
    const float d1 = Vector3::Dot(ab, ap);
    const float d2 = Vector3::Dot(ac, ap);
    if (d1 <= 0.0F && d2 <= 0.0F) {
        return a;
    }
    const Vector3 bp = point - b;
    const float d3 = Vector3::Dot(ab, bp);
    const float d4 = Vector3::Dot(ac, bp);
    if (d3 >= 0.0F && d4 <= d3) {
        return b;
    }
    const float vc = d1 * d4 - d3 * d2;
    if (vc <= 0.0F && d1 >= 0.0F && d3 <= 0.0F) {
        return a + ab * (d1 / (d1 - d3));
    }
    const Vector3 cp = point - c;
    const float d5 = Vector3::Dot(ab, cp);
    const float d6 = Vector3::Dot(ac, cp);
    if (d6 >= 0.0F && d5 <= d6) {
        return c;
    }
    const float vb = d5 * d2 - d1 * d6;
    if (vb <= 0.0F && d2 >= 0.0F && d6 <= 0.0F) {
        return a + ac * (d2 / (d2 - d6));
    }
    const float va = d3 * d6 - d5 * d4;
    if (va <= 0.0F && d4 - d3 >= 0.0F && d5 - d6 >= 0.0F) {
        return b + (c - b) * ((d4 - d3) / ((d4 - d3) + (d5 - d6)));
    }
    const float sum = va + vb + vc;
    if (!(sum != 0.0F)) {
        // A triangle without area that none of the edge tests took: its first corner is as good as any.
        return a;
    }
    const float v = vb / sum;
    const float w = vc / sum;
    return a + ab * v + ac * w;
}

int Math3D::PointOnWhichSideOfLineSegment(const Vector3& linePoint1, const Vector3& linePoint2,
                                          const Vector3& point) {
    const Vector3 lineVec = linePoint2 - linePoint1;
    const Vector3 pointVec = point - linePoint1;
    if (Vector3::Dot(pointVec, lineVec) <= 0.0F) {
        return 1;
    }
    return pointVec.magnitude() <= lineVec.magnitude() ? 0 : 2;
}

bool Math3D::TriangleRayIntersection(const Ray& ray, float& hitDistance, const Vector3& point1,
                                     const Vector3& point2, const Vector3& point3) {
    constexpr float epsilon = types::Mathf::Epsilon;
    hitDistance = 0.0F;
    const Vector3 edge1 = point2 - point1;
    const Vector3 edge2 = point3 - point1;
    const Vector3 p = Vector3::Cross(ray.direction(), edge2);
    const float determinant = Vector3::Dot(edge1, p);
    if (determinant > -epsilon && determinant < epsilon) {
        return false;
    }
    const float inverse = 1.0F / determinant;
    const Vector3 t = ray.origin() - point1;
    const float u = Vector3::Dot(t, p) * inverse;
    if (u < 0.0F || u > 1.0F) {
        return false;
    }
    const Vector3 q = Vector3::Cross(t, edge1);
    const float v = Vector3::Dot(ray.direction(), q) * inverse;
    if (v < 0.0F || u + v > 1.0F) {
        return false;
    }
    const float distance = Vector3::Dot(edge2, q) * inverse;
    if (!(distance > epsilon)) {
        return false;
    }
    hitDistance = distance;
    return true;
}

Vector3 Math3D::CalculateSurfaceNormal(const Vector3& a, const Vector3& b, const Vector3& c) {
    const Vec3d corner(a);
    return Normalize(Cross(Vec3d(b) - corner, Vec3d(c) - corner)).ToVector3();
}

Vector3 Math3D::CalculateSurfaceNormal(const Ray& sourceRay, const Vector3& a, const Vector3& b,
                                       const Vector3& c) {
    const Vector3 normal = CalculateSurfaceNormal(a, b, c);
    const Vector3& direction = sourceRay.direction();
    return (direction - normal).sqrMagnitude() > (direction + normal).sqrMagnitude() ? normal : -normal;
}

bool Math3D::CalculatePlaneTriangleIntersection(const ScenePlane& plane, const Vector3& a, const Vector3& b,
                                                const Vector3& c, Vector3& start, Vector3& end) {
    const std::array<Vector3, 3> corners{a, b, c};
    const std::array<float, 3> distances{plane.GetDistanceToPoint(a), plane.GetDistanceToPoint(b),
                                         plane.GetDistanceToPoint(c)};
    constexpr std::array<std::array<int, 2>, 3> edges{{{0, 1}, {0, 2}, {1, 2}}};

    std::array<Vector3, 3> hits{};
    int hitCount = 0;
    for (const auto& [from, to] : edges) {
        const float d0 = distances[from];
        const float d1 = distances[to];
        // A corner on the plane is taken as behind it; only edges that leave the front side are cut.
        if ((d0 > 0.0F) == (d1 > 0.0F)) {
            continue;
        }
        const float t = d0 / (d0 - d1);
        hits[hitCount++] = corners[from] + (corners[to] - corners[from]) * t;
    }
    if (hitCount != 2) {
        return false;
    }
    start = hits[0];
    end = hits[1];
    return true;
}

bool Math3D::ClosestPointsOnTwoLines(Vector3& closestPointLine1, Vector3& closestPointLine2,
                                     const Vector3& linePoint1, const Vector3& lineVec1,
                                     const Vector3& linePoint2, const Vector3& lineVec2) {
    closestPointLine1 = Vector3::zero;
    closestPointLine2 = Vector3::zero;
    const float a = Vector3::Dot(lineVec1, lineVec1);
    const float b = Vector3::Dot(lineVec1, lineVec2);
    const float e = Vector3::Dot(lineVec2, lineVec2);
    const float denominator = a * e - b * b;
    if (denominator == 0.0F) {
        return false;
    }
    const Vector3 r = linePoint1 - linePoint2;
    const float c = Vector3::Dot(lineVec1, r);
    const float f = Vector3::Dot(lineVec2, r);
    const float s = (b * f - c * e) / denominator;
    const float t = (a * f - b * c) / denominator;
    closestPointLine1 = linePoint1 + lineVec1 * s;
    closestPointLine2 = linePoint2 + lineVec2 * t;
    return true;
}

Vector3 Math3D::ProjectPointOnLine(const Vector3& linePoint, const Vector3& lineVecNormalized,
                                   const Vector3& point) {
    return linePoint + lineVecNormalized * Vector3::Dot(point - linePoint, lineVecNormalized);
}

Vector3 Math3D::ProjectPointOnLineSegment(const Vector3& linePoint1, const Vector3& linePoint2,
                                          const Vector3& point) {
    const Vector3 projected = ProjectPointOnLine(linePoint1, (linePoint2 - linePoint1).normalized(), point);
    return ClampLinePointToSegment(projected, linePoint1, linePoint2);
}

Vector3 Math3D::ClampLinePointToSegment(const Vector3& point, const Vector3& linePoint1,
                                        const Vector3& linePoint2) {
    switch (PointOnWhichSideOfLineSegment(linePoint1, linePoint2, point)) {
        case 0:
            return point;
        case 1:
            return linePoint1;
        default:
            return linePoint2;
    }
}

bool Math3D::IsPointInLineSegment(const Vector3& point, const Vector3& lineStart, const Vector3& lineEnd,
                                  bool includeEndPoints, float epsilon) {
    const Vector3 direction = lineEnd - lineStart;
    const float lengthSquared = direction.sqrMagnitude();
    const Vector3 foot =
        lengthSquared > 0.0F
            ? lineStart + direction * (Vector3::Dot(point - lineStart, direction) / lengthSquared)
            : lineStart;
    if (!((point - foot).sqrMagnitude() < epsilon)) {
        return false;
    }
    if ((foot - lineStart).sqrMagnitude() < epsilon || (foot - lineEnd).sqrMagnitude() < epsilon) {
        return includeEndPoints;
    }
    return Vector3::Dot(foot - lineStart, direction) > 0.0F && Vector3::Dot(foot - lineEnd, direction) < 0.0F;
}

bool Math3D::LineLineIntersection(Vector3& intersection, const Vector3& linePoint1, const Vector3& lineVec1,
                                  const Vector3& linePoint2, const Vector3& lineVec2) {
    intersection = Vector3::zero;
    const Vector3 lineVec3 = linePoint2 - linePoint1;
    const Vector3 cross12 = Vector3::Cross(lineVec1, lineVec2);
    const float planarFactor = Vector3::Dot(lineVec3, cross12);
    if (!(std::fabs(planarFactor) < 0.00001F)) {
        return false;
    }
    const float crossLengthSquared = cross12.sqrMagnitude();
    if (!(crossLengthSquared > 0.0F)) {
        return false;
    }
    const float s = Vector3::Dot(Vector3::Cross(lineVec3, lineVec2), cross12) / crossLengthSquared;
    if (!(s >= 0.0F && s <= 1.0F)) {
        return false;
    }
    intersection = linePoint1 + lineVec1 * s;
    return true;
}

Vector3 Math3D::AddVectorLength(const Vector3& vector, float size) {
    const float magnitude = vector.magnitude();
    if (magnitude == 0.0F) {
        return vector;
    }
    return vector * ((magnitude + size) / magnitude);
}

float Math3D::AngleVectorPlane(const Vector3& vector, const Vector3& normal) {
    const float dot = std::clamp(Vector3::Dot(vector, normal), -1.0F, 1.0F);
    return std::numbers::pi_v<float> / 2.0F - std::acos(dot);
}

Vector3 Math3D::ProjectVectorOnPlane(const Vector3& planeNormal, const Vector3& vector) {
    return vector - planeNormal * Vector3::Dot(vector, planeNormal);
}

int Math3D::CheckParallelism(const Vector3& vectorA, const Vector3& vectorB, float tolerance) {
    if (IsNearlyZero(vectorA) || IsNearlyZero(vectorB)) {
        return 0;
    }
    const float cosine = Vector3::Dot(vectorA.normalized(), vectorB.normalized());
    if (std::fabs(1.0F - std::fabs(cosine)) < tolerance) {
        return cosine >= 0.0F ? 1 : -1;
    }
    return 0;
}

bool Math3D::AreParallel(const Vector3& vectorA, const Vector3& vectorB, float /*epsilon*/) {
    return CheckParallelism(vectorA, vectorB, ParallelTolerance) == 1;
}

bool Math3D::AreCollinear(const Vector3& vectorA, const Vector3& vectorB, float /*epsilon*/) {
    return CheckParallelism(vectorA, vectorB, ParallelTolerance) != 0;
}

Quaternion Math3D::LookRotationExtended(const Vector3& alignWithVector, const Vector3& alignWithNormal,
                                        const Vector3& customForward, const Vector3& customUp) {
    const Quaternion target = Quaternion::LookRotation(alignWithVector, alignWithNormal);
    const Quaternion custom = Quaternion::LookRotation(customForward, customUp);
    return target * Quaternion::Inverse(custom);
}

}  // namespace qzr::math
