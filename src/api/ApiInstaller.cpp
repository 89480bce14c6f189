/*
 * Builds the command API from the viewer services up: the controller works over them, and the TCP
 * server, the deep links, the command file and the start-up routine are then handed the
 * controller. Server messages reach the controller within the server's callback, while those of
 * the command file are first posted to the job executor. Uninstall therefore goes the other way,
 * ending what uses the controller first, then the controller, then the viewer services.
 */
#include "api/ApiInstaller.h"

#include <stdexcept>

#include "api/ViewerServices.h"
#include "api/controller/ApiController.h"
#include "api/controller/VoidExecutionJob.h"
#include "api/links/MobileDeeplinkHandler.h"
#include "api/links/SchemeHandlerRegistration.h"
#include "api/links/TransferFileHandler.h"
#include "api/server/TcpServer.h"
#include "attributes/custom/CustomAttributeStore.h"
#include "attributes/customattributes/CustomAttributePersistence.h"
#include "attributes/keys_and_sets/AttributeKeyRepository.h"
#include "base/Ascii.h"
#include "core/jobs/ExecutionController.h"
#include "core/logging/IDebugLogger.h"
#include "core/messages/MessageManager.h"
#include "core/services/Globals.h"
#include "core/services/InstanceLocator.h"
#include "interaction/clipping/ClippingController.h"
#include "model/elements/MasterElementStorage.h"
#include "model/files/DocumentLinkCache.h"
#include "model/files/ModelFilePathProvider.h"
#include "model/files/ProjectInfoRepository.h"
#include "model/meshes/AspectController.h"
#include "platform/access/IFileDownloader.h"
#include "platform/access/IMessageBoxService.h"

