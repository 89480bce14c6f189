#pragma once

#include <string_view>
#include <vector>

#include "engine/input/IInputProvider.h"

namespace qzr::engine {

// The frame's input, read from the current provider. Without a provider every query answers "nothing".
class Input {
public:
    // Not owned; null removes it. The provider must outlive its registration.
    static void setProvider(IInputProvider* provider);
    static IInputProvider* provider();
    // Called by the frame before anything reads input.
    static void BeginFrame();

    static bool GetKey(KeyCode key);
    static bool GetKeyDown(KeyCode key);
    // By key name (see KeyCodeFromName); an unknown name is an argument error.
    static bool GetKeyDown(std::string_view keyName);
    static bool GetKeyUp(KeyCode key);
    static bool anyKey();
    static bool anyKeyDown();

    static bool GetMouseButton(int button);
    static bool GetMouseButtonDown(int button);
    static bool GetMouseButtonUp(int button);
    static math::types::Vector3 mousePosition();
    static math::types::Vector2 mouseScrollDelta();
    static bool mousePresent();

    static bool touchSupported();
    static int touchCount();
    static std::vector<Touch> touches();
    // 0 to touchCount() - 1; anything else is an out-of-range error.
    static Touch GetTouch(int index);

    static bool GetButtonDown(std::string_view buttonName);
    static float GetAxis(std::string_view axisName);
};

}  // namespace qzr::engine
