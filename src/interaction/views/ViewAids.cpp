/*
 * Assembles the view's helper components on one new scene object, passing each the camera,
 * selection, model services or fonts it works with. It holds no state of its own; after the call
 * the components run by themselves.
 */
#include "interaction/views/ViewAids.h"

#include "engine/render/Camera.h"
#include "engine/scene/SceneObject.h"
#include "interaction/InteractionInstaller.h"
#include "interaction/camera/LoadedModelServices.h"
#include "interaction/selection/BoundingBoxDrawer.h"
#include "interaction/views/CommonViewsController.h"
#include "interaction/views/GuiInteractionController.h"
#include "interaction/views/MiniMapRenderer.h"
#include "interaction/views/MinimapHeightRenderer.h"
#include "interaction/views/ModelStatsOverlay.h"
#include "interaction/views/MovementVisualizer.h"
#include "interaction/views/RenderModeController.h"
#include "interaction/views/ViewsManager.h"
#include "interaction/views/ZUriCreator.h"

namespace qzr::interaction::views {

engine::SceneObject* AddViewAids(engine::Camera& sceneCamera, IMainCameraInterface& camera,
                                 Selection& selection, const LoadedModelServices& model,
                                 engine::FontLibrary& fonts) {
    // Takes the engine camera itself, whereas the components below get the main camera interface.
    CreateCommonViewsCamera(sceneCamera);
    engine::SceneObject* aids = engine::SceneObject::Create("ViewAids");
    // This controller and the statistics overlay take the services by value, so each keeps its own
    // copy.
    aids->AddComponent<RenderModeController>(model);
    aids->AddComponent<CommonViewsHost>(&camera, model, fonts);
    aids->AddComponent<ViewsManager>(&camera, RegisteredViewSceneServices());
    aids->AddComponent<CustomAttributeBoundingBoxDrawer>(&camera);
    aids->AddComponent<DebugBoundingBoxDrawer>(&camera, model);
    aids->AddComponent<OctreeBoundingBoxDrawer>(&camera, model);
    // Camera and selection are passed by address, so both must outlive the components that use
    // them.
    aids->AddComponent<ModelStatsOverlay>(&camera, &selection, model);
    aids->AddComponent<MovementVisualizer>(&camera);
    aids->AddComponent<GuiInteractionController>(&camera, model.PidViewerColors);
    // Added before the height renderer, which needs the pointer to this map.
    auto* map = aids->AddComponent<MiniMapRenderer>(&camera, model);
    aids->AddComponent<MinimapHeightRenderer>(&camera, model, map);
    aids->AddComponent<Ufo>(&selection);
    AddZUriCreator(aids, &camera);
    return aids;
}

}  // namespace qzr::interaction::views
