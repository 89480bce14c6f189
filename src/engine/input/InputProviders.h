#pragma once

// The providers behind the input facade. The window (or a test) installs the input back-end with
// Input::SetProvider; every query of the facade goes to InputProviderFactory::Instance(), one of two
// providers over that back-end: the classic one answers every query as the back-end's polling interface
// does, the device one reads the back-end's devices (IInputDevices) control by control, as remote input
// arrives. The input module switcher chooses between them.

#include <optional>
#include <string_view>
#include <vector>

#include "core/messages/Event.h"
#include "engine/input/IInputProvider.h"
#include "engine/input/InputDevices.h"
#include "engine/input/MoveActionValue.h"

namespace qzr::engine {

// The UI move action of the device back-end's UI input module: the navigation direction starts, changes
// and ends.
struct UiMoveAction {
    core::Event<math::types::Vector2> started;
    core::Event<math::types::Vector2> performed;
    core::Event<> canceled;
};

// Every operation is the classic back-end's.
class LegacyInputProvider final : public IInputProvider {
public:
    void BeginFrame() override;
    bool GetKey(KeyCode key) const override;
    bool GetKeyDown(KeyCode key) const override;
    bool GetKeyUp(KeyCode key) const override;
    bool anyKey() const override;
    bool anyKeyDown() const override;
    bool GetMouseButton(int button) const override;
    bool GetMouseButtonDown(int button) const override;
    bool GetMouseButtonUp(int button) const override;
    math::types::Vector3 mousePosition() const override;
    math::types::Vector2 mouseDelta() const override;
    // (axis "Mouse X", axis "Mouse Y") when it is not zero.
    std::optional<math::types::Vector2> GetMouseDelta() const override;
    math::types::Vector2 mouseScrollDelta() const override;
    bool mousePresent() const override;
    bool touchSupported() const override;
    const std::vector<Touch>& touches() const override;
    LocationService& location() const override;
    engine::Compass& compass() const override;
    bool GetButtonDown(std::string_view buttonName) const override;
    float GetAxis(std::string_view axisName) const override;
};

// Reads the keyboard, mouse and touchscreen devices of the back-end; without a device it answers false,
// (0, 0) or the last known pointer position. Key-down, key-up and the named buttons come from the classic
// back-end.
class NewInputSystemInputProvider final : public IInputProvider {
public:
    NewInputSystemInputProvider() = default;
    ~NewInputSystemInputProvider() override;
    NewInputSystemInputProvider(const NewInputSystemInputProvider&) = delete;
    NewInputSystemInputProvider& operator=(const NewInputSystemInputProvider&) = delete;

    // Follows the move action of the UI input module that has just started (the previous one is left).
    // The action must outlive the subscription or hand over to another module first.
    void SetInputModule(UiMoveAction& moveAction);
    // The module's action is going away.
    void ClearInputModule(const UiMoveAction& moveAction);

    mutable MoveActionValue MoveDirection;

    void BeginFrame() override;
    bool GetKey(KeyCode key) const override;
    bool GetKeyDown(KeyCode key) const override;
    bool GetKeyUp(KeyCode key) const override;
    bool anyKey() const override;
    bool anyKeyDown() const override;
    bool GetMouseButton(int button) const override;
    bool GetMouseButtonDown(int button) const override;
    bool GetMouseButtonUp(int button) const override;
    math::types::Vector3 mousePosition() const override;
    math::types::Vector2 mouseDelta() const override;
    std::optional<math::types::Vector2> GetMouseDelta() const override;
    math::types::Vector2 mouseScrollDelta() const override;
    bool mousePresent() const override;
    bool touchSupported() const override;
    const std::vector<Touch>& touches() const override;
    // The classic back-end's.
    LocationService& location() const override;
    engine::Compass& compass() const override;
    bool GetButtonDown(std::string_view buttonName) const override;
    // "Horizontal" and "Vertical" are the smoothed move action; any other axis is 0.
    float GetAxis(std::string_view axisName) const override;

private:
    const IInputDevices* Devices() const;
    void Unsubscribe();

    mutable math::types::Vector3 _lastKnownMousePosition;
    mutable std::vector<Touch> _touches;
    UiMoveAction* _action = nullptr;
    core::Event<math::types::Vector2>::Token _startToken = 0;
    core::Event<math::types::Vector2>::Token _performToken = 0;
    core::Event<>::Token _cancelToken = 0;
};

class InputProviderFactory {
public:
    static engine::NewInputSystemInputProvider& NewInputSystemInputProvider();
    static engine::LegacyInputProvider& LegacyInputProvider();
    // The provider the facade reads; the classic provider until something switches.
    static IInputProvider& Instance();
    static void SetInstance(IInputProvider& provider);
    static bool IsNewInputSystem();
    static void Toggle();
    static void EnableLegacyInputProvider();
    static void EnableNewInputSystemInputProvider();
};

}  // namespace qzr::engine
