/*
 * Builds one row for editing a custom attribute: a name label, a value editor and a reset button.
 * The factory makes the editor, wraps it in the row and connects the button, which writes defaults
 * to the attribute and then refreshes the edit controller. The row listens to its editor's
 * validity and shows an invalid value by its background. The label colour is not set by the row
 * itself: callers work it out with LabelColor and pass it to SetKeyLabelColor.
 */
#include "attributes/ui/ChangeableAttributeListItem.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPalette>
#include <QPushButton>

#include "attributes/customattributes/ChangeableCustomAttribute.h"
#include "attributes/customattributes/CustomAttributeController.h"
#include "attributes/ui/CodeListInputItem.h"
#include "attributes/ui/CustomAttributeInputItems.h"
#include "attributes/ui/CustomAttributeWidgetSupport.h"

namespace qzr::attributes {

using namespace custom_panel;

ChangeableAttributeListItem::ChangeableAttributeListItem(QWidget* parent, const QString& displayName,
                                                         QWidget* valueInput,
                                                         std::shared_ptr<ChangeableCustomAttribute> attribute)
    : QWidget(parent), _valueInput(valueInput), _attribute(std::move(attribute)) {
    setObjectName("Row_" + displayName);
    // Needed for the validity colour: a plain child widget does not fill its background from the
    // palette unless this is set.
    setAutoFillBackground(true);
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(2, 1, 2, 1);
    _keyLabel = new QLabel(displayName, this);
    _keyLabel->setObjectName("Key_" + displayName);
    // The stretch factors 2 and 3 share the width the button leaves: of 500 pixels the label gets
    // about 200 and the editor 300, as far as their minimum sizes allow.
    layout->addWidget(_keyLabel, 2);
    // The editor may arrive as a child of another widget; from here on the row owns it.
    _valueInput->setParent(this);
    layout->addWidget(_valueInput, 3);
    _buttonReset = new QPushButton(Term("Resources/Prefabs/UI/ColorPicker/TXT_Reset", "Reset"), this);
    _buttonReset->setObjectName("Reset_" + displayName);
    layout->addWidget(_buttonReset);
    // The editor is a child of the row and goes with it, so its events never outlive the row.
    if (auto* input = dynamic_cast<CustomAttributeBaseInputItem*>(_valueInput)) {
        input->OnValidityChanged.Subscribe([this] { RefreshValidityColor(); });
    } else if (auto* codeList = dynamic_cast<CodeListInputItem*>(_valueInput)) {
        codeList->OnValidityChanged.Subscribe([this] { RefreshValidityColor(); });
    }
    // The events report later changes only, so the colour for the initial value is set here.
    RefreshValidityColor();
}

// The first match decides. A custom attribute that cannot be edited gets the disabled colour even
// while it is colouring the model; red comes next, then the edit mode colour, and pale yellow is
// left for editable attributes that are not custom.
QColor ChangeableAttributeListItem::LabelColor(const QPalette& palette, bool interactable,
                                               bool isCustomAttribute, bool isColouring) {
    if (!interactable) {
        return palette.color(QPalette::Disabled, QPalette::WindowText);
    }
    if (isCustomAttribute && isColouring) {
        return QColor::fromRgbF(1, 0, 0, 1);
    }
    if (isCustomAttribute) {
        const auto& c = CustomAttributeController::EditModeColor;
        return QColor::fromRgbF(c.r, c.g, c.b, c.a);
    }
    return QColor::fromRgbF(0.96F, 1, 0.68F, 1);
}

bool ChangeableAttributeListItem::Interactable() const {
    if (!_valueInput->isEnabled()) {
        return false;
    }
    // A read-only line edit still counts as enabled in Qt, so it needs its own test. Other editors
    // are judged by their enabled state alone.
    const auto* field = qobject_cast<const QLineEdit*>(_valueInput);
    return field == nullptr || !field->isReadOnly();
}

void ChangeableAttributeListItem::SetKeyLabelColor(const QColor& color) {
    // Works on a copy of the label's palette, so that the roles other than the text colour are
    // kept.
    QPalette colors = _keyLabel->palette();
    colors.setColor(QPalette::WindowText, color);
    _keyLabel->setPalette(colors);
}

void ChangeableAttributeListItem::mouseDoubleClickEvent(QMouseEvent* event) {
    QWidget::mouseDoubleClickEvent(event);
    // The callback is optional and runs last; the row touches nothing of its own after it.
    if (OnDoubleClick) {
        OnDoubleClick();
    }
}

// Knows the same two editor types the constructor subscribes to; a new type with a validity of its
// own has to be added in both places. Other editors count as valid.
bool ChangeableAttributeListItem::InputIsValid() const {
    if (const auto* input = dynamic_cast<const CustomAttributeBaseInputItem*>(_valueInput)) {
        return input->IsValid();
    }
    if (const auto* codeList = dynamic_cast<const CodeListInputItem*>(_valueInput)) {
        return codeList->IsValid();
    }
    return true;
}

void ChangeableAttributeListItem::RefreshValidityColor() {
    QPalette colors = palette();
    // A valid row gets a fully transparent background, so the colour of the widget behind it shows
    // through.
    colors.setColor(QPalette::Window, InputIsValid() ? QColor(0, 0, 0, 0) : ErrorBackgroundColor());
    setPalette(colors);
}

ChangeableAttributeListItem* ChangeableAttributeListItemFactory::Create(QWidget* parent,
                                                                        CustomAttributeEditController& editor,
                                                                        std::size_t index,
                                                                        const CustomAttributeEditRow& row,
                                                                        const QString& displayName) {
    const QString name = displayName.isEmpty() ? ToQt(row.Attribute->Definition().Name) : displayName;
    QWidget* input = MakeCustomValueEditor(parent, editor, index, row);
    auto* item = new ChangeableAttributeListItem(parent, name, input, row.Attribute);
    // A read-only attribute cannot be reset, so its button is greyed out from the start.
    item->ButtonReset()->setEnabled(!row.Attribute->Definition().ReadOnly);
    // The click handler keeps this bare pointer, so the controller must outlive the row. The
    // attribute and the value groups are copied into the handler and stay as they were when the
    // row was made.
    CustomAttributeEditController* const edits = &editor;
    QObject::connect(item->ButtonReset(), &QPushButton::clicked, item,
                     [edits, attribute = row.Attribute, groups = row.SourceValueGroups] {
                         // Each source value is reset by itself, with one notification after the
                         // loop: three groups mean three resets and a single bulk notice.
                         for (const auto& [sourceValue, elements] : groups) {
                             attribute->SetToDefault(sourceValue);
                         }
                         attribute->NotifyForBulkChanges(nullptr);
                         // Set before the refresh, so that code run by the refresh already finds
                         // the values marked as changed.
                         CustomAttributeValuesDirty = true;
                         edits->Refresh();
                     });
    return item;
}

}  // namespace qzr::attributes
