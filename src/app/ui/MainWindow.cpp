#include "app/ui/MainWindow.h"

#include <sstream>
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
#include "app/ResetController.h"
#include "app/Setup.h"
#include "core/services/InitializationObserver.h"
#include "remote/streaming/RemoteInput.h"
#include "remote/streaming/RenderStreamingManager.h"
#include "app/StartScene.h"
#include "app/ui/CommentMarkerLabels.h"
#include "app/ui/HierarchyDock.h"
#include "app/ui/ObjectTreeDock.h"
#include "app/ui/ProgramAnimationScene.h"
#include "app/ui/QtClipboard.h"
#include "app/ui/ThreeDViewTabs.h"
#include "attributes/customattributes/CustomAttributeController.h"
#include "attributes/keys_and_sets/AttributeKeyRepository.h"
#include "attributes/ui/AttributesDocks.h"
#include "attributes/ui/AttributesPanel.h"
#include "attributes/ui/CustomAttributesPanel.h"
#include "attributes/ui/SearchPanelController.h"
#include "attributes/ui/SearchPanelDock.h"
#include "attributes/ui/SearchTerms.h"
#include "core/jobs/ExecutionController.h"
#include "core/logging/IDebugLogger.h"
#include "sketches/factories/SketchItemFactory.h"
#include "core/services/DeviceSpecificSettingsController.h"
#include "core/services/Globals.h"
#include "core/services/InitializationObserver.h"
#include "core/services/InstanceLocator.h"
#include "core/state/GuiStateHandler.h"
#include "core/text/Format.h"
#include "engine/Application.h"
#include "engine/IFrameRenderer.h"
#include "engine/render/Camera.h"
#include "engine/render/SceneRenderer.h"
#include "engine/scene/Ref.h"
#include "engine/ui/EngineView.h"
#include "interaction/camera/MainCameraController.h"
#include "interaction/input/UiIds.h"
#include "interaction/ui/WalkJoystick.h"
#include "model/files/ModelFilePathProvider.h"
#include "model/projects/RecentProjectManager.h"
#include "model/render/RenderController.h"
#include "model/elements/MasterElementStorage.h"
#include "output/export/ObjectImporterAndExporter.h"
#include "output/ui/DrawingExportInstaller.h"
#include "output/ui/ObjectFileInstaller.h"
#include "output/ui/ReportCommandsInstaller.h"
#include "output/ui/ReportTabInstaller.h"
#include "output/ui/TwoSidedISOInstaller.h"
#include "output/ui/WorkcardInstaller.h"
#include "remote/ui/BrowserClientFileIO.h"
#include "remote/ui/PanelController.h"
#include "packages/ui/PackagesUiInstaller.h"
#include "pid/ui/DocumentViewerTabs.h"
#include "remote/ui/DocumentLinkHandler.h"
#include "remote/ui/RemoteTextInput.h"
#include "pid/ui/OpenPairedPid.h"
#include "pid/ui/PdfExportDialog.h"
#include "pid/ui/PdfLoadingIndicator.h"
#include "pid/ui/PdfViewerCommands.h"
#include "pid/ui/SheetAttributesDock.h"
#include "pid/ui/SheetCustomAttributesDock.h"
#include "pid/ui/SheetLabelAttributes.h"
#include "pid/ui/SheetSearchBar.h"
#include "pid/ui/SheetSelectionCount.h"
#include "pid/ui/SketchItemPropertiesView.h"
#include "pid/ui/TextMarkerListeners.h"
#include "platform/access/IFileDownloader.h"
#include "platform/access/IMessageBoxService.h"
#include "platform/access/IStatusBar.h"
#include "platform/access/RequestPath.h"
#include "platform/auth/RedirectChannel.h"
#include "platform/settings/StoredSettings.h"
#include "qzr/Version.h"
#include "shared/containers/SerializationContainer.h"
#include "shell/MenuCommands.h"
#include "shell/Statusbar.h"
#include "shell/Texts.h"
#include "shell/localization/ScriptLocalization.h"
#include "shell/ui/WidgetComponent.h"
#include "shell/ui/CloseMessageManager.h"
#include "shell/ui/DockTitleBar.h"
#include "shell/ui/LoadDocumentProxy.h"
#include "shell/ui/MenuItems.h"
#include "shell/ui/ModelSelector.h"
#include "shell/ui/Shell.h"
#include "shell/ui/StartScreen.h"
#include "shell/ui/TermBinding.h"
#include "shell/ui/ViewOverlays.h"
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

constexpr int kNeededMajor = 4;
constexpr int kNeededMinor = 5;
// The least window that still shows the tab strip, a useful 3D view and the status bar.
constexpr int kLeastWidth = 640;
constexpr int kLeastHeight = 400;

std::string NoDisplay(const std::string& reason) {
    return "Cannot open the window: " + reason + ". '--offscreen' renders without a display.";
}

// The Qt platform this run asks for: "-platform NAME" among the arguments, else QT_QPA_PLATFORM.
std::string RequestedPlatform(int argc, char** argv) {
    for (int i = 1; i + 1 < argc; ++i) {
        if (std::strcmp(argv[i], "-platform") == 0 || std::strcmp(argv[i], "--platform") == 0) {
            return argv[i + 1];
        }
    }
    const char* platform = std::getenv("QT_QPA_PLATFORM");
    return platform ? platform : "";
}

bool IsSet(const char* variable) {
    const char* value = std::getenv(variable);
    return value && *value;
}

// Platforms that draw into memory: they make windows that no one sees and no OpenGL for them.
bool HasNoDisplay(std::string_view platform) {
    return platform.starts_with("offscreen") || platform.starts_with("minimal");
}

// Before the application exists: the reasons Qt would abort for, told in our words.
std::optional<std::string> DisplayProblem(int argc, char** argv) {
    const std::string platform = RequestedPlatform(argc, argv);
    if (HasNoDisplay(platform)) {
        return NoDisplay("Qt's '" + platform + "' platform has no display");
    }
    if ((platform.empty() && !IsSet("DISPLAY") && !IsSet("WAYLAND_DISPLAY")) ||
        (platform.starts_with("xcb") && !IsSet("DISPLAY"))) {
        return NoDisplay("there is no display (DISPLAY is not set)");
    }
    return std::nullopt;
}

