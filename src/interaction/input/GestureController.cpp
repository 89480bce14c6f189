/*
 * Collects pointer events and polled input in one class-wide state and publishes the result once
 * per frame. The event handlers only raise flags, start or stop the idle timer and forward events.
 * Update then moves those flags to the ones that readers see and calculates the gesture.
 * DecideMode picks a mode only when none is running; Move fills in the movement and ends the mode
 * once the input is released. Click handling is separate from this: OnPointerClick tells single
 * from double clicks by time and frame count.
 */
#include "interaction/input/GestureController.h"

#include <cmath>
#include <limits>

#include "base/Errors.h"
#include "core/services/InstanceLocator.h"
#include "core/time/Time.h"
#include "engine/input/Input.h"
#include "engine/scene/SceneObject.h"
#include "model/render/RenderController.h"

namespace qzr::interaction {

using engine::Input;
using math::types::Vector2;
using Mode = Gesture::MoveMode;

namespace {

// The flags come in pairs: the handlers write isScrollTarget, isDragTarget and hadDoubleClick at
// any time, and Update copies them to wasScrollTarget, wasDragTarget and hasDoubleClicked, which
// the accessors return.
struct State {
    core::Event<const PointerEventData&> onModelPointerClick;
    core::Event<const PointerEventData&> onModelPointerDown;
    core::Event<const PointerEventData&> onModelBeginDrag;
    core::Event<const PointerEventData&> onModelPointerUp;
    bool isScrollTarget = false;
    bool wasScrollTarget = false;
    bool isDragTarget = false;
    bool wasDragTarget = false;
    bool hadDoubleClick = false;
    Gesture currentGesture;
    MouseInfo mouseInfo;
    TouchInfo touch0{0};
    TouchInfo touch1{1};
    TouchInfo touch2{2};
    double lastClickTime = 0.0;
    std::int64_t lastClickUpdateCount = 0;
    bool touchSupported = false;
    bool hasDoubleClicked = false;
    bool isIdle = false;
    // When the idle timer that runs sets IsIdle back to true.
    std::optional<double> idleTimerEnd;
    bool pointerIsOverModel = false;
    bool isKeyboardNavigationAllowed = false;
};

// Built on first use, so the static accessors work before any controller exists.
State& S() {
    static State state;
    return state;
}

bool ShiftHeld() {
    return Input::GetKey(engine::KeyCode::LeftShift) || Input::GetKey(engine::KeyCode::RightShift);
}

}  // namespace

GestureController::GestureController() = default;

GestureController::~GestureController() = default;

core::Event<const PointerEventData&>& GestureController::OnModelPointerClick() {
    return S().onModelPointerClick;
}

core::Event<const PointerEventData&>& GestureController::OnModelPointerDown() {
    return S().onModelPointerDown;
}
core::Event<const PointerEventData&>& GestureController::OnModelBeginDrag() {
    return S().onModelBeginDrag;
}
core::Event<const PointerEventData&>& GestureController::OnModelPointerUp() {
    return S().onModelPointerUp;
}

bool GestureController::HasDoubleClicked() {
    return S().hasDoubleClicked;
}
void GestureController::SetHasDoubleClicked(bool value) {
    S().hasDoubleClicked = value;
}
bool GestureController::IsIdle() {
    return S().isIdle;
}
void GestureController::SetIsIdle(bool value) {
    S().isIdle = value;
}
bool GestureController::PointerIsOverModel() {
    return S().pointerIsOverModel;
}
void GestureController::SetPointerIsOverModel(bool value) {
    S().pointerIsOverModel = value;
}
bool GestureController::IsKeyboardNavigationAllowed() {
    return S().isKeyboardNavigationAllowed;
}
void GestureController::SetIsKeyboardNavigationAllowed(bool value) {
    S().isKeyboardNavigationAllowed = value;
}
// Reads the copied flags, so the answer is that of the last Update; a drag event that arrives
// later counts from the next one.
bool GestureController::ShouldCameraMove() {
    return S().wasDragTarget || S().wasScrollTarget;
}
Gesture GestureController::GetGesture() {
    return S().currentGesture;
}

const TouchInfo& GestureController::TouchState(int touchIndex) {
    switch (touchIndex) {
        case 0:
            return S().touch0;
        case 1:
            return S().touch1;
        case 2:
            return S().touch2;
        default:
            throw base::ArgumentOutOfRangeError("Index was out of range.");
    }
}

float GestureController::DpiFactor() {
    return model::render::RenderController::DpiFactor();
}

// Rebuilds the state in the same storage, so the address that S() returns stays the same. The four
// events are rebuilt too, which drops their subscribers.
void GestureController::ResetState() {
    State& s = S();
    s.~State();
    new (&s) State();
}

void GestureController::TryReleaseHotkeys() {
    if (IPointerFocus* events = PointerFocus()) {
        events->SetSelectedGameObjectNextFrame(engine::SceneObject::Find("ManagementObject"));
    }
}

engine::SceneObject* GestureController::TargetObject() {
    return &sceneObject();
}

// A drag also takes the keyboard focus for the view, which a scroll does not. The flag lasts for
// one Update, so a drag must keep sending events to keep the camera moving.
void GestureController::OnDrag(const PointerEventData&) {
    if (IPointerFocus* events = PointerFocus()) {
        events->SetSelectedGameObject(&sceneObject());
    }
    S().isDragTarget = true;
}

void GestureController::OnScroll(const PointerEventData&) {
    S().isScrollTarget = true;
}

void GestureController::OnSelect() {
    S().isKeyboardNavigationAllowed = true;
}
void GestureController::OnDeselect() {
    S().isKeyboardNavigationAllowed = false;
}
void GestureController::OnPointerEnter() {
    S().pointerIsOverModel = true;
}
void GestureController::OnPointerExit() {
    S().pointerIsOverModel = false;
}

void GestureController::OnPointerDown(const PointerEventData& eventData) {
    S().onModelPointerDown.Invoke(eventData);
}
void GestureController::OnBeginDrag(const PointerEventData& eventData) {
    S().onModelBeginDrag.Invoke(eventData);
}
void GestureController::OnPointerUp(const PointerEventData& eventData) {
    S().onModelPointerUp.Invoke(eventData);
}

void GestureController::Start() {
    S().isIdle = true;
    core::InstanceLocator::RegisterInstance<GestureController>(this, true);
}

void GestureController::OnDestroy() {
    core::InstanceLocator::UnregisterInstance<GestureController>(this);
}

// A click while the timer runs moves its end: after single clicks at 10.0 and 11.0 seconds the
// view turns idle in the first Update at or after 13.0.
void GestureController::StartIdleTimer() {
    S().isIdle = false;
    S().idleTimerEnd = core::Time::UnscaledTime() + _waitForIdleDuration;
}

// The view is idle at once, without waiting for the timer. Setting the last click to minus
// infinity makes the time since it infinite, so a third quick click starts a new single click
// instead of pairing with the second.
void GestureController::HandleDoubleClick() {
    State& s = S();
    s.hadDoubleClick = true;
    s.idleTimerEnd.reset();
    s.isIdle = true;
    s.lastClickTime = -std::numeric_limits<double>::infinity();
}

void GestureController::OnPointerClick(const PointerEventData& eventData) {
    State& s = S();
    if (eventData.pointerCurrentRaycast && eventData.pointerCurrentRaycast->gameObject != nullptr) {
        // An object under the pointer with its own click handler takes the click entirely: the
        // focus, the idle timer and the click event below are left alone.
        if (auto* handler =
                eventData.pointerCurrentRaycast->gameObject->GetComponent<IPointerClickHandler>()) {
            handler->OnPointerClick(eventData);
            return;
        }
    }
    if (IPointerFocus* events = PointerFocus()) {
        events->SetSelectedGameObject(&sceneObject());
    }
    if (eventData.button == 0 && !eventData.dragging) {
        bool touchTapOne = false;
        bool touchTapMore = false;
        // Touches carry their own tap count, and one touch with a single tap is enough to have the
        // click judged by time below, even if the event reports a higher click count.
        for (const engine::Touch& touch : Input::touches()) {
            touchTapOne = touchTapOne || touch.tapCount == 1;
            touchTapMore = touchTapMore || touch.tapCount > 1;
        }
        const double now = core::Time::UnscaledTime();
        const std::int64_t frame = core::Time::FrameCount();
        if (eventData.clickCount == 1 || touchTapOne) {
            const double since = now - s.lastClickTime;
            // Clicks 0.25 seconds apart are a double click. With slow frames, a pair 0.8 seconds
            // apart still counts if the second comes in the very next frame, since the wider limit
            // of one second applies there.
            const bool doubleClick = since < _doubleClickDuration || (frame == s.lastClickUpdateCount + 1 &&
                                                                      since < _doubleClickDurationOneFrame);
            if (doubleClick) {
                HandleDoubleClick();
                s.lastClickUpdateCount = 0;
            } else {
                StartIdleTimer();
                s.lastClickUpdateCount = frame;
                s.lastClickTime = now;
            }
        } else if (eventData.clickCount > 1 || touchTapMore) {
            // The event already counted more than one click, so no time is compared.
            HandleDoubleClick();
        }
    }
    // Raised for any button, and after drags too, so subscribers check those fields themselves.
    // The idle state is already up to date when they run.
    s.onModelPointerClick.Invoke(eventData);
}

void GestureController::Update() {
    State& s = S();
    // The end time is cleared with the flag, so an idle state that is set by hand later is not
    // overwritten by an old timer.
    if (s.idleTimerEnd && core::Time::UnscaledTime() >= *s.idleTimerEnd) {
        s.idleTimerEnd.reset();
        s.isIdle = true;
    }
    if (!s.touchSupported && (Input::touchCount() > 0 || Input::touchSupported())) {
        s.touchSupported = true;
    }
    // Copying and then clearing shows an event to readers from one Update to the next, whichever
    // component updates first. This must come before CalculateGesture, which stores
    // ShouldCameraMove in the gesture.
    s.hasDoubleClicked = s.hadDoubleClick;
    s.hadDoubleClick = false;
    s.wasScrollTarget = s.isScrollTarget;
    s.isScrollTarget = false;
    s.wasDragTarget = s.isDragTarget;
    s.isDragTarget = false;
    CalculateGesture();
}

void GestureController::CalculateGesture() {
    State& s = S();
    Vector2 zoomPosition;
    Vector2 panPosition;
    Vector2 rotatePosition;
    float zoom = 0.0F;
    float deltaX = 0.0F;
    float deltaY = 0.0F;
    const int touchCount = Input::touchCount();

    s.mouseInfo.Recalculate();
    // The wheel and the mouse position count only while no finger is down; with touches the zoom
    // comes from the pinch in Move.
    if (touchCount == 0) {
        zoomPosition = s.mouseInfo.Position;
        zoom = Input::mouseScrollDelta().y;
    }
    // Only slots with a finger are refreshed, so the code below reads a slot only when the touch
    // count covers it.
    if (touchCount >= 1) {
        s.touch0.Recalculate();
    }
    if (touchCount >= 2) {
        s.touch1.Recalculate();
    }
    if (touchCount >= 3) {
        s.touch2.Recalculate();
    }

    const Mode previousMode = s.currentGesture.Mode;
    Mode mode = previousMode;
    // A running mode is kept until Move ends it: pressing the right button during a rotation does
    // not turn it into a pan.
    if (mode == Mode::None) {
        DecideMode(mode, touchCount);
    }
    // The mode decided in this frame moves as a fresh gesture.
    const Mode movePrevious = previousMode;
    if (mode != Mode::None) {
        Move(mode, movePrevious, touchCount, deltaX, deltaY, zoom, zoomPosition, panPosition, rotatePosition);
    }
    const bool slowMotion = ShiftHeld();
    const float dpi = DpiFactor();
    // The deltas become independent of the screen density: 30 pixels at a factor of 1.5 give 20.
    // The positions stay in screen pixels, the wheel is not a pixel distance, and the pinch zoom
    // was already divided in Move.
    s.currentGesture = Gesture(deltaX / dpi, deltaY / dpi, zoom, zoomPosition, panPosition, rotatePosition,
                               mode, ShouldCameraMove(), slowMotion);
}

// Fingers take precedence over mouse buttons. Distances are measured from where each press began,
// not from the last frame, so a slow movement also reaches its threshold in the end.
void GestureController::DecideMode(Mode& mode, int touchCount) {
    State& s = S();
    if (touchCount == 1) {
        mode = s.touch0.DeltaPositionToStart().magnitude() > 10.0F ? Mode::Rotate : Mode::None;
        return;
    }
    if (touchCount == 2) {
        const Vector2 d0 = s.touch0.DeltaPositionToStart();
        const Vector2 d1 = s.touch1.DeltaPositionToStart();
        // A finger that has not moved has no direction. Its angle of 0 fails the zoom test and its
        // length fails the pan test, so two fingers start a mode only when both have moved.
        const bool zero = d0.sqrMagnitude() == 0.0F || d1.sqrMagnitude() == 0.0F;
        const float angle = zero ? 0.0F : Vector2::Angle(d0, d1);
        // Both fingers moved more than 10 pixels in roughly the same direction, such as (12, 0)
        // and (11, 3).
        if (d0.magnitude() > 10.0F && angle < 90.0F && d1.magnitude() > 10.0F) {
            mode = Mode::Pan;
            return;
        }
        const float startDistance = Vector2::Distance(s.touch0.StartPosition(), s.touch1.StartPosition());
        const float distance = Vector2::Distance(s.touch0.Position(), s.touch1.Position());
        // Fingers that move against each other and go from 100 to 130 pixels apart start a zoom; a
        // change of exactly 20 does not.
        mode = std::abs(distance - startDistance) > 20.0F && angle > 90.0F ? Mode::Zoom : Mode::None;
        return;
    }
    if (touchCount >= 3) {
        mode = Mode::None;
        return;
    }
    const MouseInfo& m = s.mouseInfo;
    // Any movement since the press is enough for the mouse, but a press alone decides nothing, so
    // a plain click starts no mode.
    const bool left = m.IsLeftMouseButtonDown && m.LeftClickPositionDeltaToStart().sqrMagnitude() > 0.0F;
    const bool right = m.IsRightMouseButtonDown && m.RightClickPositionDeltaToStart().sqrMagnitude() > 0.0F;
    const bool middle =
        m.IsMiddleMouseButtonDown && m.MiddleClickPositionDeltaToStart().sqrMagnitude() > 0.0F;
    const bool leftUp = !m.IsLeftMouseButtonDown;
    const bool rightUp = !m.IsRightMouseButtonDown;
    const bool middleUp = !m.IsMiddleMouseButtonDown;
    // Left and right together pan only once the pointer has moved since each was pressed. A middle
    // button held along with another gives no mode.
    if ((left && right && middleUp) || (middle && leftUp && rightUp)) {
        mode = Mode::Pan;
    } else if (right && leftUp && middleUp) {
        mode = Mode::Zoom;
    } else if (left && rightUp && middleUp) {
        mode = Mode::Rotate;
    } else {
        mode = Mode::None;
    }
}

// Writes only the outputs that belong to the mode; the rest keep the values that CalculateGesture
// passed in.
void GestureController::Move(Mode& mode, Mode previousMode, int touchCount, float& deltaX, float& deltaY,
                             float& zoom, Vector2& zoomPosition, Vector2& panPosition,
                             Vector2& rotatePosition) {
    State& s = S();
    const MouseInfo& m = s.mouseInfo;
    // The first frame of a gesture reports where the press began, as the pointer has already
    // travelled by then: a finger put down at (100, 100) and now at (112, 100) gives (100, 100),
    // and its current position from the next frame on.
    const bool continuing = previousMode != Mode::None;
    switch (mode) {
        case Mode::Rotate:
            if (touchCount == 0 && m.IsLeftMouseButtonDown) {
                deltaX = m.DeltaPosition.x;
                deltaY = m.DeltaPosition.y;
                rotatePosition = continuing ? m.LeftClickPositionCurrent() : m.LeftClickPositionStart();
            } else if (touchCount == 1) {
                deltaX = s.touch0.DeltaPosition().x;
                deltaY = s.touch0.DeltaPosition().y;
                rotatePosition = continuing ? s.touch0.Position() : s.touch0.StartPosition();
            } else if (touchCount == 0) {
                // Reached when the left button is up and no finger is down. With two or more
                // fingers no branch applies: the rotation stays on with zero deltas and moves
                // again when one finger is left.
                mode = Mode::None;
            }
            return;
        case Mode::Zoom:
            if (touchCount == 0 && m.IsRightMouseButtonDown) {
                deltaX = m.DeltaPosition.x;
                deltaY = m.DeltaPosition.y;
                // The zoom keeps the point where it began, carried from gesture to gesture,
                // although the pointer moves on with the drag.
                zoomPosition = previousMode == Mode::Zoom ? s.currentGesture.ZoomPosition : m.Position;
            } else if (touchCount == 2) {
                const float current = Vector2::Distance(s.touch0.Position(), s.touch1.Position());
                const float previous =
                    Vector2::Distance(s.touch0.PreviousPosition(), s.touch1.PreviousPosition());
                // Positive when the fingers part: 30 pixels more in one frame give 2.0 at a
                // density factor of 1, and 1.0 at a factor of 2.
                zoom = ((current - previous) / 15.0F) / DpiFactor();
                zoomPosition = (s.touch0.Position() + s.touch1.Position()) * 0.5F;
            } else if (touchCount == 0) {
                mode = Mode::None;
            }
            return;
        case Mode::Pan:
            if (touchCount == 0 && m.IsLeftMouseButtonDown && m.IsRightMouseButtonDown) {
                deltaX = m.DeltaPosition.x;
                deltaY = m.DeltaPosition.y;
                panPosition = continuing ? m.Position
                                         : (m.LeftClickPositionStart() + m.RightClickPositionStart()) * 0.5F;
            } else if (touchCount == 0 && m.IsMiddleMouseButtonDown) {
                deltaX = m.DeltaPosition.x;
                deltaY = m.DeltaPosition.y;
                panPosition = continuing ? m.MiddleClickPositionCurrent() : m.MiddleClickPositionStart();
            } else if (touchCount == 2) {
                // The mean follows both fingers: deltas of (4, 0) and (2, 2) pan by (3, 1).
                const Vector2 mean = (s.touch0.DeltaPosition() + s.touch1.DeltaPosition()) * 0.5F;
                deltaX = mean.x;
                deltaY = mean.y;
                panPosition = continuing ? (s.touch0.Position() + s.touch1.Position()) * 0.5F
                                         : (s.touch0.StartPosition() + s.touch1.StartPosition()) * 0.5F;
            } else if (touchCount > 0 || m.IsLeftMouseButtonDown || m.IsRightMouseButtonDown ||
                       m.IsMiddleMouseButtonDown) {
                // Some input of the pan is still held, for example one of its two buttons. The pan
                // rests at its last position with zero deltas, so releasing the buttons one after
                // the other does not start a rotation or a zoom in between.
                panPosition = s.currentGesture.PanPosition;
            } else {
                mode = Mode::None;
            }
            return;
        case Mode::None:
            return;
    }
}

}  // namespace qzr::interaction
