#pragma once

// The attribute condition pop-up of the condition editor: the attribute names of the model to choose
// from, the value, the four comparisons as toggles, OK and Cancel. It edits the condition of an
// `AttributeConditionItem`, or asks for the values of a new attribute condition.

#include <QFrame>

#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "packages/ConditionItems.h"

class QComboBox;
class QLineEdit;
class QRadioButton;

namespace qzr::packages {

class AttributeConditionUIHandler final : public QFrame {
public:
    // Attribute names and values of the object a new condition is made from.
    using Attributes = std::map<std::string, std::string>;

    explicit AttributeConditionUIHandler(QWidget* parent);

    // Opens on the condition of `item`, or (none) on `attributeName`, `value` and `comparison` for a new
    // condition, with `keys` to choose from.
    void Initialise(AttributeConditionItem* item, const std::vector<std::string>& keys,
                    const std::string& attributeName = {}, const std::string& value = {},
                    AttributeConditionComparison comparison = AttributeConditionComparison::Like);
    // The attributes of the object a new condition is made from, once they are read (nothing while the
    // pop-up edits an existing condition or is closed).
    void SetAttributes(Attributes attributes);
    void SetToggle(int comparison);
    void SetValues(const std::string& attributeName, const std::string& value, int comparison);
    // A name chosen from the list: the value of the object the condition was made from, when it has one.
    void OnSelect(const std::string& attributeName);
    void OnOKButtonClick();
    void OnCancelButtonClick();
    // The item being edited; none while nothing is or for a new condition.
    AttributeConditionItem* Item() const { return _item; }
    // Called on OK of a new condition with the chosen name, value and comparison, and the attributes of
    // the object it was made from (none without one).
    std::function<void(const std::string&, const std::string&, AttributeConditionComparison,
                       std::optional<Attributes>)>
        Accepted;

private:
    AttributeConditionComparison Comparison() const;

    QComboBox* _attributeName = nullptr;
    QLineEdit* _value = nullptr;
    QRadioButton* _compareToggles[4] = {};
    AttributeConditionItem* _item = nullptr;
    std::optional<Attributes> _attributes;
};

}  // namespace qzr::packages
