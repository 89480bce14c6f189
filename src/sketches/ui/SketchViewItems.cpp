/*
 * Replays one step of a sketch's undo history: CheckRestore tests beforehand that the records can
 * be built, and Restore then deletes the affected items and builds them again from the records.
 * Items are replaced, not updated, so the old ones go first, the new ones follow, and container
 * membership is put right last. The empty identifier stands for the view's hidden model objects
 * and must not be matched against items.
 */
#include "sketches/ui/SketchViewItems.h"

#include <algorithm>
#include <unordered_set>

#include "sketches/descriptors/DeprecatedSketchItems.h"
#include "sketches/factories/SketchItemFactory.h"
#include "sketches/items/SketchItemContainer.h"
#include "sketches/items/SketchItemsController.h"
#include "sketches/sketchrouting/SketchRoutingSystemFacade.h"
#include "sketches/ui/SketchView.h"

namespace qzr::sketches {

namespace {

class SketchViewItems final : public undo::ISketchRestorer<SketchState> {
public:
    explicit SketchViewItems(SketchView& view) : _view(view) {}

    // Returns nothing when each entry passes, or else the message for the first that does not.
    // Factories are demanded only by an entry that needs them, so a step that holds just hidden
    // objects passes without any. An entry without data fails both casts and ends in the first
    // message.
    std::optional<std::string> CheckRestore(const std::vector<Entry>& entries,
                                            const std::vector<undo::ElementIdentifier>&) const override {
        factories::SketchItemFactory* factories = _view.Factories();
        for (const Entry& entry : entries) {
            if (entry.Id == undo::ElementIdentifier() &&
                dynamic_cast<const SketchViewDescriptor*>(entry.Data.get()) != nullptr) {
                continue;
            }
            // A routing system's state is loaded into the view's system of its kind.
            if (dynamic_cast<const descriptors::SketchSystemSnapshot*>(entry.Data.get()) != nullptr &&
                _view.Routing() != nullptr) {
                continue;
            }
            if (factories == nullptr || !entry.Data) {
                return "The sketch \"" + _view.DisplayName + "\" cannot build its items.";
            }
            // CheckDescriptor runs here as it does in Restore, so the type tested is the type
            // built later.
            const SketchItemType type = DeprecatedSketchItems::CheckDescriptor(
                                            std::const_pointer_cast<descriptors::BaseDescriptor>(entry.Data))
                                            ->Type;
            if (!factories->HasFactory(type)) {
                return "No factory found for " + items::ToString(type);
            }
        }
        return std::nullopt;
    }

    std::vector<undo::ElementIdentifier> Restore(
        const std::vector<Entry>& entries, const std::vector<undo::ElementIdentifier>& deleted) override {
        std::vector<undo::ElementIdentifier> built;
        items::SketchItemsController* items = _view.ItemsController();
        factories::SketchItemFactory* factories = _view.Factories();
        if (items == nullptr || factories == nullptr) {
            return built;
        }
        std::unordered_set<undo::ElementIdentifier> gone(deleted.begin(), deleted.end());
        // The items a restored container holds are built again inside it, wherever they are now.
        std::unordered_set<core::Guid> goneInside;
        for (const Entry& entry : entries) {
            // An entry's own item goes too, since its record builds the replacement. With 4 in
            // deleted and an entry for 7 whose record contains U, the items 4 and 7 and the one
            // with Uid U are removed, then 7 is built again.
            gone.insert(entry.Id);
            if (entry.Data) {
                for (const core::Guid& uid : undo::ContainedObjectIds(*entry.Data)) {
                    goneInside.insert(uid);
                }
            }
        }
        // The view's hidden model objects: as recorded, or none when the step goes back before any.
        if (std::find(deleted.begin(), deleted.end(), undo::ElementIdentifier()) != deleted.end()) {
            _view.HiddenObjects().RestoreTo({});
        }
        // An entry for the hidden objects has put the empty identifier in here; left in, it would
        // doom items that have no identifier of their own.
        gone.erase(undo::ElementIdentifier());
        const auto batch = items->BeginItemsUpdate();
        // A routing system the step goes back before: empty again.
        if (auto* routing = _view.Routing()) {
            for (const auto& id : deleted) {
                if (auto* system = routing->SystemOf(id)) {
                    system->Clear();
                }
            }
        }
        // Deleting can change the list being walked, so the candidates are gathered first.
        std::vector<items::SketchItem*> doomed;
        for (items::SketchItem* item : items->Items()) {
            if (gone.contains(item->ElementId) || (!item->Uid.IsEmpty() && goneInside.contains(item->Uid))) {
                doomed.push_back(item);
            }
        }
        // An earlier deletion in this loop may already have taken a later candidate, so each is
        // tested again.
        for (items::SketchItem* item : doomed) {
            if (!item->Deleted() && item->ItemsController() == items) {
                item->DeleteItem();
            }
        }
        std::vector<std::pair<items::SketchItem*, const Entry*>> rebuilt;
        for (const Entry& entry : entries) {
            if (const auto* hidden = dynamic_cast<const SketchViewDescriptor*>(entry.Data.get())) {
                _view.HiddenObjects().RestoreTo(hidden->HiddenObjects);
                continue;
            }
            const auto record = DeprecatedSketchItems::CheckDescriptor(
                std::const_pointer_cast<descriptors::BaseDescriptor>(entry.Data));
            items::SketchItem* item = factories->CreateSketchItem(*record);
            // A record that yields no item is missing from the returned identifiers and is not
            // offered to a container.
            if (item == nullptr) {
                continue;
            }
            rebuilt.emplace_back(item, &entry);
            built.push_back(item->ElementId);
        }
        CorrectContainers(*items, rebuilt);
        return built;
    }

private:
    // Each item built again goes into the container its entry names, once every item of the step is
    // built, so that a container restored in the same step takes its items whatever their order.
    static void CorrectContainers(items::SketchItemsController& items,
                                  const std::vector<std::pair<items::SketchItem*, const Entry*>>& rebuilt) {
        for (const auto& [item, entry] : rebuilt) {
            if (!entry->ContainerId || item->Deleted()) {
                continue;
            }
            // A rebuilt container may have taken the item in already.
            if (item->Container() != nullptr && item->Container()->ElementId == *entry->ContainerId) {
                continue;
            }
            // If no container with that identifier is found, the item stays where it was built.
            // The comparison with the item itself keeps a container from being put inside itself.
            auto* container = dynamic_cast<items::SketchItemContainer*>(items.FindItem(
                [&](const items::SketchItem& i) { return i.ElementId == *entry->ContainerId; }));
            if (container != nullptr && container != item) {
                container->Add(*item);
            }
        }
    }

    using SketchItemType = items::SketchItemType;
    using DeprecatedSketchItems = descriptors::DeprecatedSketchItems;
    SketchView& _view;
};

}  // namespace

std::unique_ptr<undo::ISketchRestorer<SketchState>> MakeSketchViewItems(SketchView& view) {
    return std::make_unique<SketchViewItems>(view);
}

}  // namespace qzr::sketches
