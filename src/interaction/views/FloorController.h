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
namespace qzr::core {
class JobScope;
}
namespace qzr::model::elements {
class ElementStorage;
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
    // The same, with the box round the model's elements worked out ahead (by ModelBounds, on a worker):
    // only the user's own objects are added here. Kept as above; a box already kept is returned as is.
    static math::types::Bounds GetPlantBounds(const std::optional<math::types::Bounds>& modelBounds);
    // Works the box out without holding up a frame: the walk over a large model's elements takes tens of
    // milliseconds, so the first call starts it on a worker in `jobs` (which its caller stops before it
    // goes) and a later one, once the worker is done, adds the user's own objects and keeps the box.
    // True once the box is kept, and GetPlantBounds returns it at once; false while there is no element
    // store or the worker is busy. Callers of several components share one worker's box.
    static bool PreparePlantBounds(core::JobScope& jobs);
    // The box round the model's elements in the order GetPlantBounds takes them, none for an empty model.
    // It reads only the elements' boxes, which stay as built, so a worker may work it out.
    static std::optional<math::types::Bounds> ModelBounds(const model::elements::ElementStorage& model);
    // (centre x, lowest y, centre z) of the plant's box, kept from first use.
    static math::types::Vector3 GetPlantBoundsPosition();
    static void UpdateFloorPosition();
    static void CreateGroundPlane();
    // Forgets the plant (another model opened).
    static void Reset();
};

}  // namespace qzr::interaction::views
