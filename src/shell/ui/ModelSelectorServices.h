#pragma once

// What the start screen's model selection reaches beyond the screen, handed in by the shell's installer:
// the run's job executor, the window's loading screen and file chooser, the copies of packages saved on this
// device, the recent projects and the logins.

#include <functional>

namespace qzr::core {
class ExecutionController;
}
namespace qzr::model::projects {
class CachedProjectManager;
class RecentProjectManager;
}  // namespace qzr::model::projects
namespace qzr::platform {
class AuthenticationManager;
}

namespace qzr::shell {

class FileChooserManager;
class ILoadingScreen;

struct ModelSelectorServices {
    // The run's job executor, on which the checks run (none: the start screen makes one of its own while
    // it lives).
    std::function<core::ExecutionController*()> Executor;
    // The loading screen over the view (none: the checks show nothing there).
    std::function<ILoadingScreen*()> LoadingScreen;
    // The window's file chooser (none: the selector makes one of its own).
    std::function<FileChooserManager*()> Files;
    // The device's saved copies, its recent projects and its logins; the installer sets all three.
    std::function<model::projects::CachedProjectManager&()> SavedCopies;
    std::function<model::projects::RecentProjectManager&()> RecentProjects;
    std::function<platform::AuthenticationManager*()> Logins;
};

}  // namespace qzr::shell
