#pragma once

// The settings panel: a tab of the main window whose rows edit the settings of the running program
// (GUI state settings, the level-of-detail load order, the hidden menu items, the language), export and
// import configuration files, save views, and show the versions of the viewer and the model. Changes
// reach the program at once and the user's configuration file keeps them. The P&ID viewer has a panel of
// the same kind with the sheets' settings.

#include <QPointer>
#include <QScrollArea>
#include <QWidget>

#include <functional>
#include <optional>
#include <string>

#include "core/messages/Lifetime.h"
#include "engine/scene/Component.h"
#include "platform/access/RequestPath.h"
#include "shell/TabInfo.h"
#include "shell/settings/SettingsTargets.h"
#include "shell/ui/ShellInstaller.h"

class QLabel;
class QVBoxLayout;

namespace qzr::shell {

class CommandTable;
class FileChooserManager;
class TabButtonController;
struct TabChangedEventArgs;

class SettingsPanelController : public engine::Component, public settings::IKioskWindow {
public:
    // The panel is made on `canvas`, the screen canvas over the 3D view; its menu command is a row of the
    // shell's command table, its failures go to the shell's message boxes, its files through the window's
    // chooser, and it reads the open model's settings and project information through the getters of
    // `services`.
    SettingsPanelController(QWidget* canvas, const ShellServices& services);
    ~SettingsPanelController() override;

    std::string SettingsKey = "Settings";
    TabInfo Tab() const { return TabInfo(TabViewType::Settings, SettingsKey); }
    void ShowTabName() const;
    // The tab's caption in the user's language.
    virtual std::string TabText() const;

    // Opens the panel's tab, or switches to it when it is open.
    void Show();
    void ExportConfiguration();
    void ImportConfiguration();
    void ImportConfigurationFile(const std::string& path);
    // Reads a configuration's text; errors name the file `path`.
    void ImportConfigurationText(const std::string& path, const std::string& text);
    QWidget* Panel() const { return _panel; }
    // Kiosk mode: the window full screen, or back to a window.
    void ShowFullScreen(bool fullScreen) override;

protected:
    void Start() override;
    void Update() override;
    void OnDestroy() override;
    // The panel's own rows, above the about block.
    virtual void AddRows(QWidget* content, QVBoxLayout* layout, core::OwnerToken owner);
    // Registers the panel and its menu command; undone by Unregister.
    virtual void Register();
    virtual void Unregister();
    CommandTable& Commands() const { return *_services.Commands; }

private:
    void Build();
    // The export and import of configuration files and the saved views.
    void AddFileRows(QWidget* content, QVBoxLayout* layout, core::OwnerToken owner);
    void FillAbout();
    void OnTabChanged(const TabChangedEventArgs& args);
    // The page back at its top, and once the events of showing it have run, every shown grid of small
    // items sized to its width; a refresh still waiting is dropped for the new one.
    void RefreshLayout();
    // When the page's rows need more room than the view has, the docks beside the view give up width,
    // down to their least widths.
    void MakeRoomForThePage();
    void ShowError(const std::string& text);

    QPointer<QWidget> _canvas;
    ShellServices _services;
    QPointer<QWidget> _panel;
    QPointer<QScrollArea> _scroll;
    QPointer<QLabel> _viewerVersion;
    QPointer<QLabel> _modelVersion;
    QPointer<QLabel> _converterVersion;
    QPointer<QLabel> _companyInfo;
    bool _subscribed = false;
    TabButtonController* _tabs = nullptr;
    std::uint64_t _tabToken = 0;
    bool _isActive = false;
    // The layout refresh waiting for the end of the current events, or none.
    QPointer<QObject> _currentTask;
};

// Asks for a configuration file ("qzr") through `files`, the shell's file chooser (none: nothing is asked);
// `chosen` only when the user picked one. While a browser client holds control its own dialog answers:
// `forClient` gets its upload or the file to send it.
void ChooseConfigurationFile(FileChooserManager* files, bool save,
                             std::function<void(std::string path)> chosen,
                             std::function<void(platform::RequestPath file)> forClient);

}  // namespace qzr::shell
