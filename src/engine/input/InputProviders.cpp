/*
 * Implements two ways of answering input queries over one shared back-end, and the switch between
 * them. The classic provider forwards each query to Input::backend(). The device provider looks
 * for the IInputDevices interface on that same back-end, works out held keys, mouse and touches
 * from it, and takes its two movement axes from a subscribed UI move action. The factory holds one
 * object of each kind and a process-wide pointer to the active one, which the Input facade reads
 * on each query.
 */
#include "engine/input/InputProviders.h"

#include "core/logging/IDebugLogger.h"
#include "core/text/Format.h"
#include "engine/input/Input.h"

namespace qzr::engine {

using math::types::Vector2;
using math::types::Vector3;

// ---- classic back-end

void LegacyInputProvider::BeginFrame() {
    // The calls in this class go to Input::backend() and not to the facade's queries:
    // Input::GetKey, for example, asks the active provider, which would lead straight back here
    // without end.
    Input::backend().BeginFrame();
}
bool LegacyInputProvider::GetKey(KeyCode key) const {
    return Input::backend().GetKey(key);
}
bool LegacyInputProvider::GetKeyDown(KeyCode key) const {
    return Input::backend().GetKeyDown(key);
}
bool LegacyInputProvider::GetKeyUp(KeyCode key) const {
    return Input::backend().GetKeyUp(key);
}
bool LegacyInputProvider::anyKey() const {
    return Input::backend().anyKey();
}
bool LegacyInputProvider::anyKeyDown() const {
    return Input::backend().anyKeyDown();
}
bool LegacyInputProvider::GetMouseButton(int button) const {
    return Input::backend().GetMouseButton(button);
}
bool LegacyInputProvider::GetMouseButtonDown(int button) const {
    return Input::backend().GetMouseButtonDown(button);
}
bool LegacyInputProvider::GetMouseButtonUp(int button) const {
    return Input::backend().GetMouseButtonUp(button);
}
Vector3 LegacyInputProvider::mousePosition() const {
    return Input::backend().mousePosition();
}
Vector2 LegacyInputProvider::mouseDelta() const {
    return Input::backend().mouseDelta();
}
// Built from the two named axes, not from mouseDelta(), so the two methods can report different
// numbers. None is returned only when both axes are exactly zero; (0, 0.5) is still a movement.
std::optional<Vector2> LegacyInputProvider::GetMouseDelta() const {
    const Vector2 delta{GetAxis("Mouse X"), GetAxis("Mouse Y")};
    if (delta.x == 0.0F && delta.y == 0.0F) {
        return std::nullopt;
    }
    return delta;
}
LocationService& LegacyInputProvider::location() const {
    return Input::backend().location();
}
Compass& LegacyInputProvider::compass() const {
    return Input::backend().compass();
}
Vector2 LegacyInputProvider::mouseScrollDelta() const {
    return Input::backend().mouseScrollDelta();
}
bool LegacyInputProvider::mousePresent() const {
    return Input::backend().mousePresent();
}
bool LegacyInputProvider::touchSupported() const {
    return Input::backend().touchSupported();
}
const std::vector<Touch>& LegacyInputProvider::touches() const {
    return Input::backend().touches();
}
bool LegacyInputProvider::GetButtonDown(std::string_view buttonName) const {
    return Input::backend().GetButtonDown(buttonName);
}
float LegacyInputProvider::GetAxis(std::string_view axisName) const {
    return Input::backend().GetAxis(axisName);
}

// ---- device back-end

namespace {

// A back-end without devices.
class NoDevices final : public IInputDevices {
public:
    bool hasKeyboard() const override { return false; }
    bool IsKeyHeld(DeviceKey) const override { return false; }
    bool anyKeyboardKeyHeld() const override { return false; }
    bool anyKeyboardKeyPressed() const override { return false; }
    bool hasMouse() const override { return false; }
    Vector2 mouseDevicePosition() const override { return {}; }
    Vector2 mouseDeviceDelta() const override { return {}; }
    Vector2 mouseDeviceScroll() const override { return {}; }
    bool MouseDeviceButtonHeld(int) const override { return false; }
    bool MouseDeviceButtonPressed(int) const override { return false; }
    bool MouseDeviceButtonReleased(int) const override { return false; }
    bool hasTouchscreen() const override { return false; }
    std::vector<DeviceTouch> activeTouches() const override { return {}; }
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
    // A touch without a phase must not keep the default of Touch, which is Began and would look
    // like a new touch.
    t.phase = touch.phase.value_or(TouchPhase::Canceled);
    return t;
}

}  // namespace

// The handlers capture this object, so they have to leave the action before it is destroyed.
NewInputSystemInputProvider::~NewInputSystemInputProvider() {
    Unsubscribe();
}

// Casts across from the provider interface to the device interface, which works when the
// back-end's class implements both. Otherwise the answer is the empty device set, so the result is
// never null. The lookup is repeated for each query, so a replaced back-end is noticed at once.
const IInputDevices* NewInputSystemInputProvider::Devices() const {
    const auto* devices = dynamic_cast<const IInputDevices*>(&Input::backend());
    return devices != nullptr ? devices : &gNoDevices;
}

// A null _action means there is no subscription, and the tokens count only while it is set.
// Clearing it makes a second call do nothing.
void NewInputSystemInputProvider::Unsubscribe() {
    if (_action != nullptr) {
        _action->started.Unsubscribe(_startToken);
        _action->performed.Unsubscribe(_performToken);
        _action->canceled.Unsubscribe(_cancelToken);
        _action = nullptr;
    }
}

void NewInputSystemInputProvider::SetInputModule(UiMoveAction& moveAction) {
    // The old action is left first, while its tokens are still known. Overwriting them would leave
    // handlers that can no longer be removed, and two actions would drive MoveDirection.
    Unsubscribe();
    _action = &moveAction;
    _startToken = moveAction.started.Subscribe([this](Vector2 v) { MoveDirection.OnStart(v); });
    _performToken = moveAction.performed.Subscribe([this](Vector2 v) { MoveDirection.OnPerform(v); });
    _cancelToken = moveAction.canceled.Subscribe([this] { MoveDirection.OnCancel(); });
}

// Compares addresses, so a module that shuts down after its successor has called SetInputModule
// does not cut off the successor's action.
void NewInputSystemInputProvider::ClearInputModule(const UiMoveAction& moveAction) {
    if (_action == &moveAction) {
        Unsubscribe();
    }
}

void NewInputSystemInputProvider::BeginFrame() {
    Input::backend().BeginFrame();
}

bool NewInputSystemInputProvider::GetKey(KeyCode key) const {
    const IInputDevices& d = *Devices();
    // With no key held the answer is false before the key code is looked at, so an unmapped code
    // is logged only while some key is down.
    if (!d.hasKeyboard() || !d.anyKeyboardKeyHeld()) {
        return false;
    }
    switch (key) {
        // Either side of a modifier answers for both codes: with only the right Shift held,
        // LeftShift and RightShift are both true.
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
        // Logged on each such query, so polling an unmapped code every frame writes a line every
        // frame.
        core::Logger().Log(core::Format("No key for key code {0}", static_cast<int>(key)));
        return false;
    }
    return d.IsKeyHeld(mapped);
}

// Passed to the back-end as it is; the pairing of left and right modifiers in GetKey is not
// applied here.
bool NewInputSystemInputProvider::GetKeyDown(KeyCode key) const {
    return Input::backend().GetKeyDown(key);
}
bool NewInputSystemInputProvider::GetKeyUp(KeyCode key) const {
    return Input::backend().GetKeyUp(key);
}

// The keyboard decides alone when there is one: a held mouse button with no key down gives false.
// The buttons count only when the keyboard is missing.
bool NewInputSystemInputProvider::anyKey() const {
    const IInputDevices& d = *Devices();
    if (d.hasKeyboard()) {
        return d.anyKeyboardKeyHeld();
    }
    return d.MouseDeviceButtonHeld(0) || d.MouseDeviceButtonHeld(1) || d.MouseDeviceButtonHeld(2);
}

bool NewInputSystemInputProvider::anyKeyDown() const {
    const IInputDevices& d = *Devices();
    if (d.hasKeyboard()) {
        return d.anyKeyboardKeyPressed();
    }
    return d.MouseDeviceButtonPressed(0) || d.MouseDeviceButtonPressed(1) || d.MouseDeviceButtonPressed(2);
}

bool NewInputSystemInputProvider::GetMouseButton(int button) const {
    const IInputDevices& d = *Devices();
    return ValidButton(button) && d.hasMouse() && d.MouseDeviceButtonHeld(button);
}
bool NewInputSystemInputProvider::GetMouseButtonDown(int button) const {
    const IInputDevices& d = *Devices();
    return ValidButton(button) && d.hasMouse() && d.MouseDeviceButtonPressed(button);
}
bool NewInputSystemInputProvider::GetMouseButtonUp(int button) const {
    const IInputDevices& d = *Devices();
    return ValidButton(button) && d.hasMouse() && d.MouseDeviceButtonReleased(button);
}

// The stored position is refreshed only by this query, not by BeginFrame. If the mouse goes away,
// the answer is the point seen at the last call made while it was present, and later moves are not
// taken over.
Vector3 NewInputSystemInputProvider::mousePosition() const {
    const IInputDevices& d = *Devices();
    if (d.hasMouse()) {
        const Vector2 p = d.mouseDevicePosition();
        _lastKnownMousePosition = {p.x, p.y, 0.0F};
    }
    return _lastKnownMousePosition;
}

Vector2 NewInputSystemInputProvider::mouseDelta() const {
    const IInputDevices& d = *Devices();
    return d.hasMouse() ? d.mouseDeviceDelta() : Vector2{};
}

std::optional<Vector2> NewInputSystemInputProvider::GetMouseDelta() const {
    const IInputDevices& d = *Devices();
    if (!d.hasMouse()) {
        return std::nullopt;
    }
    const Vector2 delta = d.mouseDeviceDelta();
    if (delta.x == 0.0F && delta.y == 0.0F) {
        return std::nullopt;
    }
    return delta;
}

Vector2 NewInputSystemInputProvider::mouseScrollDelta() const {
    const IInputDevices& d = *Devices();
    return d.hasMouse() ? d.mouseDeviceScroll() : Vector2{};
}

bool NewInputSystemInputProvider::mousePresent() const {
    return Devices()->hasMouse();
}

bool NewInputSystemInputProvider::touchSupported() const {
    return Devices()->hasTouchscreen();
}

// Rebuilds the one member list on each call, so a reference from an earlier call shows the new
// contents and its element references and iterators are no longer valid.
const std::vector<Touch>& NewInputSystemInputProvider::touches() const {
    _touches.clear();
    for (const DeviceTouch& touch : Devices()->activeTouches()) {
        _touches.push_back(Convert(touch));
    }
    return _touches;
}
LocationService& NewInputSystemInputProvider::location() const {
    return Input::backend().location();
}
Compass& NewInputSystemInputProvider::compass() const {
    return Input::backend().compass();
}

bool NewInputSystemInputProvider::GetButtonDown(std::string_view buttonName) const {
    return Input::backend().GetButtonDown(buttonName);
}

// The mouse axes give 0 here, which is why GetMouseDelta of this class reads the mouse device
// instead.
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

// Returns a reference to the pointer itself, so that SetInstance can assign through it. Being a
// local static, it is set on first use, after the classic provider it points to has been built.
IInputProvider*& CurrentProvider() {
    // The classic provider: the running program's input module switcher starts with it too, and the
    // scripted and window back-ends are first of all classic back-ends.
    static IInputProvider* current = &InputProviderFactory::LegacyInputProvider();
    return current;
}

}  // namespace

// Built on the first call and the same object ever after, which the address comparison in
// IsNewInputSystem relies on. The method hides the class of the same name, so the type needs the
// engine qualifier.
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

// Keeps only the address, so the provider must live for as long as it is the active one.
void InputProviderFactory::SetInstance(IInputProvider& provider) {
    CurrentProvider() = &provider;
}

bool InputProviderFactory::IsNewInputSystem() {
    return CurrentProvider() == &NewInputSystemInputProvider();
}

// Any provider other than the device one counts as not new, so toggling away from one set through
// SetInstance leads to the device provider.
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