// While the application starts, Qt's messages are held back: when the platform cannot start, Qt ends
// the process after a few lines about plugins, and one line of ours says what went wrong instead.
struct StartMessages {
    static inline bool holding = false;
    static inline std::vector<std::pair<QtMsgType, QString>> held;
    static inline QtMessageHandler previous = nullptr;

    static void Handle(QtMsgType type, const QMessageLogContext& context, const QString& text) {
        if (!holding) {
            previous(type, context, text);
            return;
        }
        if (type == QtFatalMsg) {
            const char* display = std::getenv("DISPLAY");
            core::Logger().LogError(
                NoDisplay("cannot connect to the display '" + std::string(display ? display : "") + "'"));
            std::_Exit(1);
        }
        held.emplace_back(type, text);
    }

    static void Hold() {
        holding = true;
        previous = qInstallMessageHandler(&StartMessages::Handle);
    }

    // The application started: what Qt said goes out as it would have.
    static void Release() {
        holding = false;
        const QMessageLogContext context;
        for (const auto& [type, text] : held) {
            previous(type, context, text);
        }
        held.clear();
    }
};

// The primary screen as the device class sees it, read once at start-up.
class QtDeviceDisplayInfo final : public core::IDeviceDisplayInfo {
public:
    explicit QtDeviceDisplayInfo(const QScreen& screen)
        : _width(static_cast<int>(screen.geometry().width() * screen.devicePixelRatio())),
          _height(static_cast<int>(screen.geometry().height() * screen.devicePixelRatio())),
          _dpi(engine::EngineView::DeviceDotsPerInch(screen)) {}
    int ScreenWidth() const override { return _width; }
    int ScreenHeight() const override { return _height; }
    float ScreenDpi() const override { return _dpi; }
    bool MousePresent() const override { return true; }

private:
    int _width;
    int _height;
    float _dpi;
};

// The window's frames draw only when the 3D view's renderer has a picture to make. The view's framebuffer
// keeps the last picture, so a view at rest needs no copy of it either (on a software rasteriser that copy
// alone costs a fifth of a core at the slowest frame rate).
class OnDemandFrameRenderer final : public engine::IFrameRenderer {
public:
    explicit OnDemandFrameRenderer(engine::IFrameRenderer& scene) : _scene(scene) {}

    // Called after a frame in which a camera drew on its own.
    std::function<void()> OnOwnPicture;

    bool NeedsRender() const override {
        using model::render::RenderController;
        // A picture drawn in parts goes on in the frames after its request.
        return RenderController::HasScenePictureToDraw() ||
               RenderController::CurrentRenderMode() == RenderController::RenderMode::SorviPid ||
               RenderController::CurrentRenderMode() == RenderController::RenderMode::Pdf ||
               RenderController::VrModeEnabled() || RenderController::RenderTarget() != nullptr ||
               OwnCameraDraws();
    }
    void Render() override {
        const bool own = OwnCameraDraws();
        _scene.Render();
        if (own && OnOwnPicture) {
            OnOwnPicture();
        }
    }

private:
    // A camera besides the main one that is switched on draws every frame by itself (a P&ID sheet's).
    static bool OwnCameraDraws() {
        const engine::Camera* main = engine::Camera::main();
        const auto& cameras = engine::Camera::allCameras();
        return std::any_of(cameras.begin(), cameras.end(),
                           [main](const engine::Camera* c) { return c != main && c->isActiveAndEnabled(); });
    }

    engine::IFrameRenderer& _scene;
};

OnDemandFrameRenderer& WindowFrames() {
    static OnDemandFrameRenderer frames(engine::SceneRenderer::Install());
    return frames;
}

std::optional<std::string> WindowOpenGlProblem() {
    QOpenGLContext context;
    context.setFormat(QSurfaceFormat::defaultFormat());
    if (!context.create()) {
        QSurfaceFormat none;
        none.setVersion(0, 0);
        return OpenGlProblem(none);
    }
    return OpenGlProblem(context.format());
}

// The OBJ and MTL texts of the model objects as the object export writes them for an object named
// "Dummy" (the older converted sketch records keep them); none when the export fails.
core::Routine DummyObjText(output::exporting::ObjectImporterAndExporter& exporter,
                           output::exporting::ElementSet elements,
                           std::function<void(std::optional<sketches::factories::ModelObjText>)> result) {
    std::ostringstream obj;
    std::ostringstream mtl;
    auto succeeded = std::make_shared<bool>(false);
    std::string failure;
    try {
        co_yield exporter.CreateObjForElement(std::move(elements), "Dummy", obj, mtl, {}, true, succeeded, false,
                                              false);
    } catch (const std::exception& error) {
        failure = error.what();
    }
    if (!failure.empty() || !*succeeded) {
        core::Logger().LogError("The model objects cannot be converted: " +
                                (failure.empty() ? std::string("the export did not end") : failure));
        result(std::nullopt);
        co_return;
    }
    result(sketches::factories::ModelObjText{obj.str(), mtl.str()});
}

}  // namespace

