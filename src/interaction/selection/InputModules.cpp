/*
 * Translates polled mouse, touch and arrow-key state into pointer callbacks and move actions, and
 * switches between two input back-ends. Enabled modules join the current event system, which calls
 * Process on one of them per frame; presses, the hover state and click timing persist in the
 * module between frames. The switcher changes the event system's flag, both modules and the input
 * provider together, either on request or when the streaming manager reports a change of remote
 * control.
 */
#include "interaction/selection/InputModules.h"

#include "core/logging/IDebugLogger.h"
#include "core/services/InitializationObserver.h"
#include "core/text/Format.h"
#include "core/time/Time.h"
#include "engine/input/Input.h"
#include "engine/render/Screen.h"
#include "interaction/camera/IVrController.h"
#include "interaction/input/IPointerTarget.h"
#include "interaction/selection/DelayedEventSystem.h"
#include "interaction/selection/IRenderStreamingManager.h"

namespace qzr::interaction {

using engine::Input;
using math::types::Vector2;

void PointerInputModule::OnEnable() {
    if (DelayedEventSystem* events = DelayedEventSystem::Current()) {
        events->AddModule(this);
    }
}

void PointerInputModule::OnDisable() {
    if (DelayedEventSystem* events = DelayedEventSystem::Current()) {
        events->RemoveModule(this);
    }
}

// Supported when there is no VR controller or it is switched off. An empty function counts as no
// controller, since calling it would throw.
bool PointerInputModule::IsModuleSupported() const {
    // The VR controller may go before this module: it is asked for while it is there.
    const IVrController* vr = _vr ? _vr() : nullptr;
    return vr == nullptr || !vr->Enabled();
}

void PointerInputModule::Process(DelayedEventSystem& events) {
    IPointerTarget* target = events.ViewTarget();
    if (target == nullptr) {
        return;
    }
    const math::types::Vector3 mouse = Input::mousePosition();
    const Vector2 position{mouse.x, mouse.y};
    // The view is half open: at a width of 1920, x = 1919 is inside and x = 1920 is outside.
    const bool over = Input::mousePresent() && position.x >= 0 && position.y >= 0 &&
                      position.x < static_cast<float>(engine::Screen::width()) &&
                      position.y < static_cast<float>(engine::Screen::height());
    // Compares with the last frame, so enter and exit are sent once per crossing and not on each
    // frame.
    if (over != _over) {
        _over = over;
        over ? target->OnPointerEnter() : target->OnPointerExit();
    }
    PointerEventData data;
    data.position = position;
    bool dragged = false;
    // One data object serves all three buttons, so the button field is set again before each
    // callback.
    for (int button = 0; button < 3; ++button) {
        std::optional<Press>& press = _presses[button];
        // A press has to start over the view. The later steps test only the stored press, so a
        // drag or release that ends outside the view still reaches the target.
        if (Input::GetMouseButtonDown(button) && over) {
            press = Press{position, false};
            data.button = button;
            // A press picks nothing: the click picks once, at the release. A receiver that acts on the
            // press itself (a touch-screen hold) asks the event system then.
            data.pointerCurrentRaycast.reset();
            target->OnPointerDown(data);
        }
        if (press && Input::GetMouseButton(button)) {
            // The begin of a drag is sent once per press. From a start at (10, 10), moving to (13,
            // 10) is a distance of 3 and not yet a drag; (14, 10) is.
            if (!press->dragging && Vector2::Distance(press->start, position) > DragThreshold) {
                press->dragging = true;
                data.button = button;
                target->OnBeginDrag(data);
            }
            // Every frame with a button held over the view is a drag frame: the camera moves from the
            // first pixel on.
            if (!dragged) {
                // With several buttons held, the lowest button that has a press is the one
                // reported, and the others send no further drag this frame.
                data.button = button;
                target->OnDrag(data);
                dragged = true;
            }
        }
        if (press && Input::GetMouseButtonUp(button)) {
            const double now = core::Time::UnscaledTime();
            // Only the left button builds up multi-clicks. Releases at 1.0, 1.2 and 1.6 seconds
            // count 1, 2 and 1, because the last gap of 0.4 exceeds the limit. The initial
            // last-click time of -1 keeps a click right at program start from counting as a second
            // one.
            _clickCount = (button == 0 && now - _lastClickTime < MultiClickTime) ? _clickCount + 1 : 1;
            if (button == 0) {
                _lastClickTime = now;
            }
            data.button = button;
            // A click is sent even after a drag; this flag lets the receiver tell the two apart.
            // It has to be read before the press is reset below.
            data.dragging = press->dragging;
            data.clickCount = _clickCount;
            // The single raycast for this button's release; up and click both receive its result.
            data.pointerCurrentRaycast = events.RaycastAll(data);
            press.reset();
            target->OnPointerUp(data);
            target->OnPointerClick(data);
        }
    }
    if (over && Input::mouseScrollDelta().sqrMagnitude() > 0.0F) {
        target->OnScroll(data);
    }
    // Touches over the view drag the camera too.
    if (!dragged && Input::touchCount() > 0) {
        target->OnDrag(data);
    }
}

void NewInputSystemInputModule::Start() {
    engine::InputProviderFactory::NewInputSystemInputProvider().SetInputModule(MoveAction);
}

void NewInputSystemInputModule::OnDestroy() {
    engine::InputProviderFactory::NewInputSystemInputProvider().ClearInputModule(MoveAction);
}

// Compares the arrow keys with the previous frame. Pressing Right starts the action with (1, 0),
// adding Up performs it with (1, 1), and releasing both cancels it. Holding the same direction
// raises nothing.
void NewInputSystemInputModule::Update() {
    using engine::KeyCode;
    auto axis = [](KeyCode negative, KeyCode positive) {
        // Opposite keys cancel out: Left and Right together give 0.
        return static_cast<float>(Input::GetKey(positive)) - static_cast<float>(Input::GetKey(negative));
    };
    const Vector2 move{axis(KeyCode::LeftArrow, KeyCode::RightArrow),
                       axis(KeyCode::DownArrow, KeyCode::UpArrow)};
    const bool was = _lastMove.sqrMagnitude() > 0.0F;
    const bool is = move.sqrMagnitude() > 0.0F;
    if (is && !was) {
        MoveAction.started.Invoke(move);
    } else if (is && move != _lastMove) {
        MoveAction.performed.Invoke(move);
    } else if (!is && was) {
        MoveAction.canceled.Invoke();
    }
    // Stored last, since the comparisons above need the previous frame's value.
    _lastMove = move;
}

InputModuleSwitcher::InputModuleSwitcher(DelayedStandaloneInputModule* standalone,
                                         NewInputSystemInputModule* newModule,
                                         DelayedEventSystem* eventSystem,
                                         std::function<IRenderStreamingManager*()> streaming)
    : _delayedStandaloneInputModule(standalone),
      _newInputModule(newModule),
      _eventSystem(eventSystem),
      _streaming(std::move(streaming)) {}

void InputModuleSwitcher::Awake() {
    // Establishes a defined state at once, as the streaming manager may register much later or not
    // at all.
    EnableLegacyInputSystem();
    core::InitializationObserver::Observe<IRenderStreamingManager>(
        [this](IRenderStreamingManager* manager) {
            _streamingManager = manager;
            // The token is what OnDestroy needs to take this handler off the event again.
            _streamingToken =
                manager->StreamingActive().Subscribe([this](bool connected, bool allowRemoteControl) {
                    OnStreamingActive(connected, allowRemoteControl);
                });
        },
        lifetimeToken());
}

void InputModuleSwitcher::OnDestroy() {
    // A wait that is still pending ends with this component's lifetime.
    // Only while the manager is still there: it may go first.
    if (_streamingManager != nullptr && _streaming && _streaming() == _streamingManager) {
        _streamingManager->StreamingActive().Unsubscribe(_streamingToken);
    }
}

// The flag, the two modules and the provider must change together, because ToggleInputModule
// decides by the flag alone.
void InputModuleSwitcher::EnableLegacyInputSystem() {
    _eventSystem->IsNewInputSystemActive = false;
    _delayedStandaloneInputModule->setEnabled(true);
    _newInputModule->setEnabled(false);
    engine::InputProviderFactory::EnableLegacyInputProvider();
}

void InputModuleSwitcher::EnableNewInputSystem() {
    _eventSystem->IsNewInputSystemActive = true;
    _delayedStandaloneInputModule->setEnabled(false);
    _newInputModule->setEnabled(true);
    engine::InputProviderFactory::EnableNewInputSystemInputProvider();
}

void InputModuleSwitcher::ToggleInputModule() {
    if (_eventSystem->IsNewInputSystemActive) {
        EnableLegacyInputSystem();
    } else {
        EnableNewInputSystem();
    }
}

// Only the permission counts: a client that is connected without remote control leaves the classic
// input active.
void InputModuleSwitcher::OnStreamingActive(bool, bool allowRemoteControl) {
    core::Logger().Log(core::Format("Remote control status changed = {0}",
                                    std::string(allowRemoteControl ? "True" : "False")));
    if (allowRemoteControl) {
        EnableNewInputSystem();
    } else {
        EnableLegacyInputSystem();
    }
}

}  // namespace qzr::interaction
