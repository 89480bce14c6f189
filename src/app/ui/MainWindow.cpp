#include "app/ui/MainWindow.h"

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QDockWidget>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMessageBox>
#include <QOpenGLContext>
#include <QPointer>
#include <QScreen>
#include <QSocketNotifier>
#include <QStackedWidget>
#include <QStandardPaths>
#include <QSurfaceFormat>
#include <QTimer>
#include <sstream>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <functional>
#include <memory>
#include <string_view>
#include <utility>
#include <vector>

#include "annotations/comments/AutomaticLabelingController.h"
#include "annotations/comments/CommentManager.h"
#include "annotations/comments/CommentObject.h"
#include "annotations/ui/AttributeCommentDrop.h"
#include "annotations/ui/CommentsPanel.h"
#include "annotations/ui/IsolationPointCommands.h"
#include "annotations/ui/MarkupPanel.h"
#include "annotations/ui/SheetSketchPanel.h"
#include "api/ApiInstaller.h"
#include "api/ViewerServices.h"
#include "api/controller/IViewerCommands.h"
#include "api/links/MobileDeeplinkHandler.h"
#include "api/ui/CameraSource.h"
#include "api/ui/DeviceCameraController.h"
#include "api/ui/QrGeneratorPanelController.h"
#include "api/ui/QrTabButtonController.h"
#include "app/ApiModelServicesInstaller.h"
#include "app/OnDemandFrameRenderer.h"
#include "app/ResetController.h"
#include "app/Setup.h"
#include "app/StartScene.h"
#include "app/ui/CommentMarkerLabels.h"
#include "app/ui/HierarchyDock.h"
#include "app/ui/ObjectTreeDock.h"
#include "app/ui/PidTabBarInstaller.h"
#include "app/ui/ProgramAnimationScene.h"
#include "app/ui/QtClipboard.h"
#include "app/ui/SketchModelMeshes.h"
#include "app/ui/ThreeDViewTabs.h"
#include "app/ui/WindowServicesInstaller.h"
#include "attributes/customattributes/CustomAttributeController.h"
#include "attributes/keys_and_sets/AttributeKeyRepository.h"
#include "attributes/ui/AttributesDocks.h"
#include "attributes/ui/AttributesPanel.h"
#include "attributes/ui/AttributesUiInstaller.h"
#include "attributes/ui/CustomAttributesPanel.h"
#include "attributes/ui/SearchPanelController.h"
#include "attributes/ui/SearchPanelDock.h"
#include "attributes/ui/SearchTerms.h"
#include "core/jobs/ExecutionController.h"
#include "core/logging/IDebugLogger.h"
#include "core/services/DeviceSpecificSettingsController.h"
#include "core/services/Globals.h"
#include "core/services/InitializationObserver.h"
#include "core/services/InstanceLocator.h"
#include "core/state/GuiStateHandler.h"
#include "core/text/Format.h"
#include "engine/Application.h"
#include "engine/IFrameRenderer.h"
#include "engine/render/SceneRenderer.h"
#include "engine/scene/Ref.h"
#include "engine/ui/EngineView.h"
#include "interaction/camera/MainCameraController.h"
#include "interaction/input/UiIds.h"
#include "interaction/ui/WalkJoystick.h"
#include "model/elements/MasterElementStorage.h"
#include "model/files/ModelFilePathProvider.h"
#include "model/projects/RecentProjectManager.h"
#include "model/render/RenderController.h"
#include "output/export/ObjectImporterAndExporter.h"
#include "output/ui/DrawingExportInstaller.h"
#include "output/ui/ObjectFileInstaller.h"
#include "output/ui/ReportCommandsInstaller.h"
#include "output/ui/ReportTabInstaller.h"
#include "output/ui/TwoSidedISOInstaller.h"
#include "output/ui/WorkcardInstaller.h"
#include "packages/ui/PackagesUiInstaller.h"
#include "pid/ui/DocumentViewerTabs.h"
#include "pid/ui/OpenPairedPid.h"
#include "pid/ui/PdfExportDialog.h"
#include "pid/ui/PdfLoadingIndicator.h"
#include "pid/ui/PdfViewerCommands.h"
#include "pid/ui/SheetAttributesDock.h"
#include "pid/ui/SheetCustomAttributesDock.h"
#include "pid/ui/SheetLabelAttributes.h"
#include "pid/ui/SheetSearchBar.h"
#include "pid/ui/SheetSelectionCount.h"
#include "pid/ui/SheetSvgExportCommand.h"
#include "pid/ui/SketchItemPropertiesView.h"
#include "pid/ui/TextMarkerListeners.h"
#include "platform/access/IFileDownloader.h"
#include "platform/access/IMessageBoxService.h"
#include "platform/access/IStatusBar.h"
#include "platform/access/RequestPath.h"
#include "platform/auth/RedirectChannel.h"
#include "platform/settings/StoredSettings.h"
#include "qzr/Version.h"
#include "remote/streaming/RemoteInput.h"
#include "remote/streaming/RenderStreamingManager.h"
#include "remote/ui/BrowserClientFileIO.h"
#include "remote/ui/DocumentLinkHandler.h"
#include "remote/ui/DocumentLinkInstaller.h"
#include "remote/ui/PanelController.h"
#include "remote/ui/RemoteTextInput.h"
#include "remote/ui/WorkflowPanelInstaller.h"
#include "remote/ui/WorkflowPanelServices.h"
#include "shared/containers/SerializationContainer.h"
#include "shell/CommandTable.h"
#include "shell/Statusbar.h"
#include "shell/Texts.h"
#include "shell/localization/ScriptLocalization.h"
#include "shell/ui/CloseMessageManager.h"
#include "shell/ui/DockTitleBar.h"
#include "shell/ui/LoadDocumentProxy.h"
#include "shell/ui/MenuItems.h"
#include "shell/ui/ModelSelector.h"
#include "shell/ui/Shell.h"
#include "shell/ui/StartScreen.h"
#include "shell/ui/TermBinding.h"
#include "shell/ui/ViewOverlays.h"
#include "shell/ui/WidgetComponent.h"
#include "sketches/factories/SketchItemFactory.h"
#include "sketches/files/SketchPersistenceManager.h"
#include "sketches/importing/CustomObjects.h"
#include "sketches/importing/ObjImporter.h"
#include "sketches/ui/SketchTabController.h"
#include "sketches/ui/SketchViewsController.h"
#include "sketches/ui/SketchViewsInstaller.h"
#include "tools/plans/IsolationPlanManager.h"
#include "tools/poi/PointsOfInterest.h"
#include "tools/sitecameras/Controller.h"
#include "tools/sitecameras/ZuviverOruziz.h"
#include "tools/ui/AnimationEditorPanel.h"
#include "tools/ui/AnimationPlayerPanel.h"
#include "tools/ui/AnimationTreeViews.h"
#include "tools/ui/CenterOfGravityLayer.h"
#include "tools/ui/IsolationPlanDialog.h"
#include "tools/ui/IsolationPlanQuit.h"
#include "tools/ui/MeasureLayer.h"
#include "tools/ui/PrintingController.h"
#include "tools/ui/ProjectionSpherePanel.h"
#include "tools/ui/SprayingPanel.h"
#include "tools/ui/TwoDToThreeDMappingPanel.h"
#include "tools/ui/VrWindow.h"
#include "tools/ui/ZuviverOruzizUiHandler.h"
#include "trees/TreeManager.h"
#include "trees/ui/AttributeListEditors.h"
#include "trees/ui/ProjectCommands.h"

