/*
 * Passes requests about views and configurations to the settings controller in force at the time
 * of the call. Controller() may answer null, so each method asks anew: queries then return an
 * empty result and commands do nothing, while LoadSettings reports the lack through `finished`.
 * Results that arrive later come through callbacks, which hold copies of what they need.
 */
#include "shell/ui/SettingsControllerService.h"

#include <algorithm>
#include <exception>

#include "shell/settings/ConfigModel.h"
#include "shell/settings/SettingsController.h"
#include "shell/ui/ConfigAreaSelection.h"

namespace qzr::shell {

std::vector<std::string> SettingsControllerService::GetViewList() const {
    std::vector<std::string> names;
    if (auto* controller = Controller()) {
        for (const auto& view : controller->GetViewList()) {
            names.push_back(view->Name);
        }
    }
    // The controller's order is not kept. The comparison goes by character code, so "Zoo" comes
    // before "alpha".
    std::sort(names.begin(), names.end());
    return names;
}

std::optional<std::string> SettingsControllerService::GetActiveViewName() const {
    auto* controller = Controller();
    return controller != nullptr ? controller->GetActiveViewName() : std::nullopt;
}

std::string SettingsControllerService::GetDefaultViewName() const {
    auto* controller = Controller();
    // An empty name stands for "no controller".
    return controller != nullptr ? controller->GetDefaultViewName() : std::string();
}

void SettingsControllerService::ChangeView(const std::string& viewName, std::function<void()> done) {
    // Without a controller `done` is not called, so a caller cannot rely on it to end a wait.
    if (auto* controller = Controller()) {
        controller->ChangeView(viewName, done);
    }
}

void SettingsControllerService::NewView(const std::string& defaultViewName, std::function<void()> done) {
    // The callback copies `_controller`, the function that finds the controller, instead of a
    // pointer found now, and it does not capture `this`. A model closed or replaced while the
    // dialog is open is thus noticed when the answer comes.
    ViewModelAreaSelectionHandler::ShowSave(
        _parent, defaultViewName,
        [done, current = _controller](std::optional<settings::ViewModelAreaSettings> areas,
                                      std::optional<std::string> name) {
            // The dialog answers later: the controller of the model open then.
            auto* controller = current ? current() : nullptr;
            if (controller == nullptr || !areas || !name) {
                return;  // cancelled
            }
            controller->CreateView(areas, *name, [done](const settings::ViewPtr&) {
                // Calling an empty std::function throws, so this test lets a caller leave `done`
                // out.
                if (done) {
                    done();
                }
            });
        });
}

void SettingsControllerService::RenameView(const std::string& viewName, const std::string& newName) {
    if (auto* controller = Controller()) {
        controller->RenameView(viewName, newName);
    }
}

void SettingsControllerService::DeleteView(const std::string& viewName) {
    if (auto* controller = Controller()) {
        controller->DeleteView(viewName);
    }
}

void SettingsControllerService::SetDefaultViewToCurrent() {
    if (auto* controller = Controller()) {
        controller->SetDefaultViewToCurrent();
    }
}

void SettingsControllerService::GetCurrentConfigText(const ConfigAreaSettings& areas,
                                                     std::function<void(std::string text)> done) {
    if (auto* controller = Controller()) {
        // `areas` and `done` are captured by value because the configuration may arrive after this
        // call has returned and the caller's reference has ended.
        controller->GetCurrentConfig([areas, done](std::shared_ptr<settings::GlobalConfigModel> config) {
            done(config->ToJson(areas));
        });
    }
}

std::optional<ConfigAreaSettings> SettingsControllerService::AreasOf(const std::string& text) const {
    // An exception and a null result mean the same here, text that is no configuration, so both
    // end in nullopt and callers need no handler of their own.
    try {
        const auto config = settings::GlobalConfigModel::FromJson(text);
        if (config) {
            return config->ExtractedAreas;
        }
    } catch (const std::exception&) {
    }
    return std::nullopt;  // no configuration
}

void SettingsControllerService::AskSaveAreas(std::function<void(ConfigAreaSettings chosen)> chosen) {
    ConfigAreaSelectionHandler::ShowSave(_parent,
                                         [chosen](const ConfigAreaSettings& areas) { chosen(areas); });
}

void SettingsControllerService::AskLoadAreas(
    const ConfigAreaSettings& offered, std::function<void(ConfigAreaSettings chosen, bool replace)> chosen) {
    ConfigAreaSelectionHandler::ShowLoad(
        _parent, offered,
        [chosen](const ConfigAreaSettings& areas, bool replace) { chosen(areas, replace); });
}

void SettingsControllerService::LoadSettings(const std::string& text, bool replace,
                                             const ConfigAreaSettings& areas, SettingsSource /*source*/,
                                             std::function<void(std::optional<std::string> error)> finished) {
    auto* controller = Controller();
    std::string cause;
    std::shared_ptr<settings::GlobalConfigModel> config;
    // Parsing can fail in two ways: a null result, with `cause` passed in for the reason, or an
    // exception, whose text is put there. Both leave `config` null, so the one test below covers
    // them.
    try {
        config = settings::GlobalConfigModel::FromJson(text, &cause);
    } catch (const std::exception& error) {
        cause = error.what();
    }
    // A missing controller is reported ahead of a parse error, even when the text is faulty too.
    if (controller == nullptr || !config) {
        finished(controller == nullptr ? std::string("The settings are not loaded yet") : cause);
        return;
    }
    controller->LoadSettings(config, replace, areas, settings::SettingsController::ConfigSource::ManualLoad,
                             [finished](std::exception_ptr error) {
                                 // An empty exception_ptr means success and is passed on as
                                 // nullopt, so the mere presence of a string tells the caller that
                                 // loading failed.
                                 if (!error) {
                                     finished(std::nullopt);
                                     return;
                                 }
                                 // An exception_ptr gives no access to its message; it has to be
                                 // thrown again and caught to read what().
                                 try {
                                     std::rethrow_exception(error);
                                 } catch (const std::exception& e) {
                                     finished(std::string(e.what()));
                                 }
                             });
}

}  // namespace qzr::shell
