/*
 * Builds the tools' panels, view layers and commands into the main window and connects them to the
 * program's services. The Program... functions fill structs of callbacks that mostly look a
 * service up through the InstanceLocator when called, so a service may appear late or be replaced;
 * the Install... functions create the widgets with these structs, dock them and set the command
 * handlers. The 2D to 3D mapping differs: its controller must already exist at installation, and
 * its panel refers to that controller. A command then runs from its handler through a fresh lookup
 * to the controller or panel, and does nothing when that is gone.
 */
#include "tools/ui/ToolsUiInstaller.h"

#include <QAbstractButton>
#include <QAction>
#include <QLayout>
#include <QMainWindow>
#include <QPointer>
#include <QStatusBar>
#include <QToolButton>

#include <string>
#include <utility>
#include <vector>

#include "attributes/keys_and_sets/FilteredAttributeLoader.h"
#include "core/jobs/ExecutionController.h"
#include "core/services/InstanceLocator.h"
#include "core/state/GuiStateHandler.h"
#include "engine/render/Camera.h"
#include "engine/scene/SceneObject.h"
#include "engine/ui/EngineView.h"
#include "interaction/camera/CameraFittingController.h"
#include "interaction/camera/IMainCameraInterface.h"
#include "interaction/clipping/ClippingController.h"
#include "interaction/input/HotkeyController.h"
#include "interaction/input/UiIds.h"
#include "model/elements/MasterElementStorage.h"
#include "model/files/ProjectInfoRepository.h"
#include "model/render/ColorControllers.h"
#include "model/render/IScreenshotService.h"
#include "model/render/MeshController.h"
#include "platform/access/IMessageBoxService.h"
#include "shell/CommandTable.h"
#include "shell/ILoadingScreen.h"
#include "shell/Texts.h"
#include "shell/localization/ScriptLocalization.h"
#include "shell/settings/SettingsTargets.h"
#include "shell/ui/CalendarPopup.h"
#include "shell/ui/CloseMessageManager.h"
#include "shell/ui/ColorPickerManager.h"
#include "shell/ui/FileChooserManager.h"
#include "shell/ui/PictureProjectionSelection.h"
#include "shell/ui/TabButtonController.h"
#include "tools/analysis/GpsController.h"
#include "tools/animation/AnimationPersistenceManager.h"
#include "tools/cog/CenterOfGravity.h"
#include "tools/mapping/TwoDThreeDMappingMeasureController.h"
#include "tools/mapping/TwoDToThreeDController.h"
#include "tools/mapping/TwoDToThreeDMapper.h"
#include "tools/measuring/MeasureController.h"
#include "tools/plans/IsolationPlanManager.h"
#include "tools/poi/PointsOfInterest.h"
#include "tools/projection/ProjectionSphereController.h"
#include "tools/sitecameras/Controller.h"
#include "tools/spraying/SprayingController.h"
#include "tools/ui/AnimationEditorPanel.h"
#include "tools/ui/AnimationPlayerPanel.h"
#include "tools/ui/IsolationPlanQuit.h"
#include "tools/ui/LockAxisText.h"
#include "tools/ui/MeasureLayer.h"
#include "tools/ui/ProjectionShiftDrag.h"
#include "tools/ui/ProjectionSpherePanel.h"
#include "tools/ui/TwoDToThreeDMappingPanel.h"
#include "tools/ui/ZuviverOruzizUiHandler.h"
#include "trees/TreeManager.h"
#include "trees/hierarchy/AttributeTree.h"

