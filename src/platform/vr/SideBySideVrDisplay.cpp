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
    // Every VR session starts looking straight ahead of the camera container.
    _yaw = _pitch = 0.0F;
    if (_pointer) {
        _pointer();
    }
}

void SideBySideVrDisplay::DeinitializeLoader() {
    _running = false;
    _loaderActive = false;
    _initializing = -1;
    _closePressed = _settingsPressed = false;
}

void SideBySideVrDisplay::RefreshScreenParameters() {
    if (!_running || !_pointer) {
        return;
    }
    const math::types::Vector2 moved = _pointer();
    _yaw += moved.x * DegreesPerPixel;
    // Moving the pointer up lifts the head; it stops short of looking straight up or down.
    _pitch = std::clamp(_pitch - moved.y * DegreesPerPixel, -89.0F, 89.0F);
}

math::types::Quaternion SideBySideVrDisplay::HeadRotation() const {
    return math::types::Quaternion::Euler(_pitch, _yaw, 0.0F);
}

math::types::Rect SideBySideVrDisplay::EyeViewport(VrEye eye) const {
    return eye == VrEye::Left ? math::types::Rect(0.0F, 0.0F, 0.5F, 1.0F)
                              : math::types::Rect(0.5F, 0.0F, 0.5F, 1.0F);
}

}  // namespace qzr::platform