namespace qzr::app {

namespace {

// A panel's title in the user's language, following a change of it. A dock's tab takes "&" for a
// mnemonic: the "&" of "P&ID" is doubled to be shown, and the panel's own title bar shows it once.
void BindDockTitle(QDockWidget* dock, const char* term) {
    if (dynamic_cast<shell::DockTitleBar*>(dock->titleBarWidget()) == nullptr) {
        shell::DockTitleBar::Install(*dock);
    }
    shell::BindTerms(dock, [dock, term] {
        dock->setWindowTitle(
            QString::fromStdString(shell::Localize(term)).replace(QLatin1Char('&'), QStringLiteral("&&")));
    });
}

// Set by "Open another model" until a quit of another kind replaces it.
bool g_restartToStartScreen = false;

// The least window that still shows the tab strip, a useful 3D view and the status bar.
constexpr int kLeastWidth = 640;
constexpr int kLeastHeight = 400;

// The window's frames draw only when the 3D view has a new picture to make.
OnDemandFrameRenderer& WindowFrames() {
    static OnDemandFrameRenderer frames(engine::SceneRenderer::Install());
    return frames;
}

}  // namespace

MainWindow::MainWindow(const StartScene& scene, QWidget* parent)
    : QMainWindow(parent),
      _services(InstallWindowServices(scene)),
      _pidWindow(pid::InstallPidWindowServices()),
      _commands(*scene.Commands),
      _view(new engine::EngineView(this)),
      _pages(new QStackedWidget(this)) {
    interaction::Selection& selection = *scene.Selection;
    interaction::MainCameraController* camera = scene.MainCamera;
    // The frames step the run's executor, which outlives the window; work it gets from other threads (a
    // transfer's news) brings the next frame at once.
    _view->setExecutor([executor = scene.Executor] { return executor; });
    // One name: the desktop adds the application's display name to every title that lacks it.
    setWindowTitle("QZR Viewer");
    // Without a package on the command line the start screen comes first; the 3D view keeps running
    // behind it, so the checks it starts are stepped frame by frame.
    const shell::ShellWidgets shellWidgets =
        shell::CreateShell(_view, _pages, camera, &selection, _commands,
                           shell::ShellRun{scene.Quality, [executor = scene.Executor] { return executor; }});
    _pages->addWidget(shellWidgets.Root);
    _quit = shellWidgets.Quit;
    _startScreenServices = shellWidgets.StartScreen;
    if (core::Globals::LoadedProjectPath.empty()) {
        _pages->setCurrentWidget(AddStartScreen());
    }
    setCentralWidget(_pages);
    // The search panel docks beside the view, hidden until asked for.
    _search = attributes::InstallSearchPanel(*this, attributes::OpenModelSearchPanelServices());
    addDockWidget(Qt::RightDockWidgetArea, &_search->Dock());
    // The attributes of the selection beside the view, the sheets' attributes in a tab of the same place,
    // and the 3D custom attributes panel, hidden until asked for. They ask for files through the shell's
    // chooser and take their titles in the user's language.
    attributes::AttributesDockServices docks;
    docks.ChooseFile = trees::AskWithSuggestedName;
    docks.ChooseFileOrClient = trees::AskForFile;
    docks.MainCamera = camera;
    docks.Fitting = scene.Fitting;
    docks.BindTitle = [](QDockWidget& dock, const char* term) { BindDockTitle(&dock, term); };
    _attributes = attributes::InstallAttributesPanels(*this, *_view, selection, docks, _commands);
    addDockWidget(Qt::RightDockWidgetArea, &_attributes->Dock());
    resizeDocks({&_attributes->Dock()}, {300}, Qt::Horizontal);
    _sheetAttributes = pid::InstallSheetAttributesPanel(*this, *_view, selection, docks, _pidWindow.Viewer);
    tabifyDockWidget(&_attributes->Dock(), &_sheetAttributes->Dock());
    _attributes->Dock().raise();
    // An attribute row let go over the 3D view becomes a comment.
    annotations::AcceptAttributeDrops(*_view, annotations::RegisteredAttributeCommentServices());
    addDockWidget(Qt::RightDockWidgetArea, &_attributes->CustomDock());
    // The custom attributes of the P&ID sheets, opened from the sheets' side menu.
    _sheetCustomAttributes = pid::InstallSheetCustomAttributesPanel(*this, _commands);
    addDockWidget(Qt::RightDockWidgetArea, &_sheetCustomAttributes->Dock());
    annotations::InstallCommentsPanel(*this, *_view, _commands);
    annotations::InstallIsolationPointCommands(_commands, this);
    annotations::InstallMarkupPanel(*this, *_view, _commands);
    tools::InstallMeasuring(*this, *_view, _commands);
    // The mapping view of the 2D-to-3D mappings, opened by the mapping objects of the tree.
    tools::InstallTwoDToThreeDMapping(*this, _commands, _view);
    // The animation player, opened by the menu's animation file commands.
    tools::InstallAnimationPlayer(*this, _commands);
    // The panel of the entered projection sphere, shown while one is entered.
    tools::projectionsphere::InstallProjectionSpherePanel(*this);
    tools::zuviveroruziz::InstallZuviverOruzizPanel(*this);
    // The animation editor, opened by the menu's "Create animation"; the animations play on the points of
    // interest, the open sketches' items and the animated camera.
    tools::InstallAnimationEditor(*this, _commands);
    InstallAnimationScene(
        camera, selection,
        {_services.SketchViews,
         _services.Package.Service(&Setup::Tools, &tools::ToolsInstallation::PointsOfInterest),
         _services.Package.Service(&Setup::Tools, &tools::ToolsInstallation::Animations)});
    // The tree's animations open the player and the editor.
    tools::InstallAnimationTreeViews(*this);
    // Walk mode's joystick over the view while a press or touch steers.
    interaction::InstallWalkJoystick(*_view, camera);
    // While VR is on the view alone shows the stereo pair.
    if (scene.Vr != nullptr) {
        tools::InstallVrWindow(*this, *_view, *scene.Vr, camera);
    }
    // The centre-of-gravity mode: its cones in the scene, their labels as 3D comment labels, and its report.
    tools::InstallCenterOfGravity(
        *_view, scene.Fitting,
        new CommentMarkerLabels(_view, camera,
                                _services.Package.Service(&Setup::Core, &core::CoreInstallation::Messages)),
        _commands, _services.Package.Service(&Setup::Core, &core::CoreInstallation::Executor));
    tools::InstallIsolationPlanUnlockAtQuit();
    // The Tools menu's "Isolation plan": open or create a plan of the plan server.
    tools::InstallIsolationPlanDialog(
        *this, _services.Package.Service(&Setup::Tools, &tools::ToolsInstallation::IsolationPlans),
        _commands);
    // The spray panel, shown while the spray mode is on.
    tools::InstallSprayingPanel(*this);
    // The editors of the tree levels, the priority attributes and the sheets' label attributes.
    _attributeListEditors = trees::InstallAttributeListEditors(
        *this, _commands,
        _services.Package.Service(&Setup::Settings, &shell::settings::SettingsInstallation::Targets));
    // The menu's export of objects (OBJ, DGN) and import of OBJ objects.
    _objectFileCommands = output::ui::InstallObjectFileCommands(*this, scene.Selection, _commands);
    pid::InstallSheetLabelAttributes(_commands, _attributeListEditors->Editors(),
                                     _services.Package.Service(&Setup::Pid, &pid::PidInstallation::Labels));
    pid::InstallPdfExportDialog(this, _pidWindow, _commands);
    // The P&ID menu's "Export SVG": the current sheet with its sketch items.
    pid::InstallSheetSvgExport(_pidWindow, _commands);
    InstallPidTabBar();
    // The menu's P&ID elements count the selection of the current sheet.
    _sheetSelectionCount = pid::InstallSheetSelectionCount(_pidWindow.Viewer);
    // The PDF menu's commands and the help documents in the program's own PDF viewer.
    _pdfCommands = pid::InstallPdfViewerCommands(_pidWindow, _commands);
    // The side menu's "Create report": the report definition selection and the report attribute editor.
    _reportCommands = output::InstallReportCommands(this, _commands);
    // The PDF views' turning indicator over the 3D view while a page is drawn.
    _pdfLoadingIndicator = pid::InstallPdfLoadingIndicator(*_view);
    // The text marker buttons show the current sheet's draw mode and highlighting.
    pid::InstallTextMarkerListeners(*this, *_view, _pidWindow);
    // Text, JSON and picture documents in tabs of their own, over the view.
    _documentTabs = pid::InstallDocumentViewerTabs(*_view);
    // Documents linked to tickets: PDFs, texts, pictures and sketch containers open in the viewer.
    _documentLinks = remote::ui::InstallDocumentLinkHandler(
        *this, _services.Package.Service(&Setup::Pid, &pid::PidInstallation::SketchFiles));
    // A linked 3D sketch container opens as a new sketch of the model (read within the container limits).
    _documentLinks->LoadSketch = [sketchViews = _services.SketchViews](const std::string& name,
                                                                       std::vector<std::uint8_t> bytes) {
        auto* sketches = sketchViews();
        std::string failure;
        if (sketches == nullptr || sketches->Persistence() == nullptr) {
            failure = "The sketch " + name + " cannot be opened before a model is";
        } else {
            try {
                if (sketches->Persistence()->LoadSketch(shared::SerializationContainer::Parse(bytes),
                                                        nullptr) == nullptr) {
                    failure = "Load sketch failed: " + name;
                }
            } catch (const std::exception& error) {
                failure = "The sketch " + name + " cannot be read: " + error.what();
            }
        }
        if (!failure.empty()) {
            core::Logger().LogError(failure);
            shell::Statusbar::Register(failure, std::nullopt, 5.0, true);
        }
    };
    // The tree's new drawings open their export window; drawings show in tabs on which markups open.
    _drawingExport = output::InstallDrawingExport(*this);
    // Generated reports, each in a tab of its own, over the view.
    _reportTabs = output::InstallReportTab(*_view, &selection, scene.Fitting);
    // The two-sided isometric sheets of the tools menu.
    _twoSidedIso = output::InstallTwoSidedISO(
        camera, &selection, scene.Fitting, _commands,
        {[open = _services.Package] {
             if (const Setup* setup = open.Current(); setup != nullptr && setup->Annotations().Labels) {
                 setup->Annotations().Labels->ClearCreatedLabels();
             }
         },
         [open = _services.Package](
             const std::optional<std::vector<model::elements::ElementIdentifier>>& objects) {
             if (const Setup* setup = open.Current(); setup != nullptr && setup->Annotations().Labels) {
                 setup->Annotations().Labels->SetSceneObjectFilterList(objects);
             }
         }});
    // The package's work cards in a dock beside the view, offered by the menu once they are read.
    _workcards = output::InstallWorkcardPanel(*this, scene.Fitting, _commands);
    // The workflow panel in a dock, switched by the menu's "Workflow" command.
    // It reads the open package's tree, projects, folders, downloads and GUI state; the tree panel, the
    // configured server, the status bar and the linked-document handler register themselves for the run.
    remote::ui::WorkflowPanelServices workflow = remote::ui::RegisteredWorkflowPanelServices();
    workflow.Tree = _services.Package.Service(&Setup::Trees, &trees::TreesInstallation::Trees);
    workflow.Projects = _services.Package.Service(&Setup::Trees, &trees::TreesInstallation::Projects);
    workflow.ModelPaths = _services.Package.Service(&Setup::Model, &model::ModelInstallation::Paths);
    workflow.Downloaders = _services.Package.Service(&Setup::Model, &model::ModelInstallation::Downloaders);
    workflow.GuiState = _services.Package.Service(&Setup::Core, &core::CoreInstallation::GuiState);
    workflow.MessageBoxes = _services.MessageBoxes;
    _workflow = remote::ui::InstallWorkflowPanel(*this, std::move(workflow));
    trees::InstallProjectCommands(this);
    shell::InstallViewOverlays(*this, *_view, scene.Stats);
    trees::InstallSaveViewCommand(this);
    tools::InstallPrinting(*_view, camera, _commands,
                           _services.Package.Service(&Setup::Core, &core::CoreInstallation::Executor));
    // The 3D sketches, each in a tab of its own, opened from the side menu. Model objects made into a
    // sketch item bring their meshes through the object export, and the older converted records their OBJ
    // text.
    sketches::InstallSketchViews(
        *_view, camera,
        [open = _services.Package] {
            const Setup* setup = open.Current();
            return setup != nullptr ? setup->SketchItemRendering() : sketches::items::SketchRenderServices{};
        },
        selection, *scene.Kinds, _commands, scene.Fitting, ModelMeshesFromExport(_services.Package),
        ModelObjTextFromExport(_services.Package));
    // The sketch panel beside the view while a sketch tab is in front: create toggles, edit modes and the
    // package's catalogue of items and symbols.
    sketches::InstallSketchPanel(*this, *_view, [open = _services.Package] {
        const Setup* setup = open.Current();
        return setup != nullptr && setup->State() == Setup::LoadState::Loaded ? setup->ModelPaths() : nullptr;
    });
    // The model hierarchy beside the 3D view.
    AddHierarchyDock(*this, *_view, selection, _services.Package, _pidWindow.Documents);
    // The user object tree beside it.
    AddObjectTreeDock(*this, *_view, _services.Package, _commands);
    // The packages panel, opened from the side menu.
    // The packages evaluate the open package's objects and highlight in its background; the volumes' box
    // and the window's boxes and file chooser register themselves.
    packages::PackagesPanelServices packagesPanel = packages::PanelServices();
    packagesPanel.Executor = _services.Package.Service(&Setup::Core, &core::CoreInstallation::Executor);
    packagesPanel.Elements = _services.Package.Service(&Setup::Pid, &pid::PidInstallation::MasterElements);
    packagesPanel.Keys =
        _services.Package.Service(&Setup::Attributes, &attributes::AttributeInstallation::Keys);
    packagesPanel.Background = OpenPackageBackground(_services.Package);
    packages::AddPackagesDock(*this, selection, std::move(packagesPanel), _commands, *scene.Kinds);
    // The panels that other libraries make take their titles in the user's language as well.
    for (const auto& [name, term] :
         {std::pair{"SearchDock", "RightMenu/Search/TXT_InputPlaceholder"},
          std::pair{"CommentsDock", "RightMenu/Comment/TXT_Comments"},
          std::pair{"MarkupDock", "Markup/TXT_Header"},
          std::pair{"ObjectTreeDock", "Trees/ObjectTree/TXT_Title"},
          std::pair{"PackagesDock", "RightMenu/Package/TXT_Packages"},
          std::pair{"SheetCustomAttributesDock", "App/AttributesPanel/TXT_SheetCustomAttributes"}}) {
        if (auto* dock = findChild<QDockWidget*>(name, Qt::FindDirectChildrenOnly)) {
            BindDockTitle(dock, term);
        }
    }
    // The panels on the right are docks beside the 3D view, never over it: the view cube and the minimap
    // keep to the view's own top right corner.
    core::InitializationObserver::Observe<core::GuiStateHandler>(
        [](core::GuiStateHandler* store) { store->Set(core::ConfigKey::RightMenuAnchorX, 0.0F); });
    // The renderer draws only when asked to; the window composes and swaps only what it drew.
    WindowFrames().OnOwnPicture = [view = _view] { view->RequestPresent(); };
    engine::Application::setRenderer(&WindowFrames());
    _view->setPresentOnRequest(true);
    _pictureToken = model::render::RenderController::OnRequiredFrameRendered().Subscribe(
        [view = _view] { view->RequestPresent(); });
    connect(_view, &engine::EngineView::frameFinished, this, &MainWindow::FollowStartUp);
    // The text search of the shown sheet, over the view's corner.
    _sheetSearch = new pid::SheetSearchBar(_view, _pidWindow);
    connect(_view, &engine::EngineView::frameFinished, _sheetSearch, &pid::SheetSearchBar::Refresh);
    // The properties of the selected sketch item, over the view's lower left corner.
    _sketchProperties = new pid::SketchItemPropertiesView(_view, _pidWindow);
    connect(_view, &engine::EngineView::frameFinished, _sketchProperties,
            &pid::SketchItemPropertiesView::Refresh);
    // The desktop's quit shortcut takes the same road as closing the window.
    auto* quit = new QAction(this);
    quit->setObjectName("QuitAction");
    quit->setShortcut(QKeySequence::Quit);
    quit->setShortcutContext(Qt::WindowShortcut);
    connect(quit, &QAction::triggered, this, [this] {
        g_restartToStartScreen = false;
        close();
    });
    addAction(quit);
    auto* another = new QAction(this);
    another->setObjectName("OpenAnotherModelAction");
    another->setShortcut(QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_O));
    another->setShortcutContext(Qt::WindowShortcut);
    connect(another, &QAction::triggered, this, &MainWindow::OpenAnotherModel);
    addAction(another);
    _commands.Set(interaction::UIID::OpenAnotherModel, [this] { OpenAnotherModel(); });
}

