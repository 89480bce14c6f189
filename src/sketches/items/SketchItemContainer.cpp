/*
 * Keeps two structures in step for grouped items: the ordered list of children with their back
 * pointers, and the parent links of the scene objects. Add and Remove change both and keep the
 * items' world places, and the flattened view of nested containers is built from the lists on
 * request. The selection group reuses the list but leaves the back pointers alone, remembering
 * each item's home so that Remove can return it there. Serialisation walks the direct children,
 * and nested containers write their own records in turn.
 */
#include "sketches/items/SketchItemContainer.h"

#include <algorithm>
#include <string>

#include "base/Errors.h"
#include "engine/scene/Scene.h"
#include "engine/scene/SceneObject.h"
#include "engine/scene/Transform.h"
#include "sketches/items/ISketchItemHost.h"
#include "sketches/items/SketchItemsController.h"

namespace qzr::sketches::items {

namespace {

// Null until the container is registered with a controller. Remove passes that null on as the new
// parent, while Instantiate leaves its parent unchanged.
engine::SceneObject* ViewObjectOf(const SketchItem& item) {
    auto* controller = item.ItemsController();
    return controller != nullptr ? &controller->sceneObject() : nullptr;
}

}  // namespace

bool SketchItemContainer::Contains(const SketchItem& item) const {
    return std::find(_containedItems.begin(), _containedItems.end(), &item) != _containedItems.end();
}

// Each stack entry is a container and the index of its next child, so a nested container's items
// appear exactly where that container stands. For a list of A, then a container of B and C, the
// result is A, B, C; an empty nested container adds nothing.
std::vector<SketchItem*> SketchItemContainer::GetContainedItems() const {
    std::vector<SketchItem*> items;
    // Iterative, so that deep nesting from a file costs no stack.
    std::vector<std::pair<const SketchItemContainer*, std::size_t>> stack{{this, 0}};
    while (!stack.empty()) {
        auto& [container, next] = stack.back();
        if (next == container->_containedItems.size()) {
            stack.pop_back();
            continue;
        }
        // The index moves on before a nested container is pushed, because the push may reallocate
        // the stack and leave `container` and `next` dangling. Neither is touched again before the
        // next round.
        SketchItem* item = container->_containedItems[next++];
        if (const auto* nested = dynamic_cast<const SketchItemContainer*>(item)) {
            stack.emplace_back(nested, 0);
            continue;
        }
        items.push_back(item);
    }
    return items;
}

void SketchItemContainer::Add(SketchItem& item) {
    if (&item == this) {
        return;
    }
    if (auto* previous = item.Container(); previous != nullptr) {
        // Taken out of the old list directly, not through Remove, which would send a notice for a
        // null container and move the object to the view on the way. Adding an item again to its
        // own container therefore moves it to the end, [a, b] becoming [b, a], and setContainer
        // stays silent.
        auto& list = previous->_containedItems;
        list.erase(std::remove(list.begin(), list.end(), &item), list.end());
    }
    if (!Contains(item)) {
        _containedItems.push_back(&item);
    }
    item.setContainer(this);
    item.sceneObject().SetParent(&sceneObject(), true);
}

void SketchItemContainer::Remove(SketchItem& item) {
    const auto found = std::find(_containedItems.begin(), _containedItems.end(), &item);
    if (found != _containedItems.end()) {
        _containedItems.erase(found);
    }
    item.setContainer(nullptr);
    // An object already destroyed isn't given a new parent; the list and the back pointer are
    // cleared for it all the same.
    if (!item.sceneObject().isDestroyed()) {
        item.sceneObject().SetParent(ViewObjectOf(*this), true);
    }
}

void SketchItemContainer::Instantiate() {
    if (auto* view = ViewObjectOf(*this)) {
        sceneObject().SetParent(view, true);
    }
    // Nested containers count through their items. Two items whose bounds run from -1 to 1 and
    // from 9 to 11 along x give a total of -1 to 11, so the container moves to x = 5. Without
    // items it stays where it is.
    const auto items = GetContainedItems();
    bool any = false;
    math::types::Bounds total;
    for (auto* item : items) {
        const auto bounds = item->ItemBounds();
        if (any) {
            total.Encapsulate(bounds);
        } else {
            total = bounds;
            any = true;
        }
    }
    if (!any) {
        return;
    }
    // The children keep their world places while the container moves under them.
    std::vector<engine::SceneObject*> children = sceneObject().children();
    for (auto* child : children) {
        child->SetParent(sceneObject().parent(), true);
    }
    transform().setPosition(total.center);
    for (auto* child : children) {
        child->SetParent(&sceneObject(), true);
    }
}

void SketchItemContainer::DeleteLastItem(std::vector<SketchItem*>& items) {
    if (items.empty()) {
        return;
    }
    SketchItem* last = items.back();
    items.pop_back();
    if (auto* controller = ItemsController()) {
        controller->Remove(*last);
    }
    // `items` may be a flattened list, so the item's own container can be a nested one and not
    // this one.
    if (auto* container = last->Container()) {
        container->Remove(*last);
    }
    last->sceneObject().ownerScene().Destroy(&last->sceneObject());
}

SketchItem* SketchItemContainer::GetChild(int index) const {
    if (index < 0 || index >= ChildCount()) {
        throw base::ArgumentOutOfRangeError("The container " + sceneObject().name() + " has no child " +
                                            std::to_string(index) + ".");
    }
    return _containedItems[static_cast<std::size_t>(index)];
}

void SketchItemContainer::ChangeColor(const std::optional<math::types::Color>& color, bool keepOpacity,
                                      bool userChanged) {
    // Works on a copy, so the loop holds even if a child's colour change alters the list. Nested
    // containers pass the colour on to their own children through this same override.
    const auto items = _containedItems;
    for (auto* item : items) {
        item->ChangeColor(color, keepOpacity, userChanged);
    }
}

// Skips the ParentContainerSelected step of plain items, so a second click on a nested container
// doesn't climb to the one around it.
void SketchItemContainer::OnSelect() {
    FinalizeOnSelect();
}

void SketchItemContainer::GetAllParentContainers(std::vector<SketchItemContainer*>& found) {
    for (SketchItemContainer* container = this; container != nullptr; container = container->Container()) {
        // Ends the walk at a container already listed, so one list can serve several calls without
        // duplicates. After a call on an inner container has given [inner, outer], a call on outer
        // adds nothing.
        if (std::find(found.begin(), found.end(), container) != found.end()) {
            break;
        }
        found.push_back(container);
    }
}

void SketchItemContainer::ReactivateInactiveComponents(const SketchItemContainer& container) {
    const auto items = container.GetContainedItems();
    if (std::none_of(items.begin(), items.end(),
                     [](const SketchItem* item) { return item->Deactivated(); })) {
        return;
    }
    for (auto* item : items) {
        if (item->Deactivated()) {
            item->SetState(true);
        }
    }
}

void SketchItemContainer::OnDestroy() {
    // The children go with the container's scene object; none keeps a pointer to it.
    for (auto* item : _containedItems) {
        // In a selection group the listed items still point to their home containers, and those
        // pointers must survive the end of the group.
        if (item->_container == this) {
            item->_container = nullptr;  // quietly: listeners may be gone while the scene is torn down
        }
    }
    _containedItems.clear();
    SketchItem::OnDestroy();
}

void SketchSelectionContainer::Add(SketchItem& item) {
    if (&item == this) {
        return;
    }
    // The home is noted while the item's container pointer is left untouched; an item without a
    // container is noted with null and later returns to the view.
    _containerMap[&item] = item.Container();
    if (!Contains(item)) {
        _containedItems.push_back(&item);
    }
    item.sceneObject().SetParent(&sceneObject(), true);
}

// The list entry and the noted home are dropped even for a destroyed object; only the return to a
// parent is skipped.
void SketchSelectionContainer::Remove(SketchItem& item) {
    const auto found = std::find(_containedItems.begin(), _containedItems.end(), &item);
    if (found != _containedItems.end()) {
        _containedItems.erase(found);
    }
    SketchItemContainer* home = nullptr;
    if (const auto entry = _containerMap.find(&item); entry != _containerMap.end()) {
        home = entry->second;
        _containerMap.erase(entry);
    }
    if (item.sceneObject().isDestroyed()) {
        return;
    }
    item.sceneObject().SetParent(home != nullptr ? &home->sceneObject() : ViewObjectOf(*this), true);
}

}  // namespace qzr::sketches::items

namespace qzr::sketches::items {

descriptors::DescriptorList SketchItemContainer::SerializeChildren() const {
    descriptors::DescriptorList children;
    children.reserve(_containedItems.size());
    for (const SketchItem* child : _containedItems) {
        // The marker isn't a base of SketchItem, so this is a cast across to a sibling base,
        // decided by the object's real type.
        if (dynamic_cast<const INonSeriazableSketchItem*>(child) != nullptr) {
            continue;
        }
        // Kinds that give no record are left out as well, so the result can be shorter than the
        // list of children.
        if (auto record = child->Serialize()) {
            children.push_back(std::move(record));
        }
    }
    return children;
}

std::shared_ptr<descriptors::BaseDescriptor> SketchItemContainer::Serialize() const {
    auto descriptor = CreateDescriptor<descriptors::ContainerDescriptor>();
    descriptor->ChildItems = SerializeChildren();
    descriptor->Locked = false;
    return descriptor;
}

}  // namespace qzr::sketches::items
