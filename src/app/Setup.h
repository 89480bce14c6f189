#pragma once

// The start-up sequence. It only creates, orders and joins: each library's installer creates and
// registers its services, and this calls the installers in start-up order (src/app/README.md lists them
// with what each service resolves). As it wakes it installs the services of the loaded model; then,
// frame by frame, it reads the package (the model check, project info with its version window, the
// octree with its integrity test), fits the camera to the whole model, adds the streaming components,
// which bring the model to the screen, reads what the attribute queries need and the package's default
// levels of the model hierarchy tree, and starts the repositories and the searches. The loading screen
// shows the steps until the first streaming pass is done, the status bar what is loading.

#include <functional>
#include <memory>
#include <string>

#include "annotations/AnnotationsInstaller.h"
#include "attributes/AttributeInstaller.h"
#include "attributes/customattributes/CustomAttributeInstaller.h"
#include "core/CoreInstaller.h"
#include "core/jobs/ExecutionController.h"
#include "core/jobs/Routine.h"
#include "core/services/Registrations.h"
#include "engine/scene/Component.h"
#include "engine/scene/Ref.h"
#include "interaction/InteractionInstaller.h"
#include "model/ModelInstaller.h"
#include "output/OutputInstaller.h"
#include "pid/PidInstaller.h"
#include "platform/PlatformInstaller.h"
#include "remote/RemoteInstaller.h"
#include "shell/settings/SettingsInstaller.h"
#include "sketches/SketchesInstaller.h"
#include "tools/ToolsInstaller.h"
#include "trees/TreesInstaller.h"
#include "trees/hierarchy/HierarchyInstaller.h"

namespace qzr::engine {
class FontLibrary;
}
namespace qzr::platform {
class IMessageBoxService;
}
namespace qzr::shell {
class CommandTable;
class ILoadingScreen;
class StatusMessage;
}  // namespace qzr::shell

namespace qzr::interaction {
class CameraFittingController;
class DoubleClickController;
class Selection;
}  // namespace qzr::interaction

namespace qzr::app {

class StartCamera;

// What a start-up reaches beyond what it installs, each read when it is used (an empty getter, or null:
// passed over): the window's loading screen and message boxes, and the command API of the run, through
// which a render-streaming client's commands run.
struct SetupServices {
    // The 3D view's double clicks, which the spray mode suppresses while it paints (none: no 3D view).
    interaction::DoubleClickController* DoubleClicks = nullptr;
    std::function<shell::ILoadingScreen*()> LoadingScreen;
    std::function<platform::IMessageBoxService*()> MessageBoxes;
    remote::streaming::RemoteApiCommandEntry RunApiCommand;
    // The render quality of the run, whose level the package's configurations set.
    std::function<model::render::QualityController*()> Quality;
    // The kinds of tree objects of the run, which outlives the start-up; the window's panels register
    // theirs in it as well (none: the start-up's trees have a registry of their own).
    trees::ObjectTypeRegistry* Kinds = nullptr;
    // The menu's command table of the run, in which the package's services set their commands; it
    // outlives the start-up (none: they set none).
    shell::CommandTable* Commands = nullptr;
    // The fonts of the run, which outlive the start-up: the sheets' and the markups' texts take their
    // faces from them. Required.
    engine::FontLibrary* Fonts = nullptr;
    // The job executor of the run, which outlives the start-up (none: the start-up makes its own, which
    // goes with it).
    core::ExecutionController* Executor = nullptr;
};

class Setup final : public engine::Component {
public:
    enum class LoadState { Loading, Loaded, Failed };

    // `modelPath`: the package's folder or web address. While it lives, the start-up is registered in the
    // service registry, where the window and the command line's run find it. `selection` is the 3D
    // view's, which the services that select are handed, and `fitting` its camera fitting (or none), which
    // the services that fit the camera are handed; both outlive the start-up.
    Setup(std::string modelPath, StartCamera* camera, interaction::Selection& selection,
          interaction::CameraFittingController* fitting, SetupServices services);
    ~Setup() override;

