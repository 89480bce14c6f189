#pragma once

// The views panel: the views of the current configuration with the active one marked, a tap applies a
// view, and buttons create, rename and delete views. And the settings file commands: save the current
// configuration (chosen areas) to a "qzr" file and load such a file, appending or replacing. The
// configuration itself belongs to the settings controller (ISettingsController).

#include <QColor>
#include <QPointer>

#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "core/state/GuiStateHandler.h"
#include "shell/ISettingsController.h"
#include "shell/ui/WidgetComponent.h"

class QPushButton;
class QVBoxLayout;

namespace qzr::core {
class ExecutionController;
}
namespace qzr::platform {
class IMessageBoxService;
}

namespace qzr::shell {

class FileChooserManager;
class ViewsViewController;

class ViewListItem {
public:
    ViewListItem(QWidget* parent, ViewsViewController* controller);

    QPushButton* NameElement = nullptr;
    QColor SelectedColor{0x2E, 0x7D, 0xD2};
    QColor NormalColor;
    ViewsViewController* ViewController = nullptr;

    bool Selected() const { return _selected; }
    void SetSelected(bool selected);
    std::string Name() const;
    void SetName(const std::string& name);
    void Select();

private:
    bool _selected = false;
};

class ViewsViewController : public WidgetComponent {
public:
    // The panel's widget goes under `parent`; it lists and changes the views of `settings`, the window's
    // settings controller.
    ViewsViewController(QWidget* parent, std::shared_ptr<ISettingsController> settings);
    ~ViewsViewController() override;

    QWidget* ListPanel = nullptr;
    QPushButton* CreateButton = nullptr;
    QPushButton* RenameButton = nullptr;
    QPushButton* RemoveButton = nullptr;

    void SelectView(const std::string& viewName);
    void CreateView();
    void RenameView();
    void RemoveView();
    void Refresh();
    const std::vector<std::unique_ptr<ViewListItem>>& Items() const { return _viewObjects; }

protected:
    void Awake() override;
    void Update() override;
    void OnDestroy() override;

private:
    ISettingsController* Settings() const { return _settings.get(); }

    std::shared_ptr<ISettingsController> _settings;

    QVBoxLayout* _listLayout = nullptr;
    std::vector<std::unique_ptr<ViewListItem>> _viewObjects;
    std::mutex _viewObjectsLock;
    bool _needRefresh = true;
    core::GuiStateHandler::ChangedEvent::Token _stateToken = 0;
};

// The menu's load and save of configuration files.
class SettingsViewController {
public:
    static constexpr const char* Extension = "qzr";

    // Loads and saves through `settings`, the window's settings controller (nothing once it is gone), and
    // asks for the file in the chooser `files` answers (none: nothing is asked); a chosen file is read by
    // a job on the executor `executor` answers (none: nothing is loaded).
    SettingsViewController(std::weak_ptr<ISettingsController> settings,
                           std::function<FileChooserManager*()> files,
                           std::function<core::ExecutionController*()> executor);

    // A file that cannot be read or written is told in `errors`, which outlives the load or save.
    void LoadConfig(platform::IMessageBoxService& errors) const;
    // The areas come from the area choice of the save command.
    void SaveConfig(const ConfigAreaSettings& configAreaSettings, platform::IMessageBoxService& errors) const;

private:
    std::weak_ptr<ISettingsController> _settings;
    std::function<FileChooserManager*()> _files;
    std::function<core::ExecutionController*()> _executor;
};

}  // namespace qzr::shell
