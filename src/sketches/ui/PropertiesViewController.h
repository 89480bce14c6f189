#pragma once

// The property view of the sketch panel (a QWidget does the work of the controller): the selected sketch
// item's attributes (name, colour, position, sizes, rotation and its kind's own) as rows of a label and an
// input field, drop-down or read-only text, then its property entries (labels and buttons) as rows of
// their own. A typed value is committed when the
// editing ends (Enter or leaving the field); the item's property set turns it into one undo step.

#include <QLineEdit>
#include <QPushButton>
#include <QValidator>
#include <QWidget>

#include <functional>
#include <memory>
#include <vector>

#include "core/messages/Lifetime.h"
#include "sketches/properties/SketchProperties.h"

class QComboBox;
class QFormLayout;
class QLabel;
class QPushButton;

namespace qzr::sketches {

class SketchViewsController;

// The character check of an input field: characters the filter refuses disappear, a minus sign too when
// the field takes no negative numbers.
class PropertyInputFilter final : public QValidator {
public:
    PropertyInputFilter(properties::SketchPropertyUtils::InputFilter filter, QObject* parent)
        : QValidator(parent), _filter(filter) {}
    State validate(QString& input, int& pos) const override;

private:
    properties::SketchPropertyUtils::InputFilter _filter;
};

// The shown name of an attribute key, entry label or button caption in the current language: its term's
// text, or the key itself where it has none (a catalogue symbol's own parameters).
QString PropertyNameText(const std::string& key);
// The shown text of a choice's stored value ("Außengewinde" for a "Male" end in German): its term's text,
// else the value itself (a pipe size, a steel profile).
QString ChoiceText(const std::string& value);
// The shown name of an item type ("Würfel" for a cube in German): its term's text, else its code name.
QString ItemTypeText(items::SketchItemType type);

// The common base of the rows that show one property entry.
class PropertyListItem : public QWidget {
    Q_OBJECT
public:
    explicit PropertyListItem(QWidget* parent);
    properties::SketchItemProperty* Property = nullptr;
    std::string ID;
    QLabel* KeyLabel = nullptr;

