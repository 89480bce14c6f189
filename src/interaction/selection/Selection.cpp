#include "interaction/selection/Selection.h"

#include <utility>

#include "interaction/selection/SelectionState.h"

namespace qzr::interaction {

namespace {

// The installed selection; each keeps the one installed before it.
Selection* g_installed = nullptr;

}  // namespace

SelectionSubscription::SelectionSubscription(std::weak_ptr<SelectionState> state,
                                             std::function<void(SelectionState&)> remove)
    : _state(std::move(state)), _remove(std::move(remove)) {}

SelectionSubscription::SelectionSubscription(SelectionSubscription&& other) noexcept {
    *this = std::move(other);
}

SelectionSubscription& SelectionSubscription::operator=(SelectionSubscription&& other) noexcept {
    if (this != &other) {
        Reset();
        _state = std::exchange(other._state, {});
        _remove = std::exchange(other._remove, {});
    }
    return *this;
}

SelectionSubscription::~SelectionSubscription() {
    Reset();
}

void SelectionSubscription::Reset() {
    if (const std::shared_ptr<SelectionState> state = _state.lock(); state && _remove) {
        _remove(*state);
    }
    _state.reset();
    _remove = nullptr;
}

bool SelectionSubscription::Active() const {
    return _remove != nullptr && !_state.expired();
}

Selection::Selection() : _state(std::make_shared<SelectionState>()), _previous(g_installed) {
    g_installed = this;
}

Selection::~Selection() {
    // Selections usually go in the reverse order of their making; one that goes sooner leaves the chain.
    if (g_installed == this) {
        g_installed = _previous;
        return;
    }
    for (Selection* later = g_installed; later != nullptr; later = later->_previous) {
        if (later->_previous == this) {
            later->_previous = _previous;
            return;
        }
    }
}

Selection* Selection::Installed() {
    return g_installed;
}

core::Event<const ElementSelectionChangedEventArgs&>& Selection::OnElementSelectionChanged() {
    return _state->onElementSelectionChanged;
}

core::Event<const SelectionChangedEventArgs&>& Selection::OnSelectionChanged() {
    return _state->onSelectionChanged;
}

}  // namespace qzr::interaction
