#include "app/Setup.h"

#include <malloc.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <exception>
#include <stdexcept>
#include <utility>

#include "annotations/comments/AutomaticLabelingController.h"
#include "app/SettingsWiring.h"
#include "app/StartCamera.h"
#include "core/jobs/WorkerRoutine.h"
#include "core/logging/IDebugLogger.h"
#include "core/messages/Event.h"
#include "core/services/InstanceLocator.h"
#include "core/services/UserInfoRepository.h"
#include "core/state/GuiStateHandler.h"
#include "core/text/Format.h"
#include "engine/scene/SceneObject.h"
#include "interaction/camera/CameraFittingController.h"
#include "interaction/camera/MainCameraController.h"
#include "interaction/clipping/ClippingInstaller.h"
#include "model/files/ModelFilePathProvider.h"
#include "model/files/OctreeRepository.h"
#include "model/render/MeshCombiner.h"
#include "model/render/RenderController.h"
#include "model/streaming/ModelStats.h"
#include "packages/DefaultPackages.h"
#include "packages/PackageVolume.h"
#include "pid/controller/SorviPidController.h"
#include "platform/access/IMessageBoxService.h"
#include "platform/access/IStatusBar.h"
#include "shell/ILoadingScreen.h"
#include "shell/Statusbar.h"
#include "shell/localization/ScriptLocalization.h"
#include "shell/settings/SettingsLoadOrderController.h"
#include "trees/SaveLoadManager.h"

