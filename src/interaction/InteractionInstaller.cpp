/*
 * Puts together the services for picking and selection and ties their removal to one installation
 * object. InstallInteraction comes first and creates the raycast manager; InstallPicking then adds
 * the raycasters for model meshes and sketch items to that manager, both working from one collider
 * cache. Each step records its undoing in the installation's registrations, which Uninstall runs.
 * The Registered functions hand other code sets of lookups that find a service at the moment it is
 * asked for.
 */
#include "interaction/InteractionInstaller.h"

#include "core/services/InstanceLocator.h"
#include "core/state/GuiStateHandler.h"
#include "engine/scene/SceneObject.h"
#include "interaction/camera/CameraFittingController.h"
#include "interaction/camera/IAvatarInput.h"
#include "interaction/camera/IVrController.h"
#include "interaction/camera/ViewRaycast.h"
#include "interaction/clipping/ClippingController.h"
#include "interaction/picking/MeshColliderRepository.h"
#include "interaction/picking/MeshControllerRaycaster.h"
#include "interaction/picking/RaycastManager.h"
#include "interaction/picking/SketchItemRaycaster.h"
#include "interaction/selection/IProjectionSphereController.h"
#include "interaction/selection/IRenderStreamingManager.h"
#include "interaction/selection/SelectionController.h"
#include "interaction/views/GuiInteractionController.h"
#include "interaction/views/MiniMapRenderer.h"
#include "interaction/views/MinimapHeightRenderer.h"
#include "interaction/views/ViewsManager.h"
#include "model/elements/MasterElementStorage.h"
#include "model/files/OctreeRepository.h"
#include "model/meshes/AspectController.h"
#include "model/render/ColorControllers.h"
#include "model/render/DayNightCycle.h"
#include "model/render/MeshController.h"
#include "model/render/ShapeRenderer.h"
#include "platform/access/IStatusBar.h"

