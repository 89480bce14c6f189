#pragma once

#include <string_view>
#include <vector>

#include "engine/input/IInputProvider.h"

namespace qzr::engine {

// The frame's input, read from the current provider. Without a provider every query answers "nothing".
class Input {
public:
    // Not owned; null removes it. The provider must outlive its registration.
    static void SetProvider(IInputProvider* provider);
    static IInputProvider* Provider();
    // Called by the frame before anything reads input.
    static void BeginFrame();

    static bool GetKey(KeyCode key);
    static bool GetKeyDown(KeyCode key);
    // By key name (see KeyCodeFromName); an unknown name is an argument error.
    static bool GetKeyDown(std::string_view keyName);
    static bool GetKeyUp(KeyCode key);
    static bool AnyKey();
    static bool AnyKeyDown();

    static bool GetMouseButton(int button);
    static bool GetMouseButtonDown(int button);
    static bool GetMouseButtonUp(int button);
    static math::types::Vector3 MousePosition();
    static math::types::Vector2 MouseScrollDelta();
    static bool MousePresent();

    static bool TouchSupported();
    static int TouchCount();
    static std::vector<Touch> Touches();
    // 0 to TouchCount() - 1; anything else is an out-of-range error.
    static Touch GetTouch(int index);

    static bool GetButtonDown(std::string_view buttonName);
    static float GetAxis(std::string_view axisName);
};

}  // namespace qzr::engine