namespace qzr::tools {

using model::elements::ElementIdentifier;
using model::elements::MasterElementStorage;

namespace {

// Gives a callable that resolves the service anew on every call and holds no pointer itself. The
// result can be null and may differ between calls, so users check it each time and don't store it.
template <typename Service>
std::function<Service*()> Found() {
    return [] { return core::InstanceLocator::Resolve<Service>(); };
}

// The window is built before the program's services (a model opens after it, and each opening brings a
// GUI state and may bring an executor of its own): they are asked for when they are used.
core::GuiStateHandler* CurrentGuiState() {
    return core::GuiStateHandler::Instance();
}

// The measuring tools' own measurements (the mapping's pins have a controller of their own).
MeasureController* MeasuringTools() {
    return core::InstanceLocator::Resolve<MeasureController>();
}

// The camera the 3D view shows, as the measuring tools read it; none without them.
engine::Camera* MeasuringCamera() {
    const MeasureController* measuring = MeasuringTools();
    // Either step can be missing, the measuring tools or their main camera, and null is passed on
    // in both cases.
    interaction::IMainCameraInterface* main = measuring != nullptr ? measuring->MainCamera() : nullptr;
    return main != nullptr ? main->CameraComponent() : nullptr;
}

// Measuring needs the mode on: a command given while it is off switches it on first.
void EnsureMeasuring() {
    core::GuiStateHandler* state = CurrentGuiState();
    // The state is written only when the mode is off, so repeated commands don't set it again.
    if (state != nullptr && !core::GuiStateHandler::Is(core::ConfigKey::Measure)) {
        state->Set(core::ConfigKey::Measure, core::Value(true));
    }
}

// Without a message box service the text is dropped and the caller is not told.
void ShowMessage(const std::string& text, const std::string& title) {
    if (auto* boxes = core::InstanceLocator::Resolve<platform::IMessageBoxService>()) {
        boxes->ShowMessage(text, title, {});
    }
}

// The ids of the elements that are enabled and not clipped away. An empty result can mean that
// nothing is shown or that there is no element storage yet; callers can't tell the two apart.
std::vector<ElementIdentifier> ShownElements() {
    std::vector<ElementIdentifier> shown;
    auto* registry = core::InstanceLocator::Resolve<MasterElementStorage>();
    if (registry == nullptr) {
        return shown;
    }
    // The clipped ids are taken once, so every element of this pass is judged against the same
    // set.
    const auto clipped = interaction::clipping::ClippingController::Instance().GetClippedObjectIdsCopy();
    for (const auto& element : registry->GetThreeDElementStorage().AllElementProperties()) {
        if (element.GetEnabled() && !clipped.contains(element.Id())) {
            shown.push_back(element.Id());
        }
    }
    return shown;
}

// Fills the callbacks through which the centre of gravity reaches the program. `fitting` is kept
// as a plain pointer, so it must be null or outlive the environment; the other services are looked
// up on each call.
CenterOfGravityEnvironment ProgramEnvironment(interaction::CameraFittingController* fitting,
                                              std::function<core::ExecutionController*()> executor) {
    CenterOfGravityEnvironment env;
    // Copied and not moved, because LoadAttributes below captures the executor as well.
    env.Executor = executor;
    env.ShownElements = ShownElements;
    env.Bounds = [](const ElementIdentifier& element) -> std::optional<math::types::Bounds> {
        auto* registry = core::InstanceLocator::Resolve<MasterElementStorage>();
        // Ids are checked against the storage before use: with 10 elements, 0 to 9 pass, while -1
        // and 10 give no bounds.
        if (registry == nullptr || element.Id() < 0 ||
            element.Id() >= registry->GetThreeDElementStorage().ElementsCount()) {
            return std::nullopt;
        }
        return registry->GetBounds(element);
    };
    // No project information gives nullopt; a project without named sessions gives an empty table.
    // The two are different answers.
    env.Sessions = []() -> std::optional<SessionOffsetService::Table> {
        const auto* repository = core::InstanceLocator::Resolve<model::ProjectInfoRepository>();
        if (repository == nullptr || !repository->ProjectInfo()) {
            return std::nullopt;
        }
        SessionOffsetService::Table table;
        for (const auto& session : repository->ProjectInfo()->Sessions) {
            if (session.QZRCFileName) {
                // Two sessions under one name: the first one's offset counts.
                table.emplace(
                    *session.QZRCFileName,
                    math::Vector3D(session.Translation.X, session.Translation.Z, session.Translation.Y));
            }
        }
        return table;
    };
    env.LoadAttributes = [executor](std::vector<std::string> names,
                                    std::function<void(ElementAttributeTexts)> done) {
        // The first test is for an empty function, which would throw when called; the second is
        // for a program that has no executor at the moment. In either case no job is queued, and
        // `done` is not called from here.
        if (core::ExecutionController* current = executor ? executor() : nullptr) {
            current->EnqueueJob(std::make_shared<attributes::FilteredAttributeLoader>(
                std::move(names), model::AttributeSource::Default,
                [done = std::move(done)](attributes::FilteredAttributes result) { done(std::move(result)); },
                false));
        }
    };
    env.ShowMessage = ShowMessage;
    env.FitCamera = [fitting] {
        if (fitting != nullptr) {
            const std::vector<ElementIdentifier> shown = ShownElements();
            // With nothing shown there is nothing to fit, and the camera stays where it is.
            if (!shown.empty()) {
                fitting->FitObjects(shown, true);
            }
        }
    };
    env.Recolour = [] {
        if (auto* meshes = core::InstanceLocator::Resolve<model::render::MeshController>()) {
            meshes->UpdateColors();
        }
    };
    // The tree that the mode opened its transaction on; another owner's open transaction is left alone.
    auto opened = std::make_shared<trees::AttributeTree*>(nullptr);
    // Opens a transaction on the attribute tree and saves the states of the elements in it, so
    // that RestoreTreeStates can undo the mode's changes. The two callbacks share `opened`, which
    // is set last, after the transaction has begun and the states are saved.
    env.BackupTreeStates = [opened] {
        auto* tree = core::InstanceLocator::Resolve<trees::AttributeTree>();
        auto* registry = core::InstanceLocator::Resolve<MasterElementStorage>();
        if (tree == nullptr || registry == nullptr || tree->IsInTransaction()) {
            return;
        }
        tree->BeginTransaction();
        std::vector<ElementIdentifier> all;
        // Takes every element of the storage, disabled and clipped ones included, unlike
        // ShownElements.
        for (const auto& element : registry->GetThreeDElementStorage().AllElementProperties()) {
            all.push_back(element.Id());
        }
        tree->BackupStates(all);
        *opened = tree;
    };
    env.RestoreTreeStates = [opened] {
        auto* tree = core::InstanceLocator::Resolve<trees::AttributeTree>();
        // Rolls back only when the current tree is the one the backup was made on. The remembered
        // pointer is compared and not followed, so it does no harm if that tree has been replaced.
        // Clearing it afterwards makes a second restore do nothing, since a tree that exists is
        // not equal to null.
        if (tree != nullptr && tree == *opened) {
            tree->RollbackTransaction();
        }
        *opened = nullptr;
    };
    return env;
}

// The export's contact with the user: choosing the target, progress, messages and the end of the
// export.
COGExportUserInterface ProgramExportInterface() {
    COGExportUserInterface ui;
    // The temporary reports written for a browser client in control, until their export ends.
    auto forClients = std::make_shared<shell::ClientSaveTargets>(
        [] { return core::InstanceLocator::Resolve<shell::FileChooserManager>(); });
    // ChooseSaveFile and Finished capture the same ClientSaveTargets, because the end of an export
    // has to reach the object that handed out its path. The shared pointer keeps it alive as long
    // as one of the callbacks exists.
    ui.ChooseSaveFile = [forClients](const std::string& extension,
                                     std::function<void(std::optional<std::string>)> chosen) {
        forClients->Choose(extension, std::move(chosen));
    };
    ui.Finished = [forClients](const std::string& path, bool written) { forClients->Ended(path, written); };
    ui.Progress = [](bool shown, const std::string& text, float progress) {
        if (auto* screen = core::InstanceLocator::Resolve<shell::ILoadingScreen>()) {
            // The loading screen is switched on or off first; text and progress count only while
            // it is shown and are ignored when it is being hidden.
            screen->SetEnabled(shown);
            if (shown) {
                screen->SetText(text);
                screen->SetProgress(progress);
            }
        }
    };
    ui.ShowMessage = ShowMessage;
    return ui;
}

}  // namespace

// --- Centre of gravity ------------------------------------------------------------------------------

CenterOfGravityLayerServices ProgramCenterOfGravityServices(
    interaction::CameraFittingController* fitting, std::function<core::ExecutionController*()> executor) {
    CenterOfGravityLayerServices services;
    services.Environment = ProgramEnvironment(fitting, std::move(executor));
    services.ExportInterface = ProgramExportInterface();
    // Returns shared ownership, so a caller holding the result keeps that storage alive.
    services.ThreeDElements = []() -> std::shared_ptr<model::elements::ElementStorage> {
        auto* registry = core::InstanceLocator::Resolve<MasterElementStorage>();
        return registry != nullptr ? registry->SharedThreeDElementStorage() : nullptr;
    };
    // nullopt means that there are no settings to read from, as opposed to settings with an empty
    // list.
    services.LoadStates = []() -> std::optional<std::vector<COGAttributeConfig>> {
        if (const auto* targets = core::InstanceLocator::Resolve<shell::settings::SettingsTargets>()) {
            return COGAttributeConfig::FromList(targets->CogData);
        }
        return std::nullopt;
    };
    services.GuiState = CurrentGuiState;
    return services;
}

// `fitting` ends up as a plain pointer in the layer's camera callback, so it has to be null or
// live at least as long as the layer.
CenterOfGravityLayer* InstallCenterOfGravity(engine::EngineView& view,
                                             interaction::CameraFittingController* fitting,
                                             IMarkerLabels* labels, shell::CommandTable& commands,
                                             std::function<core::ExecutionController*()> executor) {
    return new CenterOfGravityLayer(view, ProgramCenterOfGravityServices(fitting, std::move(executor)),
                                    labels, commands);
}

// --- Screenshots ------------------------------------------------------------------------------------

PrintingServices ProgramPrintingServices(std::function<core::ExecutionController*()> executor) {
    PrintingServices services;
    services.MessageBoxes = Found<platform::IMessageBoxService>();
    services.FileChooser = Found<shell::FileChooserManager>();
    services.Screenshots = Found<model::render::IScreenshotService>();
    services.Hotkeys = Found<interaction::HotkeyController>();
    // The executor comes from the caller, since each opened model may bring its own; the other
    // services are looked up when used.
    services.Executor = std::move(executor);
    services.GuiState = CurrentGuiState;
    return services;
}

// Creates the PrintingController late, from the end of a drawn frame, because the hotkeys it needs
// may not exist when the window is built. The connection ends with the view; `commands` is
// captured by reference and must live as long as the connection.
void InstallPrinting(engine::EngineView& view, interaction::MainCameraController* camera,
                     shell::CommandTable& commands, std::function<core::ExecutionController*()> executor) {
    QObject::connect(&view, &engine::EngineView::frameFinished, &view,
                     [camera = engine::Ref<interaction::MainCameraController>(camera),
                      services = ProgramPrintingServices(std::move(executor)), &commands] {
                         // Checked after every frame. Once a PrintingController can be resolved
                         // this does nothing, and if it disappears later, the next frame with
                         // hotkeys present makes a new one.
                         if (core::InstanceLocator::Resolve<PrintingController>() == nullptr &&
                             services.Hotkeys() != nullptr) {
                             engine::SceneObject::Create("PrintingController")
                                 ->AddComponent<PrintingController>(camera, services, commands);
                         }
                     });
}

// --- The spray panel --------------------------------------------------------------------------------

SprayingPanelServices ProgramSprayingPanelServices() {
    SprayingPanelServices services;
    services.Controller = Found<spraying::SprayingController>();
    // The tab controller is reached through its own Instance() and not through the locator.
    services.Tabs = [] { return shell::TabButtonController::Instance(); };
    services.Background = Found<model::render::BackgroundColorController>();
    services.FileChooser = Found<shell::FileChooserManager>();
    services.MessageBoxes = Found<platform::IMessageBoxService>();
    services.GuiState = CurrentGuiState;
    return services;
}

SprayingPanel* InstallSprayingPanel(QMainWindow& window) {
    auto* panel = new SprayingPanel(&window, ProgramSprayingPanelServices());
    window.addDockWidget(Qt::RightDockWidgetArea, panel);
    // Hidden explicitly, because a child widget that was not hidden would appear together with the
    // window. The other docks hidden at installation below need it for the same reason.
    panel->hide();
    return panel;
}

// --- Measuring and the mapping view -----------------------------------------------------------------

MeasuringInstallation InstallMeasuring(QMainWindow& window, engine::EngineView& view,
                                       shell::CommandTable& commands) {
    MeasuringInstallation installation;
    // The layer gets the lookup function and not a controller, so it can be built before the
    // measuring tools exist.
    installation.Layer = new MeasureLayer(view, "MeasureLayer", MeasuringTools);
    // One handler for both the command and the keyboard shortcut, so the two can't drift apart.
    // The mode is switched on before the controller is asked for, and without a controller the
    // mode is still on afterwards.
    const auto distance = [] {
        EnsureMeasuring();
        if (MeasureController* controller = MeasuringTools()) {
            controller->CreateChainedMeasurement();
        }
    };
    commands.Set(interaction::UIID::CreateDistanceMeasurement, distance);
    commands.Set(interaction::UIID::CreatePointMeasurement, [] {
        EnsureMeasuring();
        if (MeasureController* controller = MeasuringTools()) {
            controller->CreatePointMeasurement();
        }
    });
    // Unlike the two measurements above, this one doesn't switch the measuring mode on.
    commands.Set(interaction::UIID::JumpToGpsPosition, [] {
        if (GpsController* gps = core::InstanceLocator::Resolve<GpsController>()) {
            gps->StartLocate();
        }
    });
    auto* key = new QAction(
        QString::fromStdString(shell::Localize("LeftMenu/Measure/TT_CreateDistanceMeasurement")), &window);
    key->setObjectName("CreateDistanceMeasurementKey");
    key->setShortcut(QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_M));
    key->setShortcutContext(Qt::WindowShortcut);
    // The layer is the context object, so the shortcut stops working when the layer is destroyed.
    QObject::connect(key, &QAction::triggered, installation.Layer, distance);
    // Being the action's parent is not enough for the shortcut: it fires once the action has been
    // added to a widget of the window.
    window.addAction(key);

