#pragma once

#include <QLineEdit>
#include <QString>

#include <cstddef>
#include <functional>
#include <optional>
#include <string>

#include "attributes/customattributes/CustomAttributeEditController.h"
#include "core/messages/Event.h"

class QWidget;

namespace qzr::attributes {

// The editor of a free-text, number or colour row: a text field that shows the row's value, checks what
// the user types (an invalid entry is marked and never committed) and commits the entry on Return through
// OnCustomValueChanged, once per changed value. A read-only definition makes it not interactable.
class CustomAttributeBaseInputItem : public QLineEdit {
public:
    CustomAttributeBaseInputItem(QWidget* parent, const CustomAttributeEditRow& row);
    ~CustomAttributeBaseInputItem() override;
    CustomAttributeBaseInputItem(const CustomAttributeBaseInputItem&) = delete;
    CustomAttributeBaseInputItem& operator=(const CustomAttributeBaseInputItem&) = delete;

    // The value a reset enters again and the value held as stored (a commit of the same value is none).
    void SetInitialValue(const std::optional<std::string>& customValue);
    // Follows a change of whether its row may be edited; the text kinds have nothing to follow.
    virtual void OnToggleEnabledState() {}
    // Run when the item goes (an owner's clean-up of what it subscribed on the item's behalf).
    std::function<void()> OnDestroyAction;

    bool IsValid() const { return _isValid; }
    const std::optional<std::string>& CurrentStoredValue() const { return _currentStoredValue; }
    // Shows a value given from outside.
    virtual void OnValueChanged(const std::optional<std::string>& newValue);
    // Commits what is entered, when it is valid and differs from the stored value.
    virtual void ApplyChange();
    // Enters the value the item was made with again, and applies it.
    void ResetChange();
    void Focus();

    // Each committed value.
    core::Event<const std::string&> OnCustomValueChanged;
    core::Event<> OnValidityChanged;

protected:
    // Checks an entry; the value to commit for it (the entry itself unless the kind rewrites it).
    virtual std::optional<std::string> Validate(const QString& text) const = 0;
    void InvokeCustomValueChange(const std::string& value);
    void SetValid(bool valid);
    // The definition's integer parameter; none when it does not parse.
    static std::optional<int> IntegerParameter(const std::string& text);

private:
    std::optional<std::string> _resetValue;
    std::optional<std::string> _currentStoredValue;
    bool _isValid = true;
};

// Free text, at most the definition's first parameter of characters.
class FreeTextInputItem final : public CustomAttributeBaseInputItem {
public:
    FreeTextInputItem(QWidget* parent, const CustomAttributeEditRow& row);

protected:
    std::optional<std::string> Validate(const QString& text) const override;
};

// A number between the definition's minimum and maximum (first and second parameter, both inclusive),
// rounded to its precision (third parameter, decimals; halves to even) before it is compared and committed.
class NumericInputItem final : public CustomAttributeBaseInputItem {
public:
    NumericInputItem(QWidget* parent, const CustomAttributeEditRow& row);

protected:
    std::optional<std::string> Validate(const QString& text) const override;

private:
    std::optional<int> _minValue;
    std::optional<int> _maxValue;
    std::optional<int> _precision;
};

// A colour as an HTML colour text, at most the definition's first parameter of characters.
class ColorInputItem final : public CustomAttributeBaseInputItem {
public:
    ColorInputItem(QWidget* parent, const CustomAttributeEditRow& row);

protected:
    std::optional<std::string> Validate(const QString& text) const override;
};

// The editor of one row of the selection's custom values: a list of the allowed entries for a code list,
// one of the input items above otherwise; a chosen entry or a confirmed text is committed through `editor`,
// which must outlive the widget.
QWidget* MakeCustomValueEditor(QWidget* parent, CustomAttributeEditController& editor, std::size_t index,
                               const CustomAttributeEditRow& row);

}  // namespace qzr::attributes
