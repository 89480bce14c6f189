/*
 * Keeps a list widget, a text field and a button's caption in step over one set of options.
 * `_options` holds the full set and `_shown` the entries passing the last filter; row n of the
 * list stands for `_shown[n]`, so FillList rebuilds both together. Clicks, Return and the arrow
 * keys arrive through Qt signals or an event filter, and a pick ends in SelectOption, which
 * changes the selection, hides the field and raises OnOptionSelected. Typing restarts a timed
 * routine that refills the list and reopens it after a pause.
 */
#include "shell/ui/SearchDropdown.h"

#include <QKeyEvent>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>

#include <algorithm>

#include "base/Errors.h"
#include "core/services/DeviceSpecificSettingsController.h"
#include "core/text/Format.h"
#include "core/text/Utf8.h"
#include "shell/localization/ScriptLocalization.h"
#include "shell/ui/TermBinding.h"
#include "shell/ui/UIUtils.h"
#include "shell/ui/UiControls.h"

namespace qzr::shell {

class SearchDropdownKeys : public QObject {
public:
    explicit SearchDropdownKeys(SearchDropdown* owner) : _owner(owner) {}

    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::KeyPress) {
            // A true result keeps the key from the watched widget, so a key that moves
            // `_currentIndex` is not handled a second time by Qt.
            return _owner->HandleKey(watched, static_cast<QKeyEvent*>(event)->key());
        }
        return false;
    }

private:
    SearchDropdown* _owner;
};

const SearchDropdownOption& SearchDropdown::EmptyOption() {
    // One shared instance, because options are compared by pointer: ApplyOptionRule would not
    // recognise another item with the same label and Id.
    static const SearchDropdownOption empty =
        std::make_shared<SearchDropdownItem>(SearchDropdownItem{"No selection", 0});
    return empty;
}

// Passing the list to the base constructor appends the row at once and makes the list its owner,
// so Dropdown->clear() deletes it.
DropdownOption::DropdownOption(SearchDropdown& dropdown, const SearchDropdownItem& option, QListWidget* list)
    : QListWidgetItem(QString::fromStdString(option.Label), list), Dropdown(&dropdown) {}

void DropdownOption::ShowGraphic() {
    if (!Dropdown->MultiSelect) {
        return;
    }
    const std::string label = Text().toStdString();
    const auto& selected = Dropdown->Selected();
    setCheckState(ToCheckState(
        std::any_of(selected.begin(), selected.end(), [&](const auto& s) { return s->Label == label; })));
}

void DropdownOption::OnPointerClick() {
    if (listWidget() != nullptr) {
        ItemSelected.Invoke(listWidget()->row(this));
    }
}

SearchDropdown::SearchDropdown(QPushButton* control) : _control(control) {
    InputField = new QLineEdit(control);
    InputField->setObjectName("InputField");
    BindPlaceholder(InputField, &ScriptLocalization::RightMenu_Search::TXT_InputPlaceholder);
    InputField->setGeometry(control->rect());
    QWidget* screen = UIUtils::ScreenOf(control);
    // Qt clips a child to its parent's rectangle, so a list placed in the button itself could not
    // open below it.
    Dropdown = new QListWidget(screen != nullptr ? screen : control->window());
    Dropdown->setObjectName("Dropdown");
    Dropdown->hide();
    _keys = std::make_unique<SearchDropdownKeys>(this);
    InputField->installEventFilter(_keys.get());
    Dropdown->installEventFilter(_keys.get());
    QObject::connect(control, &QPushButton::clicked, control, [this] { OnPointerClick(); });
    QObject::connect(Dropdown, &QListWidget::itemClicked, Dropdown, [](QListWidgetItem* item) {
        if (auto* row = dynamic_cast<DropdownOption*>(item)) {
            row->OnPointerClick();
        }
    });
    // Return raises returnPressed and then editingFinished. The test in the second handler keeps
    // that signal from counting as a lost focus while the field is still focused or a pick has
    // disabled it.
    QObject::connect(InputField, &QLineEdit::returnPressed, InputField,
                     [this] { OnInputFieldDeselected(InputField->text().toStdString(), true); });
    QObject::connect(InputField, &QLineEdit::editingFinished, InputField, [this] {
        if (InputField->isEnabled() && !InputField->hasFocus()) {
            OnInputFieldDeselected(InputField->text().toStdString(), false);
        }
    });
}

