#pragma once

// The interaction's installer for a loaded model: the raycast manager every pick goes through, and the
// picking of the model's meshes and the 3D sketches' items with the selection that clicks make. The
// camera rig of the 3D view comes with the first scene (InteractionRig.h).

#include <memory>

#include "core/services/Registrations.h"
#include "interaction/camera/LoadedModelServices.h"
#include "interaction/selection/Selection.h"
#include "interaction/views/MiniMapServices.h"
#include "interaction/views/ViewSceneServices.h"

namespace qzr::engine {
class SceneObject;
}
namespace qzr::model::render {
class GraphicsClipping;
class MeshController;
}  // namespace qzr::model::render

namespace qzr::interaction {

class IMainCameraInterface;
class MeshColliderRepository;
class MeshControllerRaycaster;
class RaycastManager;
class SketchItemRaycaster;

struct InteractionInstallation {
    std::shared_ptr<RaycastManager> Raycasts;
    // The clipping boxes of the picture (the clipping controller's, kept for the run), which the model's
    // shapes are drawn with.
    model::render::GraphicsClipping* Graphics = nullptr;
    // Once the model streams (InstallPicking).
    std::shared_ptr<MeshColliderRepository> Colliders;
    std::shared_ptr<MeshControllerRaycaster> MeshRaycaster;
    std::shared_ptr<SketchItemRaycaster> SketchRaycaster;
    // The 3D view's selection, cleared when the model goes; it may go first.
    SelectionHandle ViewSelection;
    // What the installation and the picking registered and added, undone newest first; last, so that it
    // goes before the services.
    core::Registrations Registered;

    InteractionInstallation();
    InteractionInstallation(InteractionInstallation&&) noexcept;
    InteractionInstallation& operator=(InteractionInstallation&&) noexcept;
    ~InteractionInstallation();

    // Removes the raycasters, clears the selection and withdraws every registration.
    void Uninstall();
};

// Registers the raycast manager and its view raycaster (what the camera asks of the pointer), and clears
// what `selection`, the 3D view's, kept from another model, which would name elements of the wrong tables.
InteractionInstallation InstallInteraction(Selection& selection);

// The open model's services as the running program registers them: each getter looks its service up
// when asked.
LoadedModelServices RegisteredLoadedModelServices();
// The same for what saved views read from the scene and put back into it.
views::ViewSceneServices RegisteredViewSceneServices();
// The same for the minimap's panel: the map and the height bar register themselves with the scene's view
// aids, after the window made the panel.
views::MiniMapServices RegisteredMiniMapServices();

// Registers the mesh collider cache and the raycasters of the streamed meshes and of the 3D sketches'
// items (which share the cache) with the raycast manager, and adds the selection controller, which picks
// in the picture of `camera`, to `management`.
void InstallPicking(InteractionInstallation& interaction, engine::SceneObject& management,
                    model::render::MeshController* meshController, const IMainCameraInterface* camera);

}  // namespace qzr::interaction
