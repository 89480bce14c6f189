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
    // Forgets what the model's configurations set.
    void Uninstall();
};

// The settings object is made below `parent` (the start-up's object) and goes with it.
SettingsInstallation InstallSettings(engine::SceneObject* parent);

}  // namespace qzr::shell::settings