SearchDropdown::~SearchDropdown() {
    // The QPointer members turn null when Qt deletes the widgets, which may happen before this
    // object goes; OnDestroy also clears Dropdown.
    if (Dropdown) {
        Dropdown->removeEventFilter(_keys.get());
    }
    if (InputField) {
        InputField->removeEventFilter(_keys.get());
    }
}

void SearchDropdown::Start() {
    // textEdited is raised by the user's typing only, so the clear() in ResetInput does not start
    // the filter routine.
    QObject::connect(InputField, &QLineEdit::textEdited, InputField,
                     [this](const QString& text) { OnTextChanged(text.toStdString()); });
    FillList({});
    ResetInput();
}

void SearchDropdown::OnDestroy() {
    if (_routineRunning) {
        core::ExecutionController::StopRoutine(_coOnTextChanged);
        _routineRunning = false;
    }
    if (Dropdown) {
        Dropdown->removeEventFilter(_keys.get());
        // Deletion is deferred so that a signal handler of the list still on the stack can finish.
        // With the pointer null, ShowList and HideList do nothing and IsExpanded answers false.
        Dropdown->deleteLater();
        Dropdown = nullptr;
    }
}

// Keeps the options whose label contains the text, ignoring case: "EN" keeps "Open" and "Engine".
// Empty text keeps them all.
void SearchDropdown::FillList(const std::string& matchText) {
    _shown.clear();
    const std::string match = core::Utf8::ToLowerInvariant(matchText);
    for (const SearchDropdownOption& option : _options) {
        if (match.empty() || core::Utf8::ToLowerInvariant(option->Label).find(match) != std::string::npos) {
            _shown.push_back(option);
        }
    }
    // While the rows are rebuilt, OnDropdownValueChanged ignores whatever index reaches it.
    _filling = true;
    Dropdown->clear();
    for (const SearchDropdownOption& option : _shown) {
        auto* row = new DropdownOption(*this, *option, Dropdown);
        row->ShowGraphic();
        row->ItemSelected.Subscribe([this](const int& index) { OnDropdownValueChanged(index); });
    }
    _filling = false;
    // Only lowers the index: 5 with three rows left becomes 2, and an empty list gives -1. The
    // position is kept, not the option that was there.
    _currentIndex = std::min(_currentIndex, static_cast<int>(_shown.size()) - 1);
}

void SearchDropdown::ApplyOptionRule() {
    // In single selection {A, B} becomes {No selection, A, B}, so A moves to index 1. MultiSelect
    // is a plain field and takes effect here, so set it before SetOptions.
    const auto it = std::find(_options.begin(), _options.end(), EmptyOption());
    if (it != _options.end() && MultiSelect) {
        _options.erase(it);
    } else if (it == _options.end() && !MultiSelect) {
        _options.insert(_options.begin(), EmptyOption());
    }
    FillList({});
}

void SearchDropdown::SetOptions(std::vector<SearchDropdownOption> options) {
    _options = std::move(options);
    ApplyOptionRule();
}

void SearchDropdown::SetRequired(bool value) {
    _required = value;
    ApplyOptionRule();
}

bool SearchDropdown::Searching() const {
    // A disabled field can still hold the text of an earlier search, so text alone does not mean
    // that a search is on.
    return InputField->isEnabled() && !InputField->text().isEmpty();
}

void SearchDropdown::SetInputEnabled(bool enabled) {
    // The field and its placeholder go together: a disabled field lets the caption show.
    InputField->setEnabled(enabled);
    InputField->setVisible(enabled);
}

void SearchDropdown::SetCurrentIndex(int index) {
    // The index is stored even when the list has no such row, for instance 0 on an empty list, so
    // code reading it checks it against `_shown` first.
    _currentIndex = index;
    if (index >= 0 && index < Dropdown->count()) {
        Dropdown->setCurrentRow(index);
    } else {
        Dropdown->setCurrentRow(-1);
    }
}

void SearchDropdown::ResetInput() {
    SetCurrentIndex(-1);
    SetInputEnabled(true);
    InputField->clear();
    // In single selection `_selected` survives the reset; the caption goes blank because the index
    // is now -1. OnOptionSelected is not raised.
    if (MultiSelect) {
        _selected.clear();
    }
    RefreshCaption();
}

bool SearchDropdown::IsExpanded() const {
    return Dropdown && Dropdown->isVisible();
}

void SearchDropdown::ShowList() {
    if (!_control || !Dropdown) {
        return;
    }
    QWidget* parent = Dropdown->parentWidget();
    const QPoint below = _control->mapTo(parent, QPoint(0, _control->height()));
    // Room for one to eight rows: 3 options give 3 * 22 + 4 = 70 pixels, 20 options give 180, and
    // an empty list still has the height of one row.
    const int rows = std::max(1, std::min(8, Dropdown->count()));
    Dropdown->setGeometry(below.x(), below.y(), _control->width(), rows * 22 + 4);
    Dropdown->show();
    Dropdown->raise();
}

