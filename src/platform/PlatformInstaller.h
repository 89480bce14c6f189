#pragma once

// The platform's installer: what every request of a package needs before the first one is made.

#include <memory>

#include "core/jobs/Routine.h"
#include "core/services/Registrations.h"
#include "platform/access/RequestHandlerFactory.h"
#include "platform/vr/SideBySideVrDisplay.h"
#include "shared/io/ChunkedStream.h"

namespace qzr::platform {

class RequestPath;

struct PlatformInstallation {
    // The handlers of the package's requests (see RegisteredRequestHandlers).
    RequestHandlerFactory Requests{nullptr};
    core::Registrations Registered;
    // Withdraws the registrations.
    void Uninstall() { Registered.Uninstall(); }
};

// Registers the authentication manager (long-lived), where requests find their authentication domain, and
// makes the request handlers.
PlatformInstallation InstallPlatform();

// Request handlers whose services are the ones the window (status bar, message boxes), the localisation
// and the render-streaming manager register. Those come and go after the platform is installed (the
// window's before any package, the streaming manager's with the package), so each is looked up when a
// handler asks for it.
RequestHandlerFactory RegisteredRequestHandlers();

// The device's VR display: the side-by-side viewer, its head (or the hand controller it stands in for)
// turned by the pointer's movement. Its owner (the VR mode switch) registers it while it lives.
std::shared_ptr<IVrDisplay> CreateVrDisplay(SideBySideVrDisplay::PointerMotion pointer,
                                            SideBySideVrDisplay::HandInput hand = {});

// Reads the file at `path` into `data` through a download job on the executor; a failed request throws
// base::IOError naming the address and the cause. The job may outlast the routine (it is stopped with
// its owner): a routine that goes first tells it to drop the result.
core::Routine Download(std::shared_ptr<RequestPath> path, shared::ChunkedData& data);

}  // namespace qzr::platform
