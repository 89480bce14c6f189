/*
 * Splits the elements of one storage into the selected ones and the rest, and keeps both lists as
 * the two values of a pseudo attribute. StorageOf picks the storage that belongs to a source; the
 * constructor gathers the selected ids for its source and then walks the storage for the others.
 * The constructor does not compare source and storage, so a caller must use the same source for
 * both.
 */
#include "attributes/query/SelectionAttributeSet.h"

#include <unordered_set>

#include "base/Errors.h"
#include "model/elements/MasterElementStorage.h"

namespace qzr::attributes {

const model::elements::IElementStorage& SelectionAttributeSet::StorageOf(
    AttributeSource source, const model::elements::MasterElementStorage* master) {
    // Checked before the master, so a bad source is reported as such even when no model is loaded.
    if (source != AttributeSource::Default && source != AttributeSource::SorviPid) {
        throw base::ArgumentOutOfRangeError("attributeSource");
    }
    if (!master) {
        throw base::InvalidOperationError("The elements of the model are not loaded");
    }
    if (source == AttributeSource::Default) {
        return master->GetThreeDElementStorage();
    }
    const auto* pid = master->GetSorviPidElementStorage();
    if (!pid || !pid->IsInitialized()) {
        throw base::InvalidOperationError("The P&ID elements are not loaded");
    }
    return *pid;
}

SelectionAttributeSet::SelectionAttributeSet(AttributeSource attributeSource,
                                             const ISelectedObjects* selection,
                                             const IDrawingSelections* drawings,
                                             const model::elements::IElementStorage& storage) {
    ElementList selected;
    if (attributeSource == AttributeSource::Default) {
        if (selection) {
            selected = selection->SelectedObjectIds();
        }
    } else if (attributeSource == AttributeSource::SorviPid) {
        // An element selected in several drawings is listed once, at the place where it first
        // appears.
        std::unordered_set<ElementIdentifier> seen;
        if (drawings) {
            for (const auto& drawing : drawings->SelectionsOfDrawings()) {
                for (const auto& element : drawing) {
                    if (seen.insert(element).second) {
                        selected.push_back(element);
                    }
                }
            }
        }
    } else {
        throw base::ArgumentOutOfRangeError("attributeSource");
    }
    // Copied before `selected` is moved away below. A selected id that the storage lacks still
    // appears under "true", because only "false" is drawn from the storage.
    const std::unordered_set<ElementIdentifier> chosen(selected.begin(), selected.end());
    ElementList others;
    for (const auto& element : storage.Ids()) {
        if (!chosen.contains(element)) {
            others.push_back(element);
        }
    }
    _attributeValueIds.Reserve(2);
    _attributeValueIds.Add(std::string("true"), std::move(selected));
    _attributeValueIds.Add(std::string("false"), std::move(others));
}

}  // namespace qzr::attributes