void SearchDropdown::HideList() {
    if (Dropdown) {
        Dropdown->hide();
    }
}

QString SearchDropdown::CaptionText() const {
    return _control ? _control->text() : QString();
}

void SearchDropdown::RefreshCaption() {
    if (!_control) {
        return;
    }
    if (MultiSelect) {
        _control->setText(
            QString::fromStdString(core::Format("{0}...", static_cast<std::int32_t>(_selected.size()))));
        return;
    }
    // The label comes from the current index, not from `_selected`, so the index must be set
    // before this call. With nothing selected it shows only while the list is open, as the arrow
    // keys move.
    const bool show = (!_selected.empty() || IsExpanded()) && _currentIndex >= 0 &&
                      _currentIndex < static_cast<int>(_shown.size());
    _control->setText(show ? QString::fromStdString(_shown[_currentIndex]->Label) : QString());
}

void SearchDropdown::SelectOption(const SearchDropdownOption& option) {
    SetInputEnabled(false);
    // Null clears the selection in both modes. Otherwise a single selection is replaced and a
    // multiple one toggled: picking A, B and A again leaves {B}.
    if (option == nullptr) {
        _selected.clear();
    } else if (!MultiSelect) {
        _selected = {option};
    } else if (const auto it = std::find(_selected.begin(), _selected.end(), option); it != _selected.end()) {
        _selected.erase(it);
    } else {
        _selected.push_back(option);
    }
    // An option the filter hides has no row, so the index then stays where it was.
    if (const auto it = std::find(_shown.begin(), _shown.end(), option); it != _shown.end()) {
        SetCurrentIndex(static_cast<int>(it - _shown.begin()));
    }
    if (MultiSelect && option != nullptr) {
        if (auto* row = dynamic_cast<DropdownOption*>(Dropdown->item(_currentIndex)); row != nullptr) {
            row->ShowGraphic();
        }
    }
    RefreshCaption();
    // Raised last, so that handlers find the selection, index and caption already updated.
    OnOptionSelected.Invoke(option);
}

void SearchDropdown::SetSelected(std::vector<SearchDropdownOption> selected) {
    // Unlike SelectOption, this raises no OnOptionSelected.
    _selected = std::move(selected);
    SetInputEnabled(false);
    RefreshCaption();
}

void SearchDropdown::SetSelectedValue(const SearchDropdownOption& option) {
    if (option == nullptr) {
        SelectOption(nullptr);
    }
    // An option not in `_options` changes nothing and raises no event. In multiple selection
    // SelectOption toggles, so naming a selected option deselects it.
    for (std::size_t i = 0; i < _options.size(); ++i) {
        if (_options[i] == option) {
            SetCurrentIndex(static_cast<int>(i));
            SelectOption(option);
        }
    }
}

void SearchDropdown::SetSelection(std::optional<std::int32_t> id) {
    SearchDropdownOption option;
    if (id) {
        // In single selection Id 0 finds the entry ApplyOptionRule puts in front, so `_selected`
        // then holds "No selection" instead of being empty. An unknown Id throws before anything
        // has changed.
        const auto it =
            std::find_if(_options.begin(), _options.end(), [&](const auto& o) { return o->Id == *id; });
        if (it == _options.end()) {
            throw base::InvalidOperationError("No option has the identifier " + std::to_string(*id));
        }
        option = *it;
    }
    SetSelectedValue(option);
}

void SearchDropdown::OnDropdownValueChanged(int index) {
    if (_filling || index < 0 || index >= static_cast<int>(_shown.size())) {
        return;
    }
    SelectOption(_shown[static_cast<std::size_t>(index)]);
    // Several options are picked in a row with the list open; a single pick closes it.
    if (!MultiSelect) {
        // SelectOption has already raised its event, so handlers run while the list is still open.
        HideList();
        RefreshCaption();
    }
}

