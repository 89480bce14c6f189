/*
 * Maps the data type of a custom value to the function that builds its editor. Both public methods
 * ask Find, so HasPrefab is true exactly for the types for which GetPrefab returns a maker instead
 * of throwing. Supporting another type takes a maker and a case in Find.
 */
#include "attributes/ui/CustomAttributePrefabManager.h"

#include <string>

#include "attributes/ui/CodeListInputItem.h"
#include "attributes/ui/CustomAttributeInputItems.h"
#include "base/Errors.h"

namespace qzr::attributes {

namespace {

// Fits the items built from a parent and a row alone to the common maker signature. The controller
// and the index are ignored here, because MakeCustomValueEditor connects these items afterwards.
template <class Item>
CustomAttributePrefabManager::InputItemMaker TextItem() {
    return [](QWidget* parent, CustomAttributeEditController&, std::size_t,
              const CustomAttributeEditRow& row) { return new Item(parent, row); };
}

const CustomAttributePrefabManager::InputItemMaker* Find(CustomAttributeDataType type) {
    // The makers are static because GetPrefab returns a reference to one, which must stay valid
    // after the call.
    static const CustomAttributePrefabManager::InputItemMaker codeList =
        [](QWidget* parent, CustomAttributeEditController& editor, std::size_t index,
           const CustomAttributeEditRow& row) { return new CodeListInputItem(parent, editor, index, row); };
    static const auto freeText = TextItem<FreeTextInputItem>();
    static const auto numeric = TextItem<NumericInputItem>();
    static const auto color = TextItem<ColorInputItem>();
    switch (type) {
        case CustomAttributeDataType::CodeList:
            return &codeList;
        case CustomAttributeDataType::FreeText:
            return &freeText;
        case CustomAttributeDataType::Numeric:
            return &numeric;
        case CustomAttributeDataType::Color:
            return &color;
        default:
            return nullptr;
    }
}

}  // namespace

bool CustomAttributePrefabManager::HasPrefab(CustomAttributeDataType type) {
    return Find(type) != nullptr;
}

const CustomAttributePrefabManager::InputItemMaker& CustomAttributePrefabManager::GetPrefab(
    CustomAttributeDataType type) {
    if (const InputItemMaker* maker = Find(type)) {
        return *maker;
    }
    throw base::NotImplementedError(
        std::string("No prefab specified: ") +
        (type == CustomAttributeDataType::Calculation ? "Calculation" : "Unknown"));
}

}  // namespace qzr::attributes
