#include "app/ui/WindowServicesInstaller.h"

#include "app/StartScene.h"
#include "core/services/InstanceLocator.h"
#include "platform/PlatformInstaller.h"
#include "platform/access/IMessageBoxService.h"
#include "remote/streaming/RenderStreamingManager.h"
#include "shell/ui/LoadDocumentProxy.h"
#include "sketches/ui/SketchViewsController.h"
#include "tools/sitecameras/Controller.h"

namespace qzr::app {

WindowServices InstallWindowServices(const StartScene& scene) {
    WindowServices services;
    services.Package = OpenPackage(scene.OpenSetup);
    // The shell and the sketches register these as their window installs them, the remote installer its
    // manager once for the run and the site cameras themselves once they have cameras.
    services.MessageBoxes = [] { return core::InstanceLocator::Resolve<platform::IMessageBoxService>(); };
    services.Documents = [] { return core::InstanceLocator::Resolve<shell::LoadDocumentProxy>(); };
    services.SketchViews = [] { return core::InstanceLocator::Resolve<sketches::SketchViewsController>(); };
    services.StreamingManager = [] {
        return core::InstanceLocator::Resolve<remote::streaming::RenderStreamingManager>();
    };
    services.SiteCameras = [] { return core::InstanceLocator::Resolve<tools::zuviveroruziz::Controller>(); };
    // The status bar, boxes and localisation the checks report to are the window's, registered as it
    // builds them.
    services.Requests = platform::RegisteredRequestHandlers();
    return services;
}

}  // namespace qzr::app
