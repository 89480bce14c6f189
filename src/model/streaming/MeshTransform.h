#pragma once

#include "math/types/Matrix4x4.h"
#include "math/types/Quaternion.h"
#include "math/types/Vector3.h"

namespace qzr::model::streaming {

// Places a mesh or a parametric shape in the scene.
struct MeshTransform {
    math::types::Vector3 Translation;
    math::types::Quaternion Rotation = math::types::Quaternion::identity;
    math::types::Vector3 Scale{1.0F, 1.0F, 1.0F};

    static const MeshTransform Identity;

    constexpr MeshTransform() = default;
    constexpr MeshTransform(const math::types::Vector3& translation, const math::types::Quaternion& rotation,
                            const math::types::Vector3& scale)
        : Translation(translation), Rotation(rotation), Scale(scale) {}

    // Scales, then rotates, then translates.
    math::types::Matrix4x4 CreateMatrix() const;
    // Compared the tolerant way the engine compares vectors and rotations, so that a transform that
    // only carries rounding noise lets the combiner skip transforming the mesh.
    bool IsIdentity() const;
};

inline constexpr MeshTransform MeshTransform::Identity{};

}  // namespace qzr::model::streaming
