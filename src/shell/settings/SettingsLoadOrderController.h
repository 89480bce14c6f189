#pragma once

// Brings the configuration of a freshly opened model into force, one load after the other: the active
// attribute configuration, the default configuration of the model package, the default configuration
// beside the launcher (the base directory), the user's own configuration, and the package's default
// files. The reset of the view starts the configurations again.

#include <functional>
#include <string>
#include <utility>

#include "core/jobs/Routine.h"
#include "engine/scene/Component.h"
#include "shell/settings/SettingsController.h"

namespace qzr::model {
class ModelFilePathProvider;
}
namespace qzr::platform {
class IMessageBoxService;
}
namespace qzr::shell {
class ILoadingScreen;
}

namespace qzr::shell::settings {

// What the load order asks of the libraries above the shell; a load left empty is skipped.
struct SettingsLoads {
    // The model's active attribute configuration into the tree levels (the attributes library's).
    std::function<core::Routine()> LoadActiveAttributes;
    // The package's default files into the user object tree; the callback gets the outcome.
    std::function<void(const std::string& path, std::function<void(bool)> done)> LoadDefaultFiles;
    // Opens the P&ID sheet a configuration names to open at start-up (the P&ID viewer's).
    std::function<void(const std::string& drawing)> OpenStartupDrawing;
    // The open package's paths, against which its own configuration and default files are read (none:
    // those are read as named).
    std::function<const model::ModelFilePathProvider*()> Paths;
    // The window's loading screen, which shows each load, and its message boxes, which ask before a
    // package's configuration moves a server (none: nothing is shown, and no server is moved).
    std::function<ILoadingScreen*()> LoadingScreen;
    std::function<platform::IMessageBoxService*()> MessageBoxes;
    // The start-up's job executor, on which the configuration files are read (none: none is read); it
    // outlives the component.
    core::ExecutionController* Executor = nullptr;
};

class SettingsLoadOrderController : public engine::Component {
public:
    static constexpr const char* DefaultConfigFileName = "defaultConfig.qzr";
    static constexpr const char* DefaultFilesPath = "Data/default.qzrf";

    explicit SettingsLoadOrderController(SettingsLoads loads = {}) : _loads(std::move(loads)) {}

    static inline bool ActiveAttributesRequested = false;
    static inline bool ActiveAttributesLoaded = false;
    static inline bool ModelDefaultConfigRequested = false;
    static inline bool ModelDefaultConfigLoaded = false;
    static inline bool LauncherPathDefaultConfigRequested = false;
    static inline bool LauncherPathDefaultConfigLoaded = false;
    static inline bool ModelDefaultFilesRequested = false;
    static inline bool ModelDefaultFilesLoaded = false;

    static bool DefaultConfigLoaded() { return ModelDefaultConfigLoaded && LauncherPathDefaultConfigLoaded; }
    // The first three loads run again; the default files are never loaded twice.
    static void Reset();
    // All flags back to the start (a new model).
    static void ResetAll();

    // The text of a configuration file into force through the settings controller; `finishedCallback`
    // is called exactly once. A package's default configuration (`fromPackage`) may not move the
    // workflow server, its login authority or the streaming signalling to another server unless the user
    // agrees.
    void ProcessConfig(const std::optional<std::string>& content, SettingsController::ConfigSource source,
                       std::function<void()> finishedCallback, bool fromPackage = false);

protected:
    void Awake() override;
    void Update() override;

private:
    void LoadFile(const std::string& path, bool fromPackage, std::function<void()> done);
    void Apply(std::shared_ptr<GlobalConfigModel> config, SettingsController::ConfigSource source,
               std::function<void()> finishedCallback);

    SettingsLoads _loads;
    SettingsController* _controller = nullptr;
};

// The settings of a package's configuration that send logins or pictures to a server; empty when it names
// none or only the servers already in force on `targets`.
std::vector<std::string> RedirectingServers(const SettingsTargets& targets, const ConfigModel& settings);
// Removes those settings.
void DropRedirectingServers(ConfigModel& settings);

}  // namespace qzr::shell::settings
