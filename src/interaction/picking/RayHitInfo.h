#pragma once

// The records that raycasters and colliders exchange: one hit, the order of hits, the geometry of one
// pickable part and the raycaster interface.

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include "base/Generator.h"
#include "interaction/picking/ObjectInfo.h"
#include "math/types/Ray.h"
#include "math/types/Vector3.h"
#include "model/streaming/MeshGroup.h"
#include "model/streaming/ShapeWithTransform.h"

namespace qzr::interaction {

class IRaycastCollider;

// The largest allowed gap between a candidate point and the ray, by the distance along the ray.
using RadiusFunction = std::function<float(float)>;

enum class RayHitType : std::int32_t { Surface = 0, Point = 1, Edge = 2 };

struct RayHitInfo {
    float Distance = 0.0F;
    math::types::Vector3 Location;
    std::optional<math::types::Vector3> SurfaceNormal;
    RayHitType HitType = RayHitType::Surface;
    // Shared so that a hit stays usable after its collider left the collider cache.
    std::shared_ptr<IRaycastCollider> Collider;
    interaction::ObjectInfo ObjectInfo;
    std::uint32_t Priority = 0;
    std::optional<std::int32_t> HitTriangleIndex;

    RayHitInfo() = default;
    RayHitInfo(float distance, const math::types::Vector3& location,
               const std::optional<math::types::Vector3>& surfaceNormal, RayHitType hitType,
               std::shared_ptr<IRaycastCollider> collider, const interaction::ObjectInfo& objectInfo,
               std::uint32_t priority, const std::optional<std::int32_t>& hitTriangleIndex)
        : Distance(distance),
          Location(location),
          SurfaceNormal(surfaceNormal),
          HitType(hitType),
          Collider(std::move(collider)),
          ObjectInfo(objectInfo),
          Priority(priority),
          HitTriangleIndex(hitTriangleIndex) {}
};

// Higher priority first, then the nearer hit; a plain function object, made where it sorts.
class SelectionPriorityComparer {
public:
    // -1, 0 or 1.
    int Compare(const RayHitInfo& a, const RayHitInfo& b) const;
    bool operator()(const RayHitInfo& a, const RayHitInfo& b) const { return Compare(a, b) < 0; }
};

// What a raycaster hands to the collider repository to build one part's colliders: its meshes and,
// for procedural parts and sketch shapes, their shapes with their placements.
struct RaycastMeshData {
    std::shared_ptr<const model::streaming::MeshGroup> MeshGroup;
    std::optional<std::vector<model::streaming::ShapeWithTransform>> ShapeDefinitions;

    RaycastMeshData() = default;
    RaycastMeshData(std::shared_ptr<const model::streaming::MeshGroup> meshGroup,
                    std::optional<std::vector<model::streaming::ShapeWithTransform>> shapeDefinitions)
        : MeshGroup(std::move(meshGroup)), ShapeDefinitions(std::move(shapeDefinitions)) {}
};

// A source of hits; every sequence comes out in hit order (SelectionPriorityComparer).
class ICustomRaycaster {
public:
    virtual ~ICustomRaycaster() = default;
    virtual base::Generator<RayHitInfo> Raycast(math::types::Ray ray) = 0;
    virtual base::Generator<RayHitInfo> Raycast(math::types::Ray ray, ObjectInfo objectInfo) = 0;
    virtual base::Generator<RayHitInfo> Spherecast(math::types::Ray ray, RadiusFunction radiusFunction) = 0;
    virtual base::Generator<RayHitInfo> Spherecast(math::types::Ray ray, RadiusFunction radiusFunction,
                                                   ObjectInfo objectInfo) = 0;
};

}  // namespace qzr::interaction
