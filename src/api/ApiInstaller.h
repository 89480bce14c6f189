#pragma once

// Creates the command API for the whole run: the controller with its executors over the viewer's
// services, and the TCP server on core::Globals::ApiTcpPort, whose messages go to the controller.

#include <cstdint>
#include <functional>
#include <memory>

namespace qzr::interaction {
class IMainCameraInterface;
}

namespace qzr::api {

class ApiController;
class IViewerCommands;
class TcpServer;

struct ApiInstallation {
    std::unique_ptr<IViewerCommands> Viewer;
    std::unique_ptr<ApiController> Controller;
    // None when no port could be had.
    std::unique_ptr<TcpServer> Server;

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
    // Whether the TCP server starts.
    bool StartServer = true;
};

// Needs the job executor of the run (core::ExecutionController).
ApiInstallation InstallApi(ApiCollaborators collaborators);

}  // namespace qzr::api
