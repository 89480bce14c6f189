#include "platform/vr/SideBySideVrDisplay.h"

#include <algorithm>

namespace qzr::platform {

void SideBySideVrDisplay::StartInitializeLoader() {
    // Like a headset runtime, the loader answers on the next frame, not in the call.
    _initializing = 1;
}

bool SideBySideVrDisplay::InitializationComplete() {
    if (_initializing < 0) {
        return true;
    }
    if (_initializing-- > 0) {
        return false;
    }
    _loaderActive = true;
    return true;
}

void SideBySideVrDisplay::StartSubsystems() {
    if (!_loaderActive) {
        return;
    }
    _running = true;
    // Every VR session starts looking straight ahead of the camera container, with the hand put down.
    _yaw = _pitch = 0.0F;
    _handHeld = _primaryHeld = _primaryReleased = false;
    if (_pointer) {
        _pointer();
    }
    if (_hand) {
        _hand();
    }
}

void SideBySideVrDisplay::DeinitializeLoader() {
    _running = false;
    _loaderActive = false;
    _initializing = -1;
    _closePressed = _settingsPressed = false;
    _handHeld = _primaryHeld = _primaryReleased = false;
}

void SideBySideVrDisplay::RefreshScreenParameters() {
    if (!_running) {
        return;
    }
    if (_hand) {
        const HandControls controls = _hand();
        if (controls.Toggle) {
            _handHeld = !_handHeld;
            // Picked up, the hand points where the head looks.
            _handYaw = _yaw;
            _handPitch = _pitch;
            _primaryHeld = false;
        }
        const bool held = _handHeld && controls.PrimaryHeld;
        _primaryReleased = _handHeld && _primaryHeld && !held;
        _primaryHeld = held;
    }
    if (!_pointer) {
        return;
    }
    const math::types::Vector2 moved = _pointer();
    float& yaw = _handHeld ? _handYaw : _yaw;
    float& pitch = _handHeld ? _handPitch : _pitch;
    yaw += moved.x * DegreesPerPixel;
    // Moving the pointer up lifts the head (or the hand); it stops short of straight up or down.
    pitch = std::clamp(pitch - moved.y * DegreesPerPixel, -89.0F, 89.0F);
}

std::vector<VrHandController> SideBySideVrDisplay::TrackedHands() const {
    if (!_running || !_handHeld) {
        return {};
    }
    return {VrHandController{VrHand::Right, math::types::Quaternion::Euler(_handPitch, _handYaw, 0.0F),
                             _primaryHeld, _primaryReleased}};
}

math::types::Quaternion SideBySideVrDisplay::HeadRotation() const {
    return math::types::Quaternion::Euler(_pitch, _yaw, 0.0F);
}

math::types::Rect SideBySideVrDisplay::EyeViewport(VrEye eye) const {
    return eye == VrEye::Left ? math::types::Rect(0.0F, 0.0F, 0.5F, 1.0F)
                              : math::types::Rect(0.5F, 0.0F, 0.5F, 1.0F);
}

}  // namespace qzr::platform