    // The axis-lock toggles show the letters of the axes they lock.
    const std::pair<const char*, LockAxisText::Axis> locks[] = {{"LockMeasureAxisX", LockAxisText::Axis::X},
                                                                {"LockMeasureAxisY", LockAxisText::Axis::Z},
                                                                {"LockMeasureAxisZ", LockAxisText::Axis::Y}};
    for (const auto& [name, axis] : locks) {
        // The toggles are found by object name, so they must be in the window already; one that is
        // missing is skipped, and AxisTexts then has fewer than three entries. The table crosses
        // two axes on purpose of display: the Y toggle takes the letter of Axis::Z and the Z
        // toggle that of Axis::Y.
        if (auto* toggle = window.findChild<QAbstractButton*>(name)) {
            installation.AxisTexts.push_back(new LockAxisText(
                *toggle, axis, view, [] { return static_cast<const MeasureController*>(MeasuringTools()); }));
        }
    }

    // A point of interest is made through the object tree, which then holds it.
    if (auto* group = window.findChild<QWidget*>("ContentMeasure");
        group != nullptr && group->layout() != nullptr) {
        // The group is the button's parent and destroys it with itself.
        auto* button = new QToolButton(group);
        button->setObjectName("CreatePointOfInterest");
        button->setText(QString::fromStdString(shell::Localize("Trees/ObjectTree/TXT_PointOfInterest")));
        button->setToolTip(
            QString::fromStdString(shell::Localize("Tools/PointOfInterest/TT_CreatePointOfInterest")));
        button->setToolButtonStyle(Qt::ToolButtonTextOnly);
        button->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
        group->layout()->addWidget(button);
        QObject::connect(button, &QToolButton::clicked, button, [] {
            if (auto* tree = core::InstanceLocator::Resolve<trees::TreeManager>()) {
                // The new object goes directly under the document root; without a tree manager the
                // click does nothing.
                tree->AddNewObject(tree->DocumentRoot(), trees::ObjectTypes::PointOfInterest);
            }
        });
        // Left at its default when the measuring group is absent or has no layout, so users of the
        // installation have to expect no button.
        installation.PointOfInterestButton = button;
    }
    return installation;
}

