#pragma once

// What a selection holds (Selection.h); the selection controller's own.

#include <memory>
#include <optional>
#include <unordered_map>

#include "core/messages/Event.h"
#include "core/messages/Lifetime.h"
#include "interaction/camera/LockCounter.h"
#include "interaction/selection/Selection.h"
#include "math/types/Color.h"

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

}  // namespace qzr::interaction