namespace qzr::app {

namespace {

// A large plant's readers free much of what they decoded once the first streaming pass is over; the
// allocator keeps such memory for later use unless asked to give it back, and the first full picture,
// which comes next, needs memory of its own.
void ReleaseFreedMemory() {
#if defined(__GLIBC__)
    malloc_trim(0);
#endif
}

// The steps the loading screen counts: project info, octree, its check and decoding, the camera and the
// streaming components, the attributes, and the first streaming pass.
constexpr int kLoadingSteps = 6;
// Start-up's own steps fill the loading bar up to this share; the first streaming pass fills the rest as
// it streams.
constexpr float kStreamingShare = 0.6F;
constexpr int kStreamingStep = 5;

// The texts of the start-up steps.
using Texts = shell::ScriptLocalization::App_Setup;

// Step `step` of start-up begins (the streaming is step kStreamingStep) on `screen` (none: nothing shows).
void LoadingStep(shell::ILoadingScreen* screen, int step, const std::string& text) {
    if (screen != nullptr) {
        screen->NextStep();
        screen->SetProgress(kStreamingShare * static_cast<float>(step) / kStreamingStep);
        screen->SetText(text);
    }
}

// While the first pass streams, the bar follows its share loaded.
void ShowStreamingProgress(shell::ILoadingScreen* screen) {
    if (screen != nullptr) {
        const float streamed =
            model::streaming::ModelStats::MeshControllerWorking()
                ? std::clamp(model::streaming::ModelStats::LoadPercent.load() / 100.0F, 0.0F, 1.0F)
                : 0.0F;
        screen->SetProgress(kStreamingShare + (1.0F - kStreamingShare) * streamed);
    }
}

// The longest the loading screen waits for the first picture once the plant has streamed: a view that
// draws nothing (hidden, or another tab in front) must not keep the user out.
constexpr std::chrono::seconds kFirstPictureLimit{30};

// The plant's first picture is drawn under the loading screen, which goes in the frame that shows it:
// the user never sees an empty view after the bar, and the view takes the pointer from that frame on. A
// large plant's first picture is drawn in parts over many frames.
core::Routine DrawFirstPicture(std::function<shell::ILoadingScreen*()> loadingScreen) {
    using model::render::RenderController;
    shell::ILoadingScreen* screen = loadingScreen();
    bool shown = false;
    const core::ScopedSubscription<> onPicture(RenderController::OnRequiredFrameRendered(),
                                               [&shown, &loadingScreen] {
                                                   shown = true;
                                                   // Before the frame reaches the screen: the picture comes
                                                   // without the veil over it.
                                                   if (shell::ILoadingScreen* screen = loadingScreen()) {
                                                       screen->SetEnabled(false);
                                                   }
                                               });
    RenderController::SetLoadingScreenEnabled(false);
    if (screen == nullptr || !screen->Enabled()) {
        co_return;
    }
    const auto deadline = std::chrono::steady_clock::now() + kFirstPictureLimit;
    while (!shown && RenderController::CurrentRenderMode() == RenderController::RenderMode::ThreeD &&
           RenderController::HasScenePictureToDraw() && std::chrono::steady_clock::now() < deadline) {
        co_yield nullptr;
    }
}

}  // namespace

std::string PackageDisplayName(const std::string& modelPath) {
    std::string path = modelPath;
    while (!path.empty() && (path.back() == '/' || path.back() == '\\')) {
        path.pop_back();
    }
    const std::size_t slash = path.find_last_of("/\\");
    std::string name = slash == std::string::npos ? path : path.substr(slash + 1);
    return name.empty() ? modelPath : name;
}

Setup::Setup(std::string modelPath, StartCamera* camera, interaction::Selection& selection,
             interaction::CameraFittingController* fitting, SetupServices services)
    : _modelPath(std::move(modelPath)),
      _camera(camera),
      _selection(selection),
      _fitting(fitting),
      _services(std::move(services)) {
    if (_services.Fonts == nullptr) {
        throw std::invalid_argument("A start-up needs the run's fonts");
    }
    // The window, the command line's run and the tests find the running start-up here.
    core::InstanceLocator::RegisterInstance<Setup>(this, false);
}

shell::ILoadingScreen* Setup::LoadingScreen() const {
    return _services.LoadingScreen ? _services.LoadingScreen() : nullptr;
}

Setup::~Setup() {
    // The start-up routines read and fill this object; they end with it.
    core::ExecutionController::StopRoutine(_sketches.PipingSpecificationFetch);
    core::ExecutionController::StopRoutine(_reporting);
    core::ExecutionController::StopRoutine(_loading);
    core::InstanceLocator::UnregisterInstance<Setup>(this);
}

void Setup::Awake() {
    // The services every subsystem finds through the locator, before the package is read.
    _core = core::InstallCore(_services.Executor);
    Installed("core", [this] { _core.Uninstall(); });
    _platform = platform::InstallPlatform();
    Installed("platform", [this] { _platform.Uninstall(); });
    _model = model::InstallModel(_modelPath, _core, _platform);
    Installed("model", [this] { _model.Uninstall(); });
    _attributes = attributes::InstallAttributes(*_core.Executor, _selection, _fitting);
    Installed("attributes", [this] { _attributes.Uninstall(); });
    _hierarchy = trees::InstallModelHierarchy(_attributes);
    Installed("model hierarchy", [this] { _hierarchy.Uninstall(); });
    _interaction = interaction::InstallInteraction(_selection);
    Installed("interaction", [this] { _interaction.Uninstall(); });
    _trees = trees::InstallTrees(_services.Kinds);
    Installed("trees", [this] { _trees.Uninstall(); });
    // A project file read into the tree: its sheet sketches and comments are checked against the sheets,
    // and the sheets in memory show their states again.
    _trees.Projects->ProjectLoaded.Subscribe([this] {
        if (auto* sheets = _pid.Viewer.Get()) {
            sheets->StartCreateRelatedSketchItems();
        }
    });
    // The main camera of the start scene, which the services that move or read the view get.
    interaction::IMainCameraInterface* camera = _camera != nullptr ? _camera->Controller() : nullptr;
    _annotations = annotations::InstallAnnotations(camera, &_selection, _core, _trees.Trees.get(),
                                                   *_trees.Types, _services.Commands, *_services.Fonts);
    Installed("annotations", [this] { _annotations.Uninstall(); });
    _tools = tools::InstallTools(*_core.Executor, _trees.Trees, camera, &_selection, _fitting);
    Installed("tools", [this] { _tools.Uninstall(); });
    _sketches = sketches::InstallSketches(core::Logger(), _model.MeshCache);
    Installed("sketches", [this] { _sketches.Uninstall(); });
    _output = output::InstallOutput(
        camera,
        [this] {
            const auto* labels = _annotations.Labels.get();
            return labels != nullptr && labels->Active();
        },
        &_selection, _core.Executor, _attributes.Queries);
    Installed("output", [this] { _output.Uninstall(); });
    _remote = remote::InstallRemote();
    Installed("remote", [this] { _remote.Uninstall(); });
}

void Setup::Installed(const char* name, std::function<void()> uninstall) {
    core::Logger().LogDebug(std::string("Setup: installed ") + name);
    _installed.OnUninstall([name, uninstall = std::move(uninstall)] {
        uninstall();
        core::Logger().LogDebug(std::string("Setup: uninstalled ") + name);
    });
}

void Setup::Start() {
    _loading = core::ExecutionController::StartRoutine(PreInitialization());
}

void Setup::OnDestroy() {
    // Every installation goes, the newest first: what was made later uses what was made before it (the
    // signalling session, started last, uses the services below; the core's executor goes last). The
    // locator owns what was registered by shared pointer; the components and the executor go with us.
    _installed.Uninstall();
    if (_status) {
        _status->Dispose();
        _status.reset();
    }
}

void Setup::ShowStatus(const std::string& text) {
    if (_status && _status->Message == text) {
        return;
    }
    if (_status) {
        _status->Dispose();
    }
    _status = shell::Statusbar::Register(text, std::nullopt);
}

void Setup::StartRepositories() {
    model::StartVolumeRepository(_model);
    pid::StartDrawingRepository(_pid, _model.Downloaders, _model.Paths, &_selection, _fitting);
    model::StartDocumentRepository(_model);
    attributes::InstallSearches(_attributes);
    packages::TryLoadDefaultPackages(_model.Downloaders, *_model.Paths);
    sketches::StartPipingSpecificationFetch(_sketches, _model.Downloaders,
                                            _model.Paths->GetSketchMeasurements(),
                                            _model.Paths->GetSketchEndPreps());
    // The package's definition workbooks, once its attribute keys are known.
    _customAttributes = attributes::InstallCustomAttributes(_attributes.CustomAttributes, _model.Downloaders,
                                                            _attributes.Queries);
    Installed("custom attributes", [this] { _customAttributes.Uninstall(); });
}

core::Routine Setup::ReportStreaming() {
    // The first streaming pass that ends without being cancelled brings the model to the screen; a moved
    // camera cancels a pass, and the next one starts once it rests, so this ends.
    const std::string name = PackageDisplayName(_modelPath);
    int shown = -1;
    while (!model::streaming::ModelStats::InitialLoadingDone) {
        if (_state == LoadState::Failed) {
            co_return;
        }
        const int percent = static_cast<int>(std::floor(model::streaming::ModelStats::LoadPercent.load()));
        if (percent != shown && model::streaming::ModelStats::MeshControllerWorking()) {
            shown = percent;
            ShowStatus(core::Format(Texts::TXT_StreamingPercent(), name, std::to_string(percent)));
        }
        co_yield nullptr;
    }
    if (_status) {
        _status->Dispose();
        _status.reset();
    }
    // Walking every arena's free lists and handing their pages back takes a large plant's allocator a
    // frame's worth of time and more: a worker does it while the frames go on.
    co_yield core::OnWorker([] { ReleaseFreedMemory(); });
    shell::Statusbar::RegisterLocalized([name] { return core::Format(Texts::TXT_ModelLoaded(), name); },
                                        std::nullopt, 5.0);
}

bool Setup::IsSettled() const {
    // The start-up routine ends after the streaming, once the package's configuration is in force and the
    // loading screen has gone: a plant that streams quickly must not count as settled before. The textures
    // of the parts shown count too: their levels are planned and loaded after the parts.
    const core::ExecutionController* executor = _core.Executor;
    const bool startingUp = executor != nullptr && executor->IsRunning(_loading);
    return _state == LoadState::Loaded && !startingUp && _model.MeshController != nullptr &&
           model::streaming::ModelStats::InitialLoadingDone &&
           !model::streaming::ModelStats::MeshControllerWorking() && _model.Combiner != nullptr &&
           !_model.Combiner->IsWorking() && !model::streaming::ModelStats::ShapeRendererWorking() &&
           !model::streaming::ModelStats::PanoramaProjectionControllerWorking();
}

void Setup::Fail(const std::string& message) {
    _state = LoadState::Failed;
    _failure = message;
    if (_status) {
        _status->Dispose();
        _status.reset();
    }
    shell::Statusbar::Register(core::Format(Texts::TXT_CannotOpenPackage(), message), std::nullopt, true);
    core::Logger().LogError("The model package '" + _modelPath + "' cannot be opened: " + message);
}

core::Routine Setup::LoadActiveAttributes() {
    // The first of the package's settings: its default levels of the model hierarchy tree.
    if (shell::ILoadingScreen* screen = LoadingScreen()) {
        screen->SetText(shell::ScriptLocalization::ControllerScripts_Settings_SettingsLoadOrderController::
                            TXT_LoadingActiveAttributes());
    }
    co_yield attributes::LoadDefaultTreeLevels(_attributes);
}

core::Routine Setup::PreInitialization() {
    const std::string name = PackageDisplayName(_modelPath);
    if (shell::ILoadingScreen* screen = LoadingScreen()) {
        screen->SetEnabled(true);
        screen->InitialiseSteps(kLoadingSteps);
        screen->SetText(shell::ScriptLocalization::Setup::TXT_LoadingProjectInfo());
    }
    // The 3D view draws nothing while the loading screen covers it. Where none covers it (a run without a
    // window: pictures taken headless, a streaming instance's video), the plant's first triangles are
    // drawn as they arrive rather than once all of the first view has streamed in.
    const bool covered = LoadingScreen() != nullptr && LoadingScreen()->Enabled();
    model::render::RenderController::SetLoadingScreenEnabled(covered);
    // Once a picture shows the first triangles, the view waits for the rest of the first view's
    // streaming as a covered one does: pictures of each step on the way would only slow it.
    const core::ScopedSubscription<> onFirstTriangles(
        model::render::RenderController::OnRequiredFrameRendered(), [covered] {
            if (!covered && !model::streaming::ModelStats::InitialLoadingDone &&
                model::streaming::ModelStats::TrianglesCount.load() > 0) {
                model::render::RenderController::SetLoadingScreenEnabled(true);
            }
        });
    ShowStatus(core::Format(Texts::TXT_OpeningModel(), name));
    // On every road out, also a failure: the loading screen never stays over the view.
    struct HideLoadingScreen {
        const Setup& setup;
        ~HideLoadingScreen() {
            if (shell::ILoadingScreen* screen = setup.LoadingScreen()) {
                screen->SetEnabled(false);
            }
            model::render::RenderController::SetLoadingScreenEnabled(false);
        }
    };
    // What went wrong while the model was already shown; the user is told once the load has ended.
    std::string problem;
    {
        const HideLoadingScreen hide{*this};
        try {
            // The package is read through the factory the model check made (bound to the saved copy, if any).
            co_yield model::CheckPackage(_model);
            co_yield model::LoadProjectInfo(_model);
            LoadingStep(LoadingScreen(), 1, shell::ScriptLocalization::Setup::TXT_LoadingOctree());
            try {
                co_yield model::LoadOctree(
                    _model, [this] { LoadingStep(LoadingScreen(), 2, Texts::TXT_DecodingOctree()); });
            } catch (const model::ModelValidationError&) {
                if (shell::ILoadingScreen* screen = LoadingScreen()) {
                    screen->SetText(shell::ScriptLocalization::Setup::TXT_ModelDataIsCorrupt());
                }
                throw;
            }
            pid::InstallElementStorages(_pid, _model.Elements);
            Installed("pid", [this] { _pid.Uninstall(); });
            pid::AddSorviPidViewer(_pid, _model.Paths, _attributes, _core, _trees.Trees.get(),
                                   *_services.Fonts);
            co_yield model::LoadMeshIndexes(_model);
            LoadingStep(LoadingScreen(), 3, Texts::TXT_PlacingCamera());

            // The home view on the model's bounds is the start view (the reset returns to it), then the
            // components that stream it to the screen.
            if (_camera != nullptr) {
                _camera->SetupCamera(_model.Octree->ViewBounds());
            }
            // The program placed the view: the camera rests there at once, so the first pass need not wait.
            interaction::IMainCameraInterface* camera = _camera != nullptr ? _camera->Controller() : nullptr;
            if (auto* main = dynamic_cast<interaction::MainCameraController*>(camera)) {
                main->RestAtPresentPlace();
            }
            engine::SceneObject* management = engine::SceneObject::Create("ManagementObject");
            _management = engine::Ref<engine::SceneObject>(management);
            model::AddStreamingComponents(_model, *management, _camera, *_interaction.Graphics);
            _reporting = core::ExecutionController::StartRoutine(ReportStreaming());
            interaction::InstallPicking(_interaction, *management, _model.MeshController, camera);
            interaction::clipping::InstallClipping(_interaction.Registered, *management, camera, &_selection,
                                                   _fitting);
            packages::InstallPackageVolume(*management, camera);
            // Line tracking and the GPS position work on the loaded model.
            tools::AddAnalysisComponents(_tools, *management, camera, &_selection);
            // The spray mode paints the model's laser-scan surfaces.
            tools::AddSprayingComponents(
                _tools, *management,
                {_model.Elements, _model.Octree, _model.MeshController, _model.ProjectInfo}, camera,
                &_selection, _fitting, _services.DoubleClicks);
            tools::AddProjectionSpheres(_tools, *management, camera, &_selection,
                                        _interaction.Raycasts.get());
            // The package's site cameras become spheres beside the others.
            tools::AddSiteCameras(_tools, *management, _model.Paths, _model.Downloaders);
            tools::AddTexturedPlanes(_tools);
            // The avatars of the avatar list and the walk mode's steering of the focused one.
            tools::AddWalkingComponents(_tools, *management, camera, _interaction.Raycasts.get(),
                                        &_selection);
            // The OBJ export of chosen objects and the import of OBJ objects (also as avatars).
            output::AddObjectImporterAndExporter(
                _output, {_model.Elements, _model.MeshController, _model.GeometryTranslation,
                          _model.MeshStorage, _model.Downloaders, _model.Paths});
            // Drawings of the model's objects on the package's templates.
            output::AddDrawingExport(_output,
                                     {_model.Elements, _model.MeshController, _model.GeometryTranslation,
                                      _model.MeshStorage, _model.Downloaders, _model.Paths},
                                     &_selection, camera);
            model::AddColorComponents(_model, *management);
            // The model shows and answers picks without its attributes; without them a selection lists none.
            LoadingStep(LoadingScreen(), 4, shell::ScriptLocalization::Setup::TXT_LoadingAttributeKeys());
            try {
                co_yield attributes::LoadAttributeStores(_attributes, *_model.Paths);
            } catch (const attributes::AttributeKeysError& error) {
                // Without the model's attribute keys nothing of its attributes can be shown or searched.
                core::Logger().LogError(std::string("Setup: ") + error.what());
                throw std::runtime_error(
                    shell::ScriptLocalization::Setup::TXT_ErrorWhileLoadingAttributeKeys() +
                    " (Default): " + error.what());
            } catch (const std::exception& error) {
                core::Logger().LogError("The attributes of the model '" + _modelPath +
                                        "' cannot be read: " + error.what());
                problem = core::Format(Texts::TXT_AttributesCannotBeRead(), name, error.what());
            }
            // The settings load order: the active attributes, the package's, the launcher's and the user's
            // configurations and the package's default files, one after the other.
            shell::settings::SettingsJoins joins = JoinSettings(
                _attributes, _annotations, _trees, _model, _pid, [this] { return LoadActiveAttributes(); });
            joins.Quality = _services.Quality;
            joins.Executor = _core.Executor;
            joins.Loads.LoadingScreen = _services.LoadingScreen;
            joins.Loads.MessageBoxes = _services.MessageBoxes;
            joins.GuiState = [store = _core.GuiState] { return store; };
            joins.Messages = [bus = _core.Messages.get()] { return bus; };
            _settings = shell::settings::InstallSettings(
                &sceneObject(), _camera != nullptr ? _camera->Controller() : nullptr, std::move(joins));
            Installed("settings", [this] { _settings.Uninstall(); });
            _state = LoadState::Loaded;
            core::Logger().Log("Model loaded: " + _modelPath);
            StartRepositories();

            // The configurations come into force before the loading screen follows the streaming.
            while (!shell::settings::SettingsLoadOrderController::DefaultConfigLoaded()) {
                co_yield nullptr;
            }
            // A configuration that names a signalling service makes this a render-streaming instance.
            if (_settings.Targets) {
                remote::StartRenderStreaming(_remote, _settings.Targets->RenderStreaming,
                                             _services.RunApiCommand);
                // The signalling session, started last, goes first: its routine and connection use the
                // services below (the remote installation's own step then finds nothing left to undo).
                Installed("render streaming", [this] { _remote.Uninstall(); });
            }
            LoadingStep(LoadingScreen(), kStreamingStep, core::Format(Texts::TXT_StreamingModel(), name));
            while (!model::streaming::ModelStats::InitialLoadingDone) {
                ShowStreamingProgress(LoadingScreen());
                co_yield nullptr;
            }
            if (shell::ILoadingScreen* screen = LoadingScreen()) {
                screen->NextStep();
            }
            co_yield DrawFirstPicture([this] { return LoadingScreen(); });
        } catch (const std::exception& error) {
            Fail(error.what());
        }
    }
    // A package that failed before anything of it was shown goes back to the start screen, which says
    // why; one that failed while its plant was drawn stays in the window and says so over it.
    if (_state == LoadState::Failed && !FailedWithoutTrace()) {
        problem = core::Format(Texts::TXT_CannotOpenPackage(), _failure);
    }
    if (!problem.empty()) {
        if (auto* boxes = _services.MessageBoxes ? _services.MessageBoxes() : nullptr) {
            boxes->ShowError(problem);
        }
    }
}

}  // namespace qzr::app