// Builds the mapping panel with its commands, its pin layer and the choice of a picture. Returns
// null and sets no command when there is no TwoDToThreeDController yet, so that service must be
// registered before this is called, and it must outlive the panel, which gets a reference to it.
TwoDToThreeDMappingPanel* InstallTwoDToThreeDMapping(QMainWindow& window, shell::CommandTable& commands,
                                                     engine::EngineView* view) {
    auto* controller = core::InstanceLocator::Resolve<TwoDToThreeDController>();
    if (controller == nullptr) {
        return nullptr;
    }
    using interaction::UIID;
    // The pins are optional: without their controller the two pin commands and the pin layer are
    // left out, and the panel is given null.
    auto* pins = core::InstanceLocator::Resolve<TwoDThreeDMappingMeasureController>();
    if (pins != nullptr) {
        commands.Set(UIID::CreateMapping2D3DPointMeasurement, [] {
            // Resolved again and not captured from above, so the command follows whichever
            // controller is registered when it runs.
            if (auto* points = core::InstanceLocator::Resolve<TwoDThreeDMappingMeasureController>()) {
                points->CreateMappingMeasurement();
            }
        });
        commands.Set(UIID::DeleteMapping2D3DPointMeasurement, [] {
            if (auto* points = core::InstanceLocator::Resolve<TwoDThreeDMappingMeasureController>()) {
                points->DeleteMappingMeasurement();
            }
        });
        if (view != nullptr) {
            // The model points of the pins, in their pair colours, over the 3D view.
            new MeasureLayer(*view, "MappingPinLayer", [] {
                // Looked up under its own type and then passed on as the base class, so this layer
                // draws the pins while the layer of InstallMeasuring draws the ordinary
                // measurements.
                return static_cast<MeasureController*>(
                    core::InstanceLocator::Resolve<TwoDThreeDMappingMeasureController>());
            });
        }
    }
    if (view != nullptr) {
        // Control and a drag move a mapped page laid into the model along its normal.
        new ProjectionShiftDrag(
            *view,
            [] {
                return static_cast<const TwoDToThreeDMapper*>(
                    core::InstanceLocator::Resolve<TwoDToThreeDMapper>());
            },
            [] { return MeasuringCamera(); });
    }
    // A successful store closes the view; a refused one leaves it open with the reason.
    commands.Set(UIID::Store2D3DProjectionConfig, [] {
        if (auto* mapping = core::InstanceLocator::Resolve<TwoDToThreeDController>()) {
            // The view is closed from the callback given to the store and not right after the
            // call, with the same arguments as Close2D3DPMapper. The callback holds the controller
            // as a plain pointer, so the controller must live until it has run.
            mapping->StoreProjectionConfig([mapping] { mapping->Toggle2DTo3DMapper(nullptr, true); });
        }
    });
    commands.Set(UIID::Refresh2D3DProjection, [] {
        if (auto* mapping = core::InstanceLocator::Resolve<TwoDToThreeDController>()) {
            mapping->RefreshCurrentEditedProjections();
        }
    });
    commands.Set(UIID::Close2D3DPMapper, [] {
        if (auto* mapping = core::InstanceLocator::Resolve<TwoDToThreeDController>()) {
            mapping->Toggle2DTo3DMapper(nullptr, true);
        }
    });
    auto* panel = new TwoDToThreeDMappingPanel(&window, *controller, commands, pins);
    window.addDockWidget(Qt::LeftDockWidgetArea, panel);
    panel->hide();
    // A new picture mapping asks which picture to map; a chosen JPEG file becomes a mapping before the
    // panel's closing answer is passed on, so that the object keeps it.
    controller->ShowPictureSelection = [controller](auto onClosed, auto onFileMapping) {
        shell::PictureProjectionSelectionHandler* selection =
            shell::PictureProjectionSelectionHandler::Show();
        // When the selection can't be shown the question is answered at once with no picture, so
        // the asker isn't left waiting.
        if (selection == nullptr) {
            onClosed(std::nullopt);
            return;
        }
        // Shared by the two callbacks below, which run after this function has returned; a local
        // variable would be gone by then.
        auto fileChosen = std::make_shared<bool>(false);
        // Runs when the file dialog ends with a file. It marks the file as chosen before the
        // mapping is made, so an OnClosed that arrives meanwhile keeps quiet and the closing
        // answer is given here instead.
        selection->OnFODClosed = [controller, life = controller->Lifetime(), fileChosen, onClosed,
                                  onFileMapping](const platform::RequestPath& file) {
            // The controller may have been destroyed while the dialog was open. `life` shows this
            // without touching the controller, and as the flag is still false then, OnClosed
            // passes its own answer on.
            if (life.expired()) {
                return;
            }
            *fileChosen = true;
            controller->AddPictureFileMapping(
                file, [onClosed, onFileMapping](TwoDToThreeDController::Entry* entry) {
                    // The order matters: the mapping is handed over first, and the empty closing
                    // answer follows, so that the object already has its mapping when it learns
                    // that the selection is closed.
                    onFileMapping(entry);
                    onClosed(std::nullopt);
                });
        };
        // Passes the answer on only when no file was chosen. A picked picture arrives here as
        // onClosed(picture); after a file the flag is true, and the answer is the
        // onClosed(std::nullopt) that follows the mapping.
        selection->OnClosed = [fileChosen,
                               onClosed](const std::optional<model::SerializationModel::Picture>& picture) {
            if (!*fileChosen) {
                onClosed(picture);
            }
        };
    };
    return panel;
}

