#pragma once

#include <string>
#include <vector>

#include "attributes/sets/AttributeSet.h"
#include "model/elements/IElementStorage.h"

namespace qzr::model::elements {
class MasterElementStorage;
}

namespace qzr::attributes {

// The current selection as the selection controller keeps it: the selected model elements.
class ISelectedObjects {
public:
    virtual ~ISelectedObjects() = default;
    virtual std::vector<ElementIdentifier> SelectedObjectIds() const = 0;
};

// The selections of the open P&ID drawings: per drawing, the selection of its first display state.
class IDrawingSelections {
public:
    virtual ~IDrawingSelections() = default;
    virtual std::vector<std::vector<ElementIdentifier>> SelectionsOfDrawings() const = 0;
};

// The selection as the pseudo attribute "QZRSelected": "true" lists the selected elements of the source,
// "false" every other element of its storage. A snapshot of the moment it is made; main thread.
class SelectionAttributeSet final : public IAttributeSet {
public:
    static constexpr std::string_view SelectedKey = "QZRSelected";

    // Nothing selected where `selection` or `drawings` is none.
    SelectionAttributeSet(AttributeSource attributeSource, const ISelectedObjects* selection,
                          const IDrawingSelections* drawings,
                          const model::elements::IElementStorage& storage);

    // The elements of the source in `master`: an InvalidOperationError when they are not loaded, an
    // ArgumentOutOfRangeError for a source outside the enumeration.
    static const model::elements::IElementStorage& StorageOf(
        AttributeSource attributeSource, const model::elements::MasterElementStorage* master);

    const std::string& Key() const override { return _key; }
    const IAttributeValueMap& AttributeValueIds() const override { return _attributeValueIds; }

private:
    std::string _key{SelectedKey};
    AttributeValueDictionary _attributeValueIds{false};
};

}  // namespace qzr::attributes
