/*
 * Fills the set of callbacks through which the command API reaches the window, the open package
 * and the services around them. Each helper function fills in one area, and
 * CommandApiCollaborators calls them in turn. The callbacks run much later, when a command
 * arrives, so those that need the window or the package look them up at that moment: the window
 * through a shared QPointer, the package through OpenPackage::Current, which gives null while none
 * is open. What is missing then is reported as an exception, an empty result or false, depending
 * on the callback.
 */
#include "app/ui/CommandApiCollaborators.h"

#include <QApplication>
#include <QMessageBox>
#include <QScreen>
#include <QStandardPaths>
#include <QTimer>

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <stdexcept>
#include <system_error>
#include <utility>
#include <vector>

#include "annotations/comments/CommentManager.h"
#include "annotations/comments/CommentObject.h"
#include "annotations/ui/IsolationPointCommands.h"
#include "api/controller/IViewerCommands.h"
#include "app/ApiModelServicesInstaller.h"
#include "app/ResetController.h"
#include "app/ResetServicesInstaller.h"
#include "app/Setup.h"
#include "app/StartScene.h"
#include "app/ui/MainWindow.h"
#include "app/ui/WindowServicesInstaller.h"
#include "core/jobs/ExecutionController.h"
#include "core/logging/IDebugLogger.h"
#include "core/services/Globals.h"
#include "core/services/InitializationObserver.h"
#include "engine/scene/Ref.h"
#include "engine/scene/SceneObject.h"
#include "interaction/camera/MainCameraController.h"
#include "interaction/input/UiIds.h"
#include "model/files/ModelFilePathProvider.h"
#include "model/projects/RecentProjectManager.h"
#include "model/render/TextureController.h"
#include "platform/access/IFileDownloader.h"
#include "platform/access/IMessageBoxService.h"
#include "platform/access/RequestPath.h"
#include "platform/auth/RedirectChannel.h"
#include "platform/settings/StoredSettings.h"
#include "remote/streaming/RemoteInput.h"
#include "remote/streaming/RenderStreamingManager.h"
#include "remote/ui/BrowserClientFileIOInstaller.h"
#include "remote/ui/PanelController.h"
#include "remote/ui/RemoteTextInput.h"
#include "shell/ui/CloseMessageManager.h"
#include "shell/ui/LoadDocumentProxy.h"
#include "shell/ui/ModelSelector.h"
#include "shell/ui/StartScreen.h"
#include "shell/ui/WidgetComponent.h"
#include "sketches/files/SketchPersistenceManager.h"
#include "sketches/importing/CustomObjects.h"
#include "sketches/importing/ObjImporter.h"
#include "sketches/ui/SketchViewsController.h"
#include "tools/plans/IsolationPlanManager.h"
#include "tools/poi/PointsOfInterest.h"
#include "tools/projection/ProjectionSphereController.h"
#include "tools/sitecameras/Controller.h"
#include "tools/sitecameras/ZuviverOruziz.h"
#include "trees/TreeManager.h"