// --- Animations -------------------------------------------------------------------------------------

AnimationPanelServices ProgramAnimationPanelServices() {
    // Used for both the editor and the player, so the two panels reach the same registered
    // animation manager and chooser.
    AnimationPanelServices services;
    services.Animations = Found<animation::AnimationPersistenceManager>();
    services.PointsOfInterest = Found<PointOfInterestController>();
    services.FileChooser = Found<shell::FileChooserManager>();
    services.ColorPickers = Found<shell::ColorPickerManager>();
    services.GuiState = CurrentGuiState;
    return services;
}

AnimationEditorPanel* InstallAnimationEditor(QMainWindow& window, shell::CommandTable& commands) {
    auto* panel = new AnimationEditorPanel(&window, ProgramAnimationPanelServices());
    window.addDockWidget(Qt::BottomDockWidgetArea, panel);
    panel->hide();
    // The command table may outlive the panel. A QPointer turns null when the panel is destroyed,
    // and the handler then does nothing.
    const QPointer<AnimationEditorPanel> guarded(panel);
    commands.Set(interaction::UIID::CreateAnimation, [guarded] {
        if (!guarded.isNull()) {
            guarded->OpenLoadedModel();
        }
    });
    return panel;
}

// Docks the hidden player and sets the commands that load and save animation files. Loading goes
// to the player; saving prefers an animation that is open in the editor.
AnimationPlayerPanel* InstallAnimationPlayer(QMainWindow& window, shell::CommandTable& commands) {
    const AnimationPanelServices services = ProgramAnimationPanelServices();
    auto* panel = new AnimationPlayerPanel(&window, services, commands);
    window.addDockWidget(Qt::BottomDockWidgetArea, panel);
    panel->hide();
    using interaction::UIID;
    const QPointer<AnimationPlayerPanel> guarded(panel);
    commands.Set(UIID::LoadAnimationFile, [guarded, chooserOf = services.FileChooser] {
        shell::FileChooserManager* chooser = chooserOf();
        // The order counts: BindLoadedModel acts on the panel, so it comes last and runs only when
        // there is a chooser to show and the panel still exists.
        if (chooser == nullptr || guarded.isNull() || !guarded->BindLoadedModel()) {
            return;
        }
        // Two callbacks for two routes: a path given as a string is loaded with LoadFile, and a
        // file arriving as a RequestPath with LoadUpload. The wrapper types tell the chooser which
        // callback is which.
        chooser->ShowWithClientRoute(
            shell::OpenSaveEnum::Open, AnimationFileExtension(),
            shell::FileChooserManager::StringCallback([guarded](const std::string& path) {
                // Checked again, because the panel can be destroyed while the chooser is open.
                if (!guarded.isNull()) {
                    guarded->LoadFile(path);
                }
            }),
            shell::FileChooserManager::PathCallback([guarded](platform::RequestPath upload) {
                if (!guarded.isNull()) {
                    guarded->LoadUpload(upload);
                }
            }));
    });
    // The save handler also needs the window, for the editor and the status bar, and guards it in
    // the same way as the panel.
    const QPointer<QMainWindow> frame(&window);
    // Tries the editor first, then the player, and if neither has an animation says so in the
    // status bar.
    commands.Set(UIID::SaveAnimationFile, [guarded, frame, chooserOf = services.FileChooser] {
        shell::FileChooserManager* chooser = chooserOf();
        if (chooser == nullptr || guarded.isNull() || frame.isNull()) {
            return;
        }
        // The animation the editor edits is saved as its own Save does.
        auto* editor = dynamic_cast<AnimationEditorPanel*>(frame->findChild<QDockWidget*>("AnimationEditor"));
        // The editor is searched for by name at each save, so it may be installed after the player
        // or not at all. The cast gives null for a missing dock as well as for one of another
        // type, and the player's animation is then used.
        if (editor != nullptr && editor->Controller() != nullptr) {
            editor->AskSaveFile();
            return;
        }
        // Having a controller is not enough, it must also hold an animation; otherwise no chooser
        // opens and the notice stays for 10000 ms, ten seconds.
        if (guarded->Controller() == nullptr || !guarded->Controller()->HasAnimation()) {
            frame->statusBar()->showMessage(
                QString::fromStdString(shell::ScriptLocalization::Animation_Editor::TXT_NothingToSave()),
                10000);
            return;
        }
        // Mirrors the loading: a string path is written with SaveFile, a RequestPath is served
        // with SendFile.
        chooser->ShowWithClientRoute(
            shell::OpenSaveEnum::Save, AnimationFileExtension(),
            shell::FileChooserManager::StringCallback([guarded](const std::string& path) {
                if (!guarded.isNull()) {
                    guarded->SaveFile(path);
                }
            }),
            shell::FileChooserManager::PathCallback([guarded](platform::RequestPath target) {
                if (!guarded.isNull()) {
                    guarded->SendFile(target);
                }
            }));
    });
    return panel;
}

