#pragma once

// An invisible ground for the plant: a horizontal plane at the plant's lowest point that rays can hit, so
// that walking avatars stand on it and items dragged into the view land on it where no model surface is
// under the pointer; and a second one, the minimum floor, at the height of the GUI state key
// AdditionalObjectsMinimumElevation (the lowest level an avatar may reach). Both carry colliders only,
// are never drawn, and are active only while a caller asks for them. One per program; main thread only.

#include <optional>

#include "engine/physics/RaycastHit.h"
#include "engine/scene/Ref.h"
#include "math/types/Bounds.h"
#include "math/types/Ray.h"

namespace qzr::engine {
class SceneObject;
}

namespace qzr::interaction::views {

class FloorController {
public:
    FloorController() = delete;

    static engine::SceneObject* Floor();
    static engine::SceneObject* MinimumSetFloor();

    // Creates the planes when missing; the ground is active with `state`, the minimum floor with both.
    static void SetFloorCollider(bool state, bool considerMinimumFloor);
    // A raycast that can hit the ground whatever the flags are; the flags are kept.
    static bool Raycast(const math::types::Ray& ray, engine::RaycastHit& hitInfo, float maxDistance);
    // The minimum floor's height: the key's value, or the plant's lowest point while it is not set.
    static float MinHeight();
    // The box round every 3D element, computed on first use and kept.
    static math::types::Bounds GetPlantBounds();
    // (centre x, lowest y, centre z) of the plant's box, kept from first use.
    static math::types::Vector3 GetPlantBoundsPosition();
    static void UpdateFloorPosition();
    static void CreateGroundPlane();
    // Forgets the plant (another model opened).
    static void Reset();
};

}  // namespace qzr::interaction::views