namespace qzr::app {

namespace {

// The component T of the open package's management object, none while no package is open.
template <typename T>
std::function<T*()> ManagementComponent(OpenPackage open) {
    // The returned function searches anew at each call and so follows a change of package. Its
    // result is null without a package, a management object or such a component, and callers
    // should not keep it beyond the call.
    return [open = std::move(open)]() -> T* {
        const Setup* setup = open.Current();
        const engine::SceneObject* management = setup != nullptr ? setup->Management() : nullptr;
        return management != nullptr ? management->GetComponent<T>() : nullptr;
    };
}

// Logs the workflow panel in to a server given by another program; ends once the panel's login has ended.
core::Routine LogInToWorkflow(QPointer<remote::ui::PanelController> panel, std::string authority,
                              std::string connection) {
    // Server and connection are static values of the data access, not of this panel, and have to
    // be in place before InitTree begins the login that uses them.
    remote::workflow::WorkflowDataAccess::SetTavAuthority(authority);
    remote::workflow::WorkflowDataAccess::SetTavConnection(connection);
    panel->InitTree();
    // The login's first step runs at once, so a login that goes on says so now; one refused in that step
    // has already ended. Frame by frame until the panel says it logs in no more.
    while (panel && panel->LoggingIn()) {
        co_yield nullptr;
    }
    const remote::workflow::WorkflowDataAccess* access = panel ? panel->DataAccess.get() : nullptr;
    // Two failures are told apart: a login that never got as far as Initialized is reported with
    // the connection's name, and one that did but could not load passes on the stored error text.
    if (access == nullptr || !access->Initialized) {
        throw std::runtime_error("The login to the workflow server " +
                                 remote::workflow::WorkflowDataAccess::TavConnection() + " failed");
    }
    if (access->LoadError) {
        throw std::runtime_error(*access->LoadError);
    }
}
// The view the commands act on and where the program is.
void AddViewAndProgram(api::ApiCollaborators& collaborators, const StartScene& scene,
                       const WindowServices& services) {
    // The camera is held by a Ref and fetched at each call rather than kept as a bare pointer in
    // the callback.
    collaborators.MainCamera = [camera = engine::Ref<interaction::MainCameraController>(scene.MainCamera)]()
        -> interaction::IMainCameraInterface* { return camera.Get(); };
    collaborators.Selection = scene.Selection;
    collaborators.ResetView = [camera = engine::Ref<interaction::MainCameraController>(scene.MainCamera),
                               reset = OpenPackageResetServices(services.Package)] {
        ResetController::Reset(camera.Get(), reset);
    };
    collaborators.Fitting = scene.Fitting;
    collaborators.Fonts = scene.Fonts;
    collaborators.ShowError = [messageBoxes = services.MessageBoxes](const std::string& text) {
        // Without a message box service the text goes to the log, so an error of a command is not
        // lost when there is no way to show it.
        if (auto* boxes = messageBoxes()) {
            boxes->ShowMessage(text, "Error", {});
        } else {
            core::Logger().LogError(text);
        }
    };
    // Finding the folder can throw. That costs the program only its command files: the member
    // stays unset, a warning is logged and the remaining collaborators are still filled in.
    try {
        // The user's private folder of the program, where login redirects arrive too.
        collaborators.CommandFileFolder = platform::RedirectChannel::SocketPath().parent_path();
    } catch (const std::exception& error) {
        core::Logger().LogWarning(std::string("No command file is read: ") + error.what());
    }
    std::error_code noProgram;
    // On Linux this link leads to the running executable. The overload with an error code does not
    // throw, and when the link cannot be read the member is left as it was.
    if (auto program = std::filesystem::read_symlink("/proc/self/exe", noProgram); !noProgram) {
        collaborators.SchemeHandlerProgram = std::move(program);
    }
}

// The start screen opens and copies models for the commands.
void AddStartScreenRoads(api::ApiCollaborators& collaborators,
                         const std::shared_ptr<QPointer<MainWindow>>& mainWindow,
                         const core::ExecutionController& jobs) {
    // A request that names a model opens it from the start screen; one from a link asks first.
    collaborators.OpenModel = [mainWindow](const std::string& path, bool fromLink) {
        // The result tells whether the request was taken on, not whether the model has loaded. It
        // is false while there is no start screen with a selector, and true for a link as soon as
        // the question is on the screen.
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
        // No is the default, so pressing Enter without reading does not open a model that a link
        // has named.
        question->setDefaultButton(QMessageBox::No);
        // The box is made with new and not deleted here; this attribute frees it once it is
        // closed.
        question->setAttribute(Qt::WA_DeleteOnClose);
        // The answer may come much later, so the start screen and its selector are tested again,
        // and the path is held as a copy. With the window as context object, Qt drops the
        // connection when the window is destroyed.
        QObject::connect(question, &QMessageBox::finished, window, [start, path](int answer) {
            if (answer == QMessageBox::Yes && start && start->Selector() != nullptr) {
                start->Selector()->LoadInitialModel(path);
            }
        });
        // open() returns at once, unlike exec(), so the command is answered while the question
        // still waits for the user.
        question->open();
        return true;
    };
    // The offline copy goes through the start screen's model selection, while it is there.
    collaborators.CacheModel = [mainWindow, &jobs](const std::string& path,
                                                   bool forceOverride) -> std::optional<core::Routine> {
        // An empty optional says that no copy can be started now, which a routine that ends at
        // once could not express. `jobs` is captured by reference, so the controller has to
        // outlive the collaborators.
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
        // Handle and controller are passed as parameters, not captured, because the lambda object
        // is gone when the statement ends while the coroutine runs on. Parameters are kept in the
        // coroutine's own frame; captures would be left dangling.
        return [](core::RoutineHandle handle, const core::ExecutionController* jobs) -> core::Routine {
            // The wait is over when the job no longer runs, whether the copy was finished or
            // stopped. The routine itself does not tell these apart.
            co_yield core::WaitUntil{[handle, jobs] { return !jobs->IsRunning(handle); }};
        }(copying, &jobs);
    };
    collaborators.ModelSelectionShown = [mainWindow] {
        const MainWindow* window = mainWindow->data();
        // Both conditions are needed: the start screen must exist, and no project path may be set,
        // since the start screen object alone does not prove that no model is loaded.
        return window != nullptr && window->startScreen() != nullptr &&
               core::Globals::LoadedProjectPath.empty();
    };
}

void AddFileLoaders(api::ApiCollaborators& collaborators, const WindowServices& services) {
    // The file commands' loads that the command API cannot reach itself; each runs on as the menus' do.
    collaborators.Loaders.ColorFile = [proxies = services.Documents](const std::string& address,
                                                                     model::AttributeSource source) {
        // The document proxies are fetched at each call and are null until a model is there; the
        // exception turns this into an error the command can report.
        auto* documents = proxies();
        if (documents == nullptr) {
            throw std::runtime_error("Colour files cannot be loaded before a model is");
        }
        documents->LoadColorMappingFileFromUri(address, source);
    };
    collaborators.Loaders.LinkFile = [proxies = services.Documents, open = services.Package](
                                         const std::string& address, model::AttributeSource source) {
        auto* documents = proxies();
        const Setup* setup = open.Current();
        // The path provider belongs to the package and turns the user's address into a request
        // path, so a link file needs an open package as well as the document proxies.
        const model::ModelFilePathProvider* paths = setup != nullptr ? setup->ModelPaths().get() : nullptr;
        if (documents == nullptr || paths == nullptr) {
            throw std::runtime_error("Link files cannot be loaded before a model is");
        }
        documents->LoadLinkFileFromUri(std::make_shared<platform::RequestPath>(paths->AsUserInput(address)),
                                       source, nullptr);
    };
    collaborators.Loaders.Sketch = [sketchViews = services.SketchViews](
                                       const std::string& path, const std::optional<std::string>& view) {
        auto* sketches = sketchViews();
        if (sketches == nullptr || sketches->Persistence() == nullptr) {
            throw std::runtime_error("Sketches cannot be loaded before a model is");
        }
        // LoadSketch reports failure by its return value. It is changed into an exception here, so
        // that this loader fails in the same way as the others.
        if (!sketches->Persistence()->LoadSketch(path, view)) {
            throw std::runtime_error("Load sketch failed: " + path);
        }
    };
    // Unlike its neighbours this loader looks up no service and hands the address straight on.
    collaborators.Loaders.IsolationPoints = [](const std::string& address) { annotations::LoadOrm(address); };
}

// The window's quit without the question (the features still finish their work), or the quit of a program
// whose window has gone.
void ForceQuit(MainWindow* window) {
    // Callers pass what their QPointer holds at that moment, which is null once the window has
    // been destroyed; the quit then goes round the window.
    if (window != nullptr) {
        window->ForceQuit();
    } else {
        shell::CloseMessageManager::QuitWithoutShell();
    }
}

void AddProgramRoads(api::ApiCollaborators& collaborators,
                     const std::shared_ptr<QPointer<MainWindow>>& mainWindow) {
    // Screenshots from other programs go into the user's own picture and document folders only.
    for (const auto location : {QStandardPaths::PicturesLocation, QStandardPaths::DocumentsLocation}) {
        // Qt gives an empty string when it cannot determine a location. Such a location is left
        // out, so no empty path gets among the permitted folders.
        if (const QString folder = QStandardPaths::writableLocation(location); !folder.isEmpty()) {
            collaborators.WritableFolders.emplace_back(folder.toStdString());
        }
    }
    // A moment later, so that the answer of the request is on its way first.
    // Without the question: the features still finish their work first.
    collaborators.Quit = [mainWindow] {
        // The window is read from the QPointer when the timer fires, 250 ms later, not when the
        // command arrives. If it has closed in the meantime, ForceQuit receives null and still
        // ends the program.
        QTimer::singleShot(250, qApp, [mainWindow] { ForceQuit(*mainWindow); });
    };
}

void AddRenderStreaming(api::ApiCollaborators& collaborators, const WindowServices& services,
                        const std::shared_ptr<QPointer<MainWindow>>& mainWindow) {
    // The render-streaming instance's information and its lock for one client.
    collaborators.RenderStreaming.Info = [streamingManager = services.StreamingManager] {
        // The manager is looked up for every request; null means that no model has brought one up
        // yet, and the client is told so by the exception.
        auto* manager = streamingManager();
        if (manager == nullptr) {
            throw std::runtime_error("Render streaming is not available before a model is loaded");
        }
        return manager->Info().ToDictionary();
    };
    collaborators.RenderStreaming.LockForClient =
        [streamingManager = services.StreamingManager](const std::string& clientId) {
            auto* manager = streamingManager();
            if (manager == nullptr) {
                throw std::runtime_error("Render streaming is not available before a model is loaded");
            }
            manager->SetLockForClient(clientId);
        };
    // A streaming instance ends without asking once its last client has gone.
    core::InitializationObserver::Observe<remote::streaming::RenderStreamingManager>(
        [mainWindow](remote::streaming::RenderStreamingManager* manager) {
            // The timer of 0 ms hands the quit to the event loop, so the manager's own call
            // returns before the window and its features are shut down.
            manager->SetCloseApplication(
                [mainWindow] { QTimer::singleShot(0, qApp, [mainWindow] { ForceQuit(*mainWindow); }); });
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
                // A full-screen or maximised window is brought back to its normal state first, as
                // the size set below is meant for a window in that state.
                if (window->isFullScreen() || window->isMaximized()) {
                    window->showNormal();
                }
                // Without a screen the requested size serves as the limit itself, which leaves the
                // request unchanged.
                const QRect screen = window->screen() != nullptr ? window->screen()->availableGeometry()
                                                                 : QRect(0, 0, width, height);
                // Width and height are limited separately. With 1920 x 1040 available, a request
                // for 3840 x 2160 becomes 1920 x 1040, and one for 1280 x 720 stays as it is.
                window->resize(std::min(width, screen.width()), std::min(height, screen.height()));
            };
        });
}

void AddSiteCameras(api::ApiCollaborators& collaborators, const WindowServices& services) {
    // The package's site cameras, whose views a command changes.
    collaborators.SiteCameraView = [siteCameras = services.SiteCameras](
                                       const api::IViewerCommands::SiteCameraView& view) {
        tools::zuviveroruziz::SetCameraView(siteCameras(), view.CameraId, view.FieldOfView, view.X, view.Y,
                                            view.Z, view.RotationX, view.RotationY, view.RotationZ);
    };
    // The image overlays other programs lay over the model: pictures only from the origins the user
    // allowed in the stored settings.
    tools::zuviveroruziz::ZuviverOruziz::Services overlayServices;
    // The downloaders come from the package that is open when an overlay asks for them; without
    // one the factory is null.
    overlayServices.Downloaders = [open = services.Package]() -> platform::IFileDownloaderFactory* {
        const Setup* setup = open.Current();
        return setup != nullptr ? setup->Model().Downloaders.get() : nullptr;
    };
    // The spheres and the textures are components of the open package's management object.
    overlayServices.Spheres = ManagementComponent<tools::ProjectionSphereController>(services.Package);
    overlayServices.Textures = ManagementComponent<model::render::TextureController>(services.Package);
    // The setting is read when the overlay code asks, not while the collaborators are built, and a
    // setting that was never stored yields an empty text.
    overlayServices.AllowedAddresses = [] {
        return platform::StoredSettings::Current()
            .GetString(tools::zuviveroruziz::ZuviverOruziz::AllowedAddressesSetting)
            .value_or(std::string());
    };
    // The three callbacks below share this one object, so release and opacity act on the picture
    // that Overlay has laid. It lives until the last of the callbacks is gone.
    const auto overlays = std::make_shared<tools::zuviveroruziz::ZuviverOruziz>(std::move(overlayServices));
    collaborators.SiteCameraOverlay.Overlay = [overlays](api::IViewerCommands::SiteCameraOverlay overlay) {
        tools::zuviveroruziz::ZuviverOruziz::Overlay pose;
        pose.Address = std::move(overlay.Address);
        pose.FieldOfView = overlay.FieldOfView;
        pose.Position = {overlay.X, overlay.Y, overlay.Z};
        // The rotation's x, y and z are roll, pitch and yaw.
        pose.Rotation = {overlay.RotationY, overlay.RotationZ, overlay.RotationX};
        pose.KeepCameraOrientation = overlay.KeepCameraOrientation;
        return overlays->OverlayImage(std::move(pose));
    };
    collaborators.SiteCameraOverlay.Release = [overlays] { overlays->ReleaseImage(); };
    collaborators.SiteCameraOverlay.SetOpacity = [overlays](double opacity) {
        overlays->SetImageOpacity(opacity);
    };
}

void AddIsolationPlans(api::ApiCollaborators& collaborators, const WindowServices& services) {
    // The isolation-plan server's client and the 3D comments, for the commands that reach them.
    const auto plans = [open = services.Package] {
        const Setup* setup = open.Current();
        tools::IsolationPlanManager* client =
            setup != nullptr ? setup->Tools().IsolationPlans.get() : nullptr;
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
    collaborators.PlansAndComments.SetIsolationPlanAuth =
        [plans](const std::string& base, const std::string& token, const std::string& apiKey) {
            if (!plans()->SetApiCredentials(base, token, apiKey)) {
                throw std::runtime_error("The isolation plan server " + base +
                                         " is refused: only https, or http to this computer, is used");
            }
        };
    collaborators.PlansAndComments.CreateIsolationPlan = [plans, planId](const std::string& id,
                                                                         const std::string& name) {
        // The identifier is checked before the client is looked up, so a malformed one is named as
        // the error even while no model is loaded.
        planId(id);
        if (plans()->CreatePlan(id, name) == nullptr) {
            throw std::runtime_error("The isolation plan " + id + " cannot be made");
        }
    };
    collaborators.PlansAndComments.OpenIsolationPlan = [plans, planId](const std::string& id) {
        planId(id);
        // Opening runs on as a routine of its own and the command returns at once. Only a bad
        // identifier or a missing client is reported to the caller here.
        core::ExecutionController::StartRoutine(plans()->OpenPlan(id));
    };
}

void AddWorkflow(api::ApiCollaborators& collaborators,
                 const std::shared_ptr<QPointer<MainWindow>>& mainWindow) {
    // Other programs log the workflow panel in and open its tickets.
    collaborators.Workflow.Connected =
        [mainWindow]() -> std::optional<api::IViewerCommands::WorkflowConnection> {
        const MainWindow* window = mainWindow->data();
        const remote::ui::PanelController* panel = window != nullptr ? window->workflowPanel() : nullptr;
        // A panel without its data access has no connection to report yet, so it is treated like a
        // missing panel.
        if (panel == nullptr || panel->DataAccess == nullptr) {
            return std::nullopt;
        }
        return api::IViewerCommands::WorkflowConnection{
            remote::workflow::WorkflowDataAccess::TavAuthority(),
            remote::workflow::WorkflowDataAccess::TavConnection()};
    };
    // The panel is handed out as a QPointer and not as a bare pointer, because the login routine
    // goes on using it over many frames and must notice when it is destroyed.
    const auto workflowPanel = [mainWindow] {
        MainWindow* window = mainWindow->data();
        const QPointer<remote::ui::PanelController> panel =
            window != nullptr ? window->workflowPanel() : nullptr;
        if (!panel) {
            throw std::runtime_error("The workflow panel is not there");
        }
        return panel;
    };
    // This lambda is no coroutine itself: workflowPanel() runs at once, so a missing panel throws
    // here, before a login routine is made.
    collaborators.Workflow.Login = [workflowPanel](std::string authority, std::string connection) {
        return LogInToWorkflow(workflowPanel(), std::move(authority), std::move(connection));
    };
    collaborators.Workflow.OpenTicket = [workflowPanel](std::int32_t ticketId,
                                                        std::optional<std::int32_t> documentVersionId) {
        // The command's second number names a document of the ticket to open with it.
        return workflowPanel()->Open(ticketId, documentVersionId);
    };
}

// The 3D comments of the user object tree.
void AddComments(api::ApiCollaborators& collaborators, const WindowServices& services) {
    // No open package gives an empty list and no error, unlike focusing a comment, which cannot be
    // done without one.
    collaborators.PlansAndComments.Comments = [open = services.Package] {
        std::vector<api::IViewerCommands::CommentEntry> entries;
        const Setup* setup = open.Current();
        if (const annotations::CommentManager* comments =
                setup != nullptr ? setup->Annotations().Comments.get() : nullptr) {
            for (const auto& comment : comments->Comments()) {
                entries.push_back({comment->LinkedId, comment->Text});
            }
        }
        return entries;
    };
    collaborators.PlansAndComments.FocusComment = [open = services.Package](const core::Guid& linkedId) {
        const Setup* setup = open.Current();
        trees::TreeManager* tree = setup != nullptr ? setup->Trees().Trees.get() : nullptr;
        annotations::CommentManager* comments =
            setup != nullptr ? setup->Annotations().Comments.get() : nullptr;
        if (tree == nullptr || comments == nullptr) {
            throw std::runtime_error("There are no comments before a model is loaded");
        }
        // Every comment of the user object tree is hidden, then the linked one shows.
        annotations::CommentObject* linked = nullptr;
        // The tree is walked with an explicit stack instead of recursion, so its depth does not
        // weigh on the call stack. The root may be null; the test in the loop covers that too.
        std::vector<trees::ObjectPtr> pending{tree->DocumentRoot()};
        while (!pending.empty()) {
            const trees::ObjectPtr object = std::move(pending.back());
            pending.pop_back();
            if (object == nullptr) {
                continue;
            }
            if (auto* comment = dynamic_cast<annotations::CommentObject*>(object.get())) {
                // The walk does not stop at the linked comment, because the comments still on the
                // stack have to be hidden as well.
                comment->Show(false, false);
                // The first match in walking order is kept. Children are pushed in order and taken
                // from the back, so of two siblings A and B with the same link, B is reached first
                // and wins.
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
        // Showing comes after the whole walk; done inside it, the order of hiding and showing
        // would depend on where the comment stands in the tree. Comment() is not null here, since
        // only such an object could become `linked`.
        linked->Show(true, false);
        linked->ShowComment(true, false);
        linked->Select();
        comments->ActivateComment(linked->Comment());
    };
}

void AddPointsOfInterest(api::ApiCollaborators& collaborators, const WindowServices& services) {
    // The points of interest of the clients' 3D drawings are the viewer's own points in the 3D view.
    collaborators.PointsOfInterest.Place = [open = services.Package](const std::string& name,
                                                                     const math::types::Vector3& at) {
        const Setup* setup = open.Current();
        tools::PointOfInterestController* points =
            setup != nullptr ? setup->Tools().PointsOfInterest.get() : nullptr;
        if (points == nullptr) {
            throw std::runtime_error("Points of interest cannot be placed before a model is loaded");
        }
        // The point is made for the root view, whose enum value CreateTarget takes as a plain
        // number.
        const tools::PointTarget target =
            points->CreateTarget(static_cast<std::int32_t>(interaction::TabViewType::Root));
        auto* point = points->CreatePointObject(target)->GetComponent<tools::PointOfInterest>();
        // The point receives its target, name, identifiers and position before AddPoint hands it
        // to the controller, so the controller is not given a half-filled one.
        point->Initialize(target, points->AttributeRepository(), name, core::Guid::NewGuid(),
                          core::Guid::NewGuid(), at);
        points->AddPoint(*point);
        const engine::Ref<tools::PointOfInterest> placed(point);
        // The caller gets the point's identifier and a function that removes it. By then the
        // package may have been closed or the point deleted, so the controller is fetched again
        // and the Ref tested; if either is gone, nothing happens.
        return api::PointOfInterestPlacer::Placed{point->Id(), [open, placed] {
                                                      const Setup* now = open.Current();
                                                      tools::PointOfInterestController* controller =
                                                          now != nullptr ? now->Tools().PointsOfInterest.get()
                                                                         : nullptr;
                                                      if (controller != nullptr && placed) {
                                                          controller->RemovePoint(placed.Get());
                                                      }
                                                  }};
    };
}

void AddObjReader(api::ApiCollaborators& collaborators) {
    // The OBJ models of the clients' 3D drawings, read as the sketches read imported models (within the same
    // limits).
    collaborators.ObjReader = [](const std::string& path) {
        std::vector<api::ObjModelPart> parts;
        try {
            const std::string text = sketches::importing::ReadObjFile(path);
            // The meshes are taken by non-const reference, so that their vertex, normal and
            // triangle arrays can be moved into the parts below without copying them.
            for (sketches::importing::ObjMesh& mesh : sketches::importing::ObjImporter::Import(text, path)) {
                api::ObjModelPart part;
                // A part has one colour, so the first of the mesh's colours stands for all of it:
                // a mesh that starts with red and goes on with blue becomes red. Without colours
                // the part keeps its default.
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
}

}  // namespace

// The callbacks keep their own copies of the service getters, but `jobs` is kept by reference and
// must outlive the result. `window` is one QPointer shared by all of them, so a change to it, or
// the window's end, is seen everywhere.
api::ApiCollaborators CommandApiCollaborators(const StartScene& scene, const WindowServices& services,
                                              std::shared_ptr<QPointer<MainWindow>> window,
                                              const std::optional<std::string>& initialQuery,
                                              core::ExecutionController& jobs) {
    api::ApiCollaborators collaborators;
    AddViewAndProgram(collaborators, scene, services);
    AddStartScreenRoads(collaborators, window, jobs);
    AddFileLoaders(collaborators, services);
    AddProgramRoads(collaborators, window);
    AddRenderStreaming(collaborators, services, window);
    // AddIsolationPlans and AddComments both write into PlansAndComments, but into different
    // members, so neither overwrites the other.
    AddSiteCameras(collaborators, services);
    AddIsolationPlans(collaborators, services);
    AddWorkflow(collaborators, window);
    AddComments(collaborators, services);
    AddPointsOfInterest(collaborators, services);
    AddObjReader(collaborators);
    collaborators.Model = OpenPackageApiServices(services.Package, &jobs);
    collaborators.InitialQuery = initialQuery;
    return collaborators;
}

}  // namespace qzr::app
