/*
 * Turns what a user types or picks for a ticket property into a typed value. The text editor
 * converts its text when editing ends and stores the result, while the list editor works its value
 * out from the combo box or the ticks at each request. Both report a check through the shared
 * base, which remembers the result and colours the indicator. In the list editor the existence of
 * Choices decides the mode, and _filling marks changes made by code, so that they do not count as
 * the user's ticks.
 */
#include "remote/ui/WorkflowProperty.h"

#include <QComboBox>
#include <QCompleter>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>

#include <algorithm>

#include "base/Errors.h"
#include "remote/ui/WorkflowUiTemplates.h"
#include "remote/workflow/WorkflowDataAccess.h"
#include "shell/localization/ScriptLocalization.h"
#include "shell/ui/TermBinding.h"

namespace qzr::remote::ui {
namespace {

using workflow::PropertyType;
using Texts = shell::ScriptLocalization::Remote_Workflow;

}  // namespace

WorkflowProperty::WorkflowProperty(QWidget* parent) : QWidget(parent) {
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    Name = new QLabel(this);
    Name->setTextFormat(Qt::PlainText);
    ValidationIndicator = new QLabel(this);
    ValidationIndicator->setFixedSize(6, 20);
    // The indicator shows its colour through the palette's Window role, which a child widget
    // paints only with auto fill on.
    ValidationIndicator->setAutoFillBackground(true);
    row->addWidget(ValidationIndicator);
    row->addWidget(Name);
    // Hands the remembered result in again, so that the tooltip is fetched anew without a check; a
    // refresh must not turn an unchecked field red.
    shell::BindTerms(ValidationIndicator, [this] { SetValidationIndicator(_shownValid); });
}

void WorkflowProperty::AddField(QWidget* field) {
    // The cast relies on the layout still being the row made in the constructor. Stretch 1 gives
    // the field the width that the indicator and the name leave.
    static_cast<QHBoxLayout*>(layout())->addWidget(field, 1);
}

void WorkflowProperty::SetValidationIndicator(bool valid) {
    _shownValid = valid;
    auto palette = ValidationIndicator->palette();
    palette.setColor(QPalette::Window, valid ? ValidColor : InvalidColor);
    ValidationIndicator->setPalette(palette);
    ValidationIndicator->setToolTip(valid ? QString() : QString::fromStdString(Texts::TT_InvalidValue()));
}

WorkflowInput::WorkflowInput(QWidget* parent) : WorkflowProperty(parent) {
    Input = new QLineEdit(this);
    AddField(Input);
    // Checked when the user finishes the text: checked at each key, a number typed on to an invalid
    // one would keep the value of the valid part before it ("1" of "1,000").
    connect(Input, &QLineEdit::editingFinished, this, [this] { CheckIfValid(); });
}

QString WorkflowInput::Value() const {
    return Input->text();
}

void WorkflowInput::SetValue(const QString& value) {
    Input->setText(value);
}

// Empty text is valid exactly when the field is not Required. Neither empty text nor a failed
// conversion touches _validatedValue: for a whole number, "-12" and then "1,000" shows the invalid
// colour while GetValue still answers -12.
bool WorkflowInput::Validate() {
    const auto text = Input->text().toStdString();
    bool valid = true;
    if (text.empty()) {
        valid = !Required;
    } else if (auto value = workflow::ConvertPropertyText(Type, text)) {
        _validatedValue = std::move(value);
    } else {
        valid = false;
    }
    SetValidationIndicator(valid);
    return valid;
}

// Clearing from code does not emit editingFinished, so the indicator is set here. The last
// converted value stays.
void WorkflowInput::ResetInput() {
    Input->clear();
    SetValidationIndicator(true);
}

WorkflowDropdown::WorkflowDropdown(QWidget* parent) : WorkflowProperty(parent) {
    Type = PropertyType::CodeList;
    Dropdown = new QComboBox(this);
    Dropdown->setEditable(true);
    // Without NoInsert, Return on a searched text would add it as a new entry that carries no id.
    Dropdown->setInsertPolicy(QComboBox::NoInsert);
    Dropdown->completer()->setFilterMode(Qt::MatchContains);
    Dropdown->completer()->setCompletionMode(QCompleter::PopupCompletion);
    AddField(Dropdown);
    SetOptions({});
    // The first entry, "No selection", follows the language.
    shell::BindTerms(Dropdown, [this] {
        if (Dropdown->count() > 0) {
            Dropdown->setItemText(0, QString::fromStdString(Texts::TXT_NoSelection()));
        }
    });
    // Qt emits activated for a user's choice but not for setCurrentIndex, so SetSelection runs no
    // check.
    connect(Dropdown, &QComboBox::activated, this, [this] { CheckIfValid(); });
}

void WorkflowDropdown::SetMultiSelect(bool multiSelect) {
    if (multiSelect == MultiSelect()) {
        return;
    }
    std::vector<WorkflowDropdownItem> items;
    // Starts at 1 to leave out "No selection", which SetOptions adds again itself.
    for (int i = 1; i < Dropdown->count(); ++i) {
        items.push_back({Dropdown->itemData(i).toInt(), Dropdown->itemText(i).toStdString()});
    }
    if (multiSelect) {
        Choices = new QListWidget(this);
        Choices->setObjectName("Choices");
        Choices->setMaximumHeight(110);
        AddField(Choices);
        Dropdown->hide();
        connect(Choices, &QListWidget::itemChanged, this, [this](QListWidgetItem* item) {
            if (_filling) {
                return;
            }
            const std::int32_t id = item->data(Qt::UserRole).toInt();
            // Erasing before adding keeps each id once and moves a renewed tick to the end:
            // ticking 3 and 7, then unticking and ticking 3 again, gives 7, 3.
            std::erase(_ticked, id);
            if (item->checkState() == Qt::Checked) {
                _ticked.push_back(id);
            }
            CheckIfValid();
        });
    } else {
        delete Choices;
        Choices = nullptr;
        Dropdown->show();
    }
    // A switch of mode starts with nothing chosen. The ticks must go before SetOptions, which
    // would otherwise restore them.
    _ticked.clear();
    SetOptions(items);
}

std::vector<std::int32_t> WorkflowDropdown::SelectedIds() const {
    if (!MultiSelect()) {
        const auto id = SelectedId();
        return id ? std::vector<std::int32_t>{*id} : std::vector<std::int32_t>{};
    }
    return _ticked;
}

// The first pass sets the check boxes with the change handler muted; the second rebuilds _ticked
// in the caller's order, dropping ids the list does not offer and repeated ones. With entries 3
// and 7, the ids 7, 9, 3, 7 become 7, 3.
void WorkflowDropdown::SetSelectedIds(const std::vector<std::int32_t>& ids) {
    if (!MultiSelect()) {
        SetSelection(ids.empty() ? std::nullopt : std::optional(ids.front()));
        return;
    }
    _ticked.clear();
    _filling = true;
    for (int i = 0; i < Choices->count(); ++i) {
        auto* item = Choices->item(i);
        const std::int32_t id = item->data(Qt::UserRole).toInt();
        const bool ticked = std::ranges::find(ids, id) != ids.end();
        item->setCheckState(ticked ? Qt::Checked : Qt::Unchecked);
    }
    _filling = false;
    // The order given, of the ids the list offers.
    for (const auto id : ids) {
        for (int i = 0; i < Choices->count(); ++i) {
            if (Choices->item(i)->data(Qt::UserRole).toInt() == id &&
                std::ranges::find(_ticked, id) == _ticked.end()) {
                _ticked.push_back(id);
            }
        }
    }
}

void WorkflowDropdown::SetOptions(const std::vector<WorkflowDropdownItem>& items) {
    if (MultiSelect()) {
        // A copy is needed because SetSelectedIds empties _ticked before it reads its argument.
        const auto ticked = _ticked;
        _filling = true;
        Choices->clear();
        for (const auto& item : items) {
            auto* row = new QListWidgetItem(QString::fromStdString(item.Label), Choices);
            row->setData(Qt::UserRole, item.Id);
            row->setFlags(Qt::ItemIsEnabled | Qt::ItemIsUserCheckable);
            row->setCheckState(Qt::Unchecked);
        }
        _filling = false;
        SetSelectedIds(ticked);
    }
    const auto selected = MultiSelect() ? std::nullopt : SelectedId();
    // The list of one choice keeps the options also while it is hidden, for switching back.
    Dropdown->clear();
    Dropdown->addItem(QString::fromStdString(Texts::TXT_NoSelection()));
    for (const auto& item : items) {
        Dropdown->addItem(QString::fromStdString(item.Label), item.Id);
    }
    if (!MultiSelect()) {
        SetSelection(selected);
    }
}

std::optional<std::int32_t> WorkflowDropdown::SelectedId() const {
    if (MultiSelect()) {
        return _ticked.empty() ? std::nullopt : std::optional(_ticked.front());
    }
    // Typing leaves the current index where it was, so the text is compared too: entry 1 edited
    // down to "Wai" no longer counts as chosen.
    const int index = Dropdown->currentIndex();
    // The empty option and a half-typed search select nothing.
    if (index <= 0 || Dropdown->currentText() != Dropdown->itemText(index)) {
        return std::nullopt;
    }
    return static_cast<std::int32_t>(Dropdown->itemData(index).toInt());
}

void WorkflowDropdown::SetSelection(std::optional<std::int32_t> id) {
    if (MultiSelect()) {
        SetSelectedIds(id ? std::vector<std::int32_t>{*id} : std::vector<std::int32_t>{});
        return;
    }
    // An id the list does not hold gives -1 and falls back to "No selection".
    const int index = id ? Dropdown->findData(*id) : 0;
    Dropdown->setCurrentIndex(index < 0 ? 0 : index);
}

std::optional<workflow::LooseValue> WorkflowDropdown::GetValue() const {
    const auto id = SelectedId();
    return id ? std::optional<workflow::LooseValue>(*id) : std::nullopt;
}

bool WorkflowDropdown::Validate() {
    const bool valid = !Required || SelectedId().has_value();
    SetValidationIndicator(valid);
    return valid;
}

void WorkflowDropdown::ResetInput() {
    SetSelection(std::nullopt);
    SetValidationIndicator(true);
}

WorkflowGroup::WorkflowGroup(QWidget* parent) : QWidget(parent) {
    auto* row = new QHBoxLayout(this);
    Title = new QLabel(this);
    Title->setTextFormat(Qt::PlainText);
    auto font = Title->font();
    font.setBold(true);
    Title->setFont(font);
    row->addWidget(Title);
}

std::unique_ptr<WorkflowProperty> WorkflowPropertyFactory::Create(PropertyType type) {
    auto editor =
        TakeFirst<WorkflowProperty>(WorkflowPropertyUiTemplateManager::GetUiTemplate(type).Instantiate());
    // Set after the template is instantiated because one editor kind serves several types, and
    // Validate converts by this field.
    editor->Type = type;
    return editor;
}

std::unique_ptr<WorkflowGroup> WorkflowPropertyFactory::CreateGroup() {
    return TakeFirst<WorkflowGroup>(WorkflowPropertyUiTemplateManager::GetGroupUiTemplate().Instantiate());
}

void WorkflowPropertyFactory::FillDropdown(const workflow::WorkflowDataAccess* client,
                                           std::int32_t codeListId, WorkflowDropdown& dropdown, bool) {
    std::vector<WorkflowDropdownItem> items;
    if (client != nullptr) {
        for (const auto& item : client->GetCodeList(codeListId)) {
            items.push_back({item.Id, item.Label});
        }
    }
    dropdown.SetOptions(items);
}

}  // namespace qzr::remote::ui
