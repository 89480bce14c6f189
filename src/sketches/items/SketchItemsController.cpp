/*
 * Keeps the live items of a sketch view in a set and, keyed by the same pointers, their join
 * numbers and attribute stores. Add and Remove change these together, then either send a notice at
 * once or write into the pending batch that EndItemsUpdate sends. ChangeColor, ChangeOpacity and
 * DeselectAllSketchItems work through SelectedItems, which asks the host about each item, so
 * without a host they do nothing. The pointers are raw: Remove or OnDestroy has to run while the
 * items still exist.
 */
#include "sketches/items/SketchItemsController.h"

#include <algorithm>

#include "sketches/items/ISketchItemHost.h"
#include "sketches/items/SketchItemContainer.h"
#include "sketches/items/SketchItemPicking.h"

namespace qzr::sketches::items {

void SketchItemsController::setSelectionContainer(SketchSelectionContainer* container) {
    _selectionContainer = container;
    if (container != nullptr) {
        container->_itemsController = this;
    }
}

void SketchItemsController::Add(SketchItem& item) {
    if (_items.contains(&item)) {
        return;
    }
    _items.insert(&item);
    // The counter only grows. After joins 0, 1 and 2, the first item removed and added again gets
    // 3 and sorts last.
    _joined[&item] = _joins++;
    RegisterAttributes(item);
    item._itemsController = this;
    MakePickable(item);
    // The item is already in _items here, so if the container's Add leads back to this method, the
    // early return ends it. The active container is not put into itself.
    if (item.Container() == nullptr && _activeContainer != nullptr && _activeContainer != &item &&
        !item.RoutingElement()) {
        _activeContainer->Add(item);
    }
    if (!_currentUpdate) {
        ItemsUpdate update;
        update.AddedItems.insert(&item);
        ItemsChanged.Invoke(update);
        return;
    }
    // Within a batch the last change wins: added then removed leaves only the id in RemovedItems,
    // removed then added leaves only the item in AddedItems.
    _currentUpdate->AddedItems.insert(&item);
    _currentUpdate->RemovedItems.erase(item.ElementId);
}

void SketchItemsController::Remove(SketchItem& item) {
    if (!_items.contains(&item)) {
        return;
    }
    // Otherwise later calls of Add would put new items into a container that has left the view.
    if (_activeContainer == &item) {
        _activeContainer = nullptr;
    }
    _items.erase(&item);
    _joined.erase(&item);
    DeregisterAttributes(item);
    std::erase(_previousSelection, &item);
    if (!_currentUpdate) {
        ItemsUpdate update;
        update.RemovedItems.insert(item.ElementId);
        ItemsChanged.Invoke(update);
        return;
    }
    _currentUpdate->AddedItems.erase(&item);
    _currentUpdate->RemovedItems.insert(item.ElementId);
}

core::CollectionUpdater SketchItemsController::BeginItemsUpdate() {
    return core::CollectionUpdater(
        [this] {
            if (!_currentUpdate) {
                _currentUpdate.emplace();
            }
        },
        [this] { EndItemsUpdate(); });
}

void SketchItemsController::EndItemsUpdate() {
    if (!_currentUpdate) {
        return;
    }
    // The batch is moved out and reset before the notice. A listener that adds an item meanwhile
    // sends a notice of its own, and a second end finds nothing pending.
    const ItemsUpdate update = std::move(*_currentUpdate);
    _currentUpdate.reset();
    ItemsChanged.Invoke(update);
}

void SketchItemsController::RaiseChangedEvent() {
    if (!_currentUpdate) {
        ItemsChanged.Invoke(ItemsUpdate{});
    }
}

std::vector<SketchItem*> SketchItemsController::SelectedItems() const {
    std::vector<SketchItem*> selected;
    if (_host == nullptr) {
        return selected;
    }
    for (auto* item : _items) {
        if (_host->IsSelected(*item)) {
            selected.push_back(item);
        }
    }
    return selected;
}

void SketchItemsController::ChangeColor(const std::optional<math::types::Color>& color, bool keepOpacity,
                                        bool preview) {
    for (auto* item : SelectedItems()) {
        item->ChangeColor(color, keepOpacity, true);
        if (!preview && ColorChangeRecorder) {
            ColorChangeRecorder(*item);
        }
    }
}

void SketchItemsController::ChangeOpacity(float opacity, bool preview) {
    for (auto* item : SelectedItems()) {
        item->ChangeOpacity(opacity, true);
        if (!preview && ColorChangeRecorder) {
            ColorChangeRecorder(*item);
        }
    }
}

void SketchItemsController::ResetAllColors() {
    // Loops over a copy, because an insert into _items during the loop could rehash the set and
    // invalidate its iterators.
    const std::vector<SketchItem*> items(_items.begin(), _items.end());
    for (auto* item : items) {
        item->ChangeColor(std::nullopt, false, true);
        if (ColorChangeRecorder) {
            ColorChangeRecorder(*item);
        }
    }
}

void SketchItemsController::DeselectAllSketchItems() {
    for (auto* item : SelectedItems()) {
        item->OnDeselect();
    }
}

void SketchItemsController::SelectionChanged(const std::vector<SketchItem*>& selected) {
    _previousSelection.clear();
    for (auto* item : selected) {
        if (_items.contains(item)) {
            _previousSelection.push_back(item);
        }
    }
    if (_previousSelection.empty() && _host != nullptr) {
        _host->ItemSelectionChanged(nullptr);
    }
}

void SketchItemsController::setAttributeRepository(
    std::shared_ptr<attributes::ChangeableAttributeRepository> repository) {
    // The stores were built on the old repository and have to leave it before the pointer is
    // replaced, since DeregisterAttributes unregisters from the current one.
    for (auto* item : _items) {
        DeregisterAttributes(*item);
    }
    _attributeRepository = std::move(repository);
    for (auto* item : _items) {
        RegisterAttributes(*item);
    }
}

void SketchItemsController::RegisterAttributes(const SketchItem& item) {
    if (!_attributeRepository || _attributeStores.contains(&item)) {
        return;
    }
    auto store = std::make_unique<attributes::ElementAttributeStore>(*_attributeRepository, item.ElementId);
    // Values are filled in before the store is registered, so the repository receives it complete.
    for (const auto& [key, value] : item.DynamicProperties.Items()) {
        store->CreateAttribute(key).SetValueSilently(value);
    }
    store->RegisterToRepository();
    _attributeStores.emplace(&item, std::move(store));
}

void SketchItemsController::DeregisterAttributes(const SketchItem& item) {
    const auto found = _attributeStores.find(&item);
    if (found == _attributeStores.end()) {
        return;
    }
    // A store exists only if a repository was set, so the pointer is not null here. Unregistering
    // comes first because erasing destroys the store.
    _attributeRepository->Unregister(*found->second);
    _attributeStores.erase(found);
}

void SketchItemsController::OnDestroy() {
    for (auto* item : _items) {
        item->_itemsController = nullptr;
    }
    // The sketch's items leave the reports with it.
    for (auto& [item, store] : _attributeStores) {
        _attributeRepository->Unregister(*store);
    }
    _attributeStores.clear();
    _items.clear();
    _joined.clear();
    _previousSelection.clear();
}

std::vector<SketchItem*> SketchItemsController::ItemsInOrder() const {
    std::vector<SketchItem*> items(_items.begin(), _items.end());
    // Join numbers are unique, so the order is definite. at() throws for an item without a number,
    // so _items and _joined have to stay in step.
    std::sort(items.begin(), items.end(),
              [this](const SketchItem* a, const SketchItem* b) { return _joined.at(a) < _joined.at(b); });
    return items;
}

}  // namespace qzr::sketches::items
