/*
 * Carries the Enabled flags of the selected elements to a check box and the user's clicks back to
 * the elements. Selection and property events only raise a shared flag; Update polls it, and
 * UpdateButtonState then reads the whole state afresh. Clicks go the other way through
 * ChangeVisibility, which raises the same flag. Start sets up the subscriptions and OnDestroy
 * takes them down.
 */
#include "shell/ui/ToggleVisibility.h"

#include "core/time/Time.h"
#include "model/elements/MasterElementStorage.h"
#include "shell/ui/TriStateToggle.h"

namespace qzr::shell {

using model::elements::ElementSource;
using model::elements::MasterElementStorage;

CheckState ToggleVisibility::CurrentCheckState() const {
    const MasterElementStorage* elements = Elements();
    const interaction::Selection* selection = _selected.Get();
    if (elements == nullptr || selection == nullptr || selection->SelectedObjectIds().empty()) {
        return CheckState::Unchecked;
    }
    const auto& selected = selection->SelectedObjectIds();
    std::size_t enabled = 0;
    for (const auto& id : selected) {
        if (id.Source != ElementSource::Spraying && elements->GetEnabled(id)) {
            ++enabled;
        }
    }
    // Three selected elements with two of them enabled pass 2 and 3. The total is never 0 here,
    // since an empty selection has returned above.
    return TriStateToggle::GetStateFromRatio(enabled, selected.size());
}

void ToggleVisibility::Start() {
    _toggle->SetStateSilently(CheckState::Unchecked);
    if (interaction::Selection* selection = _selected.Get()) {
        _selection = selection->SubscribeSelectionChanged(
            [flag = _updateRequired](const interaction::SelectionChangedEventArgs&) { *flag = true; });
    }
    _checkToken =
        _toggle->onCheckStateChanged.Subscribe([this](CheckState state) { ChangeVisibility(state); });
    _listening = true;
    Attach();
    UpdateButtonState();
}

void ToggleVisibility::Attach() {
    MasterElementStorage* registry = Elements();
    if (registry == _registry) {
        return;
    }
    _registry = registry;
    if (registry != nullptr) {
        // The handler may run on another thread, so it holds the shared flag by value and does not
        // touch `this`.
        _propertyToken = registry->GetThreeDElementStorage().OnElementPropertyChanged.Subscribe(
            [flag = _updateRequired](const model::elements::ElementProperties&,
                                     const model::elements::ElementPropertyChangedEventArgs& e) {
                if (e.PropertyName == model::elements::ElementPropertyName::Enabled) {
                    *flag = true;
                }
            });
    }
    *_updateRequired = true;
}

void ToggleVisibility::Update() {
    Attach();
    const double now = core::Time::RealtimeSinceStartup();
    // The negative start value lets the first refresh through at once. After one at 10.00 s, a
    // flag raised at 10.04 s waits for the first Update from 10.10 s on.
    if (*_updateRequired && (_lastUpdate < 0.0 || now - _lastUpdate >= MinUpdateInterval)) {
        *_updateRequired = false;
        _lastUpdate = now;
        UpdateButtonState();
    }
}

void ToggleVisibility::UpdateButtonState() {
    const interaction::Selection* selection = _selected.Get();
    const int count = selection != nullptr ? selection->SelectedObjectsCount() : 0;
    _toggle->SetInteractable(count > 0);
    _toggle->setEnabled(count > 0);
    // ChangeVisibility listens to the box's state changes: a refresh reported there would write
    // the displayed state back into the elements.
    _toggle->SetStateSilently(CurrentCheckState());
}

void ToggleVisibility::ChangeVisibility(CheckState state) {
    MasterElementStorage* elements = Elements();
    const interaction::Selection* selection = _selected.Get();
    if (elements == nullptr || selection == nullptr) {
        return;
    }
    const bool show = state == CheckState::Checked;
    // A copy: showing an element may change the selection's bookkeeping.
    const auto selected = selection->SelectedObjectIds();
    for (const auto& id : selected) {
        if (id.Source != ElementSource::Spraying) {
            elements->SetEnabled(id, show);
        }
    }
    *_updateRequired = true;
}

void ToggleVisibility::OnDestroy() {
    if (_listening) {
        _selection.Reset();
        if (_toggle != nullptr) {
            _toggle->onCheckStateChanged.Unsubscribe(_checkToken);
        }
        _listening = false;
    }
    // The stored pointer may outlive its model, so it is compared with the open one before it is
    // used.
    if (_registry != nullptr && Elements() == _registry) {
        _registry->GetThreeDElementStorage().OnElementPropertyChanged.Unsubscribe(_propertyToken);
    }
    _registry = nullptr;
}

}  // namespace qzr::shell
