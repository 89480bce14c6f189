#include "interaction/InteractionInstaller.h"

#include "core/services/InstanceLocator.h"
#include "engine/scene/SceneObject.h"
#include "interaction/camera/ViewRaycast.h"
#include "interaction/picking/MeshColliderRepository.h"
#include "interaction/picking/MeshControllerRaycaster.h"
#include "interaction/picking/RaycastManager.h"
#include "interaction/picking/SketchItemRaycaster.h"
#include "interaction/selection/SelectionController.h"

namespace qzr::interaction {

InteractionInstallation::InteractionInstallation() = default;
InteractionInstallation::InteractionInstallation(InteractionInstallation&&) noexcept = default;
InteractionInstallation& InteractionInstallation::operator=(InteractionInstallation&&) noexcept = default;
InteractionInstallation::~InteractionInstallation() = default;

InteractionInstallation InstallInteraction(Selection& selection) {
    InteractionInstallation interaction;
    // Picks of every kind go through the raycast manager; the camera asks it what lies under the pointer.
    interaction.Raycasts = std::make_shared<RaycastManager>();
    core::InstanceLocator::RegisterInstance(interaction.Raycasts, true);
    core::InstanceLocator::RegisterInstance<IViewRaycaster>(&interaction.Raycasts->ViewRaycaster(), true);
    interaction.ViewSelection = SelectionHandle(&selection);
    selection.ClearSelection(false);
    return interaction;
}

void InstallPicking(InteractionInstallation& interaction, engine::SceneObject& management,
                    model::render::MeshController* meshController, const IMainCameraInterface* camera) {
    interaction.Colliders = std::make_shared<MeshColliderRepository>();
    core::InstanceLocator::RegisterInstance(interaction.Colliders, true);
    interaction.MeshRaycaster =
        std::make_shared<MeshControllerRaycaster>(meshController, interaction.Colliders);
    core::InstanceLocator::RegisterInstance(interaction.MeshRaycaster, true);
    interaction.Raycasts->AddRaycaster(interaction.MeshRaycaster.get());
    // The items of 3D sketches are picked beside the model, with the same collider cache.
    interaction.SketchRaycaster = std::make_shared<SketchItemRaycaster>(interaction.Colliders);
    core::InstanceLocator::RegisterInstance(interaction.SketchRaycaster, true);
    interaction.Raycasts->AddRaycaster(interaction.SketchRaycaster.get());
    management.AddComponent<SelectionController>(camera);
}

void InteractionInstallation::Uninstall() {
    if (MeshRaycaster) {
        Raycasts->RemoveRaycaster(MeshRaycaster.get());
        core::InstanceLocator::UnregisterInstance(MeshRaycaster.get());
        Raycasts->RemoveRaycaster(SketchRaycaster.get());
        core::InstanceLocator::UnregisterInstance(SketchRaycaster.get());
        core::InstanceLocator::UnregisterInstance(Colliders.get());
    }
    // The 3D view's selection may have gone before the model's installation.
    if (Selection* selection = ViewSelection.Get()) {
        selection->ClearSelection(false);
    }
    if (Raycasts) {
        core::InstanceLocator::UnregisterInstance<IViewRaycaster>(&Raycasts->ViewRaycaster());
        core::InstanceLocator::UnregisterInstance(Raycasts.get());
    }
}

}  // namespace qzr::interaction