void MainWindow::OpenAnotherModel() {
    if (startScreen() != nullptr) {
        return;  // the start screen is already there
    }
    g_restartToStartScreen = true;
    close();
}

void MainWindow::ForceQuit() {
    if (shell::CloseMessageManager* quit = _quit.Get()) {
        quit->ForceCloseApplication();
    } else {
        shell::CloseMessageManager::QuitWithoutShell();
    }
}

bool StartScreenRestartRequested() {
    return g_restartToStartScreen;
}

MainWindow::~MainWindow() {
    _sheetAttributes.reset();
    _commands.Remove(interaction::UIID::OpenAnotherModel);
    _attributes.reset();
    _sheetCustomAttributes.reset();
    _attributeListEditors.reset();
    _objectFileCommands.reset();
    _sheetSelectionCount.reset();
    _pdfCommands.reset();
    _reportCommands.reset();
    _pdfLoadingIndicator.reset();
    _workcards.reset();
    pid::UninstallSheetLabelAttributes(_commands);
    model::render::RenderController::OnRequiredFrameRendered().Unsubscribe(_pictureToken);
    WindowFrames().OnOwnPicture = nullptr;
    engine::SceneRenderer::Install();
}

StartScreen* MainWindow::AddStartScreen() {
    auto* start = new StartScreen(
        [pages = _pages](const std::string& url) {
            if (!OpenModel(url)) {
                return false;
            }
            pages->setCurrentIndex(0);
            return true;
        },
        _services.Requests, _startScreenServices, _pages);
    _pages->addWidget(start);
    return start;
}

