#pragma once

// Which editor an editable custom value gets, by the data type of its definition: a code list a
// CodeListInputItem, a number a NumericInputItem, a colour a ColorInputItem, free text a FreeTextInputItem.
// Calculated values and values of no known type have no editor of their own.

#include <functional>

#include "attributes/custom/CustomAttributeStore.h"
#include "attributes/customattributes/CustomAttributeEditController.h"

class QWidget;

namespace qzr::attributes {

class CustomAttributePrefabManager {
public:
    // Makes the editor of row `index` of `editor` under `parent`.
    using InputItemMaker = std::function<QWidget*(QWidget* parent, CustomAttributeEditController& editor,
                                                  std::size_t index, const CustomAttributeEditRow& row)>;

    CustomAttributePrefabManager() = delete;

    static bool HasPrefab(CustomAttributeDataType type);
    // The maker of that type's editor; a type without one is a base::NotImplementedError
    // "No prefab specified: " and the type's name.
    static const InputItemMaker& GetPrefab(CustomAttributeDataType type);
};

}  // namespace qzr::attributes
