#pragma once

// The VR mode switch: finds out at start whether the device's VR display can be used (published as the GUI
// state VrAvailable), brings the display up over several frames when the VR camera mode asks for it,
// hides the 2D user interface (the menu and the panel canvas) while VR is on and gives it back afterwards,
// and tells every listener through OnEnabledChanged. A display that fails to come up marks VR unavailable
// for the rest of the run. It lives for the whole run; it registers itself as the program's
// interaction::IVrController (and its display for the renderer) only when the experimental feature Vr is on.

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "core/messages/Event.h"
#include "engine/scene/Component.h"
#include "engine/scene/Ref.h"
#include "interaction/camera/IVrController.h"
#include "interaction/input/HotkeyController.h"
#include "tools/vr/VrCanvas.h"

namespace qzr::platform {
class IVrDisplay;
}
namespace qzr::shell {
class MenuItemManager;
}

namespace qzr::tools::vr {

class Pointer;

class VrController final : public engine::Component, public interaction::IVrController {
public:
    // Shown in the status bar when VR comes up on a display without a headset.
    static constexpr const char* NoHeadsetTerm = "App/Vr/TXT_NoHeadsetFound";
    static constexpr double NoHeadsetMessageSeconds = 10.0;

    // `menu` gives the menu bar's items, which VR hides while it is on (none while there is no menu).
    VrController(std::shared_ptr<platform::IVrDisplay> display, interaction::HotkeyController* hotkeys,
                 std::function<shell::MenuItemManager*()> menu);
    // The VR display the mode shows on (none without one).
    const platform::IVrDisplay* Display() const { return _display.get(); }

    bool Available() const override { return _available; }
    bool Enabled() const override { return _enabled; }
    bool DisplayActive() const override;
    void TryEnable(std::function<void(bool)> successCallback) override;
    void Disable() override;
    interaction::BoolEvent& OnEnabledChanged() override { return _onEnabledChanged; }
    std::optional<math::types::Quaternion> HeadRotation() const override;

    // The canvas of the 2D panels: switched off while VR is on. Set by the window that holds it.
    void SetTabPanel(std::function<void(bool enabled)> setEnabled) {
        _tabPanelController = std::move(setEnabled);
    }
    // The enabling routine waits for the display's loader.
    bool IsEnabling() const { return _enabling; }

    // The panels standing in the VR scene, and the pointer while VR is on (none otherwise).
    VrCanvas& Canvas() { return _canvas; }
    vr::Pointer* CurrentPointer() const;
    void SetPointer(vr::Pointer* pointer);

protected:
    void Awake() override;
    void Update() override;
    void OnDestroy() override;

private:
    void SetAvailable(bool value);
    void SetEnabled(bool value);
    void ContinueEnabling();
    // The enabling routine's last step: an attempt that did not end with VR on marks VR unavailable; every
    // waiting caller hears the result.
    void FinishEnabling(bool on);
    void HideTwoDInterface();
    void RestoreTwoDInterface();
    void StopDisplay();

    interaction::BoolEvent _onEnabledChanged;
    bool _enabled = false;
    std::vector<std::string> _formerMenuItems;
    bool _twoDHidden = false;
    std::function<void(bool)> _tabPanelController;
    bool _available = false;

    std::shared_ptr<platform::IVrDisplay> _display;
    engine::Ref<interaction::HotkeyController> _hotkeys;
    std::function<shell::MenuItemManager*()> _menu;
    bool _registered = false;
    bool _enabling = false;
    std::vector<std::function<void(bool)>> _waiting;
    interaction::HotkeyController::HotkeyHandle _escapeHotkey;
    VrCanvas _canvas;
    engine::Ref<vr::Pointer> _pointer;
};

}  // namespace qzr::tools::vr
