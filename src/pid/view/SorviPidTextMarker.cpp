/*
 * Collects mouse input into a stroke and hands the finished stroke on for storing. Update reads
 * the mouse once per frame and passes it to HandlePointer, which adds points according to the draw
 * mode. When the stroke ends, Store runs first and Stop then clears the points and switches the
 * tool off, so each stroke needs the tool to be switched on anew. ToggleTextMarker, also reached
 * through OnDisable and SetCurrentDrawMode, may store a stroke still in progress.
 */
#include "pid/view/SorviPidTextMarker.h"

#include <cmath>

#include "engine/input/Input.h"
#include "engine/scene/Scene.h"
#include "engine/scene/SceneObject.h"
#include "engine/ui2d/RectTransform.h"
#include "pid/view/SorviPidElementContainer.h"
#include "pid/view/SorviPidElementHighlighter.h"
#include "pid/view/SorviPidLinePath.h"
#include "pid/view/SorviPidUiElementFactory.h"
#include "pid/view/SorviPidView.h"

namespace qzr::pid {

using math::types::Vector2;

// One function shared by the text markers of all sheets, created on first use. The reference lets
// a caller assign it; while it is empty, Store builds the line itself.
SorviPidTextMarker::StrokeStoreFunction& SorviPidTextMarker::StrokeStore() {
    static StrokeStoreFunction store;
    return store;
}

void SorviPidTextMarker::ToggleTextMarker() {
    _active = !_active;
    if (_marking && _points.size() > 2) {
        _points.pop_back();
        Store();
    }
    _points.clear();
    _marking = false;
    if (_active && View != nullptr && View->ElementHighlighter != nullptr) {
        View->ElementHighlighter->ClearCompleteSelection(false);
    }
}

void SorviPidTextMarker::SetCurrentDrawMode(TextMarkerDrawMode mode) {
    _mode = mode;
    if (_active) {
        ToggleTextMarker();
    }
}

Vector2 SorviPidTextMarker::RightAnglePoint(const std::optional<Vector2>& last, Vector2 current) {
    if (!last) {
        return current;
    }
    // The longer of the two distances decides the direction. From (10, 10) a click at (30, 15)
    // gives (30, 10); equal distances give the vertical point.
    const Vector2 horizontal(current.x, last->y);
    const Vector2 vertical(last->x, current.y);
    return std::abs(current.y - last->y) < std::abs(current.x - last->x) ? horizontal : vertical;
}

std::vector<Vector2> SorviPidTextMarker::PreviewPoints(Vector2 pointer) const {
    std::vector<Vector2> out = _points;
    if (_mode == TextMarkerDrawMode::RightAngle) {
        out.push_back(
            RightAnglePoint(_points.empty() ? std::nullopt : std::optional(_points.back()), pointer));
    } else {
        out.push_back(pointer);
    }
    return out;
}

void SorviPidTextMarker::HandlePointer(const TextMarkerPointer& pointer) {
    if (!_active) {
        return;
    }
    const Vector2 p = pointer.Point;
    switch (_mode) {
        case TextMarkerDrawMode::Free:
            if (pointer.LeftPressed) {
                _points.push_back(p);
                _marking = true;
            } else if (pointer.LeftHeld) {
                // A drag adds a point only once it is far enough from the last one: from (0, 0),
                // the pointer at (6, 8) is exactly 10 away and is added, at (6, 7) it is not.
                const Vector2 last = _points.empty() ? Vector2(0, 0) : _points.back();
                if ((p - last).magnitude() >= TextMarkerPointDistance) {
                    _points.push_back(p);
                }
            } else if (pointer.LeftReleased && _marking) {
                _points.push_back(p);
                Store();
                Stop();
            }
            break;
        case TextMarkerDrawMode::Line:
        case TextMarkerDrawMode::RightAngle:
            if (pointer.LeftPressed) {
                _points.push_back(
                    _mode == TextMarkerDrawMode::Line
                        ? p
                        : RightAnglePoint(_points.empty() ? std::nullopt : std::optional(_points.back()), p));
                _marking = true;
            } else if (pointer.RightPressed && _marking) {
                Store();
                Stop();
            }
            break;
    }
}

void SorviPidTextMarker::Stop() {
    // Points and flag are cleared before the toggle, which would otherwise take the stroke for one
    // in progress and store it a second time.
    _points.clear();
    _marking = false;
    if (_active) {
        ToggleTextMarker();
    }
}

void SorviPidTextMarker::Update() {
    if (!_active || View == nullptr || View->ElementHighlighter == nullptr) {
        return;
    }
    TextMarkerPointer pointer;
    pointer.Point = View->ElementHighlighter->GetMousePositionOnCanvas();
    pointer.LeftPressed = engine::Input::GetMouseButtonDown(0);
    pointer.LeftHeld = engine::Input::GetMouseButton(0);
    pointer.LeftReleased = engine::Input::GetMouseButtonUp(0);
    pointer.RightPressed = engine::Input::GetMouseButtonDown(1);
    HandlePointer(pointer);
}

void SorviPidTextMarker::OnDisable() {
    if (_active) {
        ToggleTextMarker();
    }
}

void SorviPidTextMarker::Store() {
    if (View == nullptr) {
        return;
    }
    // The stroke holds its own copy of the points, so clearing _points after Store does not affect
    // it.
    const TextMarkerStroke stroke{_points, TextMarkerColor, TextMarkerThickness};
    if (const StrokeStoreFunction& store = StrokeStore()) {
        store(*View, stroke);
        return;
    }
    SorviPidElementContainer* container = View->ElementContainer;
    auto* root = container != nullptr ? container->GetComponent<engine::RectTransform>() : nullptr;
    if (root == nullptr || View->UiElementFactory == nullptr) {
        return;
    }
    // A stroke of fewer than two points gives no line, so nothing is added to the container.
    if (SorviPidLinePath* line =
            View->UiElementFactory->CreateTextMarker(stroke.Points, *root, stroke.Color, stroke.Thickness)) {
        container->AddTextmarker(line);
    }
}

}  // namespace qzr::pid
