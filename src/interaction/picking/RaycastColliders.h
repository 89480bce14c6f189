#pragma once

// Exact geometry in scene coordinates that answers rays and sphere casts: a triangle mesh placed by a
// matrix, a polyline, a point and a circle. Only the mesh answers plain rays; all four answer sphere
// casts, which serve snapping.

#include <cstdint>
#include <memory>
#include <vector>

#include "base/Generator.h"
#include "core/jobs/AsyncJob.h"
#include "interaction/picking/RayHitInfo.h"
#include "math/algebra/Polygon3D.h"
#include "math/types/Bounds.h"
#include "math/types/Matrix4x4.h"
#include "math/types/Ray.h"
#include "math/types/Vector3.h"
#include "model/streaming/MeshStorage.h"
#include "shared/collections/Octree.h"

namespace qzr::interaction {

class IRaycastCollider : public std::enable_shared_from_this<IRaycastCollider> {
public:
    virtual ~IRaycastCollider() = default;
    virtual const interaction::ObjectInfo& ObjectInfo() const = 0;
    virtual const math::types::Bounds& Bounds() const = 0;
    virtual base::Generator<RayHitInfo> Raycast(math::types::Ray ray) = 0;
    virtual base::Generator<RayHitInfo> Spherecast(math::types::Ray ray, RadiusFunction radiusFunction) = 0;
};

// What the concrete colliders share: the object, the box and the priority copied into each hit.
class RaycastColliderBase : public IRaycastCollider {
public:
    const interaction::ObjectInfo& ObjectInfo() const override { return _objectInfo; }
    const math::types::Bounds& Bounds() const override { return _bounds; }
    std::uint32_t Priority() const { return _priority; }

protected:
    RaycastColliderBase(const interaction::ObjectInfo& objectInfo, std::uint32_t priority)
        : _objectInfo(objectInfo), _priority(priority) {}
    RayHitInfo MakeHit(float distance, const math::types::Vector3& location, RayHitType type);

    interaction::ObjectInfo _objectInfo;
    math::types::Bounds _bounds;
    std::uint32_t _priority;
};

class PointRaycastCollider final : public RaycastColliderBase {
public:
    PointRaycastCollider(const math::types::Vector3& position, const interaction::ObjectInfo& objectInfo,
                         std::uint32_t priority);
    const math::types::Vector3 Position;

    base::Generator<RayHitInfo> Raycast(math::types::Ray ray) override;
    base::Generator<RayHitInfo> Spherecast(math::types::Ray ray, RadiusFunction radiusFunction) override;
};

class EdgeRaycastCollider final : public RaycastColliderBase {
public:
    // Fewer than two points is an ArgumentError.
    EdgeRaycastCollider(std::vector<math::types::Vector3> points, const interaction::ObjectInfo& objectInfo,
                        math::DetectionEdgeType edgeType, std::uint32_t priority);
    const std::vector<math::types::Vector3> Points;
    const math::DetectionEdgeType EdgeType;

    base::Generator<RayHitInfo> Raycast(math::types::Ray ray) override;
    // At most one hit per segment, in segment order.
    base::Generator<RayHitInfo> Spherecast(math::types::Ray ray, RadiusFunction radiusFunction) override;
};

class CircleRaycastCollider final : public RaycastColliderBase {
public:
    CircleRaycastCollider(const math::types::Vector3& center, const math::types::Vector3& normal,
                          float radius, const interaction::ObjectInfo& objectInfo, std::uint32_t priority);
    const math::types::Vector3 Center;
    const math::types::Vector3 Normal;
    const float Radius;

    // Arc cosine of the dot product, clamped.
    static float Angle(const math::types::Vector3& a, const math::types::Vector3& b);

    base::Generator<RayHitInfo> Raycast(math::types::Ray ray) override;
    // The rim point first (Edge), then the centre (Point).
    base::Generator<RayHitInfo> Spherecast(math::types::Ray ray, RadiusFunction radiusFunction) override;
};

// A stored mesh placed by a matrix. Meshes of more than 250 triangles get an octree of their triangles,
// built on a worker and polled one step per cast; until it is ready every triangle is tested.
// The corners of one triangle of a mesh, in the mesh's own coordinates.
struct Triangle {
    math::types::Vector3 A;
    math::types::Vector3 B;
    math::types::Vector3 C;

    // The box that starts as A with no size and grows to hold B and C.
    math::types::Bounds GetBounds() const;
};

// A candidate triangle of a cast: where its first corner stands in the mesh's index list (three times the
// triangle's number), and its corners.
struct TriangleWithIndex {
    std::int32_t HitIndex = 0;
    interaction::Triangle Triangle;
};

class MeshRaycastCollider final : public RaycastColliderBase {
public:
    static constexpr int _maximumTriangleCountForSimpleRaycast = 250;

    MeshRaycastCollider(std::shared_ptr<const model::streaming::MeshStorage::Mesh> mesh,
                        const interaction::ObjectInfo& objectInfo, const math::types::Matrix4x4& matrix,
                        std::uint32_t priority);

    // Every triangle hit along the ray, nearest first, with the normal facing the ray origin.
    base::Generator<RayHitInfo> Raycast(math::types::Ray ray) override;
    // The nearest qualifying triangle point, if any.
    base::Generator<RayHitInfo> Spherecast(math::types::Ray ray, RadiusFunction radiusFunction) override;

    // For tests: whether the triangle octree is being built, or ready.
    bool IsOctreeBuildRunning() const { return _octreeCreation != nullptr; }
    bool IsOctreeBuildStarted() const { return _octreeCreation != nullptr && _octreeCreation->Started; }
    bool HasOctree() const { return _trianglesOctree != nullptr; }
    // A build that ended without an octree is not tried again: casts then test every triangle.
    bool OctreeBuildFailed() const { return _octreeBuildFailed; }

private:
    struct OctreeCreation {
        std::shared_ptr<core::VoidAsyncJob> Job;
        std::shared_ptr<shared::Octree<std::int32_t>> Result;
        bool Started = false;
    };

    // Moves the octree build one step on (large meshes only).
    void StepOctreeBuild();
    // The candidate triangles of a local ray, each handed to `visit`; all when there is no octree.
    // `localRadius` is empty for a plain ray.
    template <typename Visit>
    void GetFilteredMeshTriangles(const math::types::Ray& localRay, const RadiusFunction& localRadius,
                                  std::span<const math::types::Vector3> vertices,
                                  std::span<const std::int32_t> indices, Visit&& visit) const;

    std::shared_ptr<const model::streaming::MeshStorage::Mesh> _mesh;
    std::shared_ptr<shared::Octree<std::int32_t>> _trianglesOctree;
    std::shared_ptr<OctreeCreation> _octreeCreation;
    bool _octreeBuildFailed = false;
    math::types::Matrix4x4 _matrix;
    math::types::Matrix4x4 _inverseMatrix;
    // The smallest and largest scale of the matrix: local and scene distances differ by these factors.
    float _minScale = 1.0F;
    float _maxScale = 1.0F;
};

}  // namespace qzr::interaction
