#pragma once

// The VR display of a desktop or a phone without a headset runtime: the stereo pair side by side in the
// window, as a phone-style headset viewer shows it, with the head's rotation taken from the pointer's
// movement. It always has its phone-headset loader, so VR is available. It stands in for a right-hand
// controller too: the controller key picks it up pointing where the head looks and puts it down again;
// while it is held the pointer's movement points the hand instead of turning the head, and the left
// mouse button is its primary button.

#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "math/types/Vector2.h"
#include "platform/vr/IVrDisplay.h"

namespace qzr::platform {

class SideBySideVrDisplay final : public IVrDisplay {
public:
    // The pointer's movement in pixels since the last call (right and up positive).
    using PointerMotion = std::function<math::types::Vector2()>;

    static constexpr float DegreesPerPixel = 0.2F;
    // Half the distance between the eyes of an average adult, in metres (model units).
    static constexpr float HalfEyeDistance = 0.032F;
    static constexpr const char* Name = "Side-by-side headset viewer";

    // This frame's controls of the stand-in hand controller.
    struct HandControls {
        // The controller key went down: the hand is picked up or put down.
        bool Toggle = false;
        bool PrimaryHeld = false;
    };
    using HandInput = std::function<HandControls()>;

    explicit SideBySideVrDisplay(PointerMotion pointer, HandInput hand = {})
        : _pointer(std::move(pointer)), _hand(std::move(hand)) {}

    bool HasConfiguredLoader() const override { return true; }
    bool InsideSceneEditor() const override { return false; }
    void StartInitializeLoader() override;
    bool InitializationComplete() override;
    bool LoaderActive() const override { return _loaderActive; }
    std::string DeviceName() const override { return Name; }
    bool HasHeadset() const override { return false; }
    void StartSubsystems() override;
    void StopSubsystems() override { _running = false; }
    void DeinitializeLoader() override;
    bool SubsystemsRunning() const override { return _running; }

    bool IsPhoneHeadsetLoader() const override { return _loaderActive; }
    // Reads the pointer's movement into the head's rotation, or the held hand's, and the hand's controls.
    void RefreshScreenParameters() override;
    bool IsCloseButtonPressed() override { return std::exchange(_closePressed, false); }
    bool IsSettingsButtonPressed() override { return std::exchange(_settingsPressed, false); }
    // A viewer without a profile to scan: the default lens layout stays.
    void ScanDeviceParameters() override {}

    math::types::Quaternion HeadRotation() const override;
    math::types::Rect EyeViewport(VrEye eye) const override;
    float EyeOffset(VrEye eye) const override {
        return eye == VrEye::Left ? -HalfEyeDistance : HalfEyeDistance;
    }

    std::vector<VrHandController> TrackedHands() const override;

    // The viewer's buttons, pressed by whoever shows them.
    void PressCloseButton() { _closePressed = _running; }
    void PressSettingsButton() { _settingsPressed = _running; }

private:
    PointerMotion _pointer;
    // Frames until the initialization started last completes; negative while none runs.
    int _initializing = -1;
    bool _loaderActive = false;
    bool _running = false;
    bool _closePressed = false;
    bool _settingsPressed = false;
    float _yaw = 0.0F;
    float _pitch = 0.0F;
    HandInput _hand;
    bool _handHeld = false;
    float _handYaw = 0.0F;
    float _handPitch = 0.0F;
    bool _primaryHeld = false;
    bool _primaryReleased = false;
};

}  // namespace qzr::platform
