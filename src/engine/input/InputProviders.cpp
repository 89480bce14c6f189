#include "engine/input/InputProviders.h"

#include "core/logging/IDebugLogger.h"
#include "core/text/Format.h"
#include "engine/input/Input.h"

namespace qzr::engine {

using math::types::Vector2;
using math::types::Vector3;

// ---- classic back-end

void LegacyInputProvider::BeginFrame() {
    Input::Backend().BeginFrame();
}
bool LegacyInputProvider::GetKey(KeyCode key) const {
    return Input::Backend().GetKey(key);
}
bool LegacyInputProvider::GetKeyDown(KeyCode key) const {
    return Input::Backend().GetKeyDown(key);
}
bool LegacyInputProvider::GetKeyUp(KeyCode key) const {
    return Input::Backend().GetKeyUp(key);
}
bool LegacyInputProvider::AnyKey() const {
    return Input::Backend().AnyKey();
}
bool LegacyInputProvider::AnyKeyDown() const {
    return Input::Backend().AnyKeyDown();
}
bool LegacyInputProvider::GetMouseButton(int button) const {
    return Input::Backend().GetMouseButton(button);
}
bool LegacyInputProvider::GetMouseButtonDown(int button) const {
    return Input::Backend().GetMouseButtonDown(button);
}
bool LegacyInputProvider::GetMouseButtonUp(int button) const {
    return Input::Backend().GetMouseButtonUp(button);
}
Vector3 LegacyInputProvider::MousePosition() const {
    return Input::Backend().MousePosition();
}
Vector2 LegacyInputProvider::MouseDelta() const {
    return Input::Backend().MouseDelta();
}
std::optional<Vector2> LegacyInputProvider::GetMouseDelta() const {
    const Vector2 delta{GetAxis("Mouse X"), GetAxis("Mouse Y")};
    if (delta.x == 0.0F && delta.y == 0.0F) {
        return std::nullopt;
    }
    return delta;
}
Vector2 LegacyInputProvider::MouseScrollDelta() const {
    return Input::Backend().MouseScrollDelta();
}
bool LegacyInputProvider::MousePresent() const {
    return Input::Backend().MousePresent();
}
bool LegacyInputProvider::TouchSupported() const {
    return Input::Backend().TouchSupported();
}
const std::vector<Touch>& LegacyInputProvider::Touches() const {
    return Input::Backend().Touches();
}
bool LegacyInputProvider::GetButtonDown(std::string_view buttonName) const {
    return Input::Backend().GetButtonDown(buttonName);
}
float LegacyInputProvider::GetAxis(std::string_view axisName) const {
    return Input::Backend().GetAxis(axisName);
}

// ---- device back-end

namespace {

// A back-end without devices.
class NoDevices final : public IInputDevices {
public:
    bool HasKeyboard() const override { return false; }
    bool IsKeyHeld(DeviceKey) const override { return false; }
    bool AnyKeyboardKeyHeld() const override { return false; }
    bool AnyKeyboardKeyPressed() const override { return false; }
    bool HasMouse() const override { return false; }
    Vector2 MouseDevicePosition() const override { return {}; }
    Vector2 MouseDeviceDelta() const override { return {}; }
    Vector2 MouseDeviceScroll() const override { return {}; }
    bool MouseDeviceButtonHeld(int) const override { return false; }
    bool MouseDeviceButtonPressed(int) const override { return false; }
    bool MouseDeviceButtonReleased(int) const override { return false; }
    bool HasTouchscreen() const override { return false; }
    std::vector<DeviceTouch> ActiveTouches() const override { return {}; }
};

const NoDevices gNoDevices;

bool ValidButton(int button) {
    return button >= 0 && button <= 2;
}

Touch Convert(const DeviceTouch& touch) {
    Touch t;
    t.position = touch.screenPosition;
    t.fingerId = touch.fingerIndex;
    t.tapCount = touch.tapCount;
    t.deltaPosition = touch.delta;
    t.phase = touch.phase.value_or(TouchPhase::Canceled);
    return t;
}

}  // namespace

NewInputSystemInputProvider::~NewInputSystemInputProvider() {
    Unsubscribe();
}

const IInputDevices* NewInputSystemInputProvider::Devices() const {
    const auto* devices = dynamic_cast<const IInputDevices*>(&Input::Backend());
    return devices != nullptr ? devices : &gNoDevices;
}

void NewInputSystemInputProvider::Unsubscribe() {
    if (_action != nullptr) {
        _action->started.Unsubscribe(_startToken);
        _action->performed.Unsubscribe(_performToken);
        _action->canceled.Unsubscribe(_cancelToken);
        _action = nullptr;
    }
}

void NewInputSystemInputProvider::SetInputModule(UiMoveAction& moveAction) {
    Unsubscribe();
    _action = &moveAction;
    _startToken = moveAction.started.Subscribe([this](Vector2 v) { MoveDirection.OnStart(v); });
    _performToken = moveAction.performed.Subscribe([this](Vector2 v) { MoveDirection.OnPerform(v); });
    _cancelToken = moveAction.canceled.Subscribe([this] { MoveDirection.OnCancel(); });
}

void NewInputSystemInputProvider::ClearInputModule(const UiMoveAction& moveAction) {
    if (_action == &moveAction) {
        Unsubscribe();
    }
}

void NewInputSystemInputProvider::BeginFrame() {
    Input::Backend().BeginFrame();
}

bool NewInputSystemInputProvider::GetKey(KeyCode key) const {
    const IInputDevices& d = *Devices();
    if (!d.HasKeyboard() || !d.AnyKeyboardKeyHeld()) {
        return false;
    }
    switch (key) {
        case KeyCode::LeftShift:
        case KeyCode::RightShift:
            return d.IsKeyHeld(DeviceKey::LeftShift) || d.IsKeyHeld(DeviceKey::RightShift);
        case KeyCode::LeftControl:
        case KeyCode::RightControl:
            return d.IsKeyHeld(DeviceKey::LeftCtrl) || d.IsKeyHeld(DeviceKey::RightCtrl);
        case KeyCode::LeftAlt:
        case KeyCode::RightAlt:
            return d.IsKeyHeld(DeviceKey::LeftAlt) || d.IsKeyHeld(DeviceKey::RightAlt);
        case KeyCode::LeftCommand:
        case KeyCode::RightCommand:
            return d.IsKeyHeld(DeviceKey::LeftMeta) || d.IsKeyHeld(DeviceKey::RightMeta);
        default:
            break;
    }
    const DeviceKey mapped = KeyCodeMapping::Get(key);
    if (mapped == DeviceKey::None) {
        core::Logger().Log(core::Format("No key for key code {0}", static_cast<int>(key)));
        return false;
    }
    return d.IsKeyHeld(mapped);
}

bool NewInputSystemInputProvider::GetKeyDown(KeyCode key) const {
    return Input::Backend().GetKeyDown(key);
}
bool NewInputSystemInputProvider::GetKeyUp(KeyCode key) const {
    return Input::Backend().GetKeyUp(key);
}

bool NewInputSystemInputProvider::AnyKey() const {
    const IInputDevices& d = *Devices();
    if (d.HasKeyboard()) {
        return d.AnyKeyboardKeyHeld();
    }
    return d.MouseDeviceButtonHeld(0) || d.MouseDeviceButtonHeld(1) || d.MouseDeviceButtonHeld(2);
}

bool NewInputSystemInputProvider::AnyKeyDown() const {
    const IInputDevices& d = *Devices();
    if (d.HasKeyboard()) {
        return d.AnyKeyboardKeyPressed();
    }
    return d.MouseDeviceButtonPressed(0) || d.MouseDeviceButtonPressed(1) || d.MouseDeviceButtonPressed(2);
}

bool NewInputSystemInputProvider::GetMouseButton(int button) const {
    const IInputDevices& d = *Devices();
    return ValidButton(button) && d.HasMouse() && d.MouseDeviceButtonHeld(button);
}
bool NewInputSystemInputProvider::GetMouseButtonDown(int button) const {
    const IInputDevices& d = *Devices();
    return ValidButton(button) && d.HasMouse() && d.MouseDeviceButtonPressed(button);
}
bool NewInputSystemInputProvider::GetMouseButtonUp(int button) const {
    const IInputDevices& d = *Devices();
    return ValidButton(button) && d.HasMouse() && d.MouseDeviceButtonReleased(button);
}

Vector3 NewInputSystemInputProvider::MousePosition() const {
    const IInputDevices& d = *Devices();
    if (d.HasMouse()) {
        const Vector2 p = d.MouseDevicePosition();
        _lastKnownMousePosition = {p.x, p.y, 0.0F};
    }
    return _lastKnownMousePosition;
}

Vector2 NewInputSystemInputProvider::MouseDelta() const {
    const IInputDevices& d = *Devices();
    return d.HasMouse() ? d.MouseDeviceDelta() : Vector2{};
}

std::optional<Vector2> NewInputSystemInputProvider::GetMouseDelta() const {
    const IInputDevices& d = *Devices();
    if (!d.HasMouse()) {
        return std::nullopt;
    }
    const Vector2 delta = d.MouseDeviceDelta();
    if (delta.x == 0.0F && delta.y == 0.0F) {
        return std::nullopt;
    }
    return delta;
}

Vector2 NewInputSystemInputProvider::MouseScrollDelta() const {
    const IInputDevices& d = *Devices();
    return d.HasMouse() ? d.MouseDeviceScroll() : Vector2{};
}

bool NewInputSystemInputProvider::MousePresent() const {
    return Devices()->HasMouse();
}

bool NewInputSystemInputProvider::TouchSupported() const {
    return Devices()->HasTouchscreen();
}

const std::vector<Touch>& NewInputSystemInputProvider::Touches() const {
    _touches.clear();
    for (const DeviceTouch& touch : Devices()->ActiveTouches()) {
        _touches.push_back(Convert(touch));
    }
    return _touches;
}

bool NewInputSystemInputProvider::GetButtonDown(std::string_view buttonName) const {
    return Input::Backend().GetButtonDown(buttonName);
}

float NewInputSystemInputProvider::GetAxis(std::string_view axisName) const {
    if (axisName == "Horizontal") {
        return MoveDirection.Direction().x;
    }
    if (axisName == "Vertical") {
        return MoveDirection.Direction().y;
    }
    return 0.0F;
}

// ---- factory

namespace {

IInputProvider*& CurrentProvider() {
    // The classic provider: the running program's input module switcher starts with it too, and the
    // scripted and window back-ends are first of all classic back-ends.
    static IInputProvider* current = &InputProviderFactory::LegacyInputProvider();
    return current;
}

}  // namespace

engine::NewInputSystemInputProvider& InputProviderFactory::NewInputSystemInputProvider() {
    static engine::NewInputSystemInputProvider provider;
    return provider;
}

engine::LegacyInputProvider& InputProviderFactory::LegacyInputProvider() {
    static engine::LegacyInputProvider provider;
    return provider;
}

IInputProvider& InputProviderFactory::Instance() {
    return *CurrentProvider();
}

void InputProviderFactory::SetInstance(IInputProvider& provider) {
    CurrentProvider() = &provider;
}

bool InputProviderFactory::IsNewInputSystem() {
    return CurrentProvider() == &NewInputSystemInputProvider();
}

void InputProviderFactory::Toggle() {
    if (IsNewInputSystem()) {
        EnableLegacyInputProvider();
    } else {
        EnableNewInputSystemInputProvider();
    }
}

void InputProviderFactory::EnableLegacyInputProvider() {
    SetInstance(LegacyInputProvider());
}

void InputProviderFactory::EnableNewInputSystemInputProvider() {
    SetInstance(NewInputSystemInputProvider());
}

}  // namespace qzr::engine
