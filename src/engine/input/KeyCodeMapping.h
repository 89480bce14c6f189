#pragma once

#include "engine/input/KeyCode.h"

namespace qzr::engine {

// The keys of the device input back-end, by their place on the keyboard.
enum class DeviceKey : int {
    None = 0,
    Space, Enter, Tab, Backquote, Quote, Semicolon, Comma, Period, Slash, Backslash, LeftBracket,
    RightBracket, Minus, Equals,
    A, B, C, D, E, F, G, H, I, J, K, L, M, N, O, P, Q, R, S, T, U, V, W, X, Y, Z,
    Digit0, Digit1, Digit2, Digit3, Digit4, Digit5, Digit6, Digit7, Digit8, Digit9,
    LeftShift, RightShift, LeftAlt, RightAlt, LeftCtrl, RightCtrl, LeftMeta, RightMeta,
    Escape, LeftArrow, RightArrow, UpArrow, DownArrow, Backspace, PageDown, PageUp, Home, End, Insert,
    Delete, CapsLock, NumLock, PrintScreen, ScrollLock, Pause,
    NumpadEnter, NumpadDivide, NumpadMultiply, NumpadPlus, NumpadMinus, NumpadPeriod, NumpadEquals,
    Numpad0, Numpad1, Numpad2, Numpad3, Numpad4, Numpad5, Numpad6, Numpad7, Numpad8, Numpad9,
    F1, F2, F3, F4, F5, F6, F7, F8, F9, F10, F11, F12,
    Count
};

// Translates the program's key codes into the device back-end's keys.
class KeyCodeMapping {
public:
    // The device key of `keyCode`, or DeviceKey::None when the code has none.
    static DeviceKey Get(KeyCode keyCode);
    // Whether the code is in the table at all (KeyCode::None is: it maps to the none key).
    static bool Contains(KeyCode keyCode);
};

}  // namespace qzr::engine
