/*
 * Drives the VR switch as a small state machine: off, enabling, on. TryEnable queues the caller's
 * callback and starts the loader, Update polls through ContinueEnabling, and FinishEnabling
 * answers the queue. Disable undoes the steps of a successful start, and OnDestroy ends whichever
 * state is current. The flags _enabling, _enabled and _twoDHidden record how far a start got, so
 * that a failure undoes just what was done.
 */
#include "tools/vr/VrController.h"

#include <exception>
#include <utility>

#include "core/logging/IDebugLogger.h"
#include "core/services/InitializationObserver.h"
#include "core/services/InstanceLocator.h"
#include "core/state/GuiStateHandler.h"
#include "platform/vr/IVrDisplay.h"
#include "shell/ExperimentalFeature.h"
#include "shell/MenuItemManager.h"
#include "shell/Statusbar.h"
#include "shell/Texts.h"
#include "tools/vr/Pointer.h"

namespace qzr::tools::vr {

VrController::VrController(std::shared_ptr<platform::IVrDisplay> display,
                           interaction::HotkeyController* hotkeys,
                           std::function<shell::MenuItemManager*()> menu)
    : _display(std::move(display)), _hotkeys(hotkeys), _menu(std::move(menu)) {}

void VrController::Awake() {
    if (!shell::ExperimentalFeature::IsFeatureEnabled(shell::ExperimentalFeature::Features::Vr)) {
        return;
    }
    // The scene editor counts as available without a configured loader. With no display at all VR
    // is unavailable, yet the controller still registers below, so callers can find it and get a
    // refusal from TryEnable.
    SetAvailable(_display != nullptr && (_display->InsideSceneEditor() || _display->HasConfiguredLoader()));
    if (!_available) {
        core::Logger().Log("Couldn't find any compatible VR device");
    }
    // SetAvailable writes the state only when a GuiStateHandler instance exists. The observer
    // covers a handler met by way of the locator, and its lambda reads _available when it runs, so
    // it publishes the value of that moment.
    core::InitializationObserver::Observe<core::GuiStateHandler>(
        [this](core::GuiStateHandler* state) { state->Set(core::ConfigKey::VrAvailable, _available); },
        lifetimeToken());
    core::InstanceLocator::MarkLongLived<interaction::IVrController>();
    core::InstanceLocator::RegisterInstance<interaction::IVrController>(this, true);
    if (_display) {
        core::InstanceLocator::MarkLongLived<platform::IVrDisplay>();
        core::InstanceLocator::RegisterInstance<platform::IVrDisplay>(_display.get(), true);
    }
    _registered = true;
}

void VrController::OnDestroy() {
    // A routine stopped from outside ends as a failed one; VR that is on gives the 2D interface back.
    if (_enabling) {
        // The display stops before the callbacks run, so a waiting caller that hears false finds
        // the loader already down.
        StopDisplay();
        FinishEnabling(false);
    }
    if (_enabled) {
        Disable();
    }
    core::InitializationObserver::RemoveObserve<core::GuiStateHandler>(lifetimeToken());
    if (_registered) {
        if (_display) {
            core::InstanceLocator::UnregisterInstance<platform::IVrDisplay>(_display.get());
        }
        core::InstanceLocator::UnregisterInstance<interaction::IVrController>(this);
        _registered = false;
    }
}

Pointer* VrController::CurrentPointer() const {
    return _pointer.Get();
}

void VrController::SetPointer(Pointer* pointer) {
    _pointer = pointer;
}

bool VrController::DisplayActive() const {
    // Being enabled is not enough: in the scene editor VR can be on without a display or running
    // subsystems, and then HeadRotation gives nothing.
    return _enabled && _display != nullptr && _display->SubsystemsRunning();
}

std::optional<math::types::Quaternion> VrController::HeadRotation() const {
    if (!DisplayActive()) {
        return std::nullopt;
    }
    return _display->HeadRotation();
}

void VrController::SetAvailable(bool value) {
    _available = value;
    if (core::GuiStateHandler* state = core::GuiStateHandler::Instance()) {
        state->Set(core::ConfigKey::VrAvailable, value);
    }
}

void VrController::SetEnabled(bool value) {
    if (_enabled == value) {
        return;
    }
    // The flag changes before the event, so a listener that asks Enabled() gets the new value.
    // ContinueEnabling also relies on this order to tell a failed listener from a failed start.
    _enabled = value;
    _onEnabledChanged.Invoke(value);
}

// Answers at once when VR is on (true) or unavailable (false); otherwise the answer comes through
// FinishEnabling. An empty callback is allowed and is skipped there.
void VrController::TryEnable(std::function<void(bool)> successCallback) {
    if (_enabled) {
        if (successCallback) {
            successCallback(true);
        }
        return;
    }
    if (!_available) {
        if (successCallback) {
            successCallback(false);
        }
        core::Logger().LogError("No VR device available");
        return;
    }
    // A second request while the display comes up waits for the same result.
    _waiting.push_back(std::move(successCallback));
    if (_enabling) {
        return;
    }
    _enabling = true;
    try {
        if (_display != nullptr && !_display->InsideSceneEditor()) {
            _display->StartInitializeLoader();
        }
    } catch (const std::exception& error) {
        FinishEnabling(false);
        core::Logger().LogError(error.what());
        return;
    }
    // The loader answers on a later frame (Update); in the scene editor there is none to wait for.
    if (_display == nullptr || _display->InsideSceneEditor()) {
        // In the editor the whole start runs inside this call, so the callbacks are heard before
        // TryEnable returns.
        ContinueEnabling();
    }
}

void VrController::Update() {
    if (_enabling) {
        ContinueEnabling();
        return;
    }
    if (!_enabled || _display == nullptr || !_display->IsPhoneHeadsetLoader()) {
        return;
    }
    _display->RefreshScreenParameters();
    // Closing returns before the settings button is read, because Disable has just taken the
    // loader down.
    if (_display->IsCloseButtonPressed()) {
        Disable();
        return;
    }
    if (_display->IsSettingsButtonPressed()) {
        _display->ScanDeviceParameters();
    }
}

void VrController::ContinueEnabling() {
    try {
        const bool editor = _display == nullptr || _display->InsideSceneEditor();
        if (!editor) {
            if (!_display->InitializationComplete()) {
                // _enabling stays true, so Update asks again on the next frame.
                return;
            }
            // Meaningful only once initialization is complete: complete without an active loader
            // means the start failed. Nothing of the 2D interface has been touched by then.
            if (!_display->LoaderActive()) {
                FinishEnabling(false);
                return;
            }
            core::Logger().Log("Using VR device: " + _display->DeviceName());
            _display->StartSubsystems();
            if (!_display->HasHeadset()) {
                // The user sees the stereo pair in the window and should know why.
                shell::Statusbar::RegisterLocalized([] { return shell::Localize(NoHeadsetTerm); },
                                                    std::nullopt, NoHeadsetMessageSeconds);
            }
        }
        HideTwoDInterface();
        // Escape ends VR through the VR camera mode; the binding keeps it from the modes beneath meanwhile.
        if (interaction::HotkeyController* hotkeys = _hotkeys.Get()) {
            _escapeHotkey = hotkeys->Register([] {}, engine::KeyCode::Escape, {}, false);
        }
        // Cleared before listeners are told, so none of them sees VR both on and still enabling.
        _enabling = false;
        SetEnabled(true);
        FinishEnabling(true);
    } catch (const std::exception& error) {
        if (_enabled) {
            // A listener of the change failed: VR is on, and every caller hears it.
            FinishEnabling(true);
        } else {
            // Without this check a failure before the hiding would write _formerMenuItems, perhaps
            // still empty, over the current menu.
            if (_twoDHidden) {
                RestoreTwoDInterface();
            }
            StopDisplay();
            FinishEnabling(false);
        }
        core::Logger().LogError(error.what());
    }
}

void VrController::FinishEnabling(bool on) {
    _enabling = false;
    if (!on) {
        SetAvailable(false);
    }
    // The queue is emptied before the first callback, so one that calls TryEnable cannot change
    // the list being walked. After a failure _available is already false, and such a retry is
    // refused at once.
    for (auto& callback : std::exchange(_waiting, {})) {
        if (callback) {
            callback(on);
        }
    }
}

void VrController::HideTwoDInterface() {
    if (shell::MenuItemManager* menu = _menu ? _menu() : nullptr) {
        _formerMenuItems = menu->Config();
        menu->SetConfig({"All"});
    }
    _twoDHidden = true;
    if (_tabPanelController) {
        _tabPanelController(false);
    }
}

void VrController::RestoreTwoDInterface() {
    _twoDHidden = false;
    if (shell::MenuItemManager* menu = _menu ? _menu() : nullptr) {
        menu->SetConfig(_formerMenuItems);
    }
    if (_tabPanelController) {
        _tabPanelController(true);
    }
}

void VrController::Disable() {
    if (!_enabled) {
        return;
    }
    // The interface returns before listeners hear of the change, and the display stops after them,
    // so during the event the menu is back while the loader is still up.
    RestoreTwoDInterface();
    // Only this switch's own Escape binding goes: those of the modes beneath stay theirs.
    if (interaction::HotkeyController* hotkeys = _hotkeys.Get(); hotkeys != nullptr && _escapeHotkey) {
        hotkeys->DeRegister(_escapeHotkey);
    }
    _escapeHotkey.reset();
    SetEnabled(false);
    StopDisplay();
}

void VrController::StopDisplay() {
    // Without an active loader this does nothing, so failure paths can call it however far the
    // start got. Subsystems stop before the loader they run on is deinitialized.
    if (_display != nullptr && _display->LoaderActive()) {
        core::Logger().Log("Stopping XR...");
        _display->StopSubsystems();
        _display->DeinitializeLoader();
    }
}

}  // namespace qzr::tools::vr
