#pragma once

// A small dialog of check boxes over the caller's map of choices: the user checks or unchecks the
// available ones (those that arrive false cannot be checked) and the map goes back with OK (true) or
// with the close button (false). The caller's own map is changed as the user clicks.

#include <QPointer>

#include <functional>
#include <map>
#include <memory>
#include <string>

#include "shell/ui/WidgetComponent.h"

class QLabel;
class QPushButton;
class QVBoxLayout;

namespace qzr::shell {

class CheckboxButton;

class ListSelection : public WidgetComponent {
public:
    static constexpr const char* TemplatePath = "Prefabs/UI/ListSelection";
    using Settings_t = std::map<std::string, bool>;
    using Callback = std::function<void(Settings_t& settings, bool ok)>;

    ListSelection();

    // Opens the dialog for the caller's map (which must outlive the dialog).
    static ListSelection* Show(Settings_t& availableAreas, Callback callback);

    void SelectAll();
    void DeselectAll();
    void Close();

    QLabel* Header = nullptr;
    QPushButton* ButtonContinue = nullptr;
    QPushButton* ButtonClose = nullptr;
    QWidget* Panel = nullptr;
    QVBoxLayout* FileItemsContainer = nullptr;
    Settings_t* Settings = nullptr;
    std::map<std::string, QPointer<CheckboxButton>> SettingButtons;

private:
    void Fill(Settings_t& availableAreas, Callback callback);
    void Finish(bool ok);

    Callback _callback;
    bool _finished = false;
};

}  // namespace qzr::shell