    LoadState State() const { return _state; }
    // Why the package could not be opened (empty while loading or after success).
    const std::string& Failure() const { return _failure; }
    // The model is open and its streaming has come to rest: nothing loads, combines or uploads.
    bool IsSettled() const;
    // The package's folder or web address as given.
    const std::string& ModelPath() const { return _modelPath; }
    // The start-up failed before it added anything to the scene (a package that was not there, a server
    // that did not answer, a refused login): another package can take its place.
    bool FailedWithoutTrace() const { return _state == LoadState::Failed && _pid.MasterElements == nullptr; }
    // The job executor was made by this start-up and goes with it.
    bool OwnsExecutor() const { return _core.OwnExecutor != nullptr; }
    // The package's address in normal form, as the recent projects keep it.
    const std::string& ModelUrl() const { return _model.ModelUrl; }
    // What the package's 3D sketch items are drawn with.
    sketches::items::SketchRenderServices SketchItemRendering() const { return _sketches.ItemRendering(); }
    // The services the menu's commands of the package act on: the P&ID viewer, the aspects and the message
    // boxes (none before the start-up made them).
    pid::SorviPidController* SheetViewer() const { return _pid.Viewer.Get(); }
    model::meshes::AspectController* Aspects() const { return _model.Aspects.get(); }
    platform::IMessageBoxService* MessageBoxes() const { return _pid.Services.Messagebox(); }
    // Where the open package's files are; none before a package is opened.
    std::shared_ptr<const model::ModelFilePathProvider> ModelPaths() const { return _model.Paths; }
    // The render-streaming instance's manager, made with the start-up's services; none before.
    remote::streaming::RenderStreamingManager* StreamingManager() const { return _remote.Manager.get(); }
    // What the libraries installed for the package, read by the window's commands when they act; a
    // member is empty until its installation has run.
    const model::ModelInstallation& Model() const { return _model; }
    const attributes::AttributeInstallation& Attributes() const { return _attributes; }
    const trees::TreesInstallation& Trees() const { return _trees; }
    const annotations::AnnotationsInstallation& Annotations() const { return _annotations; }
    const tools::ToolsInstallation& Tools() const { return _tools; }
    const output::OutputServices& Output() const { return _output; }
    const pid::PidInstallation& Pid() const { return _pid; }
    const core::CoreInstallation& Core() const { return _core; }
    const platform::PlatformInstallation& Platform() const { return _platform; }
    const attributes::CustomAttributeInstallation& CustomAttributes() const { return _customAttributes; }
    const trees::HierarchyInstallation& Hierarchy() const { return _hierarchy; }
    const interaction::InteractionInstallation& Interaction() const { return _interaction; }
    const sketches::SketchesInstallation& Sketches() const { return _sketches; }
    const remote::RemoteServices& Remote() const { return _remote; }
    const shell::settings::SettingsInstallation& Settings() const { return _settings; }
    // The package's "ManagementObject", which carries the components of picking, clipping, colours and
    // the tools (they go with the scene); none before the octree is read.
    engine::SceneObject* Management() const { return _management.Get(); }

protected:
    void Awake() override;
    void Start() override;
    void OnDestroy() override;

private:
    core::Routine PreInitialization();
    // The status bar follows the streaming until the model is on the screen.
    core::Routine ReportStreaming();
    void StartRepositories();
    void ShowStatus(const std::string& text);
    // The window's loading screen, or null.
    shell::ILoadingScreen* LoadingScreen() const;
    core::Routine LoadActiveAttributes();
    void Fail(const std::string& message);
    // `name` was installed: the log says so, and at shutdown `uninstall` runs, the newest installation
    // first.
    void Installed(const char* name, std::function<void()> uninstall);

    std::string _modelPath;
    StartCamera* _camera;
    interaction::Selection& _selection;
    interaction::CameraFittingController* _fitting;
    SetupServices _services;
    LoadState _state = LoadState::Loading;
    std::string _failure;
    // What each library installed (src/app/README.md lists them in start-up order); _installed undoes
    // them in the reverse of the order they were made in.
    core::CoreInstallation _core;
    platform::PlatformInstallation _platform;
    model::ModelInstallation _model;
    attributes::AttributeInstallation _attributes;
    attributes::CustomAttributeInstallation _customAttributes;
    trees::HierarchyInstallation _hierarchy;
    interaction::InteractionInstallation _interaction;
    trees::TreesInstallation _trees;
    annotations::AnnotationsInstallation _annotations;
    tools::ToolsInstallation _tools;
    sketches::SketchesInstallation _sketches;
    output::OutputServices _output;
    remote::RemoteServices _remote;
    pid::PidInstallation _pid;
    shell::settings::SettingsInstallation _settings;
    engine::Ref<engine::SceneObject> _management;
    core::Registrations _installed;
    core::RoutineHandle _loading;
    core::RoutineHandle _reporting;
    std::shared_ptr<shell::StatusMessage> _status;
};

// The name of a package for the user: the last part of its folder or web address ("plant" for
// "/data/plant/" and for "https://host/models/plant").
std::string PackageDisplayName(const std::string& modelPath);

}  // namespace qzr::app
