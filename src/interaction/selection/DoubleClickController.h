#pragma once

// Reacts to a double click on the 3D view: centres the camera on the selection (which the click made of
// what lies under the pointer), or, when the click hit a laser-scan element and projection spheres exist,
// activates the first sphere that sees the clicked point. Nothing happens while the camera is halted or
// double clicks are suppressed (through a hold on the click lock).

#include <memory>
#include <optional>

#include "core/messages/Event.h"
#include "engine/scene/Component.h"
#include "engine/scene/Ref.h"
#include "interaction/camera/LoadedModelServices.h"
#include "interaction/camera/LockCounter.h"
#include "interaction/selection/Selection.h"
#include "interaction/selection/SelectionController.h"

namespace qzr::interaction {

class CameraFittingController;
class IMainCameraInterface;
class IProjectionSphereController;

class DoubleClickController final : public engine::Component {
public:
    // A double click has `fitting` fly `camera` to what `selection` picked (or goes into one of the
    // projection spheres of `model` that sees a picked laser-scan point).
    DoubleClickController(const IMainCameraInterface* camera, Selection* selection,
                          CameraFittingController* fitting, LoadedModelServices model);
    ~DoubleClickController() override;

    bool DoubleClickSuppressed() const { return _clickLock->IsLocked(); }
    std::unique_ptr<LockCounter::HaltHandle> SuppressDoubleClicks();
    // One of the element's parts has the model's laser-scan aspect.
    bool IsLaserScanElement(const model::elements::ElementIdentifier& identifier) const;

protected:
    void Awake() override;
    void Update() override;
    void OnDestroy() override;

private:
    const IMainCameraInterface* _camera;
    engine::Ref<CameraFittingController> _fitting;
    LoadedModelServices _model;
    std::optional<HitInfo> _lastHit;
    std::shared_ptr<LockCounter> _clickLock = LockCounter::Create();
    SelectionHandle _selected;
    SelectionSubscription _selection;
};

}  // namespace qzr::interaction
