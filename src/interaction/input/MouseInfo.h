/*
 * Keeps what the mouse and one touch slot did in the present and the previous frame, so that
 * gestures can be read as differences. Recalculate fills the values and the accessors only read
 * them, so they are as old as the last call.
 */
#pragma once

#include "math/types/Vector2.h"

namespace qzr::interaction {

// The mouse of the frame: where each button went down, was and is, the pointer's movement and wheel.
class MouseInfo {
public:
    using Vector2 = math::types::Vector2;

    // Reads the frame's mouse from the input facade.
    void Recalculate();

    // These positions are zero while their button is up, so check the button's flag before using
    // one as a place on the screen.
    const Vector2& LeftClickPositionStart() const { return _leftClickPositionStart; }
    const Vector2& RightClickPositionStart() const { return _rightClickPositionStart; }
    const Vector2& MiddleClickPositionStart() const { return _middleClickPositionStart; }
    const Vector2& LeftClickPositionPrevious() const { return _leftClickPositionPrevious; }
    const Vector2& RightClickPositionPrevious() const { return _rightClickPositionPrevious; }
    const Vector2& MiddleClickPositionPrevious() const { return _middleClickPositionPrevious; }
    const Vector2& LeftClickPositionCurrent() const { return _leftClickPositionCurrent; }
    const Vector2& RightClickPositionCurrent() const { return _rightClickPositionCurrent; }
    const Vector2& MiddleClickPositionCurrent() const { return _middleClickPositionCurrent; }
    // The whole way since the press: from (400, 300) to (405, 300) it is (5, 0). It is zero while
    // the button is up.
    Vector2 LeftClickPositionDeltaToStart() const {
        return _leftClickPositionCurrent - _leftClickPositionStart;
    }
    Vector2 RightClickPositionDeltaToStart() const {
        return _rightClickPositionCurrent - _rightClickPositionStart;
    }
    Vector2 MiddleClickPositionDeltaToStart() const {
        return _middleClickPositionCurrent - _middleClickPositionStart;
    }

    Vector2 Position;
    Vector2 PreviousPosition;
    Vector2 DeltaPosition;
    // Stays false when the input provider reports no mouse delta, even if the position changes.
    bool IsHardwarePointerMoving = false;
    float ScrollDelta = 0.0F;
    // Also serve as the memory of the last frame, by which Recalculate tells a new press from a
    // held button. Code outside should not write them.
    bool IsLeftMouseButtonDown = false;
    bool IsRightMouseButtonDown = false;
    bool IsMiddleMouseButtonDown = false;

private:
    Vector2 _leftClickPositionStart;
    Vector2 _rightClickPositionStart;
    Vector2 _middleClickPositionStart;
    Vector2 _leftClickPositionPrevious;
    Vector2 _rightClickPositionPrevious;
    Vector2 _middleClickPositionPrevious;
    Vector2 _leftClickPositionCurrent;
    Vector2 _rightClickPositionCurrent;
    Vector2 _middleClickPositionCurrent;
};

// One touch slot: the start, previous and current touch of one finger.
class TouchInfo {
public:
    using Vector2 = math::types::Vector2;

    // The index is the place in the frame's list of touches, not a finger id.
    explicit TouchInfo(int index) : _index(index) {}

    // Reads touch number `index` of the frame, when there are that many.
    void Recalculate();

    Vector2 Position() const { return _current.position; }
    Vector2 PreviousPosition() const { return _previous.position; }
    Vector2 StartPosition() const { return _start.position; }
    // Zero in the frame in which a touch begins or another finger takes the slot.
    Vector2 DeltaPosition() const { return _current.position - _previous.position; }
    Vector2 DeltaPositionToStart() const { return _current.position - _start.position; }

private:
    struct Record {
        int fingerId = 0;
        Vector2 position;
        int phase = 0;
        int tapCount = 0;
    };

    int _index;
    // Matches no finger at first, so that the first touch read sets the start position.
    int _previousFingerId = -1;
    Record _start;
    Record _previous;
    Record _current;
};

}  // namespace qzr::interaction
