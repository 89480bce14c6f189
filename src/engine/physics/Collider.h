#pragma once

#include <limits>
#include <optional>

#include "engine/physics/RaycastHit.h"
#include "engine/scene/Component.h"
#include "math/types/Bounds.h"
#include "math/types/Ray.h"

namespace qzr::engine {

// A 3D shape that rays can hit, placed by its object's transform. Only colliders that are enabled on an
// active object take part in queries. A ray that starts inside a solid shape does not hit it, so stepping
// along a ray past each hit finds every collider once.
class Collider : public Component {
public:
    // The nearest hit along the ray no farther than maxDistance, or none.
    virtual std::optional<RaycastHit> Raycast(
        const math::types::Ray& ray, float maxDistance = std::numeric_limits<float>::infinity()) const = 0;
    // The world axis-aligned box around the shape.
    virtual math::types::Bounds bounds() const = 0;

protected:
    void OnEnable() final;
    void OnDisable() final;
};

}  // namespace qzr::engine
