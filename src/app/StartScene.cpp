#include "app/StartScene.h"

#include "annotations/markup/Targets.h"
#include "app/MenuCommandTable.h"
#include "app/ResetServicesInstaller.h"
#include "app/Setup.h"
#include "app/SetupServicesInstaller.h"
#include "app/StartCamera.h"
#include "core/jobs/ExecutionController.h"
#include "core/services/DeviceSpecificSettingsController.h"
#include "core/services/Globals.h"
#include "core/services/InitializationObserver.h"
#include "core/services/MemoryController.h"
#include "engine/input/Input.h"
#include "engine/render/Camera.h"
#include "engine/scene/LayerMask.h"
#include "engine/scene/OptionalParallelActivator.h"
#include "engine/scene/Ref.h"
#include "engine/scene/Scene.h"
#include "engine/scene/SceneObject.h"
#include "interaction/InteractionRig.h"
#include "interaction/camera/IVrController.h"
#include "interaction/camera/MainCameraController.h"
#include "interaction/views/ModelStatsOverlay.h"
#include "interaction/views/ViewAids.h"
#include "model/ModelInstaller.h"
#include "model/render/PostProcessLayer.h"
#include "model/render/QualityController.h"
#include "model/render/RenderController.h"
#include "model/render/SkyAssets.h"
#include "pid/view/SorviPidElementHighlighter.h"
#include "platform/PlatformInstaller.h"
#include "tools/ToolsInstaller.h"

