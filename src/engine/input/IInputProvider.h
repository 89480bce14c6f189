#pragma once

#include <cstdint>
#include <optional>
#include <string_view>
#include <vector>

#include "engine/input/DeviceSensors.h"
#include "engine/input/KeyCode.h"
#include "math/types/Vector2.h"
#include "math/types/Vector3.h"

namespace qzr::engine {

enum class TouchPhase : std::int32_t { Began = 0, Moved = 1, Stationary = 2, Ended = 3, Canceled = 4 };

struct Touch {
    int fingerId = 0;
    // Pixels from the bottom left of the view.
    math::types::Vector2 position;
    // Movement since the last frame.
    math::types::Vector2 deltaPosition;
    int tapCount = 1;
    TouchPhase phase = TouchPhase::Began;
};

// Where the frame's input comes from: the window's events in the app, a script in tests. BeginFrame is
// called once at the start of every frame; from then on every query answers for that frame, so "went down
// this frame" is true in exactly one frame. Mouse buttons: 0 left, 1 right, 2 middle.
class IInputProvider {
public:
    virtual ~IInputProvider() = default;

    virtual void BeginFrame() = 0;

    virtual bool GetKey(KeyCode key) const = 0;
    virtual bool GetKeyDown(KeyCode key) const = 0;
    virtual bool GetKeyUp(KeyCode key) const = 0;
    // A key or mouse button is held / went down this frame.
    virtual bool anyKey() const = 0;
    virtual bool anyKeyDown() const = 0;

    virtual bool GetMouseButton(int button) const = 0;
    virtual bool GetMouseButtonDown(int button) const = 0;
    virtual bool GetMouseButtonUp(int button) const = 0;
    // Pixels from the bottom left of the view, z = 0.
    virtual math::types::Vector3 mousePosition() const = 0;
    // The pointer's movement during the last frame, in pixels.
    virtual math::types::Vector2 mouseDelta() const = 0;
    // The pointer device's own movement of this frame, or none when it did not move.
    virtual std::optional<math::types::Vector2> GetMouseDelta() const {
        const math::types::Vector2 delta = mouseDelta();
        if (delta.x == 0.0F && delta.y == 0.0F) {
            return std::nullopt;
        }
        return delta;
    }
    virtual math::types::Vector2 mouseScrollDelta() const = 0;
    virtual bool mousePresent() const = 0;

    virtual bool touchSupported() const = 0;
    virtual const std::vector<Touch>& touches() const = 0;

    // The device's location service and compass; a back-end without them answers with the desktop's.
    virtual LocationService& location() const {
        static LocationService none;
        return none;
    }
    virtual engine::Compass& compass() const {
        static engine::Compass none;
        return none;
    }

    // Named virtual buttons and axes ("Submit", "Cancel", "Horizontal", "Mouse X" ...); unknown names answer
    // false and 0.
    virtual bool GetButtonDown(std::string_view buttonName) const = 0;
    virtual float GetAxis(std::string_view axisName) const = 0;
};

}  // namespace qzr::engine