attributes::SearchPanelController* MainWindow::searchPanel() const {
    return &_search->Panel();
}

void MainWindow::ShowSearchPanel() {
    _search->Show();
}

void MainWindow::ShowSheetCustomAttributesPanel() {
    _sheetCustomAttributes->Show();
}

attributes::CustomAttributesPanel* MainWindow::sheetCustomAttributesPanel() const {
    return &_sheetCustomAttributes->Panel();
}

attributes::AttributesPanel* MainWindow::attributesPanel() const {
    return &_attributes->Panel();
}

attributes::AttributesPanel* MainWindow::sheetAttributesPanel() const {
    return &_sheetAttributes->Panel();
}

attributes::CustomAttributesPanel* MainWindow::customAttributesPanel() const {
    return &_attributes->CustomPanel();
}

void MainWindow::ShowCustomAttributesPanel() {
    _attributes->ShowCustom();
}

void MainWindow::SetAttributesPanelVisible(bool visible) {
    // The sheets' attributes share the place of the 3D attributes.
    _attributes->Dock().setVisible(visible);
    _sheetAttributes->Dock().setVisible(visible);
    if (visible) {
        _attributes->Dock().raise();
    }
}

bool MainWindow::AttributesPanelVisible() const {
    return _attributes->Dock().isVisible();
}

