/*
 * Answers rays and sphere casts against points, polylines, circles and placed triangle meshes,
 * yielding hits in scene coordinates. Points, edges and circles yield nothing for a plain ray and
 * test their own geometry directly for a sphere cast. A mesh cast takes the ray into the mesh's
 * own coordinates, gathers candidate triangles, tests each one exactly and takes accepted points
 * back through the matrix. Large meshes also advance an octree build at the start of a cast, so
 * casting changes the collider's state. Vertices are locked before indices, and both locks are
 * released before a hit is yielded.
 */
#include "interaction/picking/RaycastColliders.h"

#include <algorithm>
#include <cmath>
#include <list>
#include <numbers>

#include "base/Errors.h"
#include "math/geometry/Math3D.h"
#include "math/types/ScenePlane.h"

namespace qzr::interaction {

namespace {

using math::Math3D;
using BoxF = math::types::Bounds;
using math::types::Ray;
using math::types::Vector3;

// Strictly ahead of the origin.
bool InFront(const Ray& ray, const Vector3& point) {
    return Vector3::Dot(point - ray.origin(), ray.direction()) > 0.0F;
}

// The gap between the point and its closest point on the ray is within the radius at its distance.
bool WithinTolerance(const Ray& ray, const Vector3& point, const RadiusFunction& radius, float& distance) {
    // The distance is the straight line from the origin to the point, not the length along the
    // ray, and it is written even when the test fails. For a ray from (0,0,0) along x and a point
    // (3,4,0), the distance is 5, the gap is 4, and the point passes when radius(5) is at least 4.
    distance = (point - ray.origin()).magnitude();
    const Vector3 onRay = Math3D::ClosestPointFromPointToRay(ray, point);
    return (point - onRay).magnitude() <= radius(distance);
}

BoxF PointBounds(const Vector3& point) {
    return BoxF(point, Vector3::zero);
}

}  // namespace

// The collider must be owned by a shared_ptr, or shared_from_this throws std::bad_weak_ptr. The
// hit carries neither a surface normal nor a triangle index.
RayHitInfo RaycastColliderBase::MakeHit(float distance, const Vector3& location, RayHitType type) {
    return RayHitInfo(distance, location, std::nullopt, type, shared_from_this(), _objectInfo, _priority,
                      std::nullopt);
}

// --- point ---------------------------------------------------------------------------------------

PointRaycastCollider::PointRaycastCollider(const Vector3& position, const interaction::ObjectInfo& objectInfo,
                                           std::uint32_t priority)
    : RaycastColliderBase(objectInfo, priority), Position(position) {
    _bounds = PointBounds(position);
}

base::Generator<RayHitInfo> PointRaycastCollider::Raycast(Ray) {
    co_return;
}

// The parameters are taken by value because the coroutine keeps them in its frame; references
// could dangle when the caller resumes it later.
base::Generator<RayHitInfo> PointRaycastCollider::Spherecast(Ray ray, RadiusFunction radiusFunction) {
    if (!InFront(ray, Position)) {
        co_return;
    }
    float distance = 0.0F;
    if (WithinTolerance(ray, Position, radiusFunction, distance)) {
        co_yield MakeHit(distance, Position, RayHitType::Point);
    }
}

// --- edge ----------------------------------------------------------------------------------------

EdgeRaycastCollider::EdgeRaycastCollider(std::vector<Vector3> points,
                                         const interaction::ObjectInfo& objectInfo,
                                         math::DetectionEdgeType edgeType, std::uint32_t priority)
    : RaycastColliderBase(objectInfo, priority), Points(std::move(points)), EdgeType(edgeType) {
    // Checked before the box is built: front() on an empty vector is undefined, and a single point
    // would give Spherecast no segment to test.
    if (Points.size() < 2) {
        throw base::ArgumentError("EdgeRaycastCollider needs at least 2 points");
    }
    _bounds = PointBounds(Points.front());
    for (std::size_t i = 1; i < Points.size(); ++i) {
        _bounds.Encapsulate(Points[i]);
    }
}

base::Generator<RayHitInfo> EdgeRaycastCollider::Raycast(Ray) {
    co_return;
}

base::Generator<RayHitInfo> EdgeRaycastCollider::Spherecast(Ray ray, RadiusFunction radiusFunction) {
    // Four points give i = 0, 1 and 2, so three segments. Neighbouring segments share an end
    // point, so one corner near the ray can be reported twice.
    for (std::size_t i = 0; i + 1 < Points.size(); ++i) {
        const auto closest = Math3D::ClosestPointsFromLineSegmentToRay(ray, Points[i], Points[i + 1]);
        const Vector3 point = closest.shapePoint;
        if (!InFront(ray, point)) {
            continue;
        }
        const float distance = (point - ray.origin()).magnitude();
        if ((point - closest.rayPoint).magnitude() <= radiusFunction(distance)) {
            co_yield MakeHit(distance, point, RayHitType::Edge);
        }
    }
}

// --- circle --------------------------------------------------------------------------------------

CircleRaycastCollider::CircleRaycastCollider(const Vector3& center, const Vector3& normal, float radius,
                                             const interaction::ObjectInfo& objectInfo,
                                             std::uint32_t priority)
    : RaycastColliderBase(objectInfo, priority), Center(center), Normal(normal), Radius(radius) {
    // The circle reaches radius * sin(angle between normal and axis) along each axis. With radius
    // 2 and the normal along up, the extents are 2, 0 and 2: full reach sideways, none along the
    // normal. Angle takes the dot product as a cosine, so the normal has to have unit length.
    const Vector3 extents(radius * std::sin(Angle(normal, Vector3::right)),
                          radius * std::sin(Angle(normal, Vector3::up)),
                          radius * std::sin(Angle(normal, Vector3::forward)));
    _bounds = BoxF(center, Vector3::zero);
    _bounds.SetMinMax(center - extents, center + extents);
}

float CircleRaycastCollider::Angle(const Vector3& a, const Vector3& b) {
    const float dot = Vector3::Dot(a, b);
    // Rounding can push the dot product of two unit vectors slightly past 1 or -1, where acos
    // returns NaN and would spoil the circle's box.
    if (dot <= -1.0F) {
        return std::numbers::pi_v<float>;
    }
    if (dot >= 1.0F) {
        return 0.0F;
    }
    return std::acos(dot);
}

base::Generator<RayHitInfo> CircleRaycastCollider::Raycast(Ray) {
    co_return;
}

base::Generator<RayHitInfo> CircleRaycastCollider::Spherecast(Ray ray, RadiusFunction radiusFunction) {
    const auto closest = Math3D::ClosestPointsFromCircleToRay(ray, Center, Normal, Radius);
    const Vector3 rim = closest.shapePoint;
    // Rim and centre are judged independently, so one cast can yield both, either or none.
    if (InFront(ray, rim)) {
        const float distance = (rim - ray.origin()).magnitude();
        if ((rim - closest.rayPoint).magnitude() <= radiusFunction(distance)) {
            co_yield MakeHit(distance, rim, RayHitType::Edge);
        }
    }
    if (InFront(ray, Center)) {
        float distance = 0.0F;
        if (WithinTolerance(ray, Center, radiusFunction, distance)) {
            co_yield MakeHit(distance, Center, RayHitType::Point);
        }
    }
}

// --- mesh ----------------------------------------------------------------------------------------

MeshRaycastCollider::MeshRaycastCollider(std::shared_ptr<const model::streaming::MeshStorage::Mesh> mesh,
                                         const interaction::ObjectInfo& objectInfo,
                                         const math::types::Matrix4x4& matrix, std::uint32_t priority)
    : RaycastColliderBase(objectInfo, priority),
      _mesh(std::move(mesh)),
      _matrix(matrix),
      _inverseMatrix(matrix.inverse()) {
    // A mesh without bounds counts as a zero-size box at its local origin, so all eight corners
    // land on the same scene point.
    const BoxF local = _mesh->Bounds().value_or(BoxF(Vector3::zero, Vector3::zero));
    bool first = true;
    for (int corner = 0; corner < 8; ++corner) {
        // The three low bits of the corner number pick the signs: corner 5 is binary 101 and gives
        // (1, -1, 1). All eight corners are needed because a rotation can make any of them the
        // outermost one.
        const Vector3 sign(corner & 1 ? 1.0F : -1.0F, corner & 2 ? 1.0F : -1.0F, corner & 4 ? 1.0F : -1.0F);
        const Vector3 world = _matrix.MultiplyPoint3x4(local.center + Vector3::Scale(sign, local.extents));
        if (first) {
            _bounds = BoxF(world, Vector3::zero);
            first = false;
        } else {
            _bounds.Encapsulate(world);
        }
    }
    // The lengths of the transformed unit axes are the scale factors of the matrix; Spherecast
    // uses them to turn its radius into mesh units.
    const float sx = _matrix.MultiplyVector(Vector3::right).magnitude();
    const float sy = _matrix.MultiplyVector(Vector3::up).magnitude();
    const float sz = _matrix.MultiplyVector(Vector3::forward).magnitude();
    _minScale = std::min({sx, sy, sz});
    _maxScale = std::max({sx, sy, sz});
    // Spherecast divides by this value, so a matrix that flattens an axis must not leave it at
    // zero. The negated test also catches a NaN minimum.
    if (!(_minScale > 0.0F)) {
        _minScale = 1.0F;
    }
}

math::types::Bounds Triangle::GetBounds() const {
    math::types::Bounds box(A, Vector3::zero);
    box.Encapsulate(B);
    box.Encapsulate(C);
    return box;
}

// Moves through at most one state per call. For a large mesh the first cast only creates the job,
// the second starts it, and a later one collects the result once the job is done. The count is in
// triangles: 750 indices make 250 triangles and build nothing, while 753 make 251 and do.
void MeshRaycastCollider::StepOctreeBuild() {
    if (static_cast<int>(_mesh->Indices()->Count() / 3) <= _maximumTriangleCountForSimpleRaycast) {
        return;
    }
    if (_octreeCreation != nullptr) {
        if (!_octreeCreation->Started) {
            _octreeCreation->Job->Start();
            _octreeCreation->Started = true;
        } else if (_octreeCreation->Job->IsDone()) {
            // Result is read only after the job reports that it is done, so the worker no longer
            // writes to it. A null result sets the failed flag, which stops later casts from
            // queuing the same build again.
            _trianglesOctree = std::move(_octreeCreation->Result);
            _octreeBuildFailed = _trianglesOctree == nullptr;
            _octreeCreation.reset();
        }
        return;
    }
    if (_trianglesOctree != nullptr || _octreeBuildFailed) {
        return;
    }
    // The job keeps the mesh and its own record: a collider dropped meanwhile simply loses the result.
    auto creation = std::make_shared<OctreeCreation>();
    // The record owns the job and the job owns this lambda, so a shared_ptr captured here would
    // close a cycle and neither would ever be freed.
    std::weak_ptr<OctreeCreation> weak = creation;
    creation->Job = std::make_shared<core::VoidAsyncJob>([mesh = _mesh, weak] {
        std::vector<shared::BoundsWithItem<std::int32_t>> items;
        {
            // Vertices first, then indices: the one order of mesh locks in the program.
            const auto vertices = mesh->Vertices()->Synchronized();
            const auto indices = mesh->Indices()->Synchronized();
            const int count = indices.Count() - indices.Count() % 3;
            items.reserve(static_cast<std::size_t>(count / 3));
            const auto valid = [&](int i) { return indices[i] >= 0 && indices[i] < vertices.Count(); };
            for (int k = 0; k < count; k += 3) {
                // A triangle that names a missing vertex is left out; the casts skip it too.
                if (!valid(k) || !valid(k + 1) || !valid(k + 2)) {
                    continue;
                }
                const Triangle triangle{vertices[indices[k]], vertices[indices[k + 1]],
                                        vertices[indices[k + 2]]};
                // The stored item is the position in the index list, not the triangle number:
                // triangle 4 is stored as 12.
                items.push_back(shared::BoundsWithItem<std::int32_t>{triangle.GetBounds(), k});
            }
        }
        // Built after the block above has released the mesh locks, from copied boxes alone, so
        // casts are not held up by the slower part of the work.
        auto octree = std::make_shared<shared::Octree<std::int32_t>>(std::move(items));
        if (auto record = weak.lock()) {
            record->Result = std::move(octree);
        }
    });
    _octreeCreation = std::move(creation);
}

template <typename Visit>
void MeshRaycastCollider::GetFilteredMeshTriangles(const Ray& localRay, const RadiusFunction& localRadius,
                                                   std::span<const Vector3> vertices,
                                                   std::span<const std::int32_t> indices,
                                                   Visit&& visit) const {
    // A triangle that names a missing vertex is skipped: the rest of the mesh stays pickable.
    const auto triangle = [&](std::int32_t k) {
        const auto valid = [&](std::int32_t i) {
            const auto index = indices[static_cast<std::size_t>(i)];
            return index >= 0 && static_cast<std::size_t>(index) < vertices.size();
        };
        if (!valid(k) || !valid(k + 1) || !valid(k + 2)) {
            return;
        }
        const auto at = [&](std::int32_t i) -> const Vector3& {
            return vertices[static_cast<std::size_t>(indices[static_cast<std::size_t>(i)])];
        };
        visit(TriangleWithIndex{k, Triangle{at(k), at(k + 1), at(k + 2)}});
    };
    if (_trianglesOctree != nullptr) {
        // An empty std::function tests false and so selects the plain ray search. Either search
        // returns only possible hits; the visitor still has to make the exact test.
        if (localRadius) {
            for (std::int32_t k : _trianglesOctree->FindPossibleItemsHitBySphereRay(localRay, localRadius)) {
                triangle(k);
            }
        } else {
            for (std::int32_t k : _trianglesOctree->FindPossibleItemsHitByRay(localRay)) {
                triangle(k);
            }
        }
        return;
    }
    // Leftover indices that form no whole triangle are ignored: 11 indices give a count of 9 and
    // three visits.
    const auto count = static_cast<std::int32_t>(indices.size() - indices.size() % 3);
    for (std::int32_t k = 0; k < count; k += 3) {
        triangle(k);
    }
}

base::Generator<RayHitInfo> MeshRaycastCollider::Raycast(Ray ray) {
    StepOctreeBuild();
    // The origin moves as a point, with translation, and the direction as a vector, without it.
    // Normalizing makes t below a length in mesh units, which differs from the scene distance when
    // the matrix scales.
    const Ray localRay(_inverseMatrix.MultiplyPoint3x4(ray.origin()),
                       _inverseMatrix.MultiplyVector(ray.direction()).normalized());
    std::list<RayHitInfo> hits;
    {
        const auto vertices = _mesh->Vertices()->Synchronized();
        const auto indices = _mesh->Indices()->Synchronized();
        GetFilteredMeshTriangles(
            localRay, {}, vertices.Span(), indices.Span(), [&](const TriangleWithIndex& candidate) {
                const std::int32_t k = candidate.HitIndex;
                const Vector3& a = candidate.Triangle.A;
                const Vector3& b = candidate.Triangle.B;
                const Vector3& c = candidate.Triangle.C;
                float t = 0.0F;
                if (!Math3D::TriangleRayIntersection(localRay, t, a, b, c)) {
                    return;
                }
                const Vector3 location =
                    _matrix.MultiplyPoint3x4(localRay.origin() + localRay.direction() * t);
                const Vector3 normal =
                    _matrix.MultiplyVector(Math3D::CalculateSurfaceNormal(localRay, a, b, c));
                // Measured again in scene units: under a uniform scale of 2, a hit at t = 5 is 10
                // away from the ray's origin.
                const float distance = (location - ray.origin()).magnitude();
                RayHitInfo hit(distance, location, normal, RayHitType::Surface, nullptr, _objectInfo,
                               _priority, k);
                // Before the first strictly farther hit: equal distances keep their order.
                auto at = std::find_if(hits.begin(), hits.end(),
                                       [&](const RayHitInfo& h) { return h.Distance > distance; });
                hits.insert(at, std::move(hit));
            });
    }
    // Runs after the lock scope has closed. The coroutine may stay suspended at the yield for as
    // long as the caller likes, and a lock held there would block other users of the mesh.
    const auto self = shared_from_this();
    for (RayHitInfo& hit : hits) {
        hit.Collider = self;
        co_yield hit;
    }
}

base::Generator<RayHitInfo> MeshRaycastCollider::Spherecast(Ray ray, RadiusFunction radiusFunction) {
    StepOctreeBuild();
    const Ray localRay(_inverseMatrix.MultiplyPoint3x4(ray.origin()),
                       _inverseMatrix.MultiplyVector(ray.direction()).normalized());
    const math::types::ScenePlane originPlane(localRay.direction(), localRay.origin());
    // The octree works in the mesh's own units; this radius never misses what the scene radius takes.
    const float minScale = _minScale;
    const float maxScale = _maxScale;
    // Converts cautiously for uneven scales, for a radius that does not shrink with distance. With
    // scales from 0.5 to 2, local distance 10 asks for the scene radius at 20, and a result of 0.1
    // becomes 0.2 in mesh units. Extra candidates do no harm, as the exact test follows.
    const RadiusFunction localRadius = [&radiusFunction, minScale, maxScale](float localDistance) {
        return radiusFunction(localDistance * maxScale) / minScale;
    };
    std::optional<RayHitInfo> best;
    {
        const auto vertices = _mesh->Vertices()->Synchronized();
        const auto indices = _mesh->Indices()->Synchronized();
        GetFilteredMeshTriangles(
            localRay, localRadius, vertices.Span(), indices.Span(), [&](const TriangleWithIndex& candidate) {
                const std::int32_t k = candidate.HitIndex;
                const Vector3& a = candidate.Triangle.A;
                const Vector3& b = candidate.Triangle.B;
                const Vector3& c = candidate.Triangle.C;
                auto closest = Math3D::ClosestPointsFromTriangleToRay(localRay, a, b, c);
                // Points on the cut lie level with the origin, where InFront would refuse them, so
                // that test is not repeated. A triangle that does not meet the plane is dropped.
                if (!InFront(localRay, closest.shapePoint)) {
                    // A triangle that straddles the origin is judged by its cut with the plane there.
                    Vector3 start;
                    Vector3 end;
                    if (!Math3D::CalculatePlaneTriangleIntersection(originPlane, a, b, c, start, end)) {
                        return;
                    }
                    closest = Math3D::ClosestPointsFromLineSegmentToRay(localRay, start, end);
                }
                // The tolerance is judged in scene units, so scaled shape meshes snap like any other.
                const Vector3 location = _matrix.MultiplyPoint3x4(closest.shapePoint);
                const Vector3 onRay = Math3D::ClosestPointFromPointToRay(ray, location);
                const float distance = (location - ray.origin()).magnitude();
                if ((location - onRay).magnitude() > radiusFunction(distance)) {
                    return;
                }
                // Equal distances keep the triangle visited first.
                if (best && !(distance < best->Distance)) {
                    return;
                }
                best = RayHitInfo(distance, location, std::nullopt, RayHitType::Surface, nullptr, _objectInfo,
                                  _priority, k);
            });
    }
    if (best) {
        best->Collider = shared_from_this();
        co_yield *best;
    }
}

}  // namespace qzr::interaction
