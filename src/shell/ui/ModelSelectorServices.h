#pragma once

// What the start screen's model selection reaches beyond the screen, handed in by the shell's installer:
// the window's loading screen and file chooser, the copies of packages saved on this device, the recent
// projects and the logins.

#include <functional>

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
