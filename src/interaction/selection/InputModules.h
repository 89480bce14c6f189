#pragma once

// The input modules of the event system, one per input back-end, and the switch that keeps exactly one
// of them enabled and points the input facade at the matching provider. A module turns the frame's input
// into pointer events for the view target: pointer enter and exit, drags while a button is held and the
// pointer moves, scrolls, and clicks on release (a drag when the pointer went beyond the drag threshold).

#include <cstdint>
#include <functional>
#include <optional>

#include "engine/input/InputProviders.h"
#include "engine/scene/Component.h"
#include "interaction/input/Gesture.h"

namespace qzr::interaction {

class DelayedEventSystem;
class IRenderStreamingManager;
class IVrController;

class PointerInputModule : public engine::Component {
public:
    static constexpr float DragThreshold = 3.0F;
    static constexpr double MultiClickTime = 0.3;

    // `vr` gives the VR controller while there is one.
    explicit PointerInputModule(std::function<IVrController*()> vr) : _vr(std::move(vr)) {}

    // No while VR is enabled (VR has its own input module).
    bool IsModuleSupported() const;
    // Sends this frame's pointer events.
    void Process(DelayedEventSystem& events);

protected:
    void OnEnable() override;
    void OnDisable() override;

private:
    struct Press {
        math::types::Vector2 start;
        bool dragging = false;
    };
    std::optional<Press> _presses[3];
    bool _over = false;
    int _clickCount = 0;
    double _lastClickTime = -1.0;
    std::function<IVrController*()> _vr;
};

class DelayedStandaloneInputModule final : public PointerInputModule {
public:
    using PointerInputModule::PointerInputModule;
};

class NewInputSystemInputModule final : public PointerInputModule {
public:
    using PointerInputModule::PointerInputModule;

    // The UI move action, driven by the arrow keys of the device back-end.
    engine::UiMoveAction MoveAction;

protected:
    void Start() override;
    void Update() override;
    void OnDestroy() override;

private:
    math::types::Vector2 _lastMove;
};

class InputModuleSwitcher final : public engine::Component {
public:
    // `streaming` gives the render streaming manager while it is registered.
    InputModuleSwitcher(DelayedStandaloneInputModule* standalone, NewInputSystemInputModule* newModule,
                        DelayedEventSystem* eventSystem, std::function<IRenderStreamingManager*()> streaming);

    void EnableLegacyInputSystem();
    void EnableNewInputSystem();
    void ToggleInputModule();
    void OnStreamingActive(bool connected, bool allowRemoteControl);

protected:
    // Starts with the classic input and follows the streaming manager once it is registered.
    void Awake() override;
    void OnDestroy() override;

private:
    DelayedStandaloneInputModule* _delayedStandaloneInputModule;
    NewInputSystemInputModule* _newInputModule;
    DelayedEventSystem* _eventSystem;
    std::function<IRenderStreamingManager*()> _streaming;
    IRenderStreamingManager* _streamingManager = nullptr;
    std::uint64_t _streamingToken = 0;
};

}  // namespace qzr::interaction
