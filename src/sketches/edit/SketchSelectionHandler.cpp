/*
 * Turns the program's selection into one handle target. Each handling clears the old handles and
 * empties the container, sorts the selection into container and live items, regroups if two or
 * more items remain, and then draws handles if some edit mode is allowed. The ports supply the
 * selection and carry out the changes, while the subscription flag also serves as the guard
 * against re-entry.
 */
#include "sketches/edit/SketchSelectionHandler.h"

#include <algorithm>

#include "sketches/items/SketchItem.h"
#include "sketches/items/SketchItemContainer.h"
#include "sketches/items/SketchItemHandleBehaviour.h"

namespace qzr::sketches::edit {

using items::SketchItem;

void SketchSelectionHandler::OnSelectionChanged() {
    if (_subscribed) {
        HandleSketchSelection();
    }
}

void SketchSelectionHandler::SetContainerSelection(bool selected) {
    // The handler's own change of the selection must not start another handling, even when it fails.
    struct Resubscribe {
        bool& Flag;
        bool Was;
        // Puts back the earlier value instead of true, because HandleSketchSelection may also be
        // called while unsubscribed and must not subscribe the view.
        ~Resubscribe() { Flag = Was; }
    } resubscribe{_subscribed, _subscribed};
    _subscribed = false;
    _ports.SetSelected(*_container, selected);
}

void SketchSelectionHandler::HandleSketchSelection() {
    if (_container == nullptr) {
        _container = _ports.CreateSelectionContainer();
    }
    _ports.DestroyHandles();
    _handleTarget = nullptr;
    if (_container != nullptr) {
        for (SketchItem* contained : _container->GetContainedItems()) {
            _container->Remove(*contained);
        }
    }

    // A snapshot: selecting or dropping the container below changes the program's selection but
    // not this list.
    const std::vector<SketchItem*> current = _ports.SelectedSketchItems();
    std::vector<SketchItem*> selected;
    bool containerSelected = false;
    for (SketchItem* item : current) {
        if (_container != nullptr && item == _container) {
            // The container is only noted, never collected, so it is neither counted as an item
            // nor added to itself.
            containerSelected = true;
        } else if (item != nullptr && !item->Deleted()) {
            selected.push_back(item);
        }
    }

    SketchItem* target = selected.empty() ? nullptr : selected.front();
    // For a and b the container takes both and becomes the target; if it was already selected, it
    // is not selected a second time.
    if (_container != nullptr && selected.size() > 1) {
        for (SketchItem* item : selected) {
            _container->Add(*item);
        }
        target = _container;
        if (!containerSelected) {
            SetContainerSelection(true);
        }
    } else if (containerSelected && selected.size() <= 1) {
        SetContainerSelection(false);
    }

    // These checks read the selection anew, so they must follow the container's change: a and b
    // are now three entries, and the container's behaviour decides.
    if (target != nullptr && (SelectionCanRotate() || SelectionCanMove() || SelectionCanScale())) {
        CreateNewHandles(target);
    }
    if (current.empty()) {
        _ports.ClearCurrentPositioner();
    }
}

void SketchSelectionHandler::CreateNewHandles(SketchItem* item) {
    if (item == nullptr) {
        return;
    }
    _handleTarget = item;
    _ports.CreateHandles(*item);
}

// With several entries and a container, the container's behaviour alone answers, and none means
// no. Otherwise one item that allows the mode is enough, and an empty selection allows nothing.
template <typename Allows>
bool SketchSelectionHandler::SelectionCan(Allows allows) const {
    const std::vector<SketchItem*> current = _ports.SelectedSketchItems();
    if (current.size() > 1 && _container != nullptr) {
        const auto* behaviour = _container->HandleBehaviour();
        return behaviour != nullptr && allows(*behaviour);
    }
    return std::any_of(current.begin(), current.end(), [&](const SketchItem* item) {
        return item != nullptr && item->HandleBehaviour() != nullptr && allows(*item->HandleBehaviour());
    });
}

bool SketchSelectionHandler::SelectionCanMove() const {
    return SelectionCan([](const items::SketchItemHandleBehaviour& b) { return b.Movable(); });
}

bool SketchSelectionHandler::SelectionCanScale() const {
    return SelectionCan([](const items::SketchItemHandleBehaviour& b) { return b.Scalable(); });
}

bool SketchSelectionHandler::SelectionCanRotate() const {
    return SelectionCan([](const items::SketchItemHandleBehaviour& b) { return b.Rotatable(); });
}

}  // namespace qzr::sketches::edit
