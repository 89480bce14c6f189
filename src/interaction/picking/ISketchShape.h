#pragma once

#include <memory>

#include "core/ids/CacheEntry.h"
#include "core/messages/Lifetime.h"
#include "math/shapes/ShapeDefinition.h"
#include "math/types/Matrix4x4.h"
#include "math/types/Quaternion.h"
#include "math/types/Vector3.h"
#include "model/streaming/MeshStorage.h"

namespace qzr::interaction {

// One drawn shape of a 3D sketch item, as picking sees it: a component on the item's scene object or
// below it, holding the shape's stored mesh. The sketch items live above this library and implement it.
class ISketchShape {
public:
    virtual ~ISketchShape() = default;
    // Expires when the shape's component is destroyed.
    virtual core::OwnerToken ShapeLifetime() const = 0;
    // The shape's stored mesh, or null while it has none.
    virtual std::shared_ptr<model::streaming::MeshStorage::Mesh> MeshStorageMesh() const = 0;
    // Under which the pick colliders of the shape are kept.
    virtual core::CacheEntry CacheEntry() const = 0;
    // Its placement in the scene.
    virtual math::types::Vector3 ScenePosition() const = 0;
    virtual math::types::Quaternion SceneRotation() const = 0;
    virtual math::types::Vector3 LocalScale() const = 0;
    virtual math::types::Matrix4x4 LocalToSceneMatrix() const = 0;
    // A shape imported as a bare mesh has no shape definition.
    virtual bool IsPly() const = 0;
    // A copy of the item's shape placed in engineering coordinates.
    virtual std::shared_ptr<math::ShapeDefinition> GetEngineeringShapeDefinition() const = 0;
};

}  // namespace qzr::interaction
