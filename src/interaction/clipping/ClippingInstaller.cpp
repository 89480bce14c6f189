/*
 * Puts the owners of the three clipping modes on the management object and joins them to the
 * process-wide controller, then carries clipping into and out of saved views. The owners live with
 * the management object while the controller outlives it, so after a model has gone the controller
 * can hold owners that read as null. The view functions allow for that by testing each owner and
 * by catching the error of DisableClipping.
 */
#include "interaction/clipping/ClippingInstaller.h"

#include "base/Errors.h"
#include "core/services/InstanceLocator.h"
#include "core/services/Registrations.h"
#include "core/state/GuiStateHandler.h"
#include "engine/scene/SceneObject.h"
#include "interaction/clipping/ClippingController.h"
#include "interaction/clipping/ClippingDrawer.h"
#include "interaction/clipping/ClippingHandleDragger.h"
#include "interaction/clipping/GridMeasurementController.h"
#include "interaction/clipping/SorviClippingManager.h"
#include "interaction/clipping/VolumeClippingManager.h"
#include "model/elements/MasterElementStorage.h"
#include "model/files/OctreeRepository.h"
#include "platform/access/IMessageBoxService.h"
#include "platform/access/IStatusBar.h"

namespace qzr::interaction::clipping {

void InstallClipping(core::Registrations& registered, engine::SceneObject& management,
                     IMainCameraInterface* camera, Selection* selection, CameraFittingController* fitting) {
    // A new model starts unclipped; the owners of the last one went with it.
    ClippingController::Instance().SetActiveClippingMode(ClippingMode::None);
    // The getters resolve at each call and so follow what is registered at that moment; Graphics
    // is a reference bound here for good.
    const ClippingServices services{
        .Graphics = ClippingController::Instance().Graphics(),
        .GuiState = [] { return core::GuiStateHandler::Instance(); },
        .Elements = [] { return core::InstanceLocator::Resolve<model::elements::MasterElementStorage>(); },
        .Octree = []() -> const model::OctreeRepository* {
            return core::InstanceLocator::Resolve<model::OctreeRepository>();
        },
        .Boxes = [] { return core::InstanceLocator::Resolve<platform::IMessageBoxService>(); },
        .FurtherBox = [] { return core::InstanceLocator::Resolve<IDraggableVolume>(); },
        .Localizer = []() -> const platform::ITermLocalizer* {
            return core::InstanceLocator::Resolve<platform::ITermLocalizer>();
        },
    };
    const ClippingOwners owners{
        .Sorvi = management.AddComponent<SorviClippingManager>(services),
        .Volume = management.AddComponent<VolumeClippingManager>(services, camera, fitting),
        .Grid = management.AddComponent<GridMeasurementController>(services, camera, selection),
    };
    management.AddComponent<ClippingDrawer>(camera, owners);
    management.AddComponent<ClippingHandleDragger>(camera, owners, services.FurtherBox);
    // The controller gets its owners before it is registered, so whoever resolves IClippingVolumes
    // finds it ready to forward.
    ClippingController::Instance().SetOwners(owners);
    registered.Register<IClippingVolumes>(&ClippingController::Instance(), true);
}

void ApplyViewClipping(const std::optional<math::types::Bounds>& volumeBounds,
                       std::optional<bool> volumeActive,
                       const std::optional<math::types::Vector3>& cutoutPosition,
                       std::optional<bool> cutoutActive) {
    ClippingController& controller = ClippingController::Instance();
    // A flag that is false still counts as a value: false with none switches clipping off, none
    // with none leaves it as it is.
    if (!volumeActive && !cutoutActive) {
        return;
    }
    try {
        controller.DisableClipping();
    } catch (const base::InvalidOperationError&) {
        // The owners went with the last model: nothing is clipped.
        controller.SetActiveClippingMode(ClippingMode::None);
    }
    if (volumeActive.value_or(false) && volumeBounds && controller.VolumeClippingManager() != nullptr) {
        controller.SetVolumeClipping(*volumeBounds, true);
    }
    // Comes after the volume, so with both flags true the grid measurement is the mode that stays.
    if (cutoutActive.value_or(false) && cutoutPosition && controller.GridMeasurementController() != nullptr) {
        controller.SetGridMeasureClipping(*cutoutPosition);
    }
}

// An owner that is gone leaves its flag false. Both flags are plain bools, so a captured view
// given to ApplyViewClipping has values for both and first switches the present clipping off.
ViewClipping CaptureViewClipping() {
    ClippingController& controller = ClippingController::Instance();
    ViewClipping view;
    if (VolumeClippingManager* volume = controller.VolumeClippingManager()) {
        view.VolumeClippingActive = volume->Active();
        // Bounds and position are taken just from an active owner and stay empty otherwise.
        if (volume->Active()) {
            view.VolumeClippingBounds = volume->VolumeClippingBounds();
        }
    }
    if (GridMeasurementController* grid = controller.GridMeasurementController()) {
        view.CutoutActive = grid->Active();
        if (grid->Active()) {
            view.CutoutPosition = grid->Position();
        }
    }
    return view;
}

}  // namespace qzr::interaction::clipping