void MainWindow::FollowStartUp() {
    const Setup* setup = _services.Package.Current();
    if (setup == nullptr) {
        return;
    }
    // The hits of the package before are no hits of this one.
    if (setup != _searchedSetup) {
        if (_searchedSetup != nullptr) {
            _search->Panel().ClearResult();
        }
        _searchedSetup = setup;
    }
    if (setup->State() == Setup::LoadState::Failed) {
        // A package that did not open leaves the window empty: the start screen offers another.
        if (!_failureOffered && setup->FailedWithoutTrace()) {
            _failureOffered = true;
            StartScreen* start = findChild<StartScreen*>("StartScreen");
            if (start == nullptr) {
                start = AddStartScreen();
            }
            start->ShowOpenFailure(core::Format(shell::ScriptLocalization::App_Setup::TXT_CannotOpenPackage(),
                                                setup->Failure()));
            _pages->setCurrentWidget(start);
        }
        return;
    }
    _failureOffered = false;
    if (setup->State() == Setup::LoadState::Loaded) {
        // The jump from a sheet element to its counterpart on another sheet, and the sketch group of the
        // sheet menu: both live in the open model's scene.
        if (!_pairs) {
            _pairs = pid::InstallOpenPairedPid(_pidWindow, _commands);
        }
        if (!_pdfPages) {
            _pdfPages = pid::InstallPdfPageWidgets(*this, _pidWindow);
        }
        if (!_sketchPanel) {
            _sketchPanel = annotations::InstallSheetSketchPanel(*this, _commands);
        }
    }
    if (_titleNamesPackage || setup->State() != Setup::LoadState::Loaded) {
        return;
    }
    _titleNamesPackage = true;
    setWindowTitle(QString::fromStdString(PackageDisplayName(setup->ModelPath())) + " \u2014 QZR Viewer");
    // A package opened from the command line joins the recent projects as one opened from the start
    // screen does.
    try {
        model::projects::RecentProjectManager::Instance().AddProject(setup->ModelUrl());
    } catch (const std::exception& error) {
        core::Logger().LogError(std::string("Storing the recent projects failed: ") + error.what());
    }
}

