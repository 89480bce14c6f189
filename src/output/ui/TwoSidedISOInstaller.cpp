/*
 * Gathers what the two-sided sheets need and creates their manager. Most services go in as getters
 * that look them up in the InstanceLocator at each use, so they may be registered, replaced or
 * removed after this has run. The camera, selection, fitting and GUI state are passed as plain
 * pointers taken now.
 */
#include "output/ui/TwoSidedISOInstaller.h"

#include <utility>

#include "attributes/panel/LinkHandler.h"
#include "core/jobs/ExecutionController.h"
#include "core/services/InstanceLocator.h"
#include "core/state/GuiStateHandler.h"
#include "model/files/ModelFilePathProvider.h"
#include "model/render/ColorControllers.h"
#include "model/render/IScreenshotService.h"
#include "pid/controller/SorviPidSeams.h"
#include "platform/access/IMessageBoxService.h"
#include "shell/ILoadingScreen.h"
#include "shell/ui/FileChooserManager.h"

namespace qzr::output {

namespace {

// A getter of what is registered as T when it is called (null while nothing is).
template <typename T>
std::function<T*()> Registered() {
    // The lookup is in the returned function, not here, so each call sees the current registration
    // and callers have to expect null each time.
    return [] { return core::InstanceLocator::Resolve<T>(); };
}

}  // namespace

std::unique_ptr<TwoSidedISOManager> InstallTwoSidedISO(interaction::IMainCameraInterface* camera,
                                                       interaction::Selection* selection,
                                                       interaction::CameraFittingController* fitting,
                                                       shell::CommandTable& commands,
                                                       TwoSidedISOLabels labels) {
    // The window registers its boxes, dialogs and tabs after the libraries are installed, and the
    // drawings and files come and go with the open model.
    TwoSidedISOWindow window;
    window.Executor = Registered<core::ExecutionController>();
    window.Boxes = Registered<platform::IMessageBoxService>();
    window.FileChooser = Registered<shell::FileChooserManager>();
    window.Loading = Registered<shell::ILoadingScreen>();
    window.UrlOpener = Registered<attributes::IUrlOpener>();
    window.PdfTabs = Registered<pid::IPdfTabBar>();
    window.SheetTabs = Registered<pid::ISorviPidTabBar>();
    window.Drawings = Registered<pid::DrawingRepository>();
    // Written out because this getter returns a pointer to const.
    window.Paths = []() -> const model::ModelFilePathProvider* {
        return core::InstanceLocator::Resolve<model::ModelFilePathProvider>();
    };
    // The values go in by position, so their order has to follow the members of the struct. The
    // empty places are filled below, apart from the question for the PDF path, which the manager
    // sets itself.
    TwoSidedISOServices services{camera, selection, fitting, std::move(labels), {}, nullptr, {}, {}};
    // Unlike the getters, this is looked up once, so the GUI state has to be registered before the
    // installation.
    services.GuiState = core::InstanceLocator::Resolve<core::GuiStateHandler>();
    services.Highlights = Registered<model::render::BackgroundColorController>();
    services.Screenshots = Registered<model::render::IScreenshotService>();
    return std::make_unique<TwoSidedISOManager>(std::move(services), std::move(window), commands);
}

}  // namespace qzr::output
