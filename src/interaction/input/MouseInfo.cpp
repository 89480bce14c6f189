/*
 * Turns the input facade's state into per-frame records for the mouse and for a touch slot. Both
 * Recalculate methods shift the current values into the previous ones before storing the new, so
 * they must run once per frame: a second call would make the movement vanish.
 */
#include "interaction/input/MouseInfo.h"

#include "engine/input/Input.h"
#include "engine/input/InputProviders.h"

namespace qzr::interaction {

namespace {

// Pressing at (400, 300) sets all three points there, so the first frame has no movement. Moving
// to (401, 300) leaves start and previous at (400, 300). In the frame of the release all three are
// already zero.
void Track(bool held, bool wasHeld, const math::types::Vector2& position, math::types::Vector2& start,
           math::types::Vector2& previous, math::types::Vector2& current) {
    if (held && !wasHeld) {
        start = previous = current = position;
    } else if (held) {
        previous = current;
        current = position;
    } else {
        start = previous = current = {};
    }
}

}  // namespace

void MouseInfo::Recalculate() {
    using engine::Input;
    PreviousPosition = Position;
    const math::types::Vector3 mouse = Input::mousePosition();
    Position = {mouse.x, mouse.y};
    // A provider's own delta is preferred; the difference of positions is the fallback and never
    // reports a moving hardware pointer.
    if (const std::optional<Vector2> delta = engine::InputProviderFactory::Instance().GetMouseDelta()) {
        DeltaPosition = *delta;
        IsHardwarePointerMoving = delta->magnitude() > 0.0F;
    } else {
        DeltaPosition = Position - PreviousPosition;
        IsHardwarePointerMoving = false;
    }
    ScrollDelta = Input::mouseScrollDelta().y;
    const bool left = Input::GetMouseButton(0);
    const bool right = Input::GetMouseButton(1);
    const bool middle = Input::GetMouseButton(2);
    Track(left, IsLeftMouseButtonDown, Position, _leftClickPositionStart, _leftClickPositionPrevious,
          _leftClickPositionCurrent);
    Track(right, IsRightMouseButtonDown, Position, _rightClickPositionStart, _rightClickPositionPrevious,
          _rightClickPositionCurrent);
    Track(middle, IsMiddleMouseButtonDown, Position, _middleClickPositionStart, _middleClickPositionPrevious,
          _middleClickPositionCurrent);
    // Stored only after tracking, which needs last frame's values to recognise a press.
    IsLeftMouseButtonDown = left;
    IsRightMouseButtonDown = right;
    IsMiddleMouseButtonDown = middle;
}

void TouchInfo::Recalculate() {
    // With fewer touches than this slot's index the old records stay, so they may describe a
    // finger that has been lifted.
    if (_index >= engine::Input::touchCount()) {
        return;
    }
    const engine::Touch touch = engine::Input::GetTouch(_index);
    const Record record{touch.fingerId, touch.position, static_cast<int>(touch.phase), touch.tapCount};
    // Another finger in this slot starts afresh; otherwise its distance to the previous finger
    // would pass for movement.
    if (touch.fingerId != _previousFingerId) {
        _previousFingerId = touch.fingerId;
        _start = _previous = _current = record;
        return;
    }
    if (touch.phase == engine::TouchPhase::Began || touch.phase == engine::TouchPhase::Canceled) {
        _start = _previous = _current = record;
    } else {
        _previous = _current;
        _current = record;
    }
}

}  // namespace qzr::interaction