// --- Projection spheres and site cameras ------------------------------------------------------------

namespace projectionsphere {

UiHandler* InstallProjectionSpherePanel(QMainWindow& window) {
    auto* panel = new UiHandler(&window, Found<ProjectionSphereController>());
    window.addDockWidget(Qt::RightDockWidgetArea, panel);
    // Starts shown or hidden as the GUI state says at this moment, unlike the docks above, which
    // start hidden.
    panel->setVisible(core::GuiStateHandler::Is(core::ConfigKey::ProjectionSphereShowUi));
    return panel;
}

}  // namespace projectionsphere

namespace zuviveroruziz {

// Docks the panel on the right with lookups for the site cameras, the projection spheres and the
// calendar. This UiHandler is a different class from the one in projectionsphere; the namespaces
// keep the two apart.
UiHandler* InstallZuviverOruzizPanel(QMainWindow& window) {
    UiHandlerServices services;
    services.SiteCameras = Found<Controller>();
    services.Spheres = Found<ProjectionSphereController>();
    services.Calendar = Found<shell::CalendarManager>();
    auto* panel = new UiHandler(&window, std::move(services));
    window.addDockWidget(Qt::RightDockWidgetArea, panel);
    // Called once the panel is docked and its services are set; no visibility is set here
    // directly.
    panel->UpdateUiState();
    return panel;
}

}  // namespace zuviveroruziz

// --- Isolation plans --------------------------------------------------------------------------------

void InstallIsolationPlanUnlockAtQuit() {
    // A static local is initialised once, so calling this function again adds no second
    // subscription. The lambda is a coroutine and captures nothing, which matters: captures would
    // belong to the lambda object and not to the running routine.
    static const int token =
        shell::CloseMessageManager::SubscribeBeforeApplicationQuit([]() -> core::Routine {
            // Asked for at quit and not at installation, so the manager of that moment is used;
            // without one the routine ends without yielding anything.
            if (auto* plans = core::InstanceLocator::Resolve<IsolationPlanManager>()) {
                core::Routine unlock = plans->OnBeforeApplicationQuit();
                // Hands the manager's own routine to whoever runs this one, so that the unlocking
                // can be carried out as a step of quitting.
                co_yield std::move(unlock);
            }
        });
    // The token is not needed again; the cast keeps the compiler from warning about an unused
    // variable.
    static_cast<void>(token);
}

}  // namespace qzr::tools
