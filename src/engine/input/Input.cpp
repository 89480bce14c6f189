/*
 * Implements the static input calls, which reach their data by two routes. Queries go through
 * current() to the provider the factory has chosen, and the factory's own two providers come back
 * to backend() for what they report. BeginFrame skips the provider and goes straight to the
 * back-end, and it has to run before the frame's queries. The shared state here is gProvider, a
 * plain pointer that setProvider replaces, so a new back-end counts from the next call on.
 */
#include "engine/input/Input.h"

#include <string>

#include "base/Errors.h"
#include "engine/input/InputProviders.h"

namespace qzr::engine {

namespace {

// Answers for a frame without any input device.
class NoInput final : public IInputProvider {
public:
    void BeginFrame() override {}
    bool GetKey(KeyCode) const override { return false; }
    bool GetKeyDown(KeyCode) const override { return false; }
    bool GetKeyUp(KeyCode) const override { return false; }
    bool anyKey() const override { return false; }
    bool anyKeyDown() const override { return false; }
    bool GetMouseButton(int) const override { return false; }
    bool GetMouseButtonDown(int) const override { return false; }
    bool GetMouseButtonUp(int) const override { return false; }
    math::types::Vector3 mousePosition() const override { return {}; }
    math::types::Vector2 mouseDelta() const override { return {}; }
    math::types::Vector2 mouseScrollDelta() const override { return {}; }
    bool mousePresent() const override { return false; }
    bool touchSupported() const override { return false; }
    const std::vector<Touch>& touches() const override { return _none; }
    bool GetButtonDown(std::string_view) const override { return false; }
    float GetAxis(std::string_view) const override { return 0.0F; }

private:
    std::vector<Touch> _none;
};

// Takes the place of a null gProvider, so backend() can return a reference and its callers need no
// null check.
NoInput gNoInput;
IInputProvider* gProvider = nullptr;

IInputProvider& current() {
    return InputProviderFactory::Instance();
}

}  // namespace

void Input::setProvider(IInputProvider* provider) {
    gProvider = provider;
}
IInputProvider* Input::provider() {
    return gProvider;
}
IInputProvider& Input::backend() {
    return gProvider != nullptr ? *gProvider : gNoInput;
}
// Both factory providers forward BeginFrame to this same back-end, so calling it here and through
// the provider as well would start two frames.
void Input::BeginFrame() {
    backend().BeginFrame();
}

bool Input::GetKey(KeyCode key) {
    return current().GetKey(key);
}
bool Input::GetKeyDown(KeyCode key) {
    return current().GetKeyDown(key);
}
// The name is resolved before the provider is asked, so an unknown name throws even when no
// back-end is installed.
bool Input::GetKeyDown(std::string_view keyName) {
    const std::optional<KeyCode> key = KeyCodeFromName(keyName);
    if (!key) {
        throw base::ArgumentError("There is no key named \"" + std::string(keyName) + "\".");
    }
    return current().GetKeyDown(*key);
}
bool Input::GetKeyUp(KeyCode key) {
    return current().GetKeyUp(key);
}
bool Input::anyKey() {
    return current().anyKey();
}
bool Input::anyKeyDown() {
    return current().anyKeyDown();
}

bool Input::GetMouseButton(int button) {
    return current().GetMouseButton(button);
}
bool Input::GetMouseButtonDown(int button) {
    return current().GetMouseButtonDown(button);
}
bool Input::GetMouseButtonUp(int button) {
    return current().GetMouseButtonUp(button);
}
math::types::Vector3 Input::mousePosition() {
    return current().mousePosition();
}
math::types::Vector2 Input::mouseScrollDelta() {
    return current().mouseScrollDelta();
}
bool Input::mousePresent() {
    return current().mousePresent();
}

bool Input::touchSupported() {
    return current().touchSupported();
}
int Input::touchCount() {
    return static_cast<int>(current().touches().size());
}
// Returns a copy, which stays as it is when the provider refills its own list.
std::vector<Touch> Input::touches() {
    return current().touches();
}
// The list is fetched once, so the range check and the read use the same touches. With two
// touches, 0 and 1 are accepted, while -1 and 2 throw.
Touch Input::GetTouch(int index) {
    const std::vector<Touch>& touches = current().touches();
    if (index < 0 || static_cast<std::size_t>(index) >= touches.size()) {
        throw base::ArgumentOutOfRangeError("The touch index is out of range.");
    }
    return touches[static_cast<std::size_t>(index)];
}

LocationService& Input::location() {
    return current().location();
}
Compass& Input::compass() {
    return current().compass();
}
bool Input::GetButtonDown(std::string_view buttonName) {
    return current().GetButtonDown(buttonName);
}
float Input::GetAxis(std::string_view axisName) {
    return current().GetAxis(axisName);
}

}  // namespace qzr::engine
