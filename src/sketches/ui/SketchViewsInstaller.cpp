/*
 * Connects the sketch workspace and the sketch panel to a 3D view, both driven by the view's
 * frameFinished signal. The tool bars are added at once, but the workspace is made in the first
 * finished frame that finds a HotkeyController registered; from then on the same handler shows or
 * hides the bars after each frame. Most services reach the workspace as getters that look them up
 * on use, the rest as pointers fixed when it is made. Tool bars and panel also ask for the
 * workspace each time, so they can exist before it does.
 */
#include "sketches/ui/SketchViewsInstaller.h"

#include "core/jobs/ExecutionController.h"
#include "core/messages/MessageManager.h"
#include "core/services/InstanceLocator.h"
#include "core/state/GuiStateHandler.h"
#include "engine/scene/SceneObject.h"
#include "engine/ui/EngineView.h"
#include "interaction/camera/CameraFittingController.h"
#include "interaction/clipping/ClippingController.h"
#include "interaction/input/HotkeyController.h"
#include "interaction/picking/RaycastManager.h"
#include "model/elements/MasterElementStorage.h"
#include "model/render/IScreenshotService.h"
#include "model/render/MeshController.h"
#include "platform/access/IMessageBoxService.h"
#include "shell/IDgnShapeWriter.h"
#include "shell/ILoadingScreen.h"
#include "shell/ui/FileChooserManager.h"
#include "shell/ui/TabButtonController.h"
#include "sketches/edit/SketchCursorController.h"
#include "sketches/routing/RoutingSystemManager.h"
#include "sketches/ui/SketchAttributesInstaller.h"
#include "sketches/ui/SketchCreateDrag.h"
#include "sketches/ui/SketchProjectInstaller.h"
#include "sketches/ui/SketchViewsToolBars.h"

namespace qzr::sketches {

namespace {

// The lookup happens on each call of the getter, not here. A service registered later is therefore
// found, and users must expect null while there is none.
template <typename T>
ServiceGetter<T> Registered() {
    return [] { return core::InstanceLocator::Resolve<T>(); };
}

// The services the workspace asks as it goes, each from where the program keeps it.
SketchViewServices LookedUpServices() {
    // Only the getters are filled in here; the pointers that belong to one view, such as camera
    // and selection, are added by InstallSketchViews.
    SketchViewServices services;
    services.Jobs = Registered<core::ExecutionController>();
    services.Messages = Registered<core::MessageManager>();
    services.MessageBoxes = Registered<platform::IMessageBoxService>();
    services.Hotkeys = Registered<interaction::HotkeyController>();
    // The tabs and the GUI state are reached through their own Instance(), not through the
    // locator.
    services.Tabs = [] { return shell::TabButtonController::Instance(); };
    services.GuiState = [] { return core::GuiStateHandler::Instance(); };
    services.FileChoosers = Registered<shell::FileChooserManager>();
    services.LoadingScreen = Registered<shell::ILoadingScreen>();
    services.DgnWriter = Registered<shell::IDgnShapeWriter>();
    services.StatusBar = Registered<platform::IStatusBar>();
    services.Screenshots = Registered<model::render::IScreenshotService>();
    services.Elements = Registered<model::elements::MasterElementStorage>();
    services.Meshes = Registered<model::render::MeshController>();
    services.RoutingSystems = Registered<routing::RoutingSystemManager>();
    // Each call takes a new copy of the ids, so a caller's list does not follow later changes in
    // clipping.
    services.ClippedObjects = [] {
        return interaction::clipping::ClippingController::Instance().GetClippedObjectIdsCopy();
    };
    return services;
}

}  // namespace

void InstallSketchViews(engine::EngineView& view, interaction::IMainCameraInterface* camera,
                        std::function<items::SketchRenderServices()> rendering,
                        interaction::Selection& selection, trees::ObjectTypeRegistry& kinds,
                        shell::CommandTable& commands, interaction::CameraFittingController* fitting,
                        SketchViewsController::ModelMeshSource modelMeshes,
                        SketchViewsController::ModelObjTextSource modelObjText) {
    // The workspace, once made; empty again when it goes.
    auto workspace = std::make_shared<engine::Ref<SketchViewsController>>();
    // Kept apart from `workspace`, which empties when the workspace is destroyed: testing that
    // alone would make a new one in the next frame. It is shared because the frame handler's
    // captures are const, yet it must set the flag.
    auto created = std::make_shared<bool>(false);
    // Held as a Ref, since the fitting controller may go before the frame that makes the
    // workspace.
    engine::Ref<interaction::CameraFittingController> fitter(fitting);
    // The bars get the same shared reference that the frame handler fills, so a click before the
    // workspace exists finds null and does nothing.
    const SketchToolBars bars = AddSketchToolBars(
        view, [workspace] { return workspace->Get(); }, commands);
    QObject::connect(
        &view, &engine::EngineView::frameFinished, &view,
        // The view is the connection's context: the lambda runs only while it lives.
        [workspace, created, camera, bars, fitter, commands = &commands, viewWidget = &view,
         rendering = std::move(rendering), selection = interaction::SelectionHandle(&selection),
         kinds = &kinds, modelMeshes = std::move(modelMeshes), modelObjText = std::move(modelObjText)] {
            // The flag is tested first, so the lookup stops once the workspace has been made. The
            // hotkey controller serves as the sign that the services are there.
            if (!*created && core::InstanceLocator::Resolve<interaction::HotkeyController>() != nullptr) {
                *created = true;
                SketchViewServices services = LookedUpServices();
                // Resolved once, now, unlike the getters: the workspace keeps this pointer.
                services.Raycasts = core::InstanceLocator::Resolve<interaction::RaycastManager>();
                services.Camera = camera;
                // Copied, not moved: the handler is called for each frame and its captures are
                // const.
                services.Rendering = rendering;
                services.Selection = selection.Get();
                services.Fitting = fitter.Get();
                services.Kinds = kinds;
                services.Commands = commands;
                auto* views = engine::SceneObject::Create("SketchViewsController")
                                  ->AddComponent<SketchViewsController>(std::move(services));
                views->SetBackgroundCanvas(MakeViewCreatePointer(*viewWidget));
                views->ModelMeshes = modelMeshes;
                views->ModelObjText = modelObjText;
                // Needs the component to exist already, as the join is built from the workspace's
                // own object services.
                views->JoinProject = SketchProjectJoin(views->ObjectServices());
                views->MakeAttributeRepository = SketchAttributeRepositories();
                *workspace = views;
            }
            // Also right in the frame that made the workspace, whose reference was set just above.
            // Without a workspace or a current sketch the bars are hidden.
            const SketchViewsController* views = workspace->Get();
            bars.Show(views != nullptr && views->Current() != nullptr);
        });
}

SketchTabController* InstallSketchPanel(QMainWindow& window, engine::EngineView& view,
                                        SketchTabController::PathsSource paths) {
    // Looks the workspace up in the locator, so the panel does not depend on InstallSketchViews
    // having run first.
    const SketchWorkspaceGetter views = [] {
        return core::InstanceLocator::Resolve<SketchViewsController>();
    };
    auto* panel = new SketchTabController(window, views, std::move(paths), Registered<core::MessageManager>(),
                                          Registered<core::ExecutionController>(),
                                          Registered<platform::IMessageBoxService>());
    // The panel is the connection's context: when it is destroyed the connection goes too, and no
    // frame reaches a dead panel.
    QObject::connect(&view, &engine::EngineView::frameFinished, panel, [panel] { panel->Update(); });
    AcceptCreateKindDrops(view, views);
    return panel;
}

}  // namespace qzr::sketches
