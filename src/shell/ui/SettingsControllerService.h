#pragma once

// The settings controller as the views panel and the menu's configuration file commands ask for it: its
// views by name, the configuration as file text by areas, and the area dialogs, asked over `parent`. The
// controller is the open model's, which `controller` answers (none while no model is open).

#include <QPointer>
#include <QWidget>

#include <functional>
#include <utility>

#include "shell/ISettingsController.h"

namespace qzr::shell {

namespace settings {
class SettingsController;
}

class SettingsControllerService final : public ISettingsController {
public:
    SettingsControllerService(QWidget* parent, std::function<settings::SettingsController*()> controller)
        : _parent(parent), _controller(std::move(controller)) {}

    std::vector<std::string> GetViewList() const override;
    std::optional<std::string> GetActiveViewName() const override;
    std::string GetDefaultViewName() const override;
    void ChangeView(const std::string& viewName, std::function<void()> done) override;
    void NewView(const std::string& defaultViewName, std::function<void()> done) override;
    void RenameView(const std::string& viewName, const std::string& newName) override;
    void DeleteView(const std::string& viewName) override;
    void SetDefaultViewToCurrent() override;

    void GetCurrentConfigText(const ConfigAreaSettings& areas,
                              std::function<void(std::string text)> done) override;
    std::optional<ConfigAreaSettings> AreasOf(const std::string& text) const override;
    void AskSaveAreas(std::function<void(ConfigAreaSettings chosen)> chosen) override;
    void AskLoadAreas(const ConfigAreaSettings& offered,
                      std::function<void(ConfigAreaSettings chosen, bool replace)> chosen) override;
    void LoadSettings(const std::string& text, bool replace, const ConfigAreaSettings& areas,
                      SettingsSource source,
                      std::function<void(std::optional<std::string> error)> finished) override;

private:
    settings::SettingsController* Controller() const { return _controller ? _controller() : nullptr; }

    QPointer<QWidget> _parent;
    std::function<settings::SettingsController*()> _controller;
};

}  // namespace qzr::shell
