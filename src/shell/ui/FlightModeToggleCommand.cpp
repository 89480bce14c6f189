/*
 * Ties one toggle to the GUI state key FlightMode in both directions. A click runs OnValueChanged,
 * which writes the mode into the store; the change event then runs SetGuiState in the listening
 * commands, which switches the matching entry on and silently clears the others. Awake subscribes
 * to both events, Start takes over the stored value, and OnDestroy ends the subscriptions. The
 * commands hold no references to each other: the shared key keeps the choice exclusive.
 */
#include "shell/ui/FlightModeToggleCommand.h"

#include "core/state/GuiStateHandler.h"
#include "core/text/Utf8.h"
#include "shell/ui/MenuGroups.h"
#include "shell/ui/UiControls.h"

namespace qzr::shell {

namespace {

using Type = FlightModeToggleCommand::ToggleGroupType;

// typeName and mode may differ in letter case only, since SetGuiState compares typeName with the
// value that OnValueChanged stored from mode: "Vr" accepts "vr".
struct Entry {
    Type type;
    const char* typeName;
    const char* mode;
};

// The name of each type, which the key's value is compared with, and the mode it sets.
constexpr Entry kEntries[] = {{Type::Orbit, "Orbit", "orbit"},
                              {Type::FreeFlight, "FreeFlight", "FreeFlight"},
                              {Type::Walk, "Walk", "walk"},
                              {Type::Vr, "Vr", "vr"}};

// Null for Undefined, which has no row; callers turn that into "Undefined" or an empty mode.
const Entry* Find(Type type) {
    for (const Entry& entry : kEntries) {
        if (entry.type == type) {
            return &entry;
        }
    }
    return nullptr;
}

const char* TypeName(Type type) {
    const Entry* entry = Find(type);
    return entry != nullptr ? entry->typeName : "Undefined";
}

}  // namespace

FlightModeToggleCommand::FlightModeToggleCommand(UiToggle* toggle, ToggleGroupType type,
                                                 ShowToggleGroupButton* toggleGroupButton, QString icon,
                                                 GuiStateSource guiState)
    : Type(type),
      ToggleGroupButton(toggleGroupButton),
      Icon(std::move(icon)),
      _toggle(toggle),
      _guiState(std::move(guiState)) {}

std::string FlightModeToggleCommand::FlightModeName(ToggleGroupType type) {
    const Entry* entry = Find(type);
    return entry != nullptr ? entry->mode : std::string();
}

core::ConfigKey FlightModeToggleCommand::ConfigKey() const {
    return Type == ToggleGroupType::Orbit ? core::ConfigKey::FlightMode : core::ConfigKey::Unknown;
}

void FlightModeToggleCommand::Awake() {
    if (_toggle) {
        _toggleToken = _toggle->OnValueChanged().Subscribe([this](const bool& on) { OnValueChanged(on); });
    }
    _stateToken = core::GuiStateHandler::OnGuiStateChanged().Subscribe(
        [this](core::GuiStateHandler&, const core::GuiStateChangedEventArgs& e) {
            // The event reports changes of other keys as well, VrAvailable among them.
            if (e.Key == core::ConfigKey::FlightMode) {
                SetGuiState(e.GetNewValue<std::string>());
            }
        },
        lifetimeToken());
    _listening = true;
}

void FlightModeToggleCommand::Start() {
    const core::GuiStateHandler* store = _guiState();
    if (store != nullptr && core::GuiStateHandler::IsInitialized()) {
        SetGuiState(store->GetValue<std::string>(ConfigKey()));
    }
}

void FlightModeToggleCommand::SetGuiState(const std::string& value) {
    if (!_toggle) {
        return;
    }
    if (core::Utf8::EqualsIgnoreCase(TypeName(Type), value)) {
        // Not silent, unlike the other branch: OnValueChanged handles it like a click, so the
        // pop-up's button takes this caption even when the mode was chosen in another menu.
        _toggle->SetIsOn(true);
    } else {
        _toggle->SetValueSilently(false);
    }
}

void FlightModeToggleCommand::OnValueChanged(bool on) {
    const std::string mode = FlightModeName(Type);
    if (!on) {
        // A click on the entry in force leaves it on: some entry of the group is always chosen.
        const core::GuiStateHandler* store = _guiState();
        // With "walk" in force, a click on Walk switches its toggle off while the store still
        // holds "walk", so it is put back on, silently to keep OnValueChanged from running again.
        if (_toggle && store != nullptr && !mode.empty() &&
            core::Utf8::EqualsIgnoreCase(store->GetValue<std::string>(core::ConfigKey::FlightMode), mode)) {
            _toggle->SetValueSilently(true);
        }
        return;
    }
    if (mode.empty()) {
        return;
    }
    if (core::GuiStateHandler* store = _guiState()) {
        store->Set(core::ConfigKey::FlightMode, mode);
    }
    if (ToggleGroupButton != nullptr) {
        ToggleGroupButton->SelectAndClose(Icon);
    }
}

void FlightModeToggleCommand::OnDestroy() {
    if (_toggle) {
        _toggle->OnValueChanged().Unsubscribe(_toggleToken);
    }
    // False when Awake never ran, in which case _stateToken is still 0 and belongs to no
    // subscription.
    if (_listening) {
        core::GuiStateHandler::OnGuiStateChanged().Unsubscribe(_stateToken);
        _listening = false;
    }
}

}  // namespace qzr::shell