void MainWindow::ResizeToFit(int width, int height) {
    QSize size(width, height);
    QSize least(kLeastWidth, kLeastHeight);
    if (const QScreen* display = screen()) {
        const QRect available = display->availableGeometry();
        size = size.boundedTo(available.size());
        least = least.boundedTo(available.size());
        if (!available.contains(QRect(geometry().topLeft(), size))) {
            move(available.topLeft());
        }
    }
    setMinimumSize(least);
    resize(size.expandedTo(least));
}

StartScreen* MainWindow::startScreen() const {
    return qobject_cast<StartScreen*>(_pages->currentWidget());
}

remote::ui::PanelController* MainWindow::workflowPanel() const {
    return _workflow != nullptr ? &_workflow->Panel() : nullptr;
}

void MainWindow::keyPressEvent(QKeyEvent* event) {
    if (startScreen() == nullptr && _view->inputProvider().HandleEvent(*_view, *event)) {
        return;
    }
    QMainWindow::keyPressEvent(event);
}

void MainWindow::keyReleaseEvent(QKeyEvent* event) {
    if (startScreen() == nullptr && _view->inputProvider().HandleEvent(*_view, *event)) {
        return;
    }
    QMainWindow::keyReleaseEvent(event);
}

void MainWindow::closeEvent(QCloseEvent* event) {
    if (event->spontaneous()) {
        g_restartToStartScreen = false;  // the window's own close button quits
    }
    // Before a model opens nothing can be unsaved: the start screen closes at once.
    if (startScreen() != nullptr || shell::ShellAllowsQuit(_quit.Get(), g_restartToStartScreen)) {
        event->accept();
    } else {
        event->ignore();
    }
}

}  // namespace qzr::app
