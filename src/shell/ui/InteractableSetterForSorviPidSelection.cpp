/*
 * Polls the sheet's selection count and updates the scene object when that count moves between
 * zero and non-zero. InteractableState records such a move in two mutable members, Update acts on
 * it, and a GUI state event goes straight to Apply.
 */
#include "shell/ui/InteractableSetterForSorviPidSelection.h"

#include "core/state/GuiStateHandler.h"

namespace qzr::shell {

bool InteractableSetterForSorviPidSelection::InteractableState() const {
    const bool state = SelectionInteractablePidSetter::SheetSelectionCount() > 0;
    // Only emptiness counts: going from 0 to 3 selected raises the flag, from 3 to 5 does not.
    if (state != _hasCurrentSelection) {
        _hasCurrentSelection = state;
        _selectionChanged = true;
    }
    return state;
}

void InteractableSetterForSorviPidSelection::Start() {
    _token = core::GuiStateHandler::OnGuiStateChanged().Subscribe(
        [this](core::GuiStateHandler&, const core::GuiStateChangedEventArgs&) { OnGuiStateChanged(); },
        lifetimeToken());
    _listening = true;
    if (core::GuiStateHandler::IsInitialized()) {
        Apply();
    }
}

void InteractableSetterForSorviPidSelection::Update() {
    // Asking for the state notices a selection that came or went since the last frame.
    InteractableState();
    if (_selectionChanged) {
        _selectionChanged = false;
        Apply();
    }
}

void InteractableSetterForSorviPidSelection::OnGuiStateChanged() {
    Apply();
}

void InteractableSetterForSorviPidSelection::Apply() {
    SetTargetInteractable(sceneObject());
    // A change still pending is covered by this call, so Update need not apply it again.
    _selectionChanged = false;
}

void InteractableSetterForSorviPidSelection::OnDestroy() {
    if (_listening) {
        core::GuiStateHandler::OnGuiStateChanged().Unsubscribe(_token);
        _listening = false;
    }
}

}  // namespace qzr::shell
