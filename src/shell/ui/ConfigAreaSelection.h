#pragma once

// The two small dialogs that choose which parts of a configuration a save or load touches (with append
// or replace when loading), and which parts of the view a new view records, with its name.

#include <QDialog>

#include <functional>
#include <map>
#include <optional>
#include <string>

#include "shell/settings/ConfigAreas.h"
#include "shell/settings/ConfigRecords.h"

class QCheckBox;
class QLineEdit;
class QPushButton;
class QVBoxLayout;

namespace qzr::shell {

class ConfigAreaSelectionHandler : public QDialog {
public:
    using LoadCallback = std::function<void(const settings::ConfigAreaSettings&, bool replace)>;
    using SaveCallback = std::function<void(const settings::ConfigAreaSettings&)>;

    explicit ConfigAreaSelectionHandler(QWidget* parent);

    // Current view, user and common settings; only the user settings ticked.
    static ConfigAreaSelectionHandler* ShowSave(QWidget* parent, SaveCallback save);
    // The areas the file holds can be chosen; the common settings start unticked.
    static ConfigAreaSelectionHandler* ShowLoad(QWidget* parent,
                                                const settings::ConfigAreaSettings& availableAreas,
                                                LoadCallback callback);

    settings::ConfigAreaSettings Settings;
    std::map<settings::ConfigAreas, QCheckBox*> SettingButtons;
    QPushButton* ButtonContinue = nullptr;
    QPushButton* ButtonContinue2 = nullptr;

    void InitAreaButtons(const std::optional<settings::ConfigAreaSettings>& available = std::nullopt);

private:
    QVBoxLayout* _items = nullptr;
};

class ViewModelAreaSelectionHandler : public QDialog {
public:
    using Callback =
        std::function<void(std::optional<settings::ViewModelAreaSettings>, std::optional<std::string>)>;

    explicit ViewModelAreaSelectionHandler(QWidget* parent);
    static ViewModelAreaSelectionHandler* ShowSave(QWidget* parent, const std::string& defaultName,
                                                   Callback callback,
                                                   const settings::IViewModel* model = nullptr);
    static settings::ViewModelAreaSettings GetSettingsFromModel(const settings::IViewModel& model);

    settings::ViewModelAreaSettings Settings;
    std::map<settings::ViewModelAreas, QCheckBox*> SettingButtons;
    QLineEdit* NameInput = nullptr;
    QPushButton* ButtonContinue = nullptr;
    QPushButton* ButtonCancel = nullptr;

private:
    QVBoxLayout* _items = nullptr;
};

}  // namespace qzr::shell
