/*
 * Turns a double click into a camera move, choosing between fitting the selection and entering a
 * projection sphere. The selection's change event supplies the remembered hit, which is kept only
 * for laser-scan elements, and the per-frame update reads it when a double click arrives. The
 * subscription is made in Awake and dropped in OnDestroy, because its handler captures this
 * object.
 */
#include "interaction/selection/DoubleClickController.h"

#include "core/logging/IDebugLogger.h"
#include "core/services/InstanceLocator.h"
#include "interaction/camera/CameraFittingController.h"
#include "interaction/camera/MainCameraController.h"
#include "interaction/input/GestureController.h"
#include "interaction/selection/IProjectionSphereController.h"
#include "model/elements/MasterElementStorage.h"

namespace qzr::interaction {

DoubleClickController::DoubleClickController(const IMainCameraInterface* camera, Selection* selection,
                                             CameraFittingController* fitting, LoadedModelServices model)
    : _camera(camera), _fitting(fitting), _model(std::move(model)), _selected(selection) {}

DoubleClickController::~DoubleClickController() = default;

// The lock taken here is this controller's own; the camera lock is a separate condition that
// Update also checks.
std::unique_ptr<LockCounter::HaltHandle> DoubleClickController::SuppressDoubleClicks() {
    core::Logger().Log("Halting camera...");
    return LockCounter::Halt(_clickLock);
}

bool DoubleClickController::IsLaserScanElement(const model::elements::ElementIdentifier& identifier) const {
    const auto* registry = LoadedModelServices::Ask(_model.Elements);
    if (registry == nullptr || identifier.Source != model::elements::ElementSource::ThreeD) {
        return false;
    }
    model::elements::ElementStorage& storage = registry->GetThreeDElementStorage();
    const auto& aspect = storage.LaserscanAspect();
    // The range is checked before any properties are read: with 5 elements, ids 0 to 4 pass.
    if (!aspect || identifier.Id() < 0 || identifier.Id() >= storage.ElementsCount()) {
        return false;
    }
    const auto properties = storage.GetElementProperties(identifier);
    for (std::int32_t part = 0; part < properties.PartsCount(); ++part) {
        if (properties.GetPartAspect(part) == *aspect) {
            return true;
        }
    }
    return false;
}

void DoubleClickController::Awake() {
    if (Selection* selection = _selected.Get()) {
        // A selection change without a hit, such as one made from a list of ids, also clears the
        // remembered hit, so a later double click cannot reuse an old point.
        _selection = selection->SubscribeSelectionChanged([this](const SelectionChangedEventArgs& args) {
            if (args.HitInfo && IsLaserScanElement(args.HitInfo->ObjectInfo.ElementId)) {
                _lastHit = args.HitInfo;
            } else {
                _lastHit.reset();
            }
        });
    }
}

void DoubleClickController::OnDestroy() {
    _selection.Reset();
}

void DoubleClickController::Update() {
    if (!GestureController::HasDoubleClicked() || _clickLock->IsLocked()) {
        return;
    }
    if (_camera == nullptr || _camera->CameraLocked()) {
        return;
    }
    // Asked at each double click: the sphere controller belongs to the loaded model and goes with it.
    auto* spheres = LoadedModelServices::Ask(_model.ProjectionSpheres);
    // Without a laser-scan hit or a sphere controller the double click falls back to fitting the
    // selection.
    if (!_lastHit || spheres == nullptr) {
        if (CameraFittingController* fitting = _fitting.Get()) {
            fitting->MoveToSelection();
        }
        return;
    }
    const auto visible = spheres->LookForVisibleSpheres(*_lastHit);
    // The list comes best first, so the front is taken. When no sphere sees the point, the camera
    // stays where it is.
    if (!visible.empty()) {
        spheres->SetActiveSphere(visible.front().Sphere, true, true);
    }
}

}  // namespace qzr::interaction
