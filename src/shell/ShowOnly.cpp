#include "shell/ShowOnly.h"

#include "core/services/InstanceLocator.h"
#include "core/state/GuiStateHandler.h"
#include "model/elements/MasterElementStorage.h"

namespace qzr::shell {

namespace {

void SetKey(core::ConfigKey key, bool value) {
    if (core::GuiStateHandler* store = core::GuiStateHandler::Instance()) {
        store->Set(key, value);
    }
}

const interaction::SelectedObjectSet kNothing;

}  // namespace

ShowOnly::ShowOnly(interaction::Selection* selection) : _selected(selection) {}

ShowOnly::~ShowOnly() = default;

void ShowOnly::Start() {
    if (interaction::Selection* selection = _selected.Get()) {
        _selection = selection->SubscribeSelectionChanged(
            [this](const interaction::SelectionChangedEventArgs&) { UpdateButtonState(); });
    }
    _listening = true;
    // The locator refers to the component without owning it: it goes with its scene object.
    if (core::InstanceLocator::Resolve<ShowOnly>() == nullptr) {
        core::InstanceLocator::MarkLongLived<ShowOnly>();
        core::InstanceLocator::RegisterInstance<ShowOnly>(this, true);
    }
    UpdateButtonState();
}

void ShowOnly::OnDestroy() {
    if (_listening) {
        _selection.Reset();
        _listening = false;
    }
    if (core::InstanceLocator::Resolve<ShowOnly>() == this) {
        core::InstanceLocator::UnregisterInstance<ShowOnly>(this);
    }
}

const interaction::SelectedObjectSet& ShowOnly::Selected() const {
    const interaction::Selection* selection = _selected.Get();
    return selection != nullptr ? selection->SelectedObjectIds() : kNothing;
}

void ShowOnly::UpdateButtonState() const {
    SetKey(core::ConfigKey::ShowOnlyButtonDisabled, !_active && Selected().empty());
}

void ShowOnly::Run() {
    Reset();
    _active = true;
    SetKey(core::ConfigKey::ShowOnly, true);
    _hidden.clear();
    _shown.clear();
    if (auto* elements = core::InstanceLocator::Resolve<model::elements::MasterElementStorage>()) {
        const auto selected = Selected();
        for (const model::elements::ElementIdentifier& id : elements->AllThreeDElements()) {
            const bool wanted = selected.contains(id);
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
    if (auto* elements = core::InstanceLocator::Resolve<model::elements::MasterElementStorage>()) {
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