    virtual bool IsEditable() const { return _editable; }
    virtual void SetEditable(bool value) { _editable = value; }
    virtual void Initialise(properties::SketchItemProperty& property);
    virtual void UpdateData(properties::SketchItemProperty& property);
    // The row's name (and a button's caption) in the current language.
    virtual void ShowTexts();

private:
    bool _editable = false;
};

class PropertyViewItem final : public PropertyListItem {
    Q_OBJECT
public:
    explicit PropertyViewItem(QWidget* parent);
    void UpdateData(properties::SketchItemProperty& property) override;
    QLabel* ValueLabel = nullptr;
};

// A text or number entry edited in a line (a QLineEdit with the entry's character filter).
class PropertyInputItem final : public PropertyListItem {
    Q_OBJECT
public:
    PropertyInputItem(properties::SketchPropertyUtils::InputFilter filter, bool isUnsigned, QWidget* parent);
    void SetEditable(bool value) override;
    void Initialise(properties::SketchItemProperty& property) override;
    void UpdateData(properties::SketchItemProperty& property) override;
    properties::SketchItemActionProperty* actionProperty() const {
        return dynamic_cast<properties::SketchItemActionProperty*>(Property);
    }
    // Each edit of the field's text (the user's only) goes to the entry's OnValueChanged.
    void OnValueChange(const QString& text);
    // The end of editing (Enter or leaving the field) commits the text through the entry's OnFinishChanges.
    void OnEndEdit();
    QLineEdit* ValueInput = nullptr;
    bool Unsigned = false;
};

class PropertyButtonItem final : public PropertyListItem {
    Q_OBJECT
public:
    explicit PropertyButtonItem(QWidget* parent);
    void UpdateData(properties::SketchItemProperty& property) override;
    void ShowTexts() override;
    void OnButtonClick();
    QPushButton* Button = nullptr;
};

// A drop-down of integer entries (a QComboBox).
class PropertyIntDropdownItem final : public PropertyListItem {
    Q_OBJECT
public:
    explicit PropertyIntDropdownItem(QWidget* parent);
    void UpdateData(properties::SketchItemProperty& property) override;
    // The options again from the entry's list, the entry's choice selected.
    void PrepareDropDownField();
    // The user's choice goes to the entry's handler; the drop-down then shows what the entry holds.
    void OnValueChange(int index);
    QComboBox* DropDown = nullptr;

private:
    properties::SketchItemDropdownProperty<int>* _dropdownProperty = nullptr;
};

// A drop-down of steel profiles (a QComboBox); a choice the entry's handler does not take springs back.
class PropertySteelTemplateDropDown final : public PropertyListItem {
    Q_OBJECT
public:
    explicit PropertySteelTemplateDropDown(QWidget* parent);
    void UpdateData(properties::SketchItemProperty& property) override;
    // The options again from the entry's list, the entry's choice selected.
    void PrepareDropDownField();
    // The user's choice goes to the entry's handler; the drop-down then shows what the entry holds.
    void OnValueChange(int index);
    QComboBox* DropDown = nullptr;

private:
    properties::SketchItemDropdownProperty<items::SteelProfiles>* _dropdownProperty = nullptr;
};

// A drop-down of any objects, shown by their text (a QComboBox).
class PropertyObjectsDropdowItem final : public PropertyListItem {
    Q_OBJECT
public:
    explicit PropertyObjectsDropdowItem(QWidget* parent);
    void UpdateData(properties::SketchItemProperty& property) override;
    // The options again from the entry's list, the entry's choice selected.
    void PrepareDropDownField();
    // The user's choice goes to the entry's handler; the drop-down then shows what the entry holds.
    void OnValueChange(int index);
    QComboBox* DropDown = nullptr;

private:
    properties::SketchItemDropdownObjectsProperty* _dropdownProperty = nullptr;
};

// A button of a workflow group: a click hands the button to the action it was initialised with. The view
// makes no row for workflow groups, so only a workflow's own panel initialises one.
class PropertyWorkflowButton final : public QPushButton {
public:
    explicit PropertyWorkflowButton(QWidget* parent = nullptr);
    void Initialise(std::function<void(PropertyWorkflowButton&)> clickAction);

private:
    std::function<void(PropertyWorkflowButton&)> _clickAction;
};

// The row of a workflow button group: the common row only.
class PropertyWorkflowButtonItem final : public PropertyListItem {
public:
    using PropertyListItem::PropertyListItem;
};

// The row for an entry of the given type; none for the kinds the view does not show.
PropertyListItem* CreatePropertyRow(properties::SketchItemProperty& property, QWidget* parent);

class PropertiesViewController final : public QWidget {
    Q_OBJECT
public:
    explicit PropertiesViewController(QWidget* parent = nullptr);
    ~PropertiesViewController() override;

    // Shows the item's properties (none: an empty view). `views` gives the item's sketch.
    void Show(items::SketchItem* item);
    void SetViews(SketchViewsController* views) { _views = views; }
    // Shows the values again after a change made elsewhere (fields being edited are left alone).
    void Sync();
    properties::SketchProperties* Shown() const;
    // The input field of an attribute, or none.
    QWidget* Field(const std::string& key) const;

private:
    struct AttributeRow {
        properties::IAttributeValueProvider* Attribute = nullptr;
        QWidget* Field = nullptr;
        QLabel* Name = nullptr;
        // The unit after the name (" (m)"), or nothing.
        QString Unit;
    };
    void Build();
    void Clear();
    void Commit(properties::IAttributeValueProvider& attribute, const QString& text);
    // The title and the rows' names in the current language.
    void ShowTexts();

    SketchViewsController* _views = nullptr;
    items::SketchItem* _item = nullptr;
    core::OwnerToken _alive;
    properties::SketchProperties* _properties = nullptr;
    QWidget* _body = nullptr;
    QFormLayout* _form = nullptr;
    QLabel* _title = nullptr;
    // The term the title shows while no item's properties are shown; null while they are.
    const char* _titleTerm = nullptr;
    void ShowTitleTerm(const char* term);
    std::vector<AttributeRow> _rows;
    std::vector<PropertyListItem*> _entries;
    std::uint64_t _refreshToken = 0;
    bool _stale = false;
};

}  // namespace qzr::sketches
