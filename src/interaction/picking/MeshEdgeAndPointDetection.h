#pragma once

// Finds the feature lines of a triangle mesh (borders and creases, chained into polylines that break
// where consecutive edges turn by more than 40 degrees) and its corner points, for snapping.

#include <compare>
#include <cstdint>
#include <functional>
#include <memory>
#include <span>

#include "interaction/picking/ObjectInfo.h"
#include "math/types/Matrix4x4.h"
#include "math/types/Vector3.h"

namespace qzr::interaction {

class IRaycastCollider;

class MeshEdgeAndPointDetection {
public:
    MeshEdgeAndPointDetection() = delete;

    // An edge by its vertex indices, the smaller first, whichever way a triangle lists it.
    struct Edge {
        std::int32_t StartIndex = 0;
        std::int32_t EndIndex = 0;
        Edge(std::int32_t a, std::int32_t b) : StartIndex(a < b ? a : b), EndIndex(a < b ? b : a) {}
        math::types::Vector3 CalculateOrientationVector(std::span<const math::types::Vector3> vertices) const;
        auto operator<=>(const Edge&) const = default;
        std::int32_t GetHashCode() const { return EndIndex ^ (StartIndex * 397); }
    };

    using ColliderSink = std::function<void(std::shared_ptr<IRaycastCollider>)>;

    // Calls `onCreateNewCollider` once per collider found: the polylines first, then the points; all in
    // scene coordinates through `matrix`.
    static void DetectEdgesAndPoints(std::span<const std::int32_t> indices,
                                     std::span<const math::types::Vector3> vertices,
                                     const math::types::Matrix4x4& matrix, const ObjectInfo& objectInfo,
                                     std::uint32_t priority, const ColliderSink& onCreateNewCollider);

    // The angle between the lines of two vectors (opposite vectors are parallel) exceeds 40 degrees.
    static bool IsSharpAngle(const math::types::Vector3& a, const math::types::Vector3& b);
};

}  // namespace qzr::interaction
