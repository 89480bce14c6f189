#pragma once

#include <string_view>
#include <vector>

#include "engine/input/IInputProvider.h"

namespace qzr::engine {

// The frame's input. The window or a test installs the input back-end (SetProvider); every query goes to
// the provider InputProviderFactory::Instance() chooses, which reads that back-end. Without a back-end
// every query answers "nothing".
class Input {
public:
    // The back-end; not owned, null removes it. It must outlive its registration.
    static void SetProvider(IInputProvider* provider);
    static IInputProvider* Provider();
    // The back-end, or one that reports no input at all.
    static IInputProvider& Backend();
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
