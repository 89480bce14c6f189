#pragma once

// The sketch side of the program's selection in one sketch view. While the view is active it follows the
// selection's changes: two or more selected sketch items are gathered in the view's selection container
// (which then stands in the selection beside them), so that one set of handles moves, turns or sizes the
// whole group; one selected item gets its own handles. It also says which edit modes the selection allows.

#include <vector>

#include "sketches/items/SketchItemType.h"

namespace qzr::sketches::items {
class SketchItem;
class SketchSelectionContainer;
}  // namespace qzr::sketches::items

namespace qzr::sketches::edit {

// What the handler works on: the program's selection, the view's selection container, the handle drawer
// and the cursor.
class ISelectionHandlerPorts {
public:
    virtual ~ISelectionHandlerPorts() = default;
    // The sketch items of the program's selection, in order; the selection container among them when it is
    // selected.
    virtual std::vector<items::SketchItem*> SelectedSketchItems() const = 0;
    // Adds the item to the selection or takes it out.
    virtual void SetSelected(items::SketchItem& item, bool selected) = 0;
    // The view's selection container, made on first use; null when none can be made.
    virtual items::SketchSelectionContainer* CreateSelectionContainer() = 0;
    virtual void DestroyHandles() = 0;
    // The handles of the current edit mode for the item, placed on its bounds.
    virtual void CreateHandles(items::SketchItem& target) = 0;
    // No handle is dragged any more.
    virtual void ClearCurrentPositioner() = 0;
};

class SketchSelectionHandler {
public:
    explicit SketchSelectionHandler(ISelectionHandlerPorts& ports) : _ports(ports) {}

    void SubscribeSelection() { _subscribed = true; }
    void UnsubscribeSelection() { _subscribed = false; }
    bool Subscribed() const { return _subscribed; }
    // A change of the program's selection: handled while subscribed, never for the handler's own change.
    void OnSelectionChanged();

    // Gathers the selected items, selects or drops the container and draws the handles again.
    void HandleSketchSelection();
    // The handles of the current edit mode on the item's bounds, in place of any drawn before; nothing for
    // none. Routing items too: their handle behaviours ask their route where they may go.
    void CreateNewHandles(items::SketchItem* item);
    bool SelectionCanMove() const;
    bool SelectionCanScale() const;
    bool SelectionCanRotate() const;

    items::SketchSelectionContainer* SelectionContainer() const { return _container; }
    // The item the handles were last drawn for; null when none were drawn.
    items::SketchItem* HandleTarget() const { return _handleTarget; }

private:
    void SetContainerSelection(bool selected);
    template <typename Allows>
    bool SelectionCan(Allows allows) const;

    ISelectionHandlerPorts& _ports;
    bool _subscribed = false;
    items::SketchSelectionContainer* _container = nullptr;
    items::SketchItem* _handleTarget = nullptr;
};

}  // namespace qzr::sketches::edit
