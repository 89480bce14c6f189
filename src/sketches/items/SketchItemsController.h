#pragma once

// The registry of a sketch view's live items and the source of its "items changed" notice. Additions and
// removals may be batched into one notice.

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "attributes/changeable/ChangeableAttributeRepository.h"
#include "attributes/changeable/ElementAttributeStore.h"
#include "core/collections/CollectionUpdater.h"
#include "core/messages/Event.h"
#include "engine/scene/Component.h"
#include "model/ids/ElementIdentifier.h"
#include "sketches/items/SketchItem.h"

namespace qzr::sketches::items {

class ISketchItemHost;
class SketchItemContainer;
class SketchSelectionContainer;

struct ItemsUpdate {
    std::unordered_set<SketchItem*> AddedItems;
    std::unordered_set<model::elements::ElementIdentifier> RemovedItems;
};
// What listens to ItemsChanged.
using ItemsChangedEventHandler = std::function<void(const ItemsUpdate&)>;

// A component on the view's scene object; items taken out of a container return under that object.
class SketchItemsController final : public engine::Component {
public:
    core::Event<const ItemsUpdate&> ItemsChanged;

    ISketchItemHost* Host() const { return _host; }
    void setHost(ISketchItemHost* host) { _host = host; }
    // The view's group of a multiple selection (none until the view makes one).
    SketchSelectionContainer* SelectionContainer() const { return _selectionContainer; }
    void setSelectionContainer(SketchSelectionContainer* container);

    const std::unordered_set<SketchItem*>& Items() const { return _items; }
    // The items in the order they joined the view (an item that left and came back counts from its return).
    std::vector<SketchItem*> ItemsInOrder() const;
    bool Holds(const SketchItem& item) const { return _items.contains(const_cast<SketchItem*>(&item)); }

    // A new item joins the active container unless it already has one. Adding a known item does nothing.
    void Add(SketchItem& item);
    void Remove(SketchItem& item);

    // Holds back the notices until the returned scope ends, then sends one. Batches do not nest: an inner
    // scope joins the outer batch, and the first end sends it.
    core::CollectionUpdater BeginItemsUpdate();
    void EndItemsUpdate();
    // Outside a batch, a notice with nothing in it (listeners read the items again).
    void RaiseChangedEvent();

    template <typename Match>
    SketchItem* FindItem(Match&& match) const {
        for (auto* item : _items) {
            if (match(*item)) {
                return item;
            }
        }
        return nullptr;
    }

    std::vector<SketchItem*> SelectedItems() const;
    bool HasSelection() const { return !SelectedItems().empty(); }
    void ChangeColor(const std::optional<math::types::Color>& color, bool keepOpacity, bool preview);
    void ChangeOpacity(float opacity, bool preview);
    void ResetAllColors();
    void DeselectAllSketchItems();

    SketchItemContainer* ActiveContainer() const { return _activeContainer; }
    void SetActiveContainer(SketchItemContainer* container) { _activeContainer = container; }

    // The sketch items of the selection as it was before the latest change, in selection order.
    const std::vector<SketchItem*>& PreviousSelection() const { return _previousSelection; }
    // Called by the sketch's selection handler with the sketch items now selected.
    void SelectionChanged(const std::vector<SketchItem*>& selected);

    // Called for every item whose colour or opacity the user changed, to record it for undo.
    std::function<void(SketchItem&)> ColorChangeRecorder;

    // The sketch's changeable attributes: while an item is in the registry its attributes (those of its
    // record) are there, so that reports with sketch data list it. None: the items have no attributes there.
    void setAttributeRepository(std::shared_ptr<attributes::ChangeableAttributeRepository> repository);
    attributes::ChangeableAttributeRepository* AttributeRepository() const {
        return _attributeRepository.get();
    }

protected:
    void OnDestroy() override;

private:
    ISketchItemHost* _host = nullptr;
    SketchSelectionContainer* _selectionContainer = nullptr;
    SketchItemContainer* _activeContainer = nullptr;
    std::unordered_set<SketchItem*> _items;
    // When each item joined, for ItemsInOrder.
    std::unordered_map<const SketchItem*, std::uint64_t> _joined;
    std::uint64_t _joins = 0;
    std::optional<ItemsUpdate> _currentUpdate;
    std::vector<SketchItem*> _previousSelection;
    std::shared_ptr<attributes::ChangeableAttributeRepository> _attributeRepository;
    std::unordered_map<const SketchItem*, std::unique_ptr<attributes::ElementAttributeStore>>
        _attributeStores;
    void RegisterAttributes(const SketchItem& item);
    void DeregisterAttributes(const SketchItem& item);
};

}  // namespace qzr::sketches::items
