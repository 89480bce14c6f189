/*
 * Hides the unselected elements and shows the selected ones on Run, noting each element it
 * switched, and undoes those switches on Reset. Selection changes only refresh the menu button's
 * state; they do not change what is shown while the mode is active. The selection, GUI state and
 * element storage may each be absent, and the steps that need them are then skipped or see an
 * empty selection.
 */
#include "shell/ShowOnly.h"

#include <utility>

#include "core/state/GuiStateHandler.h"
#include "model/elements/MasterElementStorage.h"

namespace qzr::shell {

namespace {

// At namespace scope because Selected() returns a reference, which must outlive the call.
const interaction::SelectedObjectSet kNothing;

}  // namespace

ShowOnly::ShowOnly(interaction::Selection* selection, GuiStateSource guiState, ElementsSource elements)
    : _selected(selection), _guiState(std::move(guiState)), _elements(std::move(elements)) {}

ShowOnly::~ShowOnly() = default;

void ShowOnly::Start() {
    if (interaction::Selection* selection = _selected.Get()) {
        _selection = selection->SubscribeSelectionChanged(
            [this](const interaction::SelectionChangedEventArgs&) { UpdateButtonState(); });
    }
    _listening = true;
    UpdateButtonState();
}

void ShowOnly::OnDestroy() {
    if (_listening) {
        _selection.Reset();
        _listening = false;
    }
}

const interaction::SelectedObjectSet& ShowOnly::Selected() const {
    const interaction::Selection* selection = _selected.Get();
    return selection != nullptr ? selection->SelectedObjectIds() : kNothing;
}

void ShowOnly::SetKey(core::ConfigKey key, bool value) const {
    if (core::GuiStateHandler* store = _guiState ? _guiState() : nullptr) {
        store->Set(key, value);
    }
}

void ShowOnly::UpdateButtonState() const {
    // The button stays usable while the mode is active, even with nothing selected, so that it can
    // be left again.
    SetKey(core::ConfigKey::ShowOnlyButtonDisabled, !_active && Selected().empty());
}

void ShowOnly::Run() {
    // An earlier run is undone first, so the lists below record differences from the original
    // visibility and not from the last run's.
    Reset();
    _active = true;
    SetKey(core::ConfigKey::ShowOnly, true);
    _hidden.clear();
    _shown.clear();
    if (model::elements::MasterElementStorage* elements = _elements ? _elements() : nullptr) {
        // A copy, so the loop works on one fixed selection whatever SetEnabled sets off.
        const auto selected = Selected();
        for (const model::elements::ElementIdentifier& id : elements->AllThreeDElements()) {
            const bool wanted = selected.contains(id);
            // Only real changes are noted. With A shown and selected, B shown and unselected, C
            // hidden and selected, B goes to _hidden and C to _shown; Reset then shows B, hides C
            // and leaves A alone.
            if (elements->GetEnabled(id) != wanted) {
                (wanted ? _shown : _hidden).push_back(id);
                elements->SetEnabled(id, wanted);
            }
        }
    }
    UpdateButtonState();
}

void ShowOnly::Reset() {
    if (!_active) {
        return;
    }
    _active = false;
    SetKey(core::ConfigKey::ShowOnly, false);
    if (model::elements::MasterElementStorage* elements = _elements ? _elements() : nullptr) {
        for (const auto& id : _hidden) {
            elements->SetEnabled(id, true);
        }
        for (const auto& id : _shown) {
            elements->SetEnabled(id, false);
        }
    }
    _hidden.clear();
    _shown.clear();
    UpdateButtonState();
}

}  // namespace qzr::shell
