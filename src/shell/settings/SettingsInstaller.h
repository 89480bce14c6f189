#pragma once

// Starts the settings of an opened model: the scene object "Settings" with the settings controller and
// the settings load order, which brings the default configurations and the user's own into force, and
// the recording of the user's changes into the user's configuration file.

namespace qzr::engine {
class SceneObject;
}

namespace qzr::shell::settings {

struct SettingsInstallation {
    engine::SceneObject* Object = nullptr;
    // Removes the settings object and forgets what the model's configurations set.
    void Uninstall();
};

SettingsInstallation InstallSettings();

}  // namespace qzr::shell::settings
