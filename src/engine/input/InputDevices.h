#pragma once

#include <optional>
#include <vector>

#include "engine/input/KeyCodeMapping.h"
#include "math/types/Vector2.h"

namespace qzr::engine {

// One touch of the device back-end's touch list; a touch the device reports without a phase has none.
struct DeviceTouch {
    int fingerIndex = 0;
    math::types::Vector2 screenPosition;
    math::types::Vector2 delta;
    int tapCount = 1;
    std::optional<TouchPhase> phase;
};

// The device input back-end: a keyboard, a mouse and a touchscreen, each of which may be missing, read
// control by control. "Pressed" and "released" mean in this frame.
class IInputDevices {
public:
    virtual ~IInputDevices() = default;

    virtual bool hasKeyboard() const = 0;
    virtual bool IsKeyHeld(DeviceKey key) const = 0;
    virtual bool anyKeyboardKeyHeld() const = 0;
    virtual bool anyKeyboardKeyPressed() const = 0;

    virtual bool hasMouse() const = 0;
    virtual math::types::Vector2 mouseDevicePosition() const = 0;
    virtual math::types::Vector2 mouseDeviceDelta() const = 0;
    virtual math::types::Vector2 mouseDeviceScroll() const = 0;
    // 0 left, 1 right, 2 middle.
    virtual bool MouseDeviceButtonHeld(int button) const = 0;
    virtual bool MouseDeviceButtonPressed(int button) const = 0;
    virtual bool MouseDeviceButtonReleased(int button) const = 0;

    virtual bool hasTouchscreen() const = 0;
    virtual std::vector<DeviceTouch> activeTouches() const = 0;
};

}  // namespace qzr::engine
