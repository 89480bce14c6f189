/*
 * Queues raw input events and turns them into a per-frame state that the queries read. The event
 * methods only append to _pending; BeginFrame clears the one-frame flags, then passes the queue
 * through Apply, which alone changes held keys, buttons, pointer and touches from events. Queries
 * never look at the queue, so an event has no effect until a BeginFrame reaches it.
 */
#include "engine/input/BufferedInputProvider.h"

#include <algorithm>

namespace qzr::engine {

// The code is not checked here; Apply drops keys and buttons that are out of range.
void BufferedInputProvider::PressKey(KeyCode key) {
    _pending.push_back({Kind::KeyPress, static_cast<int>(key), {}});
}
void BufferedInputProvider::ReleaseKey(KeyCode key) {
    _pending.push_back({Kind::KeyRelease, static_cast<int>(key), {}});
}
void BufferedInputProvider::PressMouseButton(int button) {
    _pending.push_back({Kind::ButtonPress, button, {}});
}
void BufferedInputProvider::ReleaseMouseButton(int button) {
    _pending.push_back({Kind::ButtonRelease, button, {}});
}
void BufferedInputProvider::MoveMouse(const Vector2& position) {
    _pending.push_back({Kind::Move, 0, position});
}
void BufferedInputProvider::Scroll(const Vector2& delta) {
    _pending.push_back({Kind::Scroll, 0, delta});
}
void BufferedInputProvider::BeginTouch(int fingerId, const Vector2& position) {
    _pending.push_back({Kind::TouchBegin, fingerId, position});
}
void BufferedInputProvider::MoveTouch(int fingerId, const Vector2& position) {
    _pending.push_back({Kind::TouchMove, fingerId, position});
}
void BufferedInputProvider::EndTouch(int fingerId) {
    _pending.push_back({Kind::TouchEnd, fingerId, {}});
}
void BufferedInputProvider::CancelTouch(int fingerId) {
    _pending.push_back({Kind::TouchCancel, fingerId, {}});
}

// Returns the key's bit position, or -1 for code 0 and codes outside the table. Callers must test
// for -1, because indexing a bitset does no range check.
int BufferedInputProvider::KeyIndex(KeyCode key) {
    const int code = static_cast<int>(key);
    return code > 0 && code < kKeyCodeLimit ? code : -1;
}

// Skips finished touches, which stay in the list until the next frame, so a finger that lifts and
// lands again between two frames gets a second entry. The pointer is valid only until _touches
// next changes.
Touch* BufferedInputProvider::FindTouch(int fingerId) {
    const auto it = std::find_if(_touches.begin(), _touches.end(), [&](const Touch& t) {
        return t.fingerId == fingerId && t.phase != TouchPhase::Ended && t.phase != TouchPhase::Canceled;
    });
    return it == _touches.end() ? nullptr : &*it;
}

// Call once per frame before reading any state: a second call would wipe the down and up flags of
// the first.
void BufferedInputProvider::BeginFrame() {
    _keysDown.reset();
    _keysUp.reset();
    _buttonsDown.reset();
    _buttonsUp.reset();
    _scroll = {};
    const Vector2 mouseAtStart = _mousePosition;
    // Finished touches are removed here rather than when they end, so readers see the Ended or
    // Canceled phase for one frame.
    std::erase_if(_touches, [](const Touch& t) {
        return t.phase == TouchPhase::Ended || t.phase == TouchPhase::Canceled;
    });
    for (Touch& t : _touches) {
        t.phase = TouchPhase::Stationary;
        t.deltaPosition = {};
    }
    // A frame in which a mouse button goes down or up sees the pointer where it went down or up: a move
    // that follows waits for the next frame, so a press is never taken for one at the point the pointer
    // has already moved on to.
    std::vector<Pending> events;
    // Emptying _pending first lets the loop put the unprocessed tail back into it while still
    // iterating over events.
    events.swap(_pending);
    bool buttonChanged = false;
    for (auto e = events.begin(); e != events.end(); ++e) {
        // Everything from this move on is held back, not just the move, so events keep their
        // order. Example: press at (10, 10), move to (50, 50), release gives a frame with the
        // press at (10, 10), then one with the move and the release at (50, 50). The flag starts
        // false each frame, so a held-back move always gets through next time.
        if (e->kind == Kind::Move && buttonChanged && e->value != _mousePosition) {
            _pending.assign(e, events.end());
            break;
        }
        // Comparing the held buttons before and after means a repeated press or an invalid button
        // does not hold back later moves.
        const std::bitset<kMouseButtons> held = _buttonsHeld;
        Apply(*e);
        buttonChanged = buttonChanged || held != _buttonsHeld;
    }
    // Covers the moves applied this frame only; a held-back move counts towards the next frame's
    // delta.
    _mouseDelta = _mousePosition - mouseAtStart;
}

void BufferedInputProvider::Apply(const Pending& e) {
    switch (e.kind) {
        case Kind::KeyPress:
        case Kind::KeyRelease: {
            const int i = KeyIndex(static_cast<KeyCode>(e.code));
            if (i < 0) {
                return;
            }
            const bool press = e.kind == Kind::KeyPress;
            // Only a change of state raises a flag, so releasing a key that is not held produces
            // no "up".
            if (_keysHeld[i] != press) {
                _keysHeld[i] = press;
                (press ? _keysDown : _keysUp)[i] = true;
            }
            return;
        }
        case Kind::ButtonPress:
        case Kind::ButtonRelease: {
            if (!ValidButton(e.code)) {
                return;
            }
            const bool press = e.kind == Kind::ButtonPress;
            if (_buttonsHeld[e.code] != press) {
                _buttonsHeld[e.code] = press;
                (press ? _buttonsDown : _buttonsUp)[e.code] = true;
            }
            return;
        }
        case Kind::Move:
            _mousePosition = e.value;
            return;
        case Kind::Scroll:
            // Several scroll events in one frame add up: two of 1 read as 2.
            _scroll += e.value;
            return;
        case Kind::TouchBegin:
            // A second begin for a finger that is still down is ignored, which keeps at most one
            // live touch per finger.
            if (FindTouch(e.code) == nullptr) {
                _touches.push_back(Touch{e.code, e.value, {}, 1, TouchPhase::Began});
            }
            return;
        case Kind::TouchMove:
            if (Touch* t = FindTouch(e.code)) {
                // The step must be added before the position is overwritten. From (0, 0) through
                // (3, 0) to (5, 0) the delta grows by 3, then 2, to 5.
                t->deltaPosition += e.value - t->position;
                t->position = e.value;
                // A touch that began this frame stays Began even if it has moved, so readers do
                // not miss its start; its delta still counts.
                if (t->phase != TouchPhase::Began) {
                    t->phase = TouchPhase::Moved;
                }
            }
            return;
        case Kind::TouchEnd:
        case Kind::TouchCancel:
            if (Touch* t = FindTouch(e.code)) {
                t->phase = e.kind == Kind::TouchEnd ? TouchPhase::Ended : TouchPhase::Canceled;
            }
            return;
    }
}

// A key outside the table reads as not held.
bool BufferedInputProvider::GetKey(KeyCode key) const {
    const int i = KeyIndex(key);
    return i >= 0 && _keysHeld[i];
}
bool BufferedInputProvider::GetKeyDown(KeyCode key) const {
    const int i = KeyIndex(key);
    return i >= 0 && _keysDown[i];
}
bool BufferedInputProvider::GetKeyUp(KeyCode key) const {
    const int i = KeyIndex(key);
    return i >= 0 && _keysUp[i];
}
// Mouse buttons count as keys here, unlike in anyKeyboardKeyHeld.
bool BufferedInputProvider::anyKey() const {
    return _keysHeld.any() || _buttonsHeld.any();
}
bool BufferedInputProvider::anyKeyDown() const {
    return _keysDown.any() || _buttonsDown.any();
}

bool BufferedInputProvider::GetMouseButton(int button) const {
    return ValidButton(button) && _buttonsHeld[button];
}
bool BufferedInputProvider::GetMouseButtonDown(int button) const {
    return ValidButton(button) && _buttonsDown[button];
}
bool BufferedInputProvider::GetMouseButtonUp(int button) const {
    return ValidButton(button) && _buttonsUp[button];
}

// Names must match exactly, including case; an unknown name reads as not pressed.
bool BufferedInputProvider::GetButtonDown(std::string_view buttonName) const {
    if (buttonName == "Submit") {
        return GetKeyDown(KeyCode::Return) || GetKeyDown(KeyCode::KeypadEnter);
    }
    if (buttonName == "Cancel") {
        return GetKeyDown(KeyCode::Escape);
    }
    if (buttonName == "OnlyLoadLodLevel") {
        return GetKeyDown(KeyCode::L);
    }
    // The diagnostic overlays (held with Left Shift and Caps Lock by their users).
    if (buttonName == "ShowStatistics") {
        return GetKeyDown(KeyCode::S);
    }
    if (buttonName == "ShowBoundingBoxes") {
        return GetKeyDown(KeyCode::B);
    }
    if (buttonName == "ShowOctree") {
        return GetKeyDown(KeyCode::O);
    }
    return false;
}

float BufferedInputProvider::GetAxis(std::string_view axisName) const {
    // Opposite directions cancel out: LeftArrow with D gives 1 - 1 = 0. Two keys for the same
    // direction still give 1, because they are joined before the subtraction.
    auto keys = [this](KeyCode negative1, KeyCode negative2, KeyCode positive1, KeyCode positive2) {
        const bool negative = GetKey(negative1) || GetKey(negative2);
        const bool positive = GetKey(positive1) || GetKey(positive2);
        return static_cast<float>(positive) - static_cast<float>(negative);
    };
    if (axisName == "Horizontal") {
        return keys(KeyCode::LeftArrow, KeyCode::A, KeyCode::RightArrow, KeyCode::D);
    }
    if (axisName == "Vertical") {
        return keys(KeyCode::DownArrow, KeyCode::S, KeyCode::UpArrow, KeyCode::W);
    }
    if (axisName == "Mouse X") {
        return _mouseDelta.x;
    }
    if (axisName == "Mouse Y") {
        return _mouseDelta.y;
    }
    if (axisName == "Mouse ScrollWheel") {
        return _scroll.y;
    }
    return 0.0F;
}

// The mapping runs from KeyCode to DeviceKey, so the reverse question is answered by trying each
// held code. The scan starts at 1 because KeyIndex never lets code 0 be set.
bool BufferedInputProvider::IsKeyHeld(DeviceKey key) const {
    if (!_keyboardPresent || key == DeviceKey::None) {
        return false;
    }
    for (int code = 1; code < kKeyCodeLimit; ++code) {
        if (_keysHeld[code] && KeyCodeMapping::Get(static_cast<KeyCode>(code)) == key) {
            return true;
        }
    }
    return false;
}

std::vector<DeviceTouch> BufferedInputProvider::activeTouches() const {
    std::vector<DeviceTouch> touches;
    // Touches that were fed in are reported even while touch is marked unsupported; the early
    // return applies only when there are none.
    if (!_touchSupported && _touches.empty()) {
        return touches;
    }
    touches.reserve(_touches.size());
    for (const Touch& t : _touches) {
        touches.push_back(DeviceTouch{t.fingerId, t.position, t.deltaPosition, t.tapCount, t.phase});
    }
    return touches;
}

}  // namespace qzr::engine
