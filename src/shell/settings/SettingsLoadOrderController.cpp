/*
 * Runs the start-up loads of a model as a sequence of stages that Update steps through. Each stage
 * has a static pair of flags, Requested and Loaded, and a stage begins only once the one before it
 * is Loaded, so every callback on the way has to be called or the sequence stands still.
 * Configuration text passes from LoadFile to ProcessConfig, which parses it and settles the
 * question of moved servers, and then to Apply, which hands it to the SettingsController. Later
 * configurations are applied over earlier ones, so the order of the stages decides which value
 * wins.
 */
#include "shell/settings/SettingsLoadOrderController.h"

#include <filesystem>

#include "base/Ascii.h"
#include "core/jobs/ExecutionController.h"
#include "core/logging/IDebugLogger.h"
#include "core/services/Globals.h"
#include "core/text/Utf8.h"
#include "model/files/ModelFilePathProvider.h"
#include "platform/access/FileLoader.h"
#include "platform/access/IMessageBoxService.h"
#include "shell/ILoadingScreen.h"
#include "shell/localization/ScriptLocalization.h"
#include "shell/settings/SettingsTargets.h"
#include "shell/settings/UserConfiguration.h"

namespace qzr::shell::settings {

namespace {

using Terms = ScriptLocalization::ControllerScripts_Settings_SettingsLoadOrderController;

// Does nothing when the getter is unset or returns null, so the stages can report progress without
// checking for a screen.
void ShowLoading(const SettingsLoads& loads, const std::string& text, float progress) {
    if (ILoadingScreen* screen = loads.LoadingScreen ? loads.LoadingScreen() : nullptr) {
        screen->SetText(text);
        screen->SetProgress(progress);
    }
}

const model::ModelFilePathProvider* PackagePaths(const SettingsLoads& loads) {
    return loads.Paths ? loads.Paths() : nullptr;
}

std::string HostOf(const std::string& url) {
    const std::size_t scheme = url.find("://");
    const std::size_t start = scheme == std::string::npos ? 0 : scheme + 3;
    const std::size_t end = url.find_first_of("/?#", start);
    return base::Ascii::Lower(url.substr(start, end == std::string::npos ? std::string::npos : end - start));
}

}  // namespace

// Collects the addresses exactly as the configuration writes them, because ProcessConfig shows
// them to the user; only the comparison uses the reduced host.
std::vector<std::string> RedirectingServers(const SettingsTargets& targets, const ConfigModel& settings) {
    std::vector<std::string> servers;
    const auto check = [&servers](const std::optional<std::string>& address,
                                  const std::optional<std::string>& current) {
        // With no address in force yet, a named one counts as a move, so a package cannot set a
        // first server unasked either. An empty address names no server and is passed over.
        if (address && !address->empty() && (!current || HostOf(*address) != HostOf(*current))) {
            servers.push_back(*address);
        }
    };
    check(settings.TavConnection(), targets.TavConnection);
    check(settings.TavAuthority(), targets.TavAuthority);
    if (const auto streaming = settings.Object(SettingKeys::RenderStreaming)) {
        std::optional<std::string> current;
        if (targets.RenderStreaming && targets.RenderStreaming->contains("UrlSignaling") &&
            (*targets.RenderStreaming)["UrlSignaling"].is_string()) {
            current = (*targets.RenderStreaming)["UrlSignaling"].get<std::string>();
        }
        // A signalling entry that is absent or not a string is skipped, as converting another JSON
        // type to a string would throw.
        if (const auto url = streaming->find("UrlSignaling"); url != streaming->end() && url->is_string()) {
            check(url->get<std::string>(), current);
        }
    }
    return servers;
}

// Removes all three settings together, including one that agrees with the server in force; the
// rest of the configuration stays and is still applied.
void DropRedirectingServers(ConfigModel& settings) {
    settings.Remove(SettingKeys::TavConnection);
    settings.Remove(SettingKeys::TavAuthority);
    settings.Remove(SettingKeys::RenderStreaming);
}

// Requested and Loaded are cleared together: with Requested left set and Loaded false, Update
// would return early each time and never start the stage.
void SettingsLoadOrderController::Reset() {
    ActiveAttributesRequested = ActiveAttributesLoaded = false;
    ModelDefaultConfigRequested = ModelDefaultConfigLoaded = false;
    LauncherPathDefaultConfigRequested = LauncherPathDefaultConfigLoaded = false;
}

// The flags are static and outlive a component, so InstallSettings calls this before it creates
// the next one; otherwise a new model would find its stages already done.
void SettingsLoadOrderController::ResetAll() {
    Reset();
    ModelDefaultFilesRequested = ModelDefaultFilesLoaded = false;
}

void SettingsLoadOrderController::Awake() {
    _controller = sceneObject().GetComponent<SettingsController>();
}

// Starts at most one stage per call and returns while that stage is pending. Without
// LoadActiveAttributes, for example, the first call marks the attributes as loaded and the second
// starts the package's configuration.
void SettingsLoadOrderController::Update() {
    // Looked up again here in case Awake found no controller; no stage starts without one.
    if (_controller == nullptr) {
        _controller = sceneObject().GetComponent<SettingsController>();
        if (_controller == nullptr) {
            return;
        }
    }
    if (!ActiveAttributesLoaded) {
        if (ActiveAttributesRequested) {
            return;
        }
        ActiveAttributesRequested = true;
        ShowLoading(_loads, Terms::TXT_LoadingActiveAttributes(), 0.5F);
        if (!_loads.LoadActiveAttributes) {
            ActiveAttributesLoaded = true;
            return;
        }
        // The load is copied into the routine, which may outlive this component.
        core::ExecutionController::StartRoutine([](std::function<core::Routine()> load) -> core::Routine {
            try {
                co_yield load();
            } catch (const std::exception& error) {
                core::Logger().LogError(std::string("The active attribute configuration cannot be read: ") +
                                        error.what());
            }
            // Set after a failed load too, so that an unreadable attribute configuration does not
            // hold up the stages behind it.
            ActiveAttributesLoaded = true;
        }(_loads.LoadActiveAttributes));
        return;
    }
    if (!ModelDefaultConfigLoaded) {
        if (ModelDefaultConfigRequested) {
            return;
        }
        ModelDefaultConfigRequested = true;
        ShowLoading(_loads, Terms::TXT_LoadingDefaultConfig(), 0.55F);
        core::Logger().Log("Loading Default Config ...");
        LoadFile(DefaultConfigFileName, true, [] { ModelDefaultConfigLoaded = true; });
        return;
    }
    if (!LauncherPathDefaultConfigLoaded) {
        if (LauncherPathDefaultConfigRequested) {
            return;
        }
        LauncherPathDefaultConfigRequested = true;
        ShowLoading(_loads, Terms::TXT_LoadingDefaultConfigLauncherPath(), 0.55F);
        // The user's own configuration comes last, so what the user chose is in force over the defaults.
        auto finished = [this] {
            // The flag is set only after the user's configuration has been processed, so
            // DefaultConfigLoaded covers that as well. The fromPackage argument stays false:
            // servers the user chose are taken without a question.
            ProcessConfig(UserConfiguration::ReadText(), SettingsController::ConfigSource::DefaultConfig,
                          [] { LauncherPathDefaultConfigLoaded = true; });
        };
        const std::string base = core::Utf8::Trim(core::Globals::BaseDirectory.value_or(""));
        // Without a base directory there is no launcher file to read, and the stage goes straight
        // to the user's configuration.
        if (base.empty()) {
            finished();
            return;
        }
        const std::string path = (std::filesystem::path(base) / DefaultConfigFileName).string();
        core::Logger().Log("Loading Default Config (launcher path)...");
        core::Logger().Log("Config Path (launcher): " + path);
        LoadFile(path, false, finished);
        return;
    }
    // Nothing waits for this last stage, so its flags only prevent a second start. Reset leaves
    // them alone, which is why restarting the configurations does not load the default files
    // again.
    if (!ModelDefaultFilesLoaded && !ModelDefaultFilesRequested && _loads.LoadDefaultFiles) {
        ModelDefaultFilesRequested = true;
        const model::ModelFilePathProvider* paths = PackagePaths(_loads);
        const std::string path =
            paths != nullptr ? paths->AsOptional(DefaultFilesPath).Url : DefaultFilesPath;
        core::Logger().Log("Loading DefaultFiles ...");
        core::Logger().Log("DefaultFiles Path: " + path);
        _loads.LoadDefaultFiles(path, [](bool success) {
            core::Logger().Log(success ? "DefaultFiles successfully loaded"
                                       : "DefaultFiles could not be loaded");
            ModelDefaultFilesLoaded = true;
        });
    }
}

void SettingsLoadOrderController::LoadFile(const std::string& path, bool fromPackage,
                                           std::function<void()> done) {
    platform::RequestPath request(path);
    if (fromPackage) {
        if (const model::ModelFilePathProvider* paths = PackagePaths(_loads)) {
            request = paths->AsOptional(path);
        }
        core::Logger().Log("Config Path: " + request.Url);
    }
    // Set for both sources, since the launcher's path does not go through AsOptional; either file
    // may be missing.
    request.IsOptionalFile = true;
    request.ShowErrorInStatus = false;
    // Without an executor no file is read, but the stage must still end; for the launcher stage,
    // done is also what brings in the user's configuration.
    if (_loads.Executor == nullptr) {
        done();
        return;
    }
    _loads.Executor->EnqueueJob(std::make_shared<platform::FileLoader>(
        request,
        [this, alive = lifetimeToken(), fromPackage, done](const std::optional<std::string>& text) {
            if (alive.expired()) {
                done();
                return;
            }
            ProcessConfig(text, SettingsController::ConfigSource::DefaultConfig, done, fromPackage);
        },
        true));
}

void SettingsLoadOrderController::ProcessConfig(const std::optional<std::string>& content,
                                                SettingsController::ConfigSource source,
                                                std::function<void()> finishedCallback, bool fromPackage) {
    // A missing or empty file is an ordinary outcome: the stage ends and the values in force stay.
    if (!content || content->empty() || _controller == nullptr) {
        finishedCallback();
        return;
    }
    std::string error;
    auto config = GlobalConfigModel::FromJson(*content, &error);
    if (!config) {
        core::Logger().LogError("Can't load Default Config: " + error);
        finishedCallback();
        return;
    }
    // Compared with the targets as they are at this moment, before anything of this configuration
    // is applied.
    const auto servers = fromPackage ? RedirectingServers(*_controller->Targets(), *config->Settings)
                                     : std::vector<std::string>();
    platform::IMessageBoxService* boxes = _loads.MessageBoxes ? _loads.MessageBoxes() : nullptr;
    if (servers.empty()) {
        Apply(config, source, std::move(finishedCallback));
        return;
    }
    std::string list;
    for (const std::string& server : servers) {
        list += "\n" + server;
    }
    core::Logger().LogWarning("The model package's configuration names other servers:" + list);
    // With nobody to ask, the answer is taken as no: the server settings go and the remainder is
    // applied.
    if (boxes == nullptr) {
        DropRedirectingServers(*config->Settings);
        Apply(config, source, std::move(finishedCallback));
        return;
    }
    // The answer arrives through a callback, so the lambda shares ownership of the parsed
    // configuration and the stage stays pending until the user decides.
    boxes->ShowYesNo(ScriptLocalization::App_Settings::TXT_PackageNamesServers() + "\n" + list,
                     ScriptLocalization::App_Settings::TXT_PackageNamesServersTitle(),
                     platform::MessageBoxResult::No, platform::MessageBoxResult::No,
                     [this, alive = lifetimeToken(), config, source,
                      finishedCallback = std::move(finishedCallback)](platform::MessageBoxResult answer) {
                         // Anything but an explicit Yes drops the servers.
                         if (answer != platform::MessageBoxResult::Yes) {
                             DropRedirectingServers(*config->Settings);
                         }
                         // The component may be gone by the time the user answers; Apply needs it,
                         // so then only the callback is run.
                         if (alive.expired()) {
                             finishedCallback();
                             return;
                         }
                         Apply(config, source, finishedCallback);
                     });
}

void SettingsLoadOrderController::Apply(std::shared_ptr<GlobalConfigModel> config,
                                        SettingsController::ConfigSource source,
                                        std::function<void()> finishedCallback) {
    try {
        // The callback ignores the exception it is handed, so a load that ends in an error
        // finishes the stage like a successful one.
        _controller->LoadSettings(config, false, AllConfigAreas(), source,
                                  [finishedCallback](std::exception_ptr) { finishedCallback(); });
        // Follows as soon as LoadSettings returns and does not depend on its callback; each
        // applied configuration that names a drawing opens it.
        if (config->StartupDrawing && _loads.OpenStartupDrawing) {
            _loads.OpenStartupDrawing(*config->StartupDrawing);
        }
    } catch (const std::exception& error) {
        core::Logger().LogError(std::string("Can't load Default Config: ") + error.what());
        finishedCallback();
    }
}

}  // namespace qzr::shell::settings
