#pragma once

// "Fit": moves the camera, without turning it, so that a set of objects fills the view. Each pass is the
// current camera controller's Fit or FitToObjectCenter; passes repeat until the relative correction is
// below 0.001 or ten passes are done.

#include <functional>
#include <optional>
#include <span>
#include <vector>

#include "engine/scene/Component.h"
#include "interaction/camera/LoadedModelServices.h"
#include "math/types/Bounds.h"
#include "math/types/Rect.h"
#include "model/ids/ElementIdentifier.h"

namespace qzr::engine {
class Camera;
}

namespace qzr::interaction {

class IMainCameraInterface;

// The selection as the fitting reads it; the selection controller registers itself under this interface.
class ISelectionBounds {
public:
    virtual ~ISelectionBounds() = default;
    virtual std::vector<model::elements::ElementIdentifier> SelectedElements() const = 0;
    // The box around the selected objects that have one; none when none has.
    virtual std::optional<math::types::Bounds> GetSelectionWorldBounds() const = 0;
};

// The interaction rig makes the one of the 3D view; the start scene hands it on to the window and the
// start-up, and they to the services that fit the camera. A user that may outlive it keeps an engine::Ref.
class CameraFittingController final : public engine::Component {
public:
    static constexpr int MaxPasses = 10;
    static constexpr float Precision = 0.001F;

    // `camera` is the main camera it moves (none: fitting does nothing); it outlives the component. The
    // elements' boxes, the model's box and the selection come from `model`.
    CameraFittingController(IMainCameraInterface* camera, LoadedModelServices model);
    ~CameraFittingController() override;

    float FitObjects(std::span<const model::elements::ElementIdentifier> elements, bool fitToObjectCenter);
    float FitObjects(const std::vector<math::types::Bounds>& boxes, bool fitToObjectCenter);
    float FitSelection();
    void MoveToSelection();
    void Center(const math::types::Bounds& box);
    float Fit(const math::types::Bounds& box, bool fitToObjectCenter);
    // The passes the last Fit ran.
    int LastPassCount() const { return _lastPassCount; }

private:
    float FitUnion(const std::optional<math::types::Bounds>& box, bool fitToObjectCenter);
    IMainCameraInterface* _camera;
    LoadedModelServices _model;
    int _lastPassCount = 0;
};

// The screen rectangle of a box: its eight corners projected, from the least to the greatest x and y.
math::types::Rect WorldToScreenBounds(const engine::Camera& camera, const math::types::Bounds& box);

}  // namespace qzr::interaction
