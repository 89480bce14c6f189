#pragma once

// What the window and the command roads of a window run reach beyond the start scene: the start-up of the
// package being opened (with what the libraries installed for it) and the services that the shell's and
// the sketches' user interfaces register while the window builds them. Each getter reads its service when
// it is called and returns null while there is none.

#include <functional>

#include "app/OpenPackage.h"
#include "platform/access/RequestHandlerFactory.h"

namespace qzr::platform {
class IMessageBoxService;
}
namespace qzr::remote::streaming {
class RenderStreamingManager;
}
namespace qzr::shell {
class LoadDocumentProxy;
}
namespace qzr::sketches {
class SketchViewsController;
}
namespace qzr::tools::zuviveroruziz {
class Controller;
}

namespace qzr::app {

struct StartScene;

struct WindowServices {
    // The package being opened or open (none on the start screen) and getters of what the libraries
    // installed for it (app/OpenPackage.h).
    OpenPackage Package;
    // The shell's message boxes, from the window's shell on (they stay for a later window of the run).
    std::function<platform::IMessageBoxService*()> MessageBoxes;
    // The shell's loads of link and colour files.
    std::function<shell::LoadDocumentProxy*()> Documents;
    // The 3D sketches' tabs, once the window has made them.
    std::function<sketches::SketchViewsController*()> SketchViews;
    // The render-streaming manager of the run: the first start-up's, which stays for the later ones.
    std::function<remote::streaming::RenderStreamingManager*()> StreamingManager;
    // The package's site cameras, once their file has given at least one camera.
    std::function<tools::zuviveroruziz::Controller*()> SiteCameras;
    // Carry out the requests of the start screen's package checks (before any package is installed).
    platform::RequestHandlerFactory Requests{nullptr};
};

// The services of a window over `scene`, which must outlive what calls them.
WindowServices InstallWindowServices(const StartScene& scene);

}  // namespace qzr::app