namespace qzr::app {

namespace {

const math::types::Color kBackground(0.192F, 0.302F, 0.475F, 1.0F);

// The mouse's movement since the last call, which turns the head of the side-by-side VR viewer.
platform::SideBySideVrDisplay::PointerMotion MouseMotion() {
    return [last = std::optional<math::types::Vector2>()]() mutable {
        const math::types::Vector3 position = engine::Input::mousePosition();
        const math::types::Vector2 now(position.x, position.y);
        const math::types::Vector2 moved = last ? now - *last : math::types::Vector2::zero;
        last = now;
        return moved;
    };
}

// The side-by-side viewer's stand-in hand controller: H picks it up and puts it down, the left mouse
// button is its primary button.
platform::SideBySideVrDisplay::HandInput HandControls() {
    return [] {
        return platform::SideBySideVrDisplay::HandControls{engine::Input::GetKeyDown(engine::KeyCode::H),
                                                           engine::Input::GetMouseButton(0)};
    };
}

engine::SceneObject* g_setup = nullptr;
StartCamera* g_startCamera = nullptr;
// The interaction rig's selection and camera fitting, which every start-up hands its services.
interaction::Selection* g_selection = nullptr;
interaction::CameraFittingController* g_fitting = nullptr;
interaction::DoubleClickController* g_doubleClicks = nullptr;
// The render quality of the run, whose level every start-up's settings set.
engine::Ref<model::render::QualityController> g_quality;
// The kinds of tree objects of the run, which every start-up's trees register theirs in.
trees::ObjectTypeRegistry* g_kinds = nullptr;
// The job executor of the run, which every start-up queues its jobs on.
core::ExecutionController* g_executor = nullptr;
// The run's command table, which every start-up hands the services that set their menu commands.
shell::CommandTable* g_commands = nullptr;
// The fonts of the run, which every start-up's texts take their faces from.
engine::FontLibrary* g_fonts = nullptr;
// A failed start-up is making way for another.
bool g_replacing = false;

// What a start-up of the start scene is handed: the registered services, the rig's double clicks, the
// render quality and the objects of the run.
SetupServices StartUpServices() {
    SetupServices services = RegisteredSetupServices();
    services.DoubleClicks = g_doubleClicks;
    services.Quality = [] { return g_quality.Get(); };
    services.Kinds = g_kinds;
    services.Commands = g_commands;
    services.Fonts = g_fonts;
    services.Executor = g_executor;
    return services;
}

// The start-up on the start scene's "Setup" object, or null.
Setup* CurrentSetup(const engine::SceneObject* setup) {
    return setup != nullptr ? setup->GetComponent<Setup>() : nullptr;
}

// The start-up of the package open now, if any.
Setup* OpenSetup() {
    return CurrentSetup(g_setup);
}

}  // namespace

StartScene CreateStartScene(trees::ObjectTypeRegistry& kinds, core::ExecutionController& executor,
                            engine::FontLibrary& fonts) {
    // Before any job runs: the worker pool takes its size from the device class on first use.
    core::DeviceSpecificSettingsController::ApplyDeviceClassToThreadPool();
    core::MemoryController::KeepLargeBlocksReturnable();
    core::MemoryController::MergeFreedBlocksAtOnce();
    engine::SceneObject* setup = engine::SceneObject::Create("Setup");
    setup->AddComponent<engine::OptionalParallelActivator>();

    // The main camera draws nothing of its own: the render controller's command list copies the last
    // picture of the 3D view onto it every frame.
    engine::SceneObject* eye = engine::SceneObject::Create("Main Camera");
    eye->setTag("MainCamera");
    auto* camera = eye->AddComponent<engine::Camera>();
    camera->setClearFlags(engine::CameraClearFlags::SolidColor);
    camera->setBackgroundColor(kBackground);
    camera->setCullingMask(0);

    engine::SceneObject* sceneEye = engine::SceneObject::Create("Scene Camera");
    sceneEye->transform().setPosition({0.0F, 5.0F, -20.0F});
    sceneEye->transform().LookAt({0.0F, 0.0F, 0.0F});
    auto* sceneCamera = sceneEye->AddComponent<engine::Camera>();
    // The sky behind the model; the render controller draws the star dome and the clouds of the "Skybox"
    // layer in a pass of their own before the model.
    model::render::SkyAssets::Install();
    sceneCamera->setClearFlags(engine::CameraClearFlags::Skybox);
    sceneCamera->setBackgroundColor(kBackground);
    sceneCamera->setFarClipPlane(10000.0F);
    // P&ID sheets have a camera of their own, and so has the screen drawing of 3D markups.
    sceneCamera->setCullingMask(~(1 << pid::SorviPidElementHighlighter::SorviPidLayer) &
                                ~(1 << engine::LayerMask::Skybox) & ~(1 << annotations::MarkupScreenLayer));
    // Mouse, wheel, touch and keys move the camera that draws the model (orbit about the point in front
    // of it); the 3D view renders it when it moves.
    const interaction::InteractionRig rig = interaction::AddInteraction(*sceneCamera);
    // The height map, the view cube, the movement indicators, the statistics overlay and saved views; the
    // rig hands them its main camera.
    engine::SceneObject* aids =
        interaction::views::AddViewAids(*sceneCamera, *rig.Camera, *rig.Selection, rig.Model, fonts);
    const engine::Ref<interaction::views::ModelStatsOverlay> stats(
        aids->GetComponent<interaction::views::ModelStatsOverlay>());
    // Its post-processing runs above the lowest quality level.
    sceneEye->AddComponent<model::render::PostProcessLayer>();
    auto* startCamera = sceneEye->AddComponent<StartCamera>(sceneCamera, rig.Camera);

    // The sun and the rendering of the 3D view, which draws what the start camera shows.
    model::render::QualityController* quality = model::AddRendering(*startCamera);
    // The VR mode switch of the whole run, over the device's display; the VR camera mode calls it.
    tools::vr::VrController* vr =
        tools::AddVrController(platform::CreateVrDisplay(MouseMotion(), HandControls()), rig.Hotkeys,
                               rig.Camera, rig.Model, []() -> const core::CoreInstallation* {
                                   const Setup* open = OpenSetup();
                                   return open != nullptr ? &open->Core() : nullptr;
                               });
    // With the VR display on every frame is rendered.
    core::InitializationObserver::Observe<interaction::IVrController>([](interaction::IVrController* vr) {
        model::render::RenderController::SetVrModeEnabled(vr->Enabled());
        vr->OnEnabledChanged().Subscribe(
            [](bool on) { model::render::RenderController::SetVrModeEnabled(on); });
    });

    // An identifier without a row goes to the message bus of the package open then.
    auto commands = std::make_unique<shell::CommandTable>([]() -> core::MessageManager* {
        const Setup* open = OpenSetup();
        return open != nullptr ? open->Core().Messages.get() : nullptr;
    });
    InstallMenuCommands(*commands, *rig.Hotkeys, rig.Camera, rig.Fitting, OpenPackageMenuServices());
    g_setup = setup;
    g_replacing = false;
    g_startCamera = startCamera;
    g_selection = rig.Selection;
    g_fitting = rig.Fitting;
    g_doubleClicks = rig.DoubleClicks;
    g_quality = engine::Ref<model::render::QualityController>(quality);
    g_kinds = &kinds;
    g_executor = &executor;
    g_commands = commands.get();
    g_fonts = &fonts;
    if (!core::Globals::LoadedProjectPath.empty()) {
        OpenModel(core::Globals::LoadedProjectPath);
    }
    return {camera,
            rig.Selection,
            rig.Camera,
            rig.Fitting,
            vr,
            [quality = engine::Ref<model::render::QualityController>(quality)] { return quality.Get(); },
            &kinds,
            &executor,
            &fonts,
            [object = engine::Ref<engine::SceneObject>(setup)] { return CurrentSetup(object.Get()); },
            std::move(commands),
            [stats]() -> const interaction::views::ModelStatsOverlay* { return stats.Get(); }};
}

MenuCommandServices OpenPackageMenuServices() {
    MenuCommandServices services;
    services.Sheets = []() -> pid::SorviPidController* {
        const Setup* setup = OpenSetup();
        return setup != nullptr ? setup->SheetViewer() : nullptr;
    };
    services.Aspects = []() -> model::meshes::AspectController* {
        const Setup* setup = OpenSetup();
        return setup != nullptr ? setup->Aspects() : nullptr;
    };
    services.MessageBoxes = []() -> platform::IMessageBoxService* {
        const Setup* setup = OpenSetup();
        return setup != nullptr ? setup->MessageBoxes() : nullptr;
    };
    services.Reset = OpenPackageResetServices(OpenPackage([]() -> const Setup* { return OpenSetup(); }));
    return services;
}

bool OpenModel(const std::string& path) {
    if (g_setup == nullptr || g_selection == nullptr) {
        return false;
    }
    Setup* failed = CurrentSetup(g_setup);
    if (failed == nullptr) {
        core::Globals::LoadedProjectPath = path;
        g_setup->AddComponent<Setup>(path, g_startCamera, *g_selection, g_fitting, StartUpServices());
        return true;
    }
    // The executor of a start-up goes with it; this one must be another's.
    if (g_replacing || !failed->FailedWithoutTrace() || failed->Core().Executor == nullptr ||
        failed->OwnsExecutor()) {
        return false;
    }
    g_replacing = true;
    engine::Destroy(failed);
    core::ExecutionController::StartRoutine([](std::string path) -> core::Routine {
        while (CurrentSetup(g_setup) != nullptr) {
            co_yield nullptr;
        }
        g_replacing = false;
        if (g_setup != nullptr) {
            core::Globals::LoadedProjectPath = path;
            g_setup->AddComponent<Setup>(path, g_startCamera, *g_selection, g_fitting, StartUpServices());
        }
    }(path));
    return true;
}

}  // namespace qzr::app
