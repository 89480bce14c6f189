/*
 * Gathers the parts of one undo step from whatever the caller has at hand. Items, deletions and
 * routing systems go through methods that create their list on first use and append to it, so
 * repeated calls build up one record. The hidden objects are instead a snapshot that each call
 * replaces. Items and routing systems are held as plain pointers, so they must stay alive while
 * the record is used.
 */
#include "sketches/ui/ViewChanges.h"

#include <algorithm>

#include "sketches/items/SketchItemContainer.h"
#include "sketches/items/SketchItemMarkers.h"
#include "sketches/ui/SketchView.h"

namespace qzr::sketches {

ViewChanges::ViewChanges(items::SketchItem& item) {
    // A selection group stands for its items, less those that are gone, that are never saved or that lie
    // under an object kept out of the history.
    if (const auto* group = dynamic_cast<const items::SketchSelectionContainer*>(&item)) {
        std::vector<items::SketchItem*> members;
        for (items::SketchItem* member : group->GetContainedItems()) {
            if (member != nullptr && !member->Deleted() &&
                dynamic_cast<const items::INonSeriazableSketchItem*>(member) == nullptr &&
                !items::IsExcludedFromSerialisation(*member)) {
                members.push_back(member);
            }
        }
        AddItems(members);
    } else {
        // A single item is taken as it is, without the checks made on a group's members.
        AddItems({&item});
    }
}

// A null pointer leaves its list unset, while a pointer to an empty vector gives a list that is
// set but empty.
ViewChanges::ViewChanges(const SketchView* view, const std::vector<items::SketchItem*>* items,
                         const std::vector<undo::ElementIdentifier>* deleted,
                         sketchrouting::SketchRoutingSystem* routing) {
    if (items != nullptr) {
        AddItems(*items);
    }
    if (deleted != nullptr) {
        AddDeletedItems(*deleted);
    }
    if (routing != nullptr) {
        AddRouting(*routing);
    }
    if (view != nullptr) {
        AddViewChanges(*view);
    }
}

void ViewChanges::AddItems(const std::vector<items::SketchItem*>& items) {
    if (!ChangedItems) {
        ChangedItems.emplace();
    }
    // Duplicates are kept: adding the same item twice lists it twice.
    ChangedItems->insert(ChangedItems->end(), items.begin(), items.end());
}

void ViewChanges::AddDeletedItems(const std::vector<undo::ElementIdentifier>& deleted) {
    if (!DeletedItems) {
        DeletedItems.emplace();
    }
    DeletedItems->insert(DeletedItems->end(), deleted.begin(), deleted.end());
}

void ViewChanges::AddRouting(sketchrouting::SketchRoutingSystem& system) {
    if (!ChangedRouting) {
        ChangedRouting.emplace();
    }
    // Systems are compared by address, so two systems with equal contents are both listed.
    if (std::find(ChangedRouting->begin(), ChangedRouting->end(), &system) == ChangedRouting->end()) {
        ChangedRouting->push_back(&system);
    }
}

void ViewChanges::AddViewChanges(const SketchView& view) {
    // Objects hidden after this call are not in the list until it is called again.
    HiddenObjects = const_cast<SketchView&>(view).HiddenObjects().HiddenList();
}

void ViewChanges::RemoveChangedItems(const std::function<bool(const items::SketchItem*)>& predicate) {
    if (ChangedItems) {
        // Items for which the predicate is true are dropped; if none remain, the list stays set
        // and empty.
        std::erase_if(*ChangedItems, predicate);
    }
}

}  // namespace qzr::sketches
