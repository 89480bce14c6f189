/*
 * Decides once per update which key bindings fire, runs them and then applies the queued changes
 * to the set of bindings. Register and DeRegister only touch two queues; Update is the one place
 * that alters the active list, after the actions have run. An action may therefore add or remove
 * bindings while it executes. The command executor, the tab source and the text focus check are
 * optional callbacks, each tested before it is called.
 */
#include "interaction/input/HotkeyController.h"

#include <algorithm>

#include "core/logging/IDebugLogger.h"
#include "core/services/InstanceLocator.h"
#include "engine/input/Input.h"

namespace qzr::interaction {

using engine::Input;
using engine::KeyCode;

HotkeyController::Hotkey::Hotkey(UIID identifier, std::function<void()> executeAction, KeyCode keyDown,
                                 std::vector<TabViewType> allowedTabs, bool modifierControl, int priority)
    : Priority(priority),
      KeyDown(keyDown),
      ModifierControl(modifierControl),
      Identifier(identifier),
      _executeAction(std::move(executeAction)),
      _allowedTabs(std::move(allowedTabs)) {}

// A binding needs a key and something to run: a menu command, an action or both.
bool HotkeyController::Hotkey::IsValid() const {
    return (Identifier != UIID::Undefined || _executeAction) && KeyDown != KeyCode::None;
}

std::string HotkeyController::Hotkey::ToString() const {
    return std::to_string(static_cast<int>(Identifier)) + "|" + std::to_string(static_cast<int>(KeyDown));
}

// Validity comes first, so a faulty binding warns at its first check even if its key is never
// touched. The flag keeps that warning from returning in every frame.
bool HotkeyController::Hotkey::IsPressed(std::optional<TabViewType> selectedTab) {
    if (!IsValid()) {
        if (!_initiatedErrorLogged) {
            _initiatedErrorLogged = true;
            core::Logger().LogWarning("Hotkey not initiated correctly: " + ToString());
        }
        return false;
    }
    // Either Ctrl key will do. A binding without the modifier does not ask for Ctrl to be up, so
    // plain R also fires on Ctrl+R.
    if (ModifierControl && !Input::GetKey(KeyCode::LeftControl) && !Input::GetKey(KeyCode::RightControl)) {
        return false;
    }
    // The tab restricts only when the binding lists tabs and the selected tab is known.
    if (!_allowedTabs.empty() && selectedTab &&
        std::find(_allowedTabs.begin(), _allowedTabs.end(), *selectedTab) == _allowedTabs.end()) {
        return false;
    }
    return Input::GetKeyDown(KeyDown);
}

// Action and command are independent, and a binding that has both runs both. Without an executor
// the command is dropped silently.
void HotkeyController::Hotkey::Execute(const std::function<void(UIID)>& executor) const {
    if (_executeAction) {
        _executeAction();
    }
    if (Identifier != UIID::Undefined && executor) {
        executor(Identifier);
    }
}

// The bindings made here go through the queue like the others and become active at the end of the
// first update that is not held back by a text field.
HotkeyController::HotkeyController() {
    core::InstanceLocator::RegisterInstance<HotkeyController>(this, true);
#if defined(__ANDROID__)
    Register([this] { MinimizeApp(); }, KeyCode::Escape);
#endif
    Register(UIID::ResetView, KeyCode::R, {TabViewType::Root}, true);
}

HotkeyController::~HotkeyController() {
    core::InstanceLocator::UnregisterInstance<HotkeyController>(this);
}

void HotkeyController::SetCommandExecutor(std::function<void(UIID)> executor) {
    _executor = std::move(executor);
}
void HotkeyController::SetSelectedTab(std::function<std::optional<TabViewType>()> selectedTab) {
    _selectedTab = std::move(selectedTab);
}
void HotkeyController::SetTextInputFocused(std::function<bool()> focused) {
    _textInputFocused = std::move(focused);
}
void HotkeyController::ExecuteCommand(UIID identifier) const {
    if (_executor) {
        _executor(identifier);
    }
}

// One above the highest active binding of the same key and modifier, or 0 when there is none: with
// priorities 0 and 1 active, the next gets 2. Queued bindings are not counted, so two made in the
// same frame get equal numbers. Ctrl+R and R are ranked apart.
int HotkeyController::GetHotkeyPriority(KeyCode keyCode, bool modifierControl) const {
    int priority = 0;
    for (const HotkeyHandle& h : _hotkeys) {
        if (h->KeyDown == keyCode && h->ModifierControl == modifierControl) {
            priority = std::max(priority, h->Priority + 1);
        }
    }
    return priority;
}

HotkeyController::HotkeyHandle HotkeyController::Register(UIID identifier, KeyCode keyCode,
                                                          std::vector<TabViewType> allowedTabs,
                                                          bool modifierControl) {
    return Register(std::make_shared<Hotkey>(identifier, nullptr, keyCode, std::move(allowedTabs),
                                             modifierControl, GetHotkeyPriority(keyCode, modifierControl)));
}

HotkeyController::HotkeyHandle HotkeyController::Register(std::function<void()> executeAction,
                                                          KeyCode keyCode,
                                                          std::vector<TabViewType> allowedTabs,
                                                          bool modifierControl) {
    return Register(std::make_shared<Hotkey>(UIID::Undefined, std::move(executeAction), keyCode,
                                             std::move(allowedTabs), modifierControl,
                                             GetHotkeyPriority(keyCode, modifierControl)));
}

// The other overloads end here. The returned handle is the very object that was queued, and
// removal compares handles, so the owner has to keep it to be able to remove its binding.
HotkeyController::HotkeyHandle HotkeyController::Register(HotkeyHandle hotkey) {
    _toRegister.push_back(hotkey);
    return hotkey;
}

// A null handle or one that is neither queued nor active is ignored.
void HotkeyController::DeRegister(const HotkeyHandle& hotkey) {
    if (hotkey == nullptr) {
        return;
    }
    const bool active = std::find(_hotkeys.begin(), _hotkeys.end(), hotkey) != _hotkeys.end();
    const auto queued = std::find(_toRegister.begin(), _toRegister.end(), hotkey);
    if (queued != _toRegister.end()) {
        // Never active: it simply does not become so.
        _toRegister.erase(queued);
        return;
    }
    if (active) {
        _toDeRegister.push_back(hotkey);
    }
}

void HotkeyController::MinimizeApp() {
    core::Logger().Log("Moving the application to the background.");
}

void HotkeyController::Update() {
    // Returning here also leaves both queues waiting: a binding made while a text field has the
    // focus becomes active only in the first update after it loses it.
    if (_textInputFocused && _textInputFocused()) {
        return;
    }
    // Without a tab source the tab counts as unknown, and restrictions to tabs do not apply.
    const std::optional<TabViewType> selectedTab = _selectedTab ? _selectedTab() : std::nullopt;
    _keysToExecute.clear();
    for (const HotkeyHandle& hotkey : _hotkeys) {
        if (!hotkey->IsPressed(selectedTab)) {
            continue;
        }
        // One winner is kept for each pair of key and modifier. An equal priority replaces the
        // earlier entry, so of two bindings registered in the same frame the later one fires.
        const auto same =
            std::find_if(_keysToExecute.begin(), _keysToExecute.end(), [&](const HotkeyHandle& k) {
                return k->KeyDown == hotkey->KeyDown && k->ModifierControl == hotkey->ModifierControl;
            });
        if (same == _keysToExecute.end()) {
            _keysToExecute.push_back(hotkey);
        } else if ((*same)->Priority <= hotkey->Priority) {
            *same = hotkey;
        }
    }
    // Running starts only when all winners are chosen, so an action that changes the selected tab
    // cannot affect which other bindings fire in this frame.
    for (const HotkeyHandle& hotkey : _keysToExecute) {
        hotkey->Execute(_executor);
    }
    // Applied after the actions: an Escape action that registers another Escape binding does not
    // set that one off with the same key press. A handle that is already active is not added
    // twice.
    while (!_toRegister.empty()) {
        HotkeyHandle hotkey = _toRegister.front();
        _toRegister.pop_front();
        if (std::find(_hotkeys.begin(), _hotkeys.end(), hotkey) == _hotkeys.end()) {
            _hotkeys.push_back(hotkey);
        }
    }
    // Three queued removals need three updates; until its turn comes, a binding can still fire.
    if (!_toDeRegister.empty()) {
        const HotkeyHandle hotkey = _toDeRegister.front();
        _toDeRegister.pop_front();
        std::erase(_hotkeys, hotkey);
    }
}

}  // namespace qzr::interaction