MainWindow::MainWindow(const StartScene& scene, QWidget* parent)
    : QMainWindow(parent), _view(new engine::EngineView(this)), _pages(new QStackedWidget(this)) {
    interaction::Selection& selection = *scene.Selection;
    interaction::MainCameraController* camera = scene.MainCamera;
    // One name: the desktop adds the application's display name to every title that lacks it.
    setWindowTitle("QZR Viewer");
    // Without a package on the command line the start screen comes first; the 3D view keeps running
    // behind it, so the checks it starts are stepped frame by frame.
    _pages->addWidget(shell::CreateShell(_view, _pages, camera, &selection));
    if (core::Globals::LoadedProjectPath.empty()) {
        _pages->setCurrentWidget(AddStartScreen());
    }
    setCentralWidget(_pages);
    // The search panel docks beside the view, hidden until asked for.
    _search = attributes::InstallSearchPanel(*this);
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
    _attributes = attributes::InstallAttributesPanels(*this, *_view, selection, docks);
    addDockWidget(Qt::RightDockWidgetArea, &_attributes->Dock());
    resizeDocks({&_attributes->Dock()}, {300}, Qt::Horizontal);
    _sheetAttributes = pid::InstallSheetAttributesPanel(*this, *_view, selection, docks);
    tabifyDockWidget(&_attributes->Dock(), &_sheetAttributes->Dock());
    _attributes->Dock().raise();
    // An attribute row let go over the 3D view becomes a comment.
    annotations::AcceptAttributeDrops(*_view);
    addDockWidget(Qt::RightDockWidgetArea, &_attributes->CustomDock());
    // The custom attributes of the P&ID sheets, opened from the sheets' side menu.
    _sheetCustomAttributes = pid::InstallSheetCustomAttributesPanel(*this);
    addDockWidget(Qt::RightDockWidgetArea, &_sheetCustomAttributes->Dock());
    annotations::InstallCommentsPanel(*this, *_view);
    annotations::InstallIsolationPointCommands(this);
    annotations::InstallMarkupPanel(*this, *_view);
    tools::InstallMeasuring(*this, *_view);
    // The mapping view of the 2D-to-3D mappings, opened by the mapping objects of the tree.
    tools::InstallTwoDToThreeDMapping(*this, _view);
    // The animation player, opened by the menu's animation file commands.
    tools::InstallAnimationPlayer(*this);
    // The panel of the entered projection sphere, shown while one is entered.
    tools::projectionsphere::InstallProjectionSpherePanel(*this);
    tools::zuviveroruziz::InstallZuviverOruzizPanel(*this);
    // The animation editor, opened by the menu's "Create animation"; the animations play on the points of
    // interest, the open sketches' items and the animated camera.
    tools::InstallAnimationEditor(*this);
    InstallAnimationScene(camera, selection);
    // The tree's animations open the player and the editor.
    tools::InstallAnimationTreeViews(*this);
    // Walk mode's joystick over the view while a press or touch steers.
    interaction::InstallWalkJoystick(*_view, camera);
    // While VR is on the view alone shows the stereo pair.
    if (scene.Vr != nullptr) {
        tools::InstallVrWindow(*this, *_view, *scene.Vr, camera);
    }
    // The centre-of-gravity mode: its cones in the scene, their labels as 3D comment labels, and its report.
    tools::InstallCenterOfGravity(*_view, scene.Fitting, new CommentMarkerLabels(_view));
    tools::InstallIsolationPlanUnlockAtQuit();
    // The spray panel, shown while the spray mode is on.
    tools::InstallSprayingPanel(*this);
    // The editors of the tree levels, the priority attributes and the sheets' label attributes.
    _attributeListEditors = trees::InstallAttributeListEditors(*this);
    // The menu's export of objects (OBJ, DGN) and import of OBJ objects.
    _objectFileCommands = output::ui::InstallObjectFileCommands(*this, scene.Selection);
    pid::InstallSheetLabelAttributes();
    pid::PdfExportConfigurationDialog::Install(this);
    InstallPidTabBar();
    // The menu's P&ID elements count the selection of the current sheet.
    _sheetSelectionCount = pid::InstallSheetSelectionCount();
    // The PDF menu's commands and the help documents in the program's own PDF viewer.
    _pdfCommands = pid::InstallPdfViewerCommands();
    // The side menu's "Create report": the report definition selection and the report attribute editor.
    _reportCommands = output::InstallReportCommands(this);
    // The PDF views' turning indicator over the 3D view while a page is drawn.
    _pdfLoadingIndicator = pid::InstallPdfLoadingIndicator(*_view);
    // The text marker buttons show the current sheet's draw mode and highlighting.
    pid::InstallTextMarkerListeners(*this, *_view);
    // Text, JSON and picture documents in tabs of their own, over the view.
    _documentTabs = pid::InstallDocumentViewerTabs(*_view);
    // Documents linked to tickets: PDFs, texts, pictures and sketch containers open in the viewer.
    _documentLinks = remote::ui::InstallDocumentLinkHandler(*this);
    // A linked 3D sketch container opens as a new sketch of the model (read within the container limits).
    _documentLinks->LoadSketch = [](const std::string& name, std::vector<std::uint8_t> bytes) {
        auto* sketches = core::InstanceLocator::Resolve<sketches::SketchViewsController>();
        std::string failure;
        if (sketches == nullptr || sketches->Persistence() == nullptr) {
            failure = "The sketch " + name + " cannot be opened before a model is";
        } else {
            try {
                if (sketches->Persistence()->LoadSketch(shared::SerializationContainer::Parse(bytes), nullptr) ==
                    nullptr) {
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
        camera, &selection, scene.Fitting,
        {[] {
             if (auto* labels = annotations::AutomaticLabelingController::Instance()) {
                 labels->ClearCreatedLabels();
             }
         },
         [](const std::optional<std::vector<model::elements::ElementIdentifier>>& objects) {
             if (auto* labels = annotations::AutomaticLabelingController::Instance()) {
                 labels->SetSceneObjectFilterList(objects);
             }
         }});
    // The package's work cards in a dock beside the view, offered by the menu once they are read.
    _workcards = output::InstallWorkcardPanel(*this, scene.Fitting);
    // The workflow panel in a dock, switched by the menu's "Workflow" command.
    _workflow = remote::ui::InstallWorkflowPanel(*this);
    trees::InstallProjectCommands(this);
    shell::InstallViewOverlays(*this, *_view);
    trees::InstallSaveViewCommand(this);
    tools::InstallPrinting(*_view, camera);
    // The 3D sketches, each in a tab of its own, opened from the side menu.
    sketches::InstallSketchViews(
        *_view, camera,
        [] {
            const Setup* setup = core::InstanceLocator::Resolve<app::Setup>();
            return setup != nullptr ? setup->SketchItemRendering() : sketches::items::SketchRenderServices{};
        },
        selection, scene.Fitting,
        // Model objects made into a sketch item bring their meshes through the object export.
        [](std::vector<core::Guid> uids,
           std::function<void(std::optional<std::vector<sketches::importing::ColoredMesh>>)> result)
            -> core::Routine {
            auto* exporter = core::InstanceLocator::Resolve<output::exporting::ObjectImporterAndExporter>();
            auto* master = core::InstanceLocator::Resolve<model::elements::MasterElementStorage>();
            output::exporting::ElementSet ids;
            if (master != nullptr) {
                for (const core::Guid& uid : uids) {
                    model::elements::ElementIdentifier id;
                    if (master->GetThreeDElementStorage().TryGetElementStorageIdentifier(uid, id)) {
                        ids.insert(id);
                    }
                }
            }
            if (exporter == nullptr || ids.empty()) {
                result(std::nullopt);
                return []() -> core::Routine { co_return; }();
            }
            return exporter->ExtractMesh(
                std::move(ids), [result](std::vector<output::exporting::MeshObjectWithColor> meshes) {
                    std::vector<sketches::importing::ColoredMesh> colored;
                    for (const output::exporting::MeshObjectWithColor& part : meshes) {
                        if (!part.MeshObject) {
                            continue;
                        }
                        sketches::importing::ColoredMesh mesh;
                        mesh.Color = part.Color;
                        mesh.Mesh.Name = part.ObjectName;
                        {
                            const auto vertices = part.MeshObject->Vertices()->Synchronized();
                            mesh.Mesh.Vertices.assign(vertices.begin(), vertices.end());
                        }
                        {
                            const auto indices = part.MeshObject->Indices()->Synchronized();
                            mesh.Mesh.Triangles.assign(indices.begin(), indices.end());
                        }
                        {
                            const auto normals = part.MeshObject->Normals()->Synchronized();
                            for (const auto& normal : normals) {
                                mesh.Mesh.Normals.push_back(normal.ToVector());
                            }
                        }
                        if (mesh.Mesh.Normals.size() != mesh.Mesh.Vertices.size()) {
                            mesh.Mesh.Normals.clear();
                        }
                        colored.push_back(std::move(mesh));
                    }
                    result(std::move(colored));
                });
        },
        // and the older converted records their OBJ text.
        [](std::vector<model::elements::ElementIdentifier> ids,
           std::function<void(std::optional<sketches::factories::ModelObjText>)> result) -> core::Routine {
            auto* exporter = core::InstanceLocator::Resolve<output::exporting::ObjectImporterAndExporter>();
            if (exporter == nullptr || ids.empty()) {
                result(std::nullopt);
                return []() -> core::Routine { co_return; }();
            }
            return DummyObjText(*exporter, output::exporting::ElementSet(ids.begin(), ids.end()), std::move(result));
        });
    // The sketch panel beside the view while a sketch tab is in front: create toggles, edit modes and the
    // package's catalogue of items and symbols.
    sketches::InstallSketchPanel(*this, *_view, [] {
        const Setup* setup = core::InstanceLocator::Resolve<app::Setup>();
        return setup != nullptr && setup->State() == Setup::LoadState::Loaded ? setup->ModelPaths() : nullptr;
    });
    // The model hierarchy beside the 3D view.
    AddHierarchyDock(*this, *_view, selection);
    // The user object tree beside it.
    AddObjectTreeDock(*this, *_view);
    // The packages panel, opened from the side menu.
    packages::AddPackagesDock(*this, selection);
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
    _sheetSearch = new pid::SheetSearchBar(_view);
    connect(_view, &engine::EngineView::frameFinished, _sheetSearch, &pid::SheetSearchBar::Refresh);
    // The properties of the selected sketch item, over the view's lower left corner.
    _sketchProperties = new pid::SketchItemPropertiesView(_view);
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
    shell::MenuCommands::Set(interaction::UIID::OpenAnotherModel, [this] { OpenAnotherModel(); });
}

void MainWindow::OpenAnotherModel() {
    if (startScreen() != nullptr) {
        return;  // the start screen is already there
    }
    g_restartToStartScreen = true;
    close();
}

bool StartScreenRestartRequested() {
    return g_restartToStartScreen;
}

MainWindow::~MainWindow() {
    _sheetAttributes.reset();
    shell::MenuCommands::Remove(interaction::UIID::OpenAnotherModel);
    _attributes.reset();
    _sheetCustomAttributes.reset();
    _attributeListEditors.reset();
    _objectFileCommands.reset();
    _sheetSelectionCount.reset();
    _pdfCommands.reset();
    _reportCommands.reset();
    _pdfLoadingIndicator.reset();
    _workcards.reset();
    pid::UninstallSheetLabelAttributes();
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
        _pages);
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
    const Setup* setup = core::InstanceLocator::Resolve<app::Setup>();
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
            _pairs = pid::InstallOpenPairedPid();
        }
        if (!_pdfPages) {
            _pdfPages = pid::InstallPdfPageWidgets(*this);
        }
        if (!_sketchPanel) {
            _sketchPanel = annotations::InstallSheetSketchPanel(*this);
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
    if (startScreen() != nullptr || shell::ShellAllowsQuit(g_restartToStartScreen)) {
        event->accept();
    } else {
        event->ignore();
    }
}

// The menu's link generator, over the loaded model, the selection and the camera of the command API.
void InstallLinkGenerator(QWidget& window, const api::ApiInstallation& commandApi) {
    api::LinkGeneratorSources sources;
    sources.ModelPath = [] { return core::Globals::LoadedProjectPath; };
    sources.Selection = [selection = commandApi.Selection] {
        return api::ViewerServices::SelectedObjectUids(*selection);
    };
    const api::IViewerCommands* viewer = commandApi.Viewer.get();
    sources.CameraView = [viewer] { return api::EngineeringCameraView(*viewer); };
    sources.Warn = [](const std::string& text) {
        if (auto* boxes = core::InstanceLocator::Resolve<platform::IMessageBoxService>()) {
            boxes->ShowMessage(text, "Warning", {});
        }
    };
    sources.AttributeKeys = []() -> std::optional<std::vector<std::string>> {
        auto* keys = core::InstanceLocator::Resolve<attributes::AttributeKeyManager>();
        if (keys == nullptr) {
            return std::nullopt;
        }
        return *(*keys)[model::AttributeSource::Default].AllAttributeKeysList();
    };
    sources.ChooseSavePath = [](std::function<void(const std::string&)> chosen,
                                std::function<void(platform::RequestPath)> forClient) {
        trees::AskForFile(true, "png", "link.png", std::move(chosen), std::move(forClient));
    };
    api::InstallLinkGenerator(&window, std::move(sources));
}

// The tools menu's QR code scanner in a tab over the 3D view: the device's camera, or a picture the user
// picks; a confirmed code runs as a scanned link, with a link's rights.
void InstallQrScanner(MainWindow& window, const api::ApiInstallation& commandApi) {
    api::QrScannerServices services;
    services.DeviceCamera = []() -> std::unique_ptr<api::ICameraSource> {
        return api::HasDeviceCamera() ? api::MakeDeviceCameraSource() : nullptr;
    };
    services.ChoosePictures = [](std::function<void(const std::string&)> chosen,
                                 std::function<void(platform::RequestPath)> uploaded) {
        trees::AskForFile(false, "png|jpg|jpeg|bmp", "", std::move(chosen), std::move(uploaded));
    };
    services.Run = [deeplinks = commandApi.Deeplinks.get()](const std::string& text) {
        if (deeplinks != nullptr) {
            deeplinks->CallScanned(text);
        }
    };
    api::InstallQrScanner(*window.view(), std::move(services));
    // The photo objects' camera: offered only where the device lists one.
    new api::DeviceCameraController(
        &window,
        []() -> std::unique_ptr<api::ICameraSource> {
            return api::HasDeviceCamera() ? api::MakeDeviceCameraSource() : nullptr;
        },
        [] { return api::HasDeviceCamera(); });
}

void SetApplicationIdentity() {
    QCoreApplication::setOrganizationName("QZR");
    QCoreApplication::setApplicationName("qzrviewer");
    QCoreApplication::setApplicationVersion(qzr::ApplicationVersion);
    QGuiApplication::setApplicationDisplayName("QZR Viewer");
    QGuiApplication::setDesktopFileName("qzrviewer");
}

std::optional<std::string> OpenGlProblem(const QSurfaceFormat& found) {
    const std::string needed = "The 3D view needs OpenGL " + std::to_string(kNeededMajor) + "." +
                               std::to_string(kNeededMinor) + " (core profile), but this display offers ";
    if (found.majorVersion() < 1) {
        return needed + "no OpenGL.";
    }
    if (found.majorVersion() > kNeededMajor ||
        (found.majorVersion() == kNeededMajor && found.minorVersion() >= kNeededMinor)) {
        return std::nullopt;
    }
    return needed + "OpenGL " + std::to_string(found.majorVersion()) + "." +
           std::to_string(found.minorVersion()) + ".";
}

namespace {

// Logs the workflow panel in to a server given by another program; ends once the panel's login has ended.
core::Routine LogInToWorkflow(QPointer<remote::ui::PanelController> panel, std::string authority,
                              std::string connection) {
    remote::workflow::WorkflowDataAccess::SetTavAuthority(authority);
    remote::workflow::WorkflowDataAccess::SetTavConnection(connection);
    panel->InitTree();
    // The login's first step runs at once, so a login that goes on says so now; one refused in that step
    // has already ended. Frame by frame until the panel says it logs in no more.
    while (panel && panel->LoggingIn()) {
        co_yield nullptr;
    }
    const auto* access = core::InstanceLocator::Resolve<remote::workflow::WorkflowDataAccess>();
    if (!panel || access == nullptr || !access->Initialized) {
        throw std::runtime_error("The login to the workflow server " +
                                 remote::workflow::WorkflowDataAccess::TavConnection() + " failed");
    }
    if (access->LoadError) {
        throw std::runtime_error(*access->LoadError);
    }
}

}  // namespace

int RunWindow(int argc, char** argv, int width, int height, const std::optional<std::string>& model) {
    if (const std::optional<std::string> problem = DisplayProblem(argc, argv)) {
        core::Logger().LogError(*problem);
        return 1;
    }
    engine::EngineView::ConfigureDefaultFormat();
    SetApplicationIdentity();
    StartMessages::Hold();
    QApplication application(argc, argv);
    StartMessages::Release();
    if (HasNoDisplay(QGuiApplication::platformName().toStdString())) {
        core::Logger().LogError(NoDisplay("Qt's '" + QGuiApplication::platformName().toStdString() +
                                          "' platform has no display"));
        return 1;
    }
    if (const std::optional<std::string> problem = WindowOpenGlProblem()) {
        core::Logger().LogError(*problem);
        QMessageBox::critical(nullptr, "QZR Viewer", QString::fromStdString(*problem));
        return 1;
    }
    const ScopedQtClipboard clipboard;
    if (const QScreen* screen = QGuiApplication::primaryScreen()) {
        core::DeviceSpecificSettingsController::SetDisplayInfo(
            std::make_shared<QtDeviceDisplayInfo>(*screen));
    }
    // The job executor of the whole run: start-ups that fail make way for others without taking it along.
    std::unique_ptr<core::ExecutionController> jobs;
    if (core::ExecutionController::Instance() == nullptr) {
        jobs = std::make_unique<core::ExecutionController>();
    }
    const StartScene scene = CreateStartScene();
    interaction::MainCameraController* mainCamera = scene.MainCamera;
    // Other programs drive the viewer through the command API for the whole run.
    api::ApiCollaborators commandApiServices;
    commandApiServices.MainCamera = [camera = engine::Ref<interaction::MainCameraController>(mainCamera)]()
        -> interaction::IMainCameraInterface* { return camera.Get(); };
    commandApiServices.Selection = scene.Selection;
    commandApiServices.ResetView = [camera = engine::Ref<interaction::MainCameraController>(mainCamera)] {
        ResetController::Reset(camera.Get());
    };
    commandApiServices.Fitting = scene.Fitting;
    commandApiServices.ShowError = [](const std::string& text) {
        if (auto* boxes = core::InstanceLocator::Resolve<platform::IMessageBoxService>()) {
            boxes->ShowMessage(text, "Error", {});
        } else {
            core::Logger().LogError(text);
        }
    };
    try {
        // The user's private folder of the program, where login redirects arrive too.
        commandApiServices.CommandFileFolder = platform::RedirectChannel::SocketPath().parent_path();
    } catch (const std::exception& error) {
        core::Logger().LogWarning(std::string("No command file is read: ") + error.what());
    }
    std::error_code noProgram;
    if (auto program = std::filesystem::read_symlink("/proc/self/exe", noProgram); !noProgram) {
        commandApiServices.SchemeHandlerProgram = std::move(program);
    }
    // A request that names a model opens it from the start screen; one from a link asks first.
    auto mainWindow = std::make_shared<QPointer<MainWindow>>();
    commandApiServices.OpenModel = [mainWindow](const std::string& path, bool fromLink) {
        MainWindow* window = mainWindow->data();
        const QPointer<StartScreen> start = window != nullptr ? window->startScreen() : nullptr;
        if (!start || start->Selector() == nullptr) {
            return false;
        }
        if (!fromLink) {
            start->Selector()->LoadInitialModel(path);
            return true;
        }
        auto* question =
            new QMessageBox(QMessageBox::Question, "QZR Viewer",
                            "A link asks to open the model\n" + QString::fromStdString(path) + "\nOpen it?",
                            QMessageBox::Yes | QMessageBox::No, window);
        question->setObjectName("OpenLinkedModelQuestion");
        question->setDefaultButton(QMessageBox::No);
        question->setAttribute(Qt::WA_DeleteOnClose);
        QObject::connect(question, &QMessageBox::finished, window, [start, path](int answer) {
            if (answer == QMessageBox::Yes && start && start->Selector() != nullptr) {
                start->Selector()->LoadInitialModel(path);
            }
        });
        question->open();
        return true;
    };
    // The file commands' loads that the command API cannot reach itself; each runs on as the menus' do.
    commandApiServices.Loaders.ColorFile = [](const std::string& address, model::AttributeSource source) {
        auto* documents = core::InstanceLocator::Resolve<shell::LoadDocumentProxy>();
        if (documents == nullptr) {
            throw std::runtime_error("Colour files cannot be loaded before a model is");
        }
        documents->LoadColorMappingFileFromUri(address, source);
    };
    commandApiServices.Loaders.LinkFile = [](const std::string& address, model::AttributeSource source) {
        auto* documents = core::InstanceLocator::Resolve<shell::LoadDocumentProxy>();
        auto* paths = core::InstanceLocator::Resolve<model::ModelFilePathProvider>();
        if (documents == nullptr || paths == nullptr) {
            throw std::runtime_error("Link files cannot be loaded before a model is");
        }
        documents->LoadLinkFileFromUri(std::make_shared<platform::RequestPath>(paths->AsUserInput(address)),
                                       source, nullptr);
    };
    commandApiServices.Loaders.Sketch = [](const std::string& path, const std::optional<std::string>& view) {
        auto* sketches = core::InstanceLocator::Resolve<sketches::SketchViewsController>();
        if (sketches == nullptr || sketches->Persistence() == nullptr) {
            throw std::runtime_error("Sketches cannot be loaded before a model is");
        }
        if (!sketches->Persistence()->LoadSketch(path, view)) {
            throw std::runtime_error("Load sketch failed: " + path);
        }
    };
    commandApiServices.Loaders.IsolationPoints = [](const std::string& address) {
        annotations::LoadOrm(address);
    };
    // The offline copy goes through the start screen's model selection, while it is there.
    commandApiServices.CacheModel = [mainWindow](const std::string& path,
                                                 bool forceOverride) -> std::optional<core::Routine> {
        MainWindow* window = mainWindow->data();
        const QPointer<StartScreen> start = window != nullptr ? window->startScreen() : nullptr;
        if (!start || start->Selector() == nullptr) {
            return std::nullopt;
        }
        model::projects::CacheOptions everything;
        everything.Drawings = true;
        everything.AdditionalObjects = true;
        everything.CatalogueItems = true;
        // The selection owns the copy and stops it when it goes; the command waits for it to end.
        const core::RoutineHandle copying =
            start->Selector()->StartCacheProject(path, forceOverride, everything);
        return [](core::RoutineHandle handle) -> core::Routine {
            co_yield core::WaitUntil{[handle] {
                const auto* jobs = core::ExecutionController::Instance();
                return jobs == nullptr || !jobs->IsRunning(handle);
            }};
        }(copying);
    };
    commandApiServices.ModelSelectionShown = [mainWindow] {
        const MainWindow* window = mainWindow->data();
        return window != nullptr && window->startScreen() != nullptr &&
               core::Globals::LoadedProjectPath.empty();
    };
    // Screenshots from other programs go into the user's own picture and document folders only.
    for (const auto location : {QStandardPaths::PicturesLocation, QStandardPaths::DocumentsLocation}) {
        if (const QString folder = QStandardPaths::writableLocation(location); !folder.isEmpty()) {
            commandApiServices.WritableFolders.emplace_back(folder.toStdString());
        }
    }
    // A moment later, so that the answer of the request is on its way first.
    // Without the question: the features still finish their work first.
    commandApiServices.Quit = [] {
        QTimer::singleShot(250, qApp, [] { shell::CloseMessageManager::ForceCloseApplication(); });
    };
    // The render-streaming instance's information and its lock for one client.
    commandApiServices.RenderStreaming.Info = [] {
        auto* manager = core::InstanceLocator::Resolve<remote::streaming::RenderStreamingManager>();
        if (manager == nullptr) {
            throw std::runtime_error("Render streaming is not available before a model is loaded");
        }
        return manager->Info().ToDictionary();
    };
    commandApiServices.RenderStreaming.LockForClient = [](const std::string& clientId) {
        auto* manager = core::InstanceLocator::Resolve<remote::streaming::RenderStreamingManager>();
        if (manager == nullptr) {
            throw std::runtime_error("Render streaming is not available before a model is loaded");
        }
        manager->SetLockForClient(clientId);
    };
    // A streaming instance ends without asking once its last client has gone.
    core::InitializationObserver::Observe<remote::streaming::RenderStreamingManager>(
        [mainWindow](remote::streaming::RenderStreamingManager* manager) {
            manager->SetCloseApplication([] {
                QTimer::singleShot(0, qApp, [] { shell::CloseMessageManager::ForceCloseApplication(); });
            });
            // The client in control types into the window's focused text field.
            manager->TypeIntoFocusedField = &remote::ui::TypeIntoFocusedField;
            // A touch on a text field lets the client offer its own text entry there.
            manager->FindTextField = [](math::types::Vector2 position) {
                return remote::ui::TextFieldAt(shell::ScreenCanvasWidget(), position);
            };
            // and opens and saves files with its own dialogs.
            remote::ui::InstallBrowserClientFileIO(*manager);
            // A client's new resolution sizes the window, in windowed mode and within its screen.
            manager->ResizeWindow = [mainWindow](std::int32_t width, std::int32_t height) {
                MainWindow* window = mainWindow->data();
                if (window == nullptr) {
                    return;
                }
                if (window->isFullScreen() || window->isMaximized()) {
                    window->showNormal();
                }
                const QRect screen = window->screen() != nullptr ? window->screen()->availableGeometry()
                                                                 : QRect(0, 0, width, height);
                window->resize(std::min(width, screen.width()), std::min(height, screen.height()));
            };
        });
    // The package's site cameras, whose views a command changes.
    commandApiServices.SiteCameraView = [](const api::IViewerCommands::SiteCameraView& view) {
        tools::zuviveroruziz::SetCameraView(
            core::InstanceLocator::Resolve<tools::zuviveroruziz::Controller>(), view.CameraId,
            view.FieldOfView, view.X, view.Y, view.Z, view.RotationX, view.RotationY, view.RotationZ);
    };
    // The image overlays other programs lay over the model: pictures only from the origins the user
    // allowed in the stored settings.
    tools::zuviveroruziz::ZuviverOruziz::Services overlayServices;
    overlayServices.Downloaders = [] {
        return core::InstanceLocator::Resolve<platform::IFileDownloaderFactory>();
    };
    overlayServices.AllowedAddresses = [] {
        return platform::StoredSettings::Current()
            .GetString(tools::zuviveroruziz::ZuviverOruziz::AllowedAddressesSetting)
            .value_or(std::string());
    };
    const auto overlays = std::make_shared<tools::zuviveroruziz::ZuviverOruziz>(std::move(overlayServices));
    commandApiServices.SiteCameraOverlay.Overlay =
        [overlays](api::IViewerCommands::SiteCameraOverlay overlay) {
            tools::zuviveroruziz::ZuviverOruziz::Overlay pose;
            pose.Address = std::move(overlay.Address);
            pose.FieldOfView = overlay.FieldOfView;
            pose.Position = {overlay.X, overlay.Y, overlay.Z};
            // The rotation's x, y and z are roll, pitch and yaw.
            pose.Rotation = {overlay.RotationY, overlay.RotationZ, overlay.RotationX};
            pose.KeepCameraOrientation = overlay.KeepCameraOrientation;
            return overlays->OverlayImage(std::move(pose));
        };
    commandApiServices.SiteCameraOverlay.Release = [overlays] { overlays->ReleaseImage(); };
    commandApiServices.SiteCameraOverlay.SetOpacity = [overlays](double opacity) {
        overlays->SetImageOpacity(opacity);
    };
    // The isolation-plan server's client and the 3D comments, for the commands that reach them.
    const auto plans = [] {
        auto* client = core::InstanceLocator::Resolve<tools::IsolationPlanManager>();
        if (client == nullptr) {
            throw std::runtime_error("Isolation plans cannot be reached before a model is loaded");
        }
        return client;
    };
    const auto planId = [](const std::string& id) {
        if (!tools::IsolationPlanManager::IsValidPlanId(id)) {
            throw std::runtime_error("Not an isolation plan identifier: " + id);
        }
    };
    commandApiServices.PlansAndComments.SetIsolationPlanAuth =
        [plans](const std::string& base, const std::string& token, const std::string& apiKey) {
            if (!plans()->SetApiCredentials(base, token, apiKey)) {
                throw std::runtime_error("The isolation plan server " + base +
                                         " is refused: only https, or http to this computer, is used");
            }
        };
    commandApiServices.PlansAndComments.CreateIsolationPlan = [plans, planId](const std::string& id,
                                                                              const std::string& name) {
        planId(id);
        if (plans()->CreatePlan(id, name) == nullptr) {
            throw std::runtime_error("The isolation plan " + id + " cannot be made");
        }
    };
    commandApiServices.PlansAndComments.OpenIsolationPlan = [plans, planId](const std::string& id) {
        planId(id);
        core::ExecutionController::StartRoutine(plans()->OpenPlan(id));
    };
    // Other programs log the workflow panel in and open its tickets.
    commandApiServices.Workflow.Connected = []() -> std::optional<api::IViewerCommands::WorkflowConnection> {
        if (core::InstanceLocator::Resolve<remote::workflow::WorkflowDataAccess>() == nullptr) {
            return std::nullopt;
        }
        return api::IViewerCommands::WorkflowConnection{remote::workflow::WorkflowDataAccess::TavAuthority(),
                                                         remote::workflow::WorkflowDataAccess::TavConnection()};
    };
    const auto workflowPanel = [mainWindow] {
        MainWindow* window = mainWindow->data();
        const QPointer<remote::ui::PanelController> panel = window != nullptr ? window->workflowPanel() : nullptr;
        if (!panel) {
            throw std::runtime_error("The workflow panel is not there");
        }
        return panel;
    };
    commandApiServices.Workflow.Login = [workflowPanel](std::string authority, std::string connection) {
        return LogInToWorkflow(workflowPanel(), std::move(authority), std::move(connection));
    };
    commandApiServices.Workflow.OpenTicket = [workflowPanel](std::int32_t ticketId,
                                                             std::optional<std::int32_t> documentVersionId) {
        // The command's second number names a document of the ticket to open with it.
        return workflowPanel()->Open(ticketId, documentVersionId);
    };
    commandApiServices.PlansAndComments.Comments = [] {
        std::vector<api::IViewerCommands::CommentEntry> entries;
        if (const auto* comments = core::InstanceLocator::Resolve<annotations::CommentManager>()) {
            for (const auto& comment : comments->Comments()) {
                entries.push_back({comment->LinkedId, comment->Text});
            }
        }
        return entries;
    };
    commandApiServices.PlansAndComments.FocusComment = [](const core::Guid& linkedId) {
        auto* tree = core::InstanceLocator::Resolve<trees::TreeManager>();
        auto* comments = core::InstanceLocator::Resolve<annotations::CommentManager>();
        if (tree == nullptr || comments == nullptr) {
            throw std::runtime_error("There are no comments before a model is loaded");
        }
        // Every comment of the user object tree is hidden, then the linked one shows.
        annotations::CommentObject* linked = nullptr;
        std::vector<trees::ObjectPtr> pending{tree->DocumentRoot()};
        while (!pending.empty()) {
            const trees::ObjectPtr object = std::move(pending.back());
            pending.pop_back();
            if (object == nullptr) {
                continue;
            }
            if (auto* comment = dynamic_cast<annotations::CommentObject*>(object.get())) {
                comment->Show(false, false);
                if (linked == nullptr && comment->Comment() != nullptr &&
                    comment->Comment()->LinkedId == linkedId) {
                    linked = comment;
                }
            }
            pending.insert(pending.end(), object->Children().begin(), object->Children().end());
        }
        if (linked == nullptr) {
            throw std::runtime_error("No comment is linked to " + linkedId.ToString());
        }
        linked->Show(true, false);
        linked->ShowComment(true, false);
        linked->Select();
        comments->ActivateComment(linked->Comment());
    };
    // The points of interest of the clients' 3D drawings are the viewer's own points in the 3D view.
    commandApiServices.PointsOfInterest.Place = [](const std::string& name, const math::types::Vector3& at) {
        auto* points = core::InstanceLocator::Resolve<tools::PointOfInterestController>();
        if (points == nullptr) {
            throw std::runtime_error("Points of interest cannot be placed before a model is loaded");
        }
        const tools::PointTarget target = tools::PointOfInterestController::CreateTarget(
            static_cast<std::int32_t>(interaction::TabViewType::Root));
        auto* point = points->CreatePointObject(target)->GetComponent<tools::PointOfInterest>();
        point->Initialize(target, points->AttributeRepository(), name, core::Guid::NewGuid(),
                          core::Guid::NewGuid(), at);
        points->AddPoint(*point);
        const engine::Ref<tools::PointOfInterest> placed(point);
        return api::PointOfInterestPlacer::Placed{
            point->Id(), [placed] {
                auto* controller = core::InstanceLocator::Resolve<tools::PointOfInterestController>();
                if (controller != nullptr && placed) {
                    controller->RemovePoint(placed.Get());
                }
            }};
    };
    // The OBJ models of the clients' 3D drawings, read as the sketches read imported models (within the same
    // limits).
    commandApiServices.ObjReader = [](const std::string& path) {
        std::vector<api::ObjModelPart> parts;
        try {
            const std::string text = sketches::importing::ReadObjFile(path);
            for (sketches::importing::ObjMesh& mesh : sketches::importing::ObjImporter::Import(text, path)) {
                api::ObjModelPart part;
                if (!mesh.Colors.empty()) {
                    part.Color = mesh.Colors.front();
                }
                part.Vertices = std::move(mesh.Vertices);
                part.Normals = std::move(mesh.Normals);
                part.Triangles = std::move(mesh.Triangles);
                parts.push_back(std::move(part));
            }
        } catch (const std::exception& error) {
            throw std::runtime_error(error.what());
        }
        return parts;
    };
    commandApiServices.InitialQuery = model;
    api::ApiInstallation commandApi = api::InstallApi(std::move(commandApiServices));
    MainWindow window(scene);
    *mainWindow = &window;
    InstallLinkGenerator(window, commandApi);
    InstallQrScanner(window, commandApi);
    window.ResizeToFit(width, height);
    window.show();
    // Login redirects of the program's own scheme, handed over by the instance the desktop starts for them.
    std::unique_ptr<platform::RedirectChannel> redirects;
    std::unique_ptr<QSocketNotifier> redirectNotifier;
    // Senders that have connected but not finished are looked at again shortly, never waited for.
    QTimer redirectPoll;
    redirectPoll.setInterval(50);
    const auto receiveRedirects = [&redirects, &redirectPoll, &commandApi] {
        for (const std::string& url : redirects->Receive()) {
            // A sign-in redirect is the login's; every other link is a command link.
            if (api::MobileDeeplinkHandler::IsLoginRedirect(url)) {
                platform::RedirectChannel::Deliver(url);
            } else if (commandApi.Deeplinks) {
                commandApi.Deeplinks->Call(url);
            }
        }
        if (redirects->HasPending()) {
            redirectPoll.start();
        } else {
            redirectPoll.stop();
        }
    };
    QObject::connect(&redirectPoll, &QTimer::timeout, receiveRedirects);
    try {
        redirects = std::make_unique<platform::RedirectChannel>(platform::RedirectChannel::SocketPath());
        std::string problem;
        if (redirects->Listen(&problem)) {
            redirectNotifier =
                std::make_unique<QSocketNotifier>(redirects->Descriptor(), QSocketNotifier::Read);
            QObject::connect(redirectNotifier.get(), &QSocketNotifier::activated, receiveRedirects);
        } else {
            core::Logger().LogWarning("Login redirects are not taken: " + problem);
        }
    } catch (const std::exception& error) {
        core::Logger().LogWarning(std::string("Login redirects are not taken: ") + error.what());
    }
    return QApplication::exec();
}

}  // namespace qzr::app
