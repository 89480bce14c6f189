#pragma once

#include <functional>
#include <optional>
#include <vector>

#include "sketches/undo/SketchUnRedoManager.h"

namespace qzr::sketches::items {
class SketchItem;
}
namespace qzr::sketches::sketchrouting {
class SketchRoutingSystem;
}

namespace qzr::sketches {

class SketchView;

// The changes of one user action, recorded as one undo step of its sketch: the items made or changed, the
// items deleted, the routing systems whose state changed (each once) and the model objects the sketch
// hides after it. Each list is there only once something was put into it.
struct ViewChanges {
    ViewChanges() = default;
    // One item; a selection group stands for the items it holds.
    explicit ViewChanges(items::SketchItem& item);
    explicit ViewChanges(const std::vector<items::SketchItem*>& items) { AddItems(items); }
    explicit ViewChanges(const std::vector<undo::ElementIdentifier>& deleted) { AddDeletedItems(deleted); }
    explicit ViewChanges(sketchrouting::SketchRoutingSystem& routing) { AddRouting(routing); }
    // Each part when given; with a view, the view's hidden model objects.
    ViewChanges(const SketchView* view, const std::vector<items::SketchItem*>* items,
                const std::vector<undo::ElementIdentifier>* deleted,
                sketchrouting::SketchRoutingSystem* routing);

    std::optional<std::vector<items::SketchItem*>> ChangedItems;
    std::optional<std::vector<undo::ElementIdentifier>> DeletedItems;
    std::optional<std::vector<sketchrouting::SketchRoutingSystem*>> ChangedRouting;
    std::optional<std::vector<undo::ElementIdentifier>> HiddenObjects;

    void AddItems(const std::vector<items::SketchItem*>& items);
    void AddDeletedItems(const std::vector<undo::ElementIdentifier>& deleted);
    void AddRouting(sketchrouting::SketchRoutingSystem& system);
    // The view's hidden model objects as they are now.
    void AddViewChanges(const SketchView& view);
    void RemoveChangedItems(const std::function<bool(const items::SketchItem*)>& predicate);
};

}  // namespace qzr::sketches
