#pragma once

// The animated camera of an animation: its item (named "AnimatedCamera", attributes "Position X/Y/Z" and
// "Rotation X/Y/Z" in engineering coordinates and degrees), which the view's camera follows whenever one
// of them changes, and the fly: after the camera was put somewhere the view pulls back from the camera
// item over FlyDuration seconds of frame time and ends looking at it.

#include <array>
#include <memory>
#include <optional>
#include <vector>

#include "core/ids/Guid.h"
#include "core/jobs/ExecutionController.h"
#include "core/jobs/Routine.h"
#include "core/messages/Event.h"
#include "math/types/Quaternion.h"
#include "math/types/Vector3.h"
#include "tools/animation/AnimatableItem.h"
#include "tools/animation/AnimationFiles.h"

namespace qzr::interaction {
class IMainCameraInterface;
}

namespace qzr::tools::animation {

class AnimatedCameraController {
public:
    // `camera` (may be none) is the view's; it outlives the controller.
    explicit AnimatedCameraController(interaction::IMainCameraInterface* camera);
    ~AnimatedCameraController();
    AnimatedCameraController(const AnimatedCameraController&) = delete;
    AnimatedCameraController& operator=(const AnimatedCameraController&) = delete;

    // Seconds of frame time the fly takes, and where it ends: the point behind the camera item (metres,
    // in the item's own axes: up and back).
    float CameraFlyDuration = 1.5F;
    math::types::Vector3 CameraFlyDirection{0.0F, 1.0F, -4.0F};

    // The camera item under this identifier, made at the view's place when there is none yet.
    IAnimatableItem* AddCamera(const core::Guid& uid);
    IAnimatableItem* Find(const core::Guid& uid) const;
    void Remove(const IAnimatableItem* item);
    // The cameras a configuration names come back under their identifiers.
    void RestoreCameras(const AnimationConfiguration& configuration);
    // The last camera added (none without).
    IAnimatableItem* CameraSketchItem() const;

    // The view's place: engineering position and camera rotation (degrees).
    std::array<double, 6> MainCameraPlace() const;
    // The camera item's place in the scene; none while one of its values does not read.
    struct Place {
        math::types::Vector3 Position;
        math::types::Quaternion Rotation;
    };
    std::optional<Place> ItemPlace(const IAnimatableItem& item) const;
    // Where the fly of the camera item ends, and how the view turns there.
    Place FlyEnd(const Place& item) const;

    void StartFlyAnimation();
    bool Flying() const { return _flying; }

    // The camera preview (a picture of the camera item's view) is shown while a camera takes part;
    // PreviewChanged is raised when it is switched and whenever the camera item moves.
    void SetPreviewActive(bool active);
    bool PreviewActive() const { return _previewActive; }
    core::Event<> PreviewChanged;
    interaction::IMainCameraInterface* MainCamera() const { return _camera; }

private:
    void Follow(const IAnimatableItem& item);
    core::Routine Fly(Place from, Place to);

    interaction::IMainCameraInterface* _camera;
    std::vector<std::unique_ptr<AnimatableItem>> _cameras;
    core::RoutineHandle _fly;
    // The item's place the view last took.
    std::optional<Place> _followed;
    bool _flying = false;
    bool _previewActive = false;
};

}  // namespace qzr::tools::animation
