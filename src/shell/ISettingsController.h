#pragma once

// What the views panel and the settings file commands ask of the settings controller: the views of the
// current configuration, the configuration as file text by areas, the loading of a file's areas and the
// choice of areas. The shell's settings service (SettingsControllerService) implements it over the
// settings controller and registers it in the service locator.

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "shell/settings/ConfigAreas.h"

namespace qzr::shell {

using settings::ConfigAreas;
using settings::ConfigAreaSettings;

enum class SettingsSource : std::int32_t { ManualLoad = 0 };

class ISettingsController {
public:
    virtual ~ISettingsController() = default;

    // The views, ordered by name.
    virtual std::vector<std::string> GetViewList() const = 0;
    virtual std::optional<std::string> GetActiveViewName() const = 0;
    virtual std::string GetDefaultViewName() const = 0;
    virtual void ChangeView(const std::string& viewName, std::function<void()> done) = 0;
    // Asks the user what the view keeps and its name; `done` once the view exists.
    virtual void NewView(const std::string& defaultViewName, std::function<void()> done) = 0;
    virtual void RenameView(const std::string& viewName, const std::string& newName) = 0;
    virtual void DeleteView(const std::string& viewName) = 0;
    virtual void SetDefaultViewToCurrent() = 0;

    // The current configuration as the text of a configuration file holding the chosen areas.
    virtual void GetCurrentConfigText(const ConfigAreaSettings& areas,
                                      std::function<void(std::string text)> done) = 0;
    // The areas a configuration file's text holds; none when the text is no configuration.
    virtual std::optional<ConfigAreaSettings> AreasOf(const std::string& text) const = 0;
    // The area choice dialog in its save form: the areas to save; nothing on cancel.
    virtual void AskSaveAreas(std::function<void(ConfigAreaSettings chosen)> chosen) = 0;
    // The area choice dialog in its load form: the areas offered, Append or Replace; nothing on cancel.
    virtual void AskLoadAreas(const ConfigAreaSettings& offered,
                              std::function<void(ConfigAreaSettings chosen, bool replace)> chosen) = 0;
    // Loads the chosen areas of the text; `finished` gets the error's message, none on success.
    virtual void LoadSettings(const std::string& text, bool replace, const ConfigAreaSettings& areas,
                              SettingsSource source,
                              std::function<void(std::optional<std::string> error)> finished) = 0;
};

}  // namespace qzr::shell
