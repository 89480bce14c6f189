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
    bool AnyKey() const override { return false; }
    bool AnyKeyDown() const override { return false; }
    bool GetMouseButton(int) const override { return false; }
    bool GetMouseButtonDown(int) const override { return false; }
    bool GetMouseButtonUp(int) const override { return false; }
    math::types::Vector3 MousePosition() const override { return {}; }
    math::types::Vector2 MouseDelta() const override { return {}; }
    math::types::Vector2 MouseScrollDelta() const override { return {}; }
    bool MousePresent() const override { return false; }
    bool TouchSupported() const override { return false; }
    const std::vector<Touch>& Touches() const override { return _none; }
    bool GetButtonDown(std::string_view) const override { return false; }
    float GetAxis(std::string_view) const override { return 0.0F; }

private:
    std::vector<Touch> _none;
};

NoInput gNoInput;
IInputProvider* gProvider = nullptr;

IInputProvider& Current() {
    return InputProviderFactory::Instance();
}

}  // namespace

void Input::SetProvider(IInputProvider* provider) {
    gProvider = provider;
}
IInputProvider* Input::Provider() {
    return gProvider;
}
IInputProvider& Input::Backend() {
    return gProvider != nullptr ? *gProvider : gNoInput;
}
void Input::BeginFrame() {
    Backend().BeginFrame();
}

bool Input::GetKey(KeyCode key) {
    return Current().GetKey(key);
}
bool Input::GetKeyDown(KeyCode key) {
    return Current().GetKeyDown(key);
}
bool Input::GetKeyDown(std::string_view keyName) {
    const std::optional<KeyCode> key = KeyCodeFromName(keyName);
    if (!key) {
        throw base::ArgumentError("There is no key named \"" + std::string(keyName) + "\".");
    }
    return Current().GetKeyDown(*key);
}
bool Input::GetKeyUp(KeyCode key) {
    return Current().GetKeyUp(key);
}
bool Input::AnyKey() {
    return Current().AnyKey();
}
bool Input::AnyKeyDown() {
    return Current().AnyKeyDown();
}

bool Input::GetMouseButton(int button) {
    return Current().GetMouseButton(button);
}
bool Input::GetMouseButtonDown(int button) {
    return Current().GetMouseButtonDown(button);
}
bool Input::GetMouseButtonUp(int button) {
    return Current().GetMouseButtonUp(button);
}
math::types::Vector3 Input::MousePosition() {
    return Current().MousePosition();
}
math::types::Vector2 Input::MouseScrollDelta() {
    return Current().MouseScrollDelta();
}
bool Input::MousePresent() {
    return Current().MousePresent();
}

bool Input::TouchSupported() {
    return Current().TouchSupported();
}
int Input::TouchCount() {
    return static_cast<int>(Current().Touches().size());
}
std::vector<Touch> Input::Touches() {
    return Current().Touches();
}
Touch Input::GetTouch(int index) {
    const std::vector<Touch>& touches = Current().Touches();
    if (index < 0 || static_cast<std::size_t>(index) >= touches.size()) {
        throw base::ArgumentOutOfRangeError("The touch index is out of range.");
    }
    return touches[static_cast<std::size_t>(index)];
}

bool Input::GetButtonDown(std::string_view buttonName) {
    return Current().GetButtonDown(buttonName);
}
float Input::GetAxis(std::string_view axisName) {
    return Current().GetAxis(axisName);
}

}  // namespace qzr::engine
