/*
 * Implements a filter row that turns what the user typed or picked into a typed value, and the
 * factory that makes such rows and fills their lists. The constructor chooses the input by the
 * property's kind: a searchable dropdown for code lists, a text field for the rest. `GetValue`
 * then reads whichever exists, sending text through `ParseFilterText`. The comparison is held both
 * in `Mode` and in its combo box, and `SetFilterMode` keeps the two equal.
 */
#include "remote/ui/FilterProperty.h"

#include <QComboBox>
#include <QCompleter>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QToolButton>

#include "remote/ui/WorkflowUiTemplates.h"
#include "remote/workflow/WorkflowDataAccess.h"
#include "shell/localization/ScriptLocalization.h"
#include "shell/ui/TermBinding.h"

namespace qzr::remote::ui {

LooseValue ParseFilterText(PropertyType type, const QString& text, const QLocale& locale,
                           const QTimeZone& zone) {
    bool ok = false;
    switch (type) {
        case PropertyType::Integer: {
            // A number beyond 32 bits, such as 3000000000, fails here like any non-number and
            // gives null. Group separators follow the locale: "1,234" is 1234 in en_US.
            const int value = locale.toInt(text.trimmed(), &ok);
            return ok ? LooseValue(static_cast<std::int32_t>(value)) : LooseValue();
        }
        case PropertyType::Decimal: {
            const double value = locale.toDouble(text.trimmed(), &ok);
            return ok ? LooseValue(workflow::Decimal{value}) : LooseValue();
        }
        case PropertyType::Date: {
            // Exactly this form, whatever the user's culture.
            QDateTime local = QLocale::c().toDateTime(text, QStringLiteral("yyyy-MM-dd HH:mm:ss"));
            if (!local.isValid()) {
                return {};
            }
            // Keeps the date and clock time and only changes the zone they are read in: 12:00 at
            // UTC+01:00 then stands for 11:00 UTC.
            local.setTimeZone(zone);
            return core::DateTime::SpecifyKind(
                core::DateTime::FromUnixTimeMilliseconds(local.toMSecsSinceEpoch()), core::DateTimeKind::Utc);
        }
        default:
            // Text is returned untrimmed, and kinds without a case of their own end here too.
            return text.toStdString();
    }
}

FilterProperty::FilterProperty(workflow::TemplateProperty property,
                               const std::vector<CodeListChoice>& choices, QWidget* parent)
    : QWidget(parent), _property(std::move(property)) {
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    // Reads the member, as the parameter has already been moved from.
    NameField = new QLabel(QString::fromStdString(_property.Name), this);
    row->addWidget(NameField);
    ModeField = new QComboBox(this);
    ModeField->addItem(QStringLiteral("="), static_cast<int>(FilterOperator::Equal));
    ModeField->addItem(QStringLiteral("<"), static_cast<int>(FilterOperator::Smaller));
    ModeField->addItem(QStringLiteral(">"), static_cast<int>(FilterOperator::Bigger));
    row->addWidget(ModeField);
    // Connected after the items are added, because adding the first one to an empty combo box
    // already changes the current index.
    connect(ModeField, &QComboBox::currentIndexChanged, this,
            [this](int index) { SetFilterMode(ModeField->itemData(index).toInt()); });
    if (_property.Type == PropertyType::CodeList) {
        Dropdown = new QComboBox(this);
        // Must come before the `completer` calls below: a combo box that is not editable has no
        // completer.
        Dropdown->setEditable(true);
        // Pressing Return on a search text must not add it to the list as a new entry.
        Dropdown->setInsertPolicy(QComboBox::NoInsert);
        SetChoices(choices);
        // Typing searches the entries anywhere in their text.
        Dropdown->completer()->setFilterMode(Qt::MatchContains);
        Dropdown->completer()->setCompletionMode(QCompleter::PopupCompletion);
        row->addWidget(Dropdown, 1);
    } else {
        Text = new QLineEdit(this);
        row->addWidget(Text, 1);
    }
    // Runs once the input exists, so that a date row gets its format hint.
    SetProperty(_property);
    RemoveButton = new QToolButton(this);
    RemoveButton->setText(QStringLiteral("\u00d7"));
    shell::BindToolTip(RemoveButton, &shell::ScriptLocalization::Remote_Workflow::TT_RemoveFilter);
    row->addWidget(RemoveButton);
    connect(RemoveButton, &QToolButton::clicked, this, [this] { RemoveFilter(); });
}

// Changes the label, the hint and the way text is parsed; the input widget stays the one the
// constructor chose.
void FilterProperty::SetProperty(workflow::TemplateProperty property) {
    _property = std::move(property);
    NameField->setText(QString::fromStdString(_property.Name));
    if (Text) {
        Text->setPlaceholderText(_property.Type == PropertyType::Date ? QStringLiteral("yyyy-MM-dd HH:mm:ss")
                                                                      : QString());
    }
}

void FilterProperty::SetChoices(const std::vector<CodeListChoice>& choices) {
    if (!Dropdown) {
        return;
    }
    Dropdown->clear();
    for (const auto& choice : choices) {
        // The id travels as item data, where `GetValue` reads it back.
        Dropdown->addItem(QString::fromStdString(choice.Value), choice.Id);
    }
    // Qt selects the first item added to an empty combo box; this undoes it, so the row has no
    // value until the user picks one.
    Dropdown->setCurrentIndex(-1);
}

QString FilterProperty::Name() const {
    return NameField->text();
}

// Changes the shown label only; the name inside `Property` stays as it was.
void FilterProperty::SetName(const QString& name) {
    NameField->setText(name);
}

LooseValue FilterProperty::GetValue() const {
    if (Dropdown) {
        const int index = Dropdown->currentIndex();
        // The edit text must still name the picked entry: a half-typed search picks nothing.
        if (index < 0 || Dropdown->currentText() != Dropdown->itemText(index)) {
            return {};
        }
        return LooseValue(static_cast<std::int32_t>(Dropdown->itemData(index).toInt()));
    }
    return ParseFilterText(_property.Type, Text->text(), Locale, Zone);
}

// Only raises the event: the row neither hides nor deletes itself, which is left to the
// subscribers.
void FilterProperty::RemoveFilter() {
    OnRemoveFilter(*this);
}

// Serves both the combo box and outside callers; a number outside the operators' range leaves
// everything unchanged.
void FilterProperty::SetFilterMode(int mode) {
    if (mode < static_cast<int>(FilterOperator::Equal) || mode > static_cast<int>(FilterOperator::Bigger)) {
        return;
    }
    Mode = static_cast<FilterOperator>(mode);
    const int index = ModeField->findData(mode);
    // Setting the index calls this method again through the signal; on that second pass the index
    // already matches, which ends the recursion.
    if (index != ModeField->currentIndex()) {
        ModeField->setCurrentIndex(index);
    }
}

std::unique_ptr<FilterProperty> WorkflowPropertyFilterFactory::Create(PropertyType type) {
    return TakeFirst<FilterProperty>(
        WorkflowPropertyFilterUiTemplateManager::GetUiTemplate(type).Instantiate());
}

void WorkflowPropertyFilterFactory::FillDropdown(const workflow::WorkflowDataAccess* client,
                                                 std::int32_t codeListId, FilterProperty& row) {
    std::vector<CodeListChoice> choices;
    if (client != nullptr) {
        for (const auto& item : client->GetCodeList(codeListId)) {
            choices.push_back({item.Id, item.Label});
        }
    }
    // Also reached without a client, so entries from an earlier fill are cleared in that case too.
    row.SetChoices(choices);
}

}  // namespace qzr::remote::ui
