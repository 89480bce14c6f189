/*
 * Turns pointer positions into a right-angled line, one click at a time. Preview computes the
 * committed vertices plus one that follows the pointer, and Update runs the same calculation on a
 * click and keeps the result. Vertices are relative to RoutingPosition, while snapping works on
 * world positions. Each snap also records the line and item under the pointer, which Update reads
 * to link the ends and to decide whether the line is finished. Preview creates the line item, so
 * it has to run between the first click and the second.
 */
#include "pid/sketch/RoutingLineDrawing.h"

#include "math/geometry/Math3D.h"
#include "pid/sketch/RoutingItem.h"
#include "pid/sketch/SketchEditing.h"
#include "pid/view/SorviPidElementHighlighter.h"
#include "pid/view/SorviPidLinePath.h"
#include "pid/view/SorviPidView.h"

namespace qzr::pid::sketch {

namespace {

// Unsigned, degrees, 0 to 180.
float AngleTo(Vector2 v, Vector2 axis) {
    return Vector2::Angle(v, axis);
}

}  // namespace

std::vector<Vector2> RoutingHelper::NextVertices(const std::vector<Vector2>& committed, Vector2 q) {
    std::vector<Vector2> out = committed;
    if (out.empty()) {
        out.push_back({0, 0});
        return out;
    }
    const Vector2 last = out.back();
    // The first segment has no predecessor, so the angle to the x axis alone picks its direction.
    // From (0, 0), a pointer at (10, 3) is about 17 degrees off and gives (10, 0); one at (3, 10)
    // is about 73 degrees off and gives (0, 10).
    if (out.size() == 1) {
        if (q == last) {
            return out;
        }
        const float a = AngleTo(q - last, {1, 0});
        out.push_back(a < 45.0F || a > 135.0F ? Vector2{q.x, last.y} : Vector2{last.x, q.y});
        return out;
    }
    const Vector2 before = out[out.size() - 2];
    // A differing x means the last segment is horizontal. Moving on along its axis, forwards or
    // back, shifts its end instead of adding a vertex, so no two collinear segments follow each
    // other; at 45 to 135 degrees the line turns.
    if (last.x != before.x) {
        const float a = AngleTo(q - last, {1, 0});
        if (a < 45.0F || a > 135.0F) {
            out.back() = {q.x, last.y};
        } else {
            out.push_back({last.x, q.y});
        }
    } else {
        const float a = AngleTo(q - last, {0, 1});
        if (a < 45.0F || a > 135.0F) {
            out.back() = {last.x, q.y};
        } else {
            out.push_back({q.x, last.y});
        }
    }
    return out;
}

Vector2 RoutingHelper::GetRoutingSnapPosition() {
    const Vector2 p = _controller.CurrentPoint();
    // Cleared on every call, so that an early return cannot leave the previous pointer position's
    // targets for Update to link to.
    _lastFromToItem = nullptr;
    _lastMouseOverLinePath = nullptr;
    SorviPidView* view = _controller.View();
    SorviPidElementHighlighter* highlighter = view != nullptr ? view->ElementHighlighter : nullptr;
    if (highlighter == nullptr || highlighter->LastMouseOverElements.empty()) {
        return p;
    }
    _lastMouseOverLinePath = highlighter->LastMouseOverLinePath;
    SorviPidLinePath* path = _lastMouseOverLinePath;
    if (path == nullptr) {
        return p;
    }
    std::vector<Vector2> vertices;
    if (path->Routing) {
        if (auto* owner = path->GetComponentInParent<BaseSketchItem>(); owner != nullptr) {
            if (owner == _rountingItem) {
                // The line being drawn does not snap onto itself.
                _lastMouseOverLinePath = nullptr;
                return p;
            }
            vertices = owner->VerticesWorld();
            _lastFromToItem = owner;
        }
    } else {
        vertices = path->OriginalVertices;
    }
    // The index names the segment's end vertex, so the segment runs from i - 1 to i and anything
    // below 1 gives none to snap to. The recorded path and item stay set even then.
    const int i = RoutingItem::FindPlaceSegment(p, vertices);
    if (i < 1) {
        return p;
    }
    const auto foot = math::Math3D::ProjectPointOnLineSegment(
        {vertices[static_cast<std::size_t>(i)].x, vertices[static_cast<std::size_t>(i)].y, 0},
        {vertices[static_cast<std::size_t>(i) - 1].x, vertices[static_cast<std::size_t>(i) - 1].y, 0},
        {p.x, p.y, 0});
    return {foot.x, foot.y};
}

std::vector<Vector2> RoutingHelper::GetRoutingVertices() {
    const Vector2 snapped = GetRoutingSnapPosition();
    // Until a vertex is committed the origin follows the pointer, so the difference below is zero;
    // the first click then freezes it.
    if (_routingVertices.empty()) {
        RoutingPosition = snapped;
    }
    return NextVertices(_routingVertices, snapped - RoutingPosition);
}

void RoutingHelper::Preview() {
    if (_routingVertices.empty()) {
        SnapPosition = GetRoutingSnapPosition();
        return;
    }
    RoutingPreviewVertices = GetRoutingVertices();
    // The item is made once the line has a second vertex, and it is only resized from the next
    // frame on. If creation gives null, a later frame with two vertices tries again.
    if (_rountingItem == nullptr && RoutingPreviewVertices.size() == 2) {
        _rountingItem = _controller.MakeSketchItem(SketchItemType::Routing, RoutingPosition);
        if (_rountingItem != nullptr) {
            SnapPosition = _rountingItem->ToWorld(RoutingPreviewVertices.back());
        }
    } else if (_rountingItem != nullptr && RoutingPreviewVertices.size() >= 2) {
        SnapPosition = _rountingItem->ToWorld(RoutingPreviewVertices.back());
        // Resizes only when the end has moved. The stored position starts at the largest float
        // values, so the first comparison differs.
        if (!(SnapPosition == _lastSnapPosition)) {
            _lastSnapPosition = SnapPosition;
            if (auto* routing = dynamic_cast<RoutingItem*>(_rountingItem)) {
                routing->Resize(RoutingPreviewVertices, false);
            }
        }
    }
}

void RoutingHelper::Update() {
    // This call also refreshes the recorded path and item through the snap, so the reads of
    // _lastFromToItem below belong to this click.
    _routingVertices = GetRoutingVertices();
    if (_routingVertices.size() < 2) {
        if (_routingVertices.size() == 1) {
            FromItem = _lastFromToItem;
        }
        return;
    }
    auto* routing = dynamic_cast<RoutingItem*>(_rountingItem);
    if (routing == nullptr) {
        return;
    }
    // The start item was found on the first click, before a line item existed to hold it. It is
    // handed over once and then cleared.
    if (FromItem != nullptr) {
        routing->FromItem = FromItem;
        FromItem = nullptr;
    }
    routing->Resize(_routingVertices, true);
    bool finish = false;
    // Ending on another sketch item links and finishes the line; ending on any other line path
    // finishes it without a link. A click on empty space just adds to the line.
    if (_lastFromToItem != nullptr && _lastFromToItem != routing) {
        routing->ToItem = _lastFromToItem;
        finish = true;
    } else {
        finish = _lastMouseOverLinePath != nullptr && _lastMouseOverLinePath != routing->LinePath;
    }
    if (finish) {
        _lastMouseOverLinePath = nullptr;
        // The controller forgets this helper: nothing of it may be touched after this.
        SketchController& controller = _controller;
        controller.EndRoutingLine();
        controller.DeactivateCreateMode();
    }
}

void RoutingHelper::End() {
    auto* routing = dynamic_cast<RoutingItem*>(_rountingItem);
    if (routing == nullptr || _routingVertices.size() < 2) {
        return;
    }
    // Resizing to the committed vertices drops the pointer-following vertex that the last preview
    // may have drawn.
    routing->Resize(_routingVertices, true);
    _controller.AddModify(std::vector<BaseSketchItem*>{routing}, std::vector<BaseSketchItem*>{});
}

}  // namespace qzr::pid::sketch