namespace qzr::api {

namespace {

// A taken port is replaced by a random one this many times before the run goes without a server.
constexpr int kStartAttempts = 5;

}  // namespace

// Defined here because the header only declares the classes behind the unique pointers, and
// making, moving or destroying those members needs the complete types.
ApiInstallation::ApiInstallation() = default;
ApiInstallation::ApiInstallation(ApiInstallation&&) noexcept = default;
ApiInstallation& ApiInstallation::operator=(ApiInstallation&&) noexcept = default;
ApiInstallation::~ApiInstallation() {
    Uninstall();
}

void ApiInstallation::Uninstall() {
    // The waiting routine holds a reference to the controller, so it must end before the
    // controller goes.
    if (StartupRequest) {
        core::ExecutionController::StopRoutine(StartupRequest);
        StartupRequest = core::RoutineHandle();
    }
    CommandFile.reset();
    Deeplinks.reset();
    // Null when no server was wanted or no port was had. Its message handler keeps the bare
    // controller pointer, so it stops before the controller is freed.
    if (Server) {
        Server->Stop();
        Server.reset();
    }
    // Unregistered while it still exists, so that the locator does not hand out a freed
    // controller. A second Uninstall finds null here and skips this.
    if (Controller) {
        core::InstanceLocator::UnregisterInstance<ApiController>(Controller.get());
        Controller.reset();
    }
    Viewer.reset();
}

ApiInstallation InstallApi(ApiCollaborators collaborators) {
    ApiInstallation installation;
    // The selection and the fonts are dereferenced below, so null is refused before anything is
    // built; the fitting is passed on as a pointer and may be null.
    if (collaborators.Selection == nullptr) {
        throw std::invalid_argument("The command API needs the 3D view's selection");
    }
    if (collaborators.Fonts == nullptr) {
        throw std::invalid_argument("The command API needs the run's fonts");
    }
    installation.Selection = collaborators.Selection;
    auto viewer = std::make_unique<ViewerServices>(
        std::move(collaborators.MainCamera), *collaborators.Selection, collaborators.Fitting,
        *collaborators.Fonts, std::move(collaborators.OpenModel), std::move(collaborators.ResetView),
        std::move(collaborators.Loaders), std::move(collaborators.CacheModel),
        std::move(collaborators.PlansAndComments));
    viewer->SetModelSelectionShown(std::move(collaborators.ModelSelectionShown));
    viewer->SetWritableFolders(std::move(collaborators.WritableFolders));
    viewer->SetQuit(std::move(collaborators.Quit));
    viewer->SetRenderStreaming(std::move(collaborators.RenderStreaming));
    viewer->SetWorkflow(std::move(collaborators.Workflow));
    viewer->SetSiteCameraViews(std::move(collaborators.SiteCameraView));
    viewer->SetSiteCameraOverlays(std::move(collaborators.SiteCameraOverlay));
    viewer->SetPointsOfInterest(std::move(collaborators.PointsOfInterest));
    viewer->SetObjReader(std::move(collaborators.ObjReader));
    viewer->SetModelServices(std::move(collaborators.Model));
    viewer->SetClipping(&interaction::clipping::ClippingController::Instance());
    installation.Viewer = std::move(viewer);
    installation.Controller = std::make_unique<ApiController>(*installation.Viewer);
    installation.Controller->Start();
    // Owned by the installation; it outlives model changes.
    core::InstanceLocator::MarkLongLived<ApiController>();
    core::InstanceLocator::RegisterInstance<ApiController>(installation.Controller.get(), true);
    if (collaborators.StartServer) {
        auto server = std::make_unique<TcpServer>();
        ApiController* controller = installation.Controller.get();
        // Set before Start, so that no message comes in without a handler. It captures the
        // controller's own address and not the installation, which may be moved when it is
        // returned.
        server->OnApiMessage = [controller](const ApiEventAgs& e) { controller->Server_OnApiMessage(e); };
        // A success on the second attempt, say, moves the server into the installation and ends
        // the loop; after five failures the member stays null and the rest is installed without
        // it.
        for (int attempt = 0; attempt < kStartAttempts; ++attempt) {
            if (server->Start(core::Globals::ApiTcpPort)) {
                installation.Server = std::move(server);
                break;
            }
        }
        if (!installation.Server) {
            core::Logger().LogError("The API server did not start: no port could be had");
        }
    }
    installation.Deeplinks =
        std::make_unique<MobileDeeplinkHandler>(*installation.Controller, std::move(collaborators.ShowError));
    if (collaborators.CommandFileFolder) {
        ApiController* controller = installation.Controller.get();
        // The watcher reads lines on its thread; the loaded model is the main thread's to compare.
        auto commandFile = std::make_unique<TransferFileHandler>(
            *collaborators.CommandFileFolder, [controller](const ApiEventAgs& e) {
                // The event is captured by value, because the job runs after the callback that
                // lent the reference.
                core::ExecutionController::Post(
                    std::make_shared<VoidExecutionJob>(std::function<void()>([controller, e] {
                        const auto& model = e.CommandBatch->Model;
                        // Judged when the job runs: a batch naming model B while A is loaded is
                        // dropped, and one with no model or an empty name runs on whatever is
                        // loaded.
                        if (model && !model->empty() && *model != core::Globals::LoadedProjectPath) {
                            return;
                        }
                        controller->Server_OnApiMessage(e);
                    })));
            });
        if (commandFile->Watching()) {
            core::Logger().Log("Commands are taken from " + commandFile->TransferFile().string());
            installation.CommandFile = std::move(commandFile);
        }
    }
    if (collaborators.SchemeHandlerProgram) {
        if (const auto folders = SchemeHandlerRegistration::UserFolders()) {
            if (const auto problem =
                    SchemeHandlerRegistration::Register(*collaborators.SchemeHandlerProgram, *folders)) {
                core::Logger().LogWarning("The program is not the handler of qzrapi links: " + *problem);
            }
        }
    }
    if (collaborators.InitialQuery && !base::Ascii::Trim(*collaborators.InitialQuery).empty()) {
        // The lambda captures nothing, since captures would die with this temporary while the
        // coroutine still waits. Its parameters live in the coroutine's frame: the query as a
        // string of its own, the controller as a reference.
        installation.StartupRequest = core::ExecutionController::StartRoutine(
            [](ApiController& controller, std::string query) -> core::Routine {
                // The first step of the life cycle is the model selection's.
                co_yield core::WaitUntil{
                    [&controller] { return controller.Events().CurrentState().has_value(); }};
                controller.SetInitialQuery(std::string(base::Ascii::Trim(query)), true);
            }(*installation.Controller, std::move(*collaborators.InitialQuery)));
    }
    return installation;
}

}  // namespace qzr::api
