#pragma once

// Geometry of the scene in single precision: frustum culling of boxes, closest points between rays and
// simple shapes (for picking), projections onto lines and planes, and parallelism tests.

#include <span>

#include "math/types/Bounds.h"
#include "math/types/Quaternion.h"
#include "math/types/Ray.h"
#include "math/types/ScenePlane.h"
#include "math/types/Vector3.h"

namespace qzr::math {

class Math3D {
public:
    Math3D() = delete;

    // A point on a ray and the point of another shape that belong together.
    struct ClosestPoints {
        types::Vector3 rayPoint;
        types::Vector3 shapePoint;
    };

    // --- Frustum culling ------------------------------------------------------------------------

    // Writes, at the same position as each plane, the signs (1 for >= 0, else -1) of its normal's
    // components. `signs` must have room for every plane (base::ArgumentOutOfRangeError otherwise).
    static void CalculateFrustumPlaneSigns(std::span<const types::ScenePlane> planes,
                                           std::span<types::Vector3> signs);
    // Conservative: false only when some plane has the box's corner farthest along its normal on or
    // behind it; boxes just outside the frustum near its edges may pass. The planes face inwards.
    static bool IntersectsFrustum(const types::Bounds& bounds, std::span<const types::ScenePlane> planes,
                                  std::span<const types::Vector3> planeSigns);

    // --- Closest points to a ray ----------------------------------------------------------------

    // The closest pair between the box and the ray (the shape point lies on the box). When the ray
    // meets the box both are the point where it enters (or the origin when that is inside).
    static ClosestPoints ClosestPointsFromAABBToRay(const types::Ray& ray, const types::Bounds& box);
    // The projection onto the ray's line, or the origin when the projection falls behind it.
    static types::Vector3 ClosestPointFromPointToRay(const types::Ray& ray, const types::Vector3& point);
    // The closest points of the two lines; the ray point becomes the origin when it falls behind it and
    // the segment point is clamped to the segment. For parallel lines: the segment end nearer to the
    // origin and its projection on the ray.
    static ClosestPoints ClosestPointsFromLineSegmentToRay(const types::Ray& ray,
                                                           const types::Vector3& lineStart,
                                                           const types::Vector3& lineEnd);
    // The ray point is where the ray meets the circle's plane (the origin when it does not); the circle
    // point is the rim point in the direction of the ray point (the centre when they coincide).
    static ClosestPoints ClosestPointsFromCircleToRay(const types::Ray& ray, const types::Vector3& center,
                                                      const types::Vector3& normal, float radius);
    // The triangle point nearest to where the ray meets the triangle's plane (the origin when it does
    // not), and that point's projection on the ray.
    static ClosestPoints ClosestPointsFromTriangleToRay(const types::Ray& ray, const types::Vector3& a,
                                                        const types::Vector3& b, const types::Vector3& c);
    static types::Vector3 ClosestPointOnTriangle(const types::Vector3& a, const types::Vector3& b,
                                                 const types::Vector3& c, const types::Vector3& point);

    // 1 when `point` is behind `linePoint1` (dot(point - p1, p2 - p1) <= 0), else 0 when it is no
    // farther from p1 than p2 is, else 2 (beyond p2).
    static int PointOnWhichSideOfLineSegment(const types::Vector3& linePoint1,
                                             const types::Vector3& linePoint2, const types::Vector3& point);

    // --- Triangles ------------------------------------------------------------------------------

