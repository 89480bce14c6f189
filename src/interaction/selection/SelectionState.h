#pragma once

// What a selection holds (Selection.h); the selection controller's own.

#include <memory>
#include <optional>
#include <unordered_map>
#include <utility>

#include "core/messages/Event.h"
#include "core/messages/Lifetime.h"
#include "interaction/camera/LockCounter.h"
#include "interaction/selection/Selection.h"
#include "math/types/Color.h"

namespace qzr::model::elements {
class ElementStorage;
}

namespace qzr::interaction {

class SelectionController;

struct SelectionState {
    core::Event<const ElementSelectionChangedEventArgs&> onElementSelectionChanged;
    core::Event<const SelectionChangedEventArgs&> onSelectionChanged;
    math::types::Color highlightColor{1.0F, 0.0F, 0.0F, 1.0F};
    SelectedObjectSet currentSelectedObjects;
    SelectedElementSet currentSelectedElements;
    std::unordered_map<ISelectable*, std::optional<core::OwnerToken>> lifetimes;
    std::shared_ptr<LockCounter> selectionLock = LockCounter::Create();
    std::unique_ptr<LockCounter::HaltHandle> inactiveTabLock;
    SelectionController* instance = nullptr;
    core::Event<> plainChanged;
};

// The installed selection's state, or none: then the operation changes nothing and says so (and stops a
// debug build).
SelectionState* InstalledSelectionState(const char* operation);

// The loaded model's 3D elements, or none before a model is there.
model::elements::ElementStorage* ThreeDElementStorage();

// A handler on one of the selection's events, removed when the subscription goes.
template <typename EventType, typename Handler>
SelectionSubscription SubscribeTo(Selection& selection, EventType SelectionState::*event, Handler handler) {
    const auto token = (selection.State().*event).Subscribe(std::move(handler));
    return {selection.Lifetime(),
            [event, token](SelectionState& state) { (state.*event).Unsubscribe(token); }};
}

}  // namespace qzr::interaction