namespace qzr::interaction {

// Defined here, where the headers of the held services are included, so that moving and destroying
// the members is compiled with their full types.
InteractionInstallation::InteractionInstallation() = default;
InteractionInstallation::InteractionInstallation(InteractionInstallation&&) noexcept = default;
InteractionInstallation& InteractionInstallation::operator=(InteractionInstallation&&) noexcept = default;
InteractionInstallation::~InteractionInstallation() = default;

// Nothing is looked up while the set is built: each entry resolves its service anew on every call,
// so the set can be made before the services are registered and does not hold on to one that has
// been replaced. Clipping is the exception in its source, coming from the controller's own
// instance and not from the locator.
LoadedModelServices RegisteredLoadedModelServices() {
    // Designated initialisers have to follow the order in which the struct declares its fields, so
    // a new entry goes at the matching place.
    return LoadedModelServices{
        .Elements = [] { return core::InstanceLocator::Resolve<model::elements::MasterElementStorage>(); },
        .Octree = []() -> const model::OctreeRepository* {
            // The written return type makes the pointer const, which gives users of this entry
            // read access only.
            return core::InstanceLocator::Resolve<model::OctreeRepository>();
        },
        .Meshes = []() -> const model::render::MeshController* {
            return core::InstanceLocator::Resolve<model::render::MeshController>();
        },
        .SelectionBounds = []() -> const ISelectionBounds* {
            return core::InstanceLocator::Resolve<ISelectionBounds>();
        },
        .ProjectionSpheres = [] { return core::InstanceLocator::Resolve<IProjectionSphereController>(); },
        .Shapes = []() -> const model::render::ShapeRenderer* {
            return core::InstanceLocator::Resolve<model::render::ShapeRenderer>();
        },
        .GuiState = [] { return core::GuiStateHandler::Instance(); },
        .Raycasts = [] { return core::InstanceLocator::Resolve<RaycastManager>(); },
        .ViewRaycaster = [] { return core::InstanceLocator::Resolve<IViewRaycaster>(); },
        .Vr = [] { return core::InstanceLocator::Resolve<IVrController>(); },
        .AvatarInput = [] { return core::InstanceLocator::Resolve<IAvatarInput>(); },
        .Clipping = [] { return &clipping::ClippingController::Instance().Graphics(); },
        .Streaming = [] { return core::InstanceLocator::Resolve<IRenderStreamingManager>(); },
        .PidViewerColors = [] { return core::InstanceLocator::Resolve<views::IPidViewerColors>(); },
    };
}

// Works by the same late lookup as the loaded model's services. The localizer is handed out as
// const, while the GUI state stays changeable for the views.
views::ViewSceneServices RegisteredViewSceneServices() {
    return views::ViewSceneServices{
        .Elements = [] { return core::InstanceLocator::Resolve<model::elements::MasterElementStorage>(); },
        .Aspects = [] { return core::InstanceLocator::Resolve<model::meshes::AspectController>(); },
        .Highlight =
            [] { return core::InstanceLocator::Resolve<model::render::BackgroundColorController>(); },
        .DayNight = [] { return core::InstanceLocator::Resolve<model::render::DayNightCycle>(); },
        .GuiState = [] { return core::GuiStateHandler::Instance(); },
        .Localizer = []() -> const platform::ITermLocalizer* {
            return core::InstanceLocator::Resolve<platform::ITermLocalizer>();
        },
        .SaveDialog = [] { return core::InstanceLocator::Resolve<views::IViewSaveDialog>(); },
    };
}

// Here the GUI state is const, unlike in the two sets above: the minimap can read it but not
// change it through this entry.
views::MiniMapServices RegisteredMiniMapServices() {
    return views::MiniMapServices{
        .Map = [] { return core::InstanceLocator::Resolve<views::MiniMapRenderer>(); },
        .Bar = [] { return core::InstanceLocator::Resolve<views::MinimapHeightRenderer>(); },
        .GuiState = []() -> const core::GuiStateHandler* { return core::GuiStateHandler::Instance(); },
    };
}

InteractionInstallation InstallInteraction(Selection& selection) {
    InteractionInstallation interaction;
    interaction.Graphics = &clipping::ClippingController::Instance().Graphics();
    // Picks of every kind go through the raycast manager; the camera asks it what lies under the pointer.
    interaction.Raycasts = std::make_shared<RaycastManager>();
    interaction.Registered.Register(interaction.Raycasts, true);
    // Registers the view raycaster under its interface by a plain pointer obtained from the
    // manager, so the manager has to outlive this registration; the shared pointer in the
    // installation keeps it alive.
    interaction.Registered.Register<IViewRaycaster>(&interaction.Raycasts->ViewRaycaster(), true);
    interaction.ViewSelection = SelectionHandle(&selection);
    // The selection is emptied here and again on uninstall, so that elements selected under one
    // installation are not carried into the next.
    selection.ClearSelection(false);
    // The 3D view's selection may have gone before the model's installation.
    interaction.Registered.OnUninstall([view = interaction.ViewSelection] {
        // The callback holds its own copy of the handle, not a reference to the local
        // installation, so it stays valid after the installation is returned and moved. An empty
        // result means the selection is already gone and there is nothing to clear.
        if (Selection* selection = view.Get()) {
            selection->ClearSelection(false);
        }
    });
    return interaction;
}

// Needs an installation that came from InstallInteraction, since the raycast manager is used
// without a null check.
void InstallPicking(InteractionInstallation& interaction, engine::SceneObject& management,
                    model::render::MeshController* meshController, const IMainCameraInterface* camera) {
    core::Registrations& registered = interaction.Registered;
    RaycastManager* raycasts = interaction.Raycasts.get();
    interaction.Colliders = std::make_shared<MeshColliderRepository>();
    registered.Register(interaction.Colliders, true);
    // Picks leave out what the clipping of the 3D view hides.
    const auto clippingVolumes = []() -> const IClippingVolumes* {
        // Asked for through a function, so the raycasters get the controller at the time of the
        // call and no pointer to it is stored here.
        return &clipping::ClippingController::Instance();
    };
    interaction.MeshRaycaster = std::make_shared<MeshControllerRaycaster>(
        meshController, interaction.Colliders, RegisteredLoadedModelServices(), clippingVolumes);
    registered.Register(interaction.MeshRaycaster, true);
    raycasts->AddRaycaster(interaction.MeshRaycaster.get());
    // The manager was given a plain pointer, so the raycaster has to be taken out before it is
    // destroyed. The callback captures the two pointers by value and not the installation, which
    // may be moved in the meantime.
    registered.OnUninstall(
        [raycasts, raycaster = interaction.MeshRaycaster.get()] { raycasts->RemoveRaycaster(raycaster); });
    // The items of 3D sketches are picked beside the model, with the same collider cache.
    interaction.SketchRaycaster =
        std::make_shared<SketchItemRaycaster>(interaction.Colliders, clippingVolumes);
    registered.Register(interaction.SketchRaycaster, true);
    raycasts->AddRaycaster(interaction.SketchRaycaster.get());
    registered.OnUninstall(
        [raycasts, raycaster = interaction.SketchRaycaster.get()] { raycasts->RemoveRaycaster(raycaster); });
    // The controller is created as a component of the management object and, unlike the
    // raycasters, is not kept in the installation.
    management.AddComponent<SelectionController>(camera, RegisteredLoadedModelServices());
}

// Undoes the registrations and runs the recorded callbacks. The shared pointers in the
// installation are left set, so the raycasters and the manager still exist while the callbacks use
// their plain pointers.
void InteractionInstallation::Uninstall() {
    Registered.Uninstall();
}

}  // namespace qzr::interaction