    // Two-sided (no back-face culling). `hitDistance` is the distance along the ray, 0 when there is no
    // hit; hits at or behind the origin do not count.
    static bool TriangleRayIntersection(const types::Ray& ray, float& hitDistance,
                                        const types::Vector3& point1, const types::Vector3& point2,
                                        const types::Vector3& point3);
    // The unit normal of (b - a) × (c - a).
    static types::Vector3 CalculateSurfaceNormal(const types::Vector3& a, const types::Vector3& b,
                                                 const types::Vector3& c);
    // That normal turned to face against the ray's direction.
    static types::Vector3 CalculateSurfaceNormal(const types::Ray& sourceRay, const types::Vector3& a,
                                                 const types::Vector3& b, const types::Vector3& c);
    // Cuts the edges AB, AC and BC, in this order, with the plane; true when exactly two edges were cut,
    // which are the ends of the segment. A corner on the plane counts with the side behind it, so a
    // corner is never counted for two edges that leave it for different sides.
    static bool CalculatePlaneTriangleIntersection(const types::ScenePlane& plane, const types::Vector3& a,
                                                   const types::Vector3& b, const types::Vector3& c,
                                                   types::Vector3& start, types::Vector3& end);

    // --- Lines ----------------------------------------------------------------------------------

    // The mutually closest points of two infinite lines; false with both points zero when they are
    // parallel.
    static bool ClosestPointsOnTwoLines(types::Vector3& closestPointLine1, types::Vector3& closestPointLine2,
                                        const types::Vector3& linePoint1, const types::Vector3& lineVec1,
                                        const types::Vector3& linePoint2, const types::Vector3& lineVec2);
    static types::Vector3 ProjectPointOnLine(const types::Vector3& linePoint,
                                             const types::Vector3& lineVecNormalized,
                                             const types::Vector3& point);
    // The projection clamped to the segment.
    static types::Vector3 ProjectPointOnLineSegment(const types::Vector3& linePoint1,
                                                    const types::Vector3& linePoint2,
                                                    const types::Vector3& point);
    // The point itself when it lies between the ends, else the end on its side.
    static types::Vector3 ClampLinePointToSegment(const types::Vector3& point,
                                                  const types::Vector3& linePoint1,
                                                  const types::Vector3& linePoint2);
    // Whether the point lies on the segment: its squared distance to the line must be below epsilon;
    // a foot within squared distance epsilon of an end gives `includeEndPoints`.
    static bool IsPointInLineSegment(const types::Vector3& point, const types::Vector3& lineStart,
                                     const types::Vector3& lineEnd, bool includeEndPoints, float epsilon);
    // The crossing of two coplanar lines within linePoint1 + s·lineVec1 for s in [0, 1]; false (and a
    // zero intersection) otherwise, also for parallel lines.
    static bool LineLineIntersection(types::Vector3& intersection, const types::Vector3& linePoint1,
                                     const types::Vector3& lineVec1, const types::Vector3& linePoint2,
                                     const types::Vector3& lineVec2);

    // --- Vectors and planes ---------------------------------------------------------------------

    // Lengthened by `size` in its own direction; a zero vector has no direction and stays zero.
    static types::Vector3 AddVectorLength(const types::Vector3& vector, float size);
    // π/2 - acos(dot(vector, normal)), radians; the dot product is clamped to [-1, 1] first.
    static float AngleVectorPlane(const types::Vector3& vector, const types::Vector3& normal);
    static types::Vector3 ProjectVectorOnPlane(const types::Vector3& planeNormal,
                                               const types::Vector3& vector);

    // 1 parallel, -1 anti-parallel, 0 neither (or either vector within 0.0001 of zero in every
    // component); parallel means |1 - |cos θ|| < tolerance.
    static int CheckParallelism(const types::Vector3& vectorA, const types::Vector3& vectorB,
                                float tolerance);
    // Both use a fixed tolerance of 0.0001; `epsilon` is accepted for the callers and not used.
    static bool AreParallel(const types::Vector3& vectorA, const types::Vector3& vectorB, float epsilon);
    static bool AreCollinear(const types::Vector3& vectorA, const types::Vector3& vectorB, float epsilon);

    // The rotation that points an object's `customForward` axis along `alignWith` with its `customUp`
    // axis leaning towards `alignNormal`; the scene code sets it as the object's world rotation.
    static types::Quaternion LookRotationExtended(const types::Vector3& alignWithVector,
                                                  const types::Vector3& alignWithNormal,
                                                  const types::Vector3& customForward,
                                                  const types::Vector3& customUp);
};

}  // namespace qzr::math
