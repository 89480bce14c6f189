#pragma once

// Adds the owners of the clipping modes (clip to the selection, volume clipping, grid measurement) and
// the drawer of the clipping box and the measurement planes to `management`, and registers the clipping
// controller as what picking asks about clipping. The owners go with `management`; the box, its handles
// and the grid are shown in the picture of `camera`. The registration is withdrawn by `registered`, the
// registrations of the installation that owns the clipping, so that another start-up registers it again.

#include <optional>

#include "math/types/Bounds.h"
#include "math/types/Vector3.h"

namespace qzr::core {
class Registrations;
}
namespace qzr::engine {
class SceneObject;
}
namespace qzr::interaction {
class CameraFittingController;
class IMainCameraInterface;
class Selection;
}  // namespace qzr::interaction

namespace qzr::interaction::clipping {

// The grid measurement stands round what is selected in `selection`, the 3D view's; a volume box started
// with camera fitting is fitted by `fitting`.
void InstallClipping(core::Registrations& registered, engine::SceneObject& management,
                     IMainCameraInterface* camera, Selection* selection, CameraFittingController* fitting);

// The clipping a saved or settings view holds, applied in the views' order: when either flag has a value
// clipping goes off; then an active box starts volume clipping with camera fitting, and an active cut-out
// starts grid measurement at its position (which ends the volume clipping again).
void ApplyViewClipping(const std::optional<math::types::Bounds>& volumeBounds,
                       std::optional<bool> volumeActive,
                       const std::optional<math::types::Vector3>& cutoutPosition,
                       std::optional<bool> cutoutActive);

// The clipping of the current scene as a view keeps it.
struct ViewClipping {
    std::optional<math::types::Bounds> VolumeClippingBounds;
    bool VolumeClippingActive = false;
    std::optional<math::types::Vector3> CutoutPosition;
    bool CutoutActive = false;
};
ViewClipping CaptureViewClipping();

}  // namespace qzr::interaction::clipping
