#pragma once

// Starts the settings of an opened model: the scene object "Settings" with the settings controller and
// the settings load order, which brings the default configurations and the user's own into force, and
// the recording of the user's changes into the user's configuration file.

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "core/jobs/Routine.h"
#include "core/services/Registrations.h"
#include "shell/settings/SettingsController.h"
#include "shell/settings/SettingsLoadOrderController.h"
#include "shell/settings/SettingsTargets.h"

namespace qzr::engine {
class SceneObject;
}

namespace qzr::shell::settings {

// What the settings load and act on in the libraries above the shell, handed in by the start-up.
struct SettingsJoins {
    SettingsLoads Loads;
    // The start-up's job executor, on which the configurations are read and prepared (none: none is);
    // it outlives the settings.
    core::ExecutionController* Executor = nullptr;
    // Where the views of a loaded configuration go (the user object tree's).
    SettingsController::ViewLoader LoadViewObject;
    // The levels of the model hierarchy (the attribute keys of the 3D model) and the priority attributes
    // of each source; they become the settings targets' hooks of the same names.
    std::function<void(const std::vector<std::string>&)> SetTreeConfig;
    std::function<std::vector<std::string>()> GetTreeConfig;
    std::function<core::Routine()> ResetTreeConfig;
    std::function<void(std::int32_t source, const std::vector<std::string>&)> SetPriorityAttributes;
    std::function<std::vector<std::string>(std::int32_t source)> GetPriorityAttributes;
    // The attributes automatic labels show (without them the targets hold the list).
    std::function<void(const std::vector<std::string>&)> SetAutomaticLabelingAttributes;
    std::function<std::vector<std::string>()> GetAutomaticLabelingAttributes;
    // The render quality controller of the run, whose level the configurations set.
    std::function<model::render::QualityController*()> Quality;
    // The open model's GUI state store, comments and message bus; they become the targets' getters of
    // the same names.
    std::function<core::GuiStateHandler*()> GuiState;
    std::function<IConfigComments*()> Comments;
    std::function<core::MessageManager*()> Messages;
};

struct SettingsInstallation {
    engine::SceneObject* Object = nullptr;
    // What the model's configurations act on, registered: the settings panel, the attribute list editors
    // and the view cube's labels read it there.
    std::shared_ptr<SettingsTargets> Targets;
    // The targets' registration and their reset; last, so that it goes before them.
    core::Registrations Registered;
    // Withdraws the targets, and with them what the model's configurations set.
    void Uninstall();
};

// The settings object is made below `parent` (the start-up's object) and goes with it; its views keep and
// restore the place of `camera`, the main camera (or none), which outlives it.
SettingsInstallation InstallSettings(engine::SceneObject* parent, interaction::IMainCameraInterface* camera,
                                     SettingsJoins joins);

}  // namespace qzr::shell::settings
