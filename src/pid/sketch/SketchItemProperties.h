#pragma once

// The properties a selected sketch item offers to the properties view: a list of typed entries (labels,
// text and number inputs, choices, buttons). An entry that can be edited carries the change it makes;
// the list of a P&ID sketch item applies each change to the item and records it as one step of the
// sheet's undo history.

#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace qzr::pid::sketch {

class BaseSketchItem;

enum class SketchItemPropertyType : int {
    Label = 1,
    Input = 2,
    InputFloat = 3,
    IconButton = 4,
    TextButton = 5,
    InputUnsignedFloat = 6,
    InputInt = 7,
    DropdownIntList = 8,
    FinishButton = 9,
    CancelButton = 10,
    WorkflowButtonGroup = 11,
    DropdownSteelTemplateList = 12,
    SteelProfilePagingList = 13,
    DropdownObjectsList = 14,
};

std::string ToString(SketchItemPropertyType type);

struct SketchItemProperty {
    std::string ID;
    // The term key of the entry's caption.
    std::string Caption;
    SketchItemPropertyType Type = SketchItemPropertyType::Label;
    bool IsEditable = false;
    bool Visible = true;
    std::string Value;
    // The term key of the text a label shows for its value where the value is a code name ("Rectangle");
    // empty: the value is shown as it is.
    std::string ValueTerm;
    // For drop-down lists: the values and their captions.
    std::vector<std::pair<int, std::string>> Choices;
    // Applies an edited value (or a button press, with the empty text); false when it is refused.
    std::function<bool(const std::string&)> Apply;
};

class SketchPropertiesList {
public:
    std::vector<std::shared_ptr<SketchItemProperty>> Items;
    bool IsDirty = false;

    std::vector<std::shared_ptr<SketchItemProperty>> GetVisibleItems() const;
};

class ISketchPropertiesProvider {
public:
    virtual ~ISketchPropertiesProvider() = default;
    virtual std::shared_ptr<SketchPropertiesList> GetProperties() = 0;
};

// The properties of one P&ID sketch item: its type, its name and line thickness, and the sizes of
// rectangles (width, height) and circles (radius). Values are read from the item when the list is made.
class SketchItemPropertiesProvider final : public ISketchPropertiesProvider {
public:
    explicit SketchItemPropertiesProvider(BaseSketchItem& item) : _item(&item) {}
    BaseSketchItem* Item() const { return _item; }
    std::shared_ptr<SketchPropertiesList> GetProperties() override;

private:
    BaseSketchItem* _item;
};

// A number as the editors show it: at most 3 decimals, no trailing zeros.
std::string FormatPropertyNumber(double value);
// A whole text read as a finite number; false for anything else.
bool ParsePropertyNumber(const std::string& text, double& value);

}  // namespace qzr::pid::sketch
