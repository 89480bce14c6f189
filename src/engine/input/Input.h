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
    static void setProvider(IInputProvider* provider);
    static IInputProvider* provider();
    // The back-end, or one that reports no input at all.
    static IInputProvider& backend();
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

    static LocationService& location();
    static engine::Compass& compass();

    static bool GetButtonDown(std::string_view buttonName);
    static float GetAxis(std::string_view axisName);
};

}  // namespace qzr::engine
