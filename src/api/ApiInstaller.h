#pragma once

// Creates the command API for the whole run: the controller with its executors over the viewer's
// services, the TCP server on core::Globals::ApiTcpPort, the deep-link handler and the command file, whose
// messages go to the controller; and registers the program as the user's handler of "qzrapi:" links.

#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "api/ViewerServices.h"
#include "core/jobs/ExecutionController.h"

namespace qzr::engine {
class FontLibrary;
}
namespace qzr::interaction {
class CameraFittingController;
class IMainCameraInterface;
class Selection;
}  // namespace qzr::interaction

namespace qzr::api {

class ApiController;
class IViewerCommands;
class MobileDeeplinkHandler;
class TcpServer;
class TransferFileHandler;

struct ApiInstallation {
    // The selection the viewer was handed.
    interaction::Selection* Selection = nullptr;
    std::unique_ptr<IViewerCommands> Viewer;
    std::unique_ptr<ApiController> Controller;
    // None when no port could be had.
    std::unique_ptr<TcpServer> Server;
    // Links the desktop hands over and scanned QR codes.
    std::unique_ptr<MobileDeeplinkHandler> Deeplinks;
    // None when no folder was given or it cannot be watched.
    std::unique_ptr<TransferFileHandler> CommandFile;
    // Hands the command line's request to the controller once the model selection shows.
    core::RoutineHandle StartupRequest;

    ApiInstallation();
    ApiInstallation(ApiInstallation&&) noexcept;
    ApiInstallation& operator=(ApiInstallation&&) noexcept;
    ~ApiInstallation();
    // Stops the server and the executors; nothing reaches the viewer afterwards.
    void Uninstall();
};

struct ApiCollaborators {
    // The main camera, or null while there is none.
    std::function<interaction::IMainCameraInterface*()> MainCamera;
    // The 3D view's selection, which the requests read and change; it outlives the installation.
    interaction::Selection* Selection = nullptr;
    // The 3D view's camera fitting, which the fit requests use while it is there (none: they fail).
    interaction::CameraFittingController* Fitting = nullptr;
    // The run's fonts, which the clients' 3D labels take their faces from; they outlive the installation.
    engine::FontLibrary* Fonts = nullptr;
    // Opens a model named by a request while the start screen shows; asks first when it comes from a link.
    std::function<bool(const std::string& path, bool fromLink)> OpenModel;
    // Returns the view to its start state (camera, aspects, colours, visibility, clipping, highlight).
    std::function<void()> ResetView;
    // The loads of colour, link, sketch and isolation point files that the file commands start.
    ViewerServices::FileLoaders Loaders;
    // Copies a model to the offline cache (CacheModel); none, or none returned: not possible now.
    ViewerServices::ModelCacher CacheModel;
    // The isolation-plan client and the comments (ZidIradu… and Orvandel… commands).
    ViewerServices::PlansAndComments PlansAndComments;
    // Changes a site camera's view (SetZuviverOruzizCameraView).
    std::function<void(const IViewerCommands::SiteCameraView&)> SiteCameraView;
    // Lays, fades and leaves the image overlays (ZuviverOruzizOverlayImage, …ReleaseImage,
    // …SetImageOpacity); none: they fail.
    ViewerServices::SiteCameraOverlayAccess SiteCameraOverlay;
    // Whether the model selection shows (the start screen, no model open or opening); the life-cycle events
    // of the clients follow it.
    std::function<bool()> ModelSelectionShown;
    // The folders the commands may write files into (screenshots); none: they write nothing.
    std::vector<std::filesystem::path> WritableFolders;
    // Ends the program without asking (the quit command); none: it fails.
    std::function<void()> Quit;
    // The render-streaming instance's information and its lock for one client (GetRenderStreamingInfo,
    // BlockForStreamingClient); none: they fail.
    ViewerServices::RenderStreamingAccess RenderStreaming;
    // The workflow panel's connection, login and ticket opening (TavLogin, TavOpenTicket); none: they fail.
    ViewerServices::WorkflowAccess Workflow;
    // Makes and removes the points of interest of the clients' 3D drawings; none: PlacePoi fails.
    PointOfInterestPlacer PointsOfInterest;
    // Reads the OBJ models the clients place in their 3D drawings; none: PlaceObj fails.
    ObjModelReader ObjReader;
    // The open model's services (and the window's and the run's) that the commands read when they act.
    ViewerModelServices Model;
    // Whether the TCP server starts.
    bool StartServer = true;
    // Shows why a link was refused (on the main thread).
    std::function<void(const std::string&)> ShowError;
    // The folder of the command file, a folder of this user's alone; none: no command file.
    std::optional<std::filesystem::path> CommandFileFolder;
    // The program the desktop starts for links; none: the handler is not registered.
    std::optional<std::filesystem::path> SchemeHandlerProgram;
    // The model the command line names (with an optional "?" and link query): the controller's start-up
    // request, handed to it once the model selection has shown, so that clients see the selection
    // first; the model then opens from there. None or blank: nothing is opened.
    std::optional<std::string> InitialQuery;
};

// Needs the job executor of the run (core::ExecutionController).
ApiInstallation InstallApi(ApiCollaborators collaborators);

}  // namespace qzr::api
