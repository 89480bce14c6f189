#pragma once

#include <bitset>
#include <string_view>
#include <vector>

#include "engine/input/IInputProvider.h"
#include "engine/input/InputDevices.h"

namespace qzr::engine {

// Collects input events as they arrive between frames (from a window's event handlers or a test) and
// applies them, in order, at the next BeginFrame. A key pressed and released between two frames is thus
// down and up in the same frame rather than lost; a press of a held key (auto-repeat) is no new "down".
// A pointer move that follows a mouse button's press or release waits for the next frame, so that the
// frame of the press or release sees the pointer where it happened.
//
// Built-in virtual buttons and axes: "Submit" (Return or keypad Enter went down), "Cancel" (Escape went
// down); "Horizontal" and "Vertical" (-1, 0 or 1 from the arrow keys and A/D, S/W held), "Mouse X" and
// "Mouse Y" (the pointer's movement this frame, pixels), "Mouse ScrollWheel" (the vertical scroll).
//
// The same state is offered as devices (a keyboard unless switched off, a mouse while present, a
// touchscreen while touch is supported) for the device input provider.
class BufferedInputProvider : public IInputProvider, public IInputDevices {
public:
    using Vector2 = math::types::Vector2;
    using Vector3 = math::types::Vector3;

    void PressKey(KeyCode key);
    void ReleaseKey(KeyCode key);
    void PressMouseButton(int button);
    void ReleaseMouseButton(int button);
    // The pointer's position in pixels from the bottom left of the view.
    void MoveMouse(const Vector2& position);
    void Scroll(const Vector2& delta);
    void BeginTouch(int fingerId, const Vector2& position);
    void MoveTouch(int fingerId, const Vector2& position);
    void EndTouch(int fingerId);
    void CancelTouch(int fingerId);
    void setMousePresent(bool value) { _mousePresent = value; }
    void setTouchSupported(bool value) { _touchSupported = value; }
    void setKeyboardPresent(bool value) { _keyboardPresent = value; }

    void BeginFrame() override;

    bool GetKey(KeyCode key) const override;
    bool GetKeyDown(KeyCode key) const override;
    bool GetKeyUp(KeyCode key) const override;
    bool anyKey() const override;
    bool anyKeyDown() const override;

    bool GetMouseButton(int button) const override;
    bool GetMouseButtonDown(int button) const override;
    bool GetMouseButtonUp(int button) const override;
    Vector3 mousePosition() const override { return {_mousePosition.x, _mousePosition.y, 0.0F}; }
    Vector2 mouseDelta() const override { return _mouseDelta; }
    Vector2 mouseScrollDelta() const override { return _scroll; }
    bool mousePresent() const override { return _mousePresent; }

    bool touchSupported() const override { return _touchSupported; }
    const std::vector<Touch>& touches() const override { return _touches; }

    bool GetButtonDown(std::string_view buttonName) const override;
    float GetAxis(std::string_view axisName) const override;

    bool hasKeyboard() const override { return _keyboardPresent; }
    bool IsKeyHeld(DeviceKey key) const override;
    bool anyKeyboardKeyHeld() const override { return _keyboardPresent && _keysHeld.any(); }
    bool anyKeyboardKeyPressed() const override { return _keyboardPresent && _keysDown.any(); }
    bool hasMouse() const override { return _mousePresent; }
    Vector2 mouseDevicePosition() const override { return _mousePosition; }
    Vector2 mouseDeviceDelta() const override { return _mouseDelta; }
    Vector2 mouseDeviceScroll() const override { return _scroll; }
    bool MouseDeviceButtonHeld(int button) const override { return GetMouseButton(button); }
    bool MouseDeviceButtonPressed(int button) const override { return GetMouseButtonDown(button); }
    bool MouseDeviceButtonReleased(int button) const override { return GetMouseButtonUp(button); }
    bool hasTouchscreen() const override { return _touchSupported; }
    std::vector<DeviceTouch> activeTouches() const override;

private:
    static constexpr int kMouseButtons = 8;
    enum class Kind {
        KeyPress,
        KeyRelease,
        ButtonPress,
        ButtonRelease,
        Move,
        Scroll,
        TouchBegin,
        TouchMove,
        TouchEnd,
        TouchCancel
    };
    struct Pending {
        Kind kind;
        int code = 0;
        Vector2 value;
    };

    void Apply(const Pending& event);
    static int KeyIndex(KeyCode key);
    static bool ValidButton(int button) { return button >= 0 && button < kMouseButtons; }
    Touch* FindTouch(int fingerId);

    std::vector<Pending> _pending;
    std::bitset<kKeyCodeLimit> _keysHeld;
    std::bitset<kKeyCodeLimit> _keysDown;
    std::bitset<kKeyCodeLimit> _keysUp;
    std::bitset<kMouseButtons> _buttonsHeld;
    std::bitset<kMouseButtons> _buttonsDown;
    std::bitset<kMouseButtons> _buttonsUp;
    Vector2 _mousePosition;
    Vector2 _mouseDelta;
    Vector2 _scroll;
    bool _mousePresent = true;
    bool _touchSupported = false;
    bool _keyboardPresent = true;
    std::vector<Touch> _touches;
};

}  // namespace qzr::engine
