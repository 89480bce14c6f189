#pragma once

// Drags of the clipping handles in the 3D view. A press near a shown handle of the clipping box (within
// a few pixels of where it shows) starts a drag of it: a corner resizes the box, a movement handle at a
// face's centre moves the whole box; a press elsewhere on a face of the box drags that face along its
// normal; a press on a plane of the measurement grid in edit
// mode starts a drag of that plane along its normal. While no button is held, the face of the shown box
// under the pointer takes the hover look. While the button is held the camera stands still and
// nothing is selected; the pointer's movement on the plane through the handle that faces the camera is
// the drag's offset. Left Shift moves the whole box.

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

#include "core/messages/Event.h"
#include "engine/scene/Component.h"
#include "engine/scene/Ref.h"
#include "interaction/camera/LockCounter.h"
#include "interaction/clipping/ClippingServices.h"
#include "math/types/Vector2.h"
#include "math/types/Vector3.h"

namespace qzr::engine {
class Camera;
}
namespace qzr::interaction {
class IMainCameraInterface;
}

namespace qzr::interaction::clipping {

class AxisPlaneBehaviour;
class VolumeBehaviour;
class VolumePointBehaviour;

// A further box whose handles the pointer drags while it is shown.
class IDraggableVolume {
public:
    virtual ~IDraggableVolume() = default;
    // The box while its handles are shown; none otherwise.
    virtual VolumeBehaviour* DraggableBox() = 0;
};

class ClippingHandleDragger final : public engine::Component {
public:
    // How far from a handle's screen position a press still takes it, in pixels.
    static constexpr float PickRadiusPixels = 14.0F;

    // Drags in the picture of `camera`, which stands still while a drag lasts, the handles of the box and
    // the planes of the grid of `owners`, and those of the further box `furtherBox` gives while there is one.
    ClippingHandleDragger(IMainCameraInterface* camera, ClippingOwners owners,
                          std::function<IDraggableVolume*()> furtherBox)
        : _camera(camera), _owners(std::move(owners)), _furtherBox(std::move(furtherBox)) {}
    ~ClippingHandleDragger() override;

    // The pointer as the view reports it (screen pixels, from the bottom left).
    bool PointerDown(const math::types::Vector2& position);
    void PointerMove(const math::types::Vector2& position);
    void PointerUp();
    bool Dragging() const { return _point != nullptr || _gridPlane != nullptr; }
    // The face of a shown box nearest along the ray through the pointer, which then shows as hovered;
    // none when the ray misses every face.
    VolumePointBehaviour* HoverFace(const math::types::Vector2& position);
    VolumePointBehaviour* HoveredFace() const { return _hoveredFace.Get(); }

protected:
    void Awake() override;
    void Update() override;
    void OnDestroy() override;

private:
    std::optional<math::types::Vector3> PointOnDragPlane(const math::types::Vector2& position) const;
    engine::Camera* ViewCamera() const;
    // The boxes whose handles are shown.
    std::vector<VolumeBehaviour*> ShownBoxes() const;
    void SetHoveredFace(VolumePointBehaviour* face);

    IMainCameraInterface* _camera;
    ClippingOwners _owners;
    std::function<IDraggableVolume*()> _furtherBox;

    VolumePointBehaviour* _point = nullptr;
    AxisPlaneBehaviour* _gridPlane = nullptr;
    engine::Ref<VolumePointBehaviour> _hoveredFace;
    math::types::Vector3 _planeOrigin;
    math::types::Vector3 _last;
    bool _shift = false;
    std::unique_ptr<LockCounter::HaltHandle> _cameraHalt;
    std::unique_ptr<LockCounter::HaltHandle> _selectionHalt;
    std::optional<std::uint64_t> _downToken;
};

}  // namespace qzr::interaction::clipping