void SearchDropdown::OnTextChanged(const std::string& text) {
    if (core::DeviceSpecificSettingsController::TouchInputMode()) {
        return;
    }
    // Hiding and showing the list can move the focus; while this is set, OnInputFieldDeselected
    // ignores such a loss, and Return as well.
    _editingText = true;
    // Stopping the waiting routine makes a burst of letters open the list once, after the pause
    // that follows the last one.
    if (_routineRunning) {
        core::ExecutionController::StopRoutine(_coOnTextChanged);
    }
    // The routine outlives this call, and the closure does not. Its values are therefore
    // parameters, which the coroutine keeps in its own frame, and not captures.
    auto filter = [](SearchDropdown* self, core::OwnerToken alive, std::string match) -> core::Routine {
        self->FillList(match);
        self->HideList();
        self->SetInputEnabled(true);
        self->InputField->setFocus(Qt::OtherFocusReason);
        co_yield nullptr;
        // The drop-down may be destroyed during any yield, so the token is tested before `self` is
        // used again.
        if (alive.expired()) {
            co_return;
        }
        self->InputField->end(false);
        co_yield core::WaitForSeconds{0.2};
        if (alive.expired()) {
            co_return;
        }
        self->ShowList();
        self->InputField->setFocus(Qt::OtherFocusReason);
        co_yield nullptr;
        if (alive.expired()) {
            co_return;
        }
        // Moves the cursor behind the text without selecting it, so the next letter is appended.
        self->InputField->end(false);
        self->_editingText = false;
        self->_routineRunning = false;
    };
    _coOnTextChanged = core::ExecutionController::StartRoutine(filter(this, lifetimeToken(), text));
    _routineRunning = true;
}

void SearchDropdown::OnPointerClick() {
    if (core::DeviceSpecificSettingsController::TouchInputMode()) {
        // On touch screens the text is filtered once the screen keyboard ends the editing.
        if (!IsExpanded()) {
            ShowList();
            return;
        }
        SetInputEnabled(true);
        // Drops the handler of an earlier tap, so that one end of editing filters once; the
        // handler also disconnects itself when it runs.
        QObject::disconnect(_touchEditing);
        _touchEditing = QObject::connect(InputField, &QLineEdit::editingFinished, InputField, [this] {
            QObject::disconnect(_touchEditing);
            auto filter = [](SearchDropdown* self, core::OwnerToken alive,
                             std::string match) -> core::Routine {
                self->FillList(match);
                self->HideList();
                co_yield core::WaitForSeconds{0.2};
                if (!alive.expired()) {
                    self->ShowList();
                }
            };
            core::ExecutionController::StartRoutine(
                filter(this, lifetimeToken(), InputField->text().toStdString()));
        });
        InputField->setFocus(Qt::MouseFocusReason);
        return;
    }
    // The field must be enabled and visible before it can take the focus. Selecting its text lets
    // the first letter replace the old search.
    SetInputEnabled(true);
    InputField->setFocus(Qt::MouseFocusReason);
    InputField->selectAll();
    ShowList();
}

void SearchDropdown::OnInputFieldDeselected(const std::string&, bool returnPressed) {
    if (_editingText) {
        return;
    }
    // The list stays open here, because Down in the field moves the focus to it on purpose.
    if (!returnPressed) {
        SetInputEnabled(false);
        RefreshCaption();
        return;
    }
    // Return in the field takes the first match: "be" with "Amber" and "Berlin" shown picks
    // "Amber". Without a match nothing is picked and only the list closes.
    if (!_shown.empty()) {
        SelectOption(_shown.front());
    }
    HideList();
    RefreshCaption();
}

bool SearchDropdown::HandleKey(QObject* watched, int key) {
    if (watched == InputField && key == Qt::Key_Down) {
        // The list is shown before it gets the focus. RefreshCaption comes last, when the open
        // list and index 0 let the first row's label show.
        ShowList();
        SetCurrentIndex(0);
        Dropdown->setFocus(Qt::OtherFocusReason);
        RefreshCaption();
        return true;
    }
    if (watched != Dropdown || !IsExpanded()) {
        return false;
    }
    if (key == Qt::Key_Down || key == Qt::Key_Up) {
        const int last = static_cast<int>(_shown.size()) - 1;
        // Stops at both ends: with three rows, Down at 2 stays at 2, and Up at 0 or -1 gives 0.
        // The inner max keeps the upper bound from falling below 0 when no row is shown.
        SetCurrentIndex(std::clamp(_currentIndex + (key == Qt::Key_Down ? 1 : -1), 0, std::max(0, last)));
        RefreshCaption();
        return true;
    }
    if (key == Qt::Key_Return || key == Qt::Key_Enter) {
        if (_currentIndex >= 0 && _currentIndex < static_cast<int>(_shown.size())) {
            OnDropdownValueChanged(_currentIndex);
        }
        return true;
    }
    return false;
}

}  // namespace qzr::shell
