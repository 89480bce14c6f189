#pragma once

// A drop-down list with a text field over its caption: typing filters the options, the arrow keys move
// through the open list and Return picks. Single selection offers a "No selection" entry first; multiple
// selection toggles options and shows their count.

#include <QLineEdit>
#include <QListWidget>
#include <QPointer>

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "core/jobs/ExecutionController.h"
#include "core/messages/Event.h"
#include "engine/scene/Component.h"

class QPushButton;

namespace qzr::shell {

struct SearchDropdownItem {
    std::string Label;
    std::int32_t Id = 0;
};

// Options are compared by identity: "the same option", not an equal one.
using SearchDropdownOption = std::shared_ptr<const SearchDropdownItem>;

class SearchDropdown;

// One option row of the open list. In multiple selection its check mark is on while a selected option
// has the row's label; a click on it reports its position in the list (ItemSelected), which the
// drop-down picks.
class DropdownOption : public QListWidgetItem {
public:
    DropdownOption(SearchDropdown& dropdown, const SearchDropdownItem& option, QListWidget* list);

    SearchDropdown* Dropdown = nullptr;
    QString Text() const { return text(); }
    core::Event<int> ItemSelected;

    // Sets the check mark from the drop-down's selection.
    void ShowGraphic();
    void OnPointerClick();
};

class SearchDropdown : public engine::Component {
public:
    // `control` shows the caption and opens the field on a click; the field lies over it.
    explicit SearchDropdown(QPushButton* control);
    ~SearchDropdown() override;

    static const SearchDropdownOption& EmptyOption();

    bool MultiSelect = false;
    core::Event<const SearchDropdownOption&> OnOptionSelected;

    QPointer<QLineEdit> InputField;
    // The open list; its rows are the options shown.
    QPointer<QListWidget> Dropdown;

    const std::vector<SearchDropdownOption>& Options() const { return _options; }
    void SetOptions(std::vector<SearchDropdownOption> options);
    const std::vector<SearchDropdownOption>& Selected() const { return _selected; }
    void SetSelected(std::vector<SearchDropdownOption> selected);
    SearchDropdownOption SelectedValue() const { return _selected.empty() ? nullptr : _selected.front(); }
    void SetSelectedValue(const SearchDropdownOption& option);
    bool Searching() const;
    bool Required() const { return _required; }
    void SetRequired(bool value);

    // The option with that Id (an invalid-operation error when none has it), or none.
    void SetSelection(std::optional<std::int32_t> id);
    void ResetInput();
    void SelectOption(const SearchDropdownOption& option);
    // A pick in the open list.
    void OnDropdownValueChanged(int index);
    // The field lost the focus; `returnPressed` when Return ended the editing.
    void OnInputFieldDeselected(const std::string& text, bool returnPressed);

    // The options in the list now, in order, and the list's current index (-1 for none).
    const std::vector<SearchDropdownOption>& ShownOptions() const { return _shown; }
    int CurrentIndex() const { return _currentIndex; }
    bool IsExpanded() const;
    void ShowList();
    void HideList();
    QString CaptionText() const;

protected:
    void Start() override;
    void OnDestroy() override;

private:
    friend class SearchDropdownKeys;

    void FillList(const std::string& matchText);
    void ApplyOptionRule();
    void SetInputEnabled(bool enabled);
    void SetCurrentIndex(int index);
    void RefreshCaption();
    void OnTextChanged(const std::string& text);
    void OnPointerClick();
    bool HandleKey(QObject* watched, int key);

    QPointer<QPushButton> _control;
    std::vector<SearchDropdownOption> _options;
    std::vector<SearchDropdownOption> _selected;
    std::vector<SearchDropdownOption> _shown;
    int _currentIndex = -1;
    bool _editingText = false;
    bool _required = false;
    bool _routineRunning = false;
    bool _filling = false;
    core::RoutineHandle _coOnTextChanged;
    std::unique_ptr<QObject> _keys;
    QMetaObject::Connection _touchEditing;
};

}  // namespace qzr::shell
