/*
 * Turns what is typed into a row's editor into a committed value. Typing only checks the text and
 * marks it, while Return goes through ApplyChange, which validates again and passes the result to
 * InvokeCustomValueChange to filter out unchanged values. The kinds differ in the limits their
 * constructors read and in Validate, which returns the text to commit or nothing.
 * MakeCustomValueEditor creates the widget for a row and connects its commits to the edit
 * controller.
 */
#include "attributes/ui/CustomAttributeInputItems.h"

#include <QLocale>

#include <algorithm>
#include <cmath>

#include "attributes/customattributes/ChangeableCustomAttribute.h"
#include "attributes/ui/CodeListInputItem.h"
#include "attributes/ui/CustomAttributePrefabManager.h"
#include "attributes/ui/CustomAttributeWidgetSupport.h"

namespace qzr::attributes {

using namespace custom_panel;

// The start value is shown without a check: Validate is pure virtual here and cannot be called
// until the derived constructors run.
CustomAttributeBaseInputItem::CustomAttributeBaseInputItem(QWidget* parent, const CustomAttributeEditRow& row)
    : QLineEdit(parent) {
    SetInitialValue(row.Value);
    setText(row.Value ? ToQt(*row.Value) : QString());
    setReadOnly(row.Attribute->Definition().ReadOnly);
    // textEdited follows the user's typing but not setText, so the methods that set the text check
    // it themselves.
    connect(this, &QLineEdit::textEdited, this,
            [this](const QString& text) { SetValid(Validate(text).has_value()); });
    connect(this, &QLineEdit::returnPressed, this, [this] { ApplyChange(); });
}

// The derived part is already destroyed here, so the action may use only what the base class
// holds.
CustomAttributeBaseInputItem::~CustomAttributeBaseInputItem() {
    if (OnDestroyAction) {
        OnDestroyAction();
    }
}

// The two values start equal and then part: commits move _currentStoredValue, while _resetValue
// changes only here.
void CustomAttributeBaseInputItem::SetInitialValue(const std::optional<std::string>& customValue) {
    _resetValue = customValue;
    _currentStoredValue = customValue;
}

std::optional<int> CustomAttributeBaseInputItem::IntegerParameter(const std::string& text) {
    try {
        std::size_t used = 0;
        const int value = std::stoi(text, &used);
        // stoi stops at the first character that does not fit, so "12" gives 12 but "12px" uses
        // two of four characters and gives none. An empty text or a number beyond int throws,
        // which also ends as none.
        return used == text.size() ? std::optional<int>(value) : std::nullopt;
    } catch (const std::exception&) {
        return std::nullopt;
    }
}

void CustomAttributeBaseInputItem::OnValueChanged(const std::optional<std::string>& newValue) {
    setText(newValue ? ToQt(*newValue) : QString());
    SetValid(Validate(text()).has_value());
}

void CustomAttributeBaseInputItem::ApplyChange() {
    const auto value = Validate(text());
    // The validity has to be set before the commit, because InvokeCustomValueChange refuses while
    // _isValid is false.
    SetValid(value.has_value());
    if (value) {
        InvokeCustomValueChange(*value);
    }
}

void CustomAttributeBaseInputItem::ResetChange() {
    setText(_resetValue ? ToQt(*_resetValue) : QString());
    ApplyChange();
}

void CustomAttributeBaseInputItem::Focus() {
    setFocus(Qt::OtherFocusReason);
}

void CustomAttributeBaseInputItem::InvokeCustomValueChange(const std::string& value) {
    // With "3" stored, Return on "3" stops here and "7.5" goes on. Without a subscriber the value
    // is not recorded as stored, so it can still be committed later.
    if (!_isValid || (_currentStoredValue && *_currentStoredValue == value) ||
        OnCustomValueChanged.Count() == 0) {
        return;
    }
    // Stored before the event is raised, so a handler that leads back here with the same value
    // does not commit it twice.
    _currentStoredValue = value;
    OnCustomValueChanged.Invoke(value);
}

void CustomAttributeBaseInputItem::SetValid(bool valid) {
    setProperty("invalid", !valid);
    setStyleSheet(valid ? QString() : QString("background: rgba(230, 25, 25, 128);"));
    // The mark is renewed on each call, but the event is raised only when the validity really
    // changes.
    if (valid != _isValid) {
        _isValid = valid;
        OnValidityChanged.Invoke();
    }
}

FreeTextInputItem::FreeTextInputItem(QWidget* parent, const CustomAttributeEditRow& row)
    : CustomAttributeBaseInputItem(parent, row) {
    if (const auto limit = IntegerParameter(row.Attribute->Definition().Parameter1); limit && *limit > 0) {
        setMaxLength(*limit);
    }
}

std::optional<std::string> FreeTextInputItem::Validate(const QString& text) const {
    return text.toStdString();
}

NumericInputItem::NumericInputItem(QWidget* parent, const CustomAttributeEditRow& row)
    : CustomAttributeBaseInputItem(parent, row) {
    const auto& definition = row.Attribute->Definition();
    // A bound that does not parse, such as an empty parameter, leaves that side open.
    _minValue = IntegerParameter(definition.Parameter1);
    _maxValue = IntegerParameter(definition.Parameter2);
    // A precision outside what a double holds is clamped.
    if (const auto precision = IntegerParameter(definition.Parameter3)) {
        _precision = std::clamp(*precision, 0, 15);
    }
}

std::optional<std::string> NumericInputItem::Validate(const QString& text) const {
    bool ok = false;
    // The C locale keeps the point as decimal separator whatever the user's language. It also
    // reads "inf" and "nan" as numbers, hence the finite check.
    double value = QLocale::c().toDouble(text.trimmed(), &ok);
    if (!ok || !std::isfinite(value)) {
        return std::nullopt;
    }
    if (_precision) {
        // With precision 1, 2.25 becomes 22.5, is rounded to 22 and gives 2.2.
        const double scale = std::pow(10.0, *_precision);
        value = std::nearbyint(value * scale) / scale;
    }
    if ((_minValue && value < *_minValue) || (_maxValue && value > *_maxValue)) {
        return std::nullopt;
    }
    // Typing "7.50" commits "7.5"; the field keeps its text, and a second Return yields "7.5"
    // again and commits nothing.
    return QLocale::c().toString(value, 'g', 15).toStdString();
}

ColorInputItem::ColorInputItem(QWidget* parent, const CustomAttributeEditRow& row)
    : CustomAttributeBaseInputItem(parent, row) {
    if (const auto limit = IntegerParameter(row.Attribute->Definition().Parameter1); limit && *limit > 0) {
        setMaxLength(*limit);
    }
}

// An empty text passes, so a colour can be cleared; a valid colour is committed as typed, not
// normalised.
std::optional<std::string> ColorInputItem::Validate(const QString& text) const {
    // A text that is no colour is marked invalid and not committed.
    if (!text.isEmpty() && !ParseHtmlColor(text.toStdString()).has_value()) {
        return std::nullopt;
    }
    return text.toStdString();
}

QWidget* MakeCustomValueEditor(QWidget* parent, CustomAttributeEditController& editor, std::size_t index,
                               const CustomAttributeEditRow& row) {
    CustomAttributeEditController* const edits = &editor;
    const auto& definition = row.Attribute->Definition();
    const QString name = "Edit_" + ToQt(definition.Name);
    const QString mixed = Term("Attributes/CustomAttributesPanel/TXT_Mixed", "(mixed)");
    // A value without an editor of its own (a calculated one) is shown in a free-text field.
    const CustomAttributeDataType type = CustomAttributePrefabManager::HasPrefab(definition.Mode)
                                             ? definition.Mode
                                             : CustomAttributeDataType::FreeText;
    // The fallback above ensures that GetPrefab finds a maker here and does not throw.
    QWidget* item = CustomAttributePrefabManager::GetPrefab(type)(parent, editor, index, row);
    auto* edit = dynamic_cast<CustomAttributeBaseInputItem*>(item);
    if (edit == nullptr) {
        // The code list commits through the controller itself.
        item->setObjectName(name);
        return item;
    }
    edit->setObjectName(name);
    // The placeholder is visible only while the field is empty.
    edit->setPlaceholderText(row.Mixed ? mixed : QString());
    edit->OnCustomValueChanged.Subscribe(
        [edits, index](const std::string& value) { edits->Commit(index, value); });
    // The editor is the parent of this object and deletes it, so no pointer is kept. The index is
    // fixed here and in the lambda above, so the widget is right only while its row keeps that
    // place.
    new EditedRowFocus(edit, editor, index);
    edit->OnToggleEnabledState();
    return edit;
}

}  // namespace qzr::attributes
