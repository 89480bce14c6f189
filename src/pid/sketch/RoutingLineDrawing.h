#pragma once

// Drawing one routing line point by point: every segment runs horizontally or vertically, chosen by the
// pointer's angle from the last vertex; the pointer slides onto the line under it, and the line's ends
// link to the sketch items they are placed on.

#include <limits>
#include <vector>

#include "math/types/Vector2.h"

namespace qzr::pid {
class SorviPidLinePath;
}

namespace qzr::pid::sketch {

using math::types::Vector2;

class BaseSketchItem;
class SketchController;

class RoutingHelper {
public:
    explicit RoutingHelper(SketchController& controller) : _controller(controller) {}

    // Where the first vertex was placed: the origin of all vertices.
    Vector2 RoutingPosition;
    // The committed vertices and the one that follows the pointer.
    std::vector<Vector2> RoutingPreviewVertices;
    // The line's current end (before the first click, the snapped pointer).
    Vector2 SnapPosition;
    // The item the line starts on, until the line item takes it.
    BaseSketchItem* FromItem = nullptr;

    const std::vector<Vector2>& RoutingVertices() const { return _routingVertices; }
    BaseSketchItem* RountingItem() const { return _rountingItem; }

    // Every frame before the second vertex is committed.
    void Preview();
    // A click: commits the vertex under the pointer; may finish the line.
    void Update();
    // Draws the line with its committed vertices and records it.
    void End();

    // The committed vertices with the vertex that the pointer `snapped` gives next.
    std::vector<Vector2> GetRoutingVertices();
    // The same as a pure rule: `q` relative to the first vertex.
    static std::vector<Vector2> NextVertices(const std::vector<Vector2>& committed, Vector2 q);
    // The pointer, slid onto the segment under it that is nearest.
    Vector2 GetRoutingSnapPosition();

private:
    SketchController& _controller;
    std::vector<Vector2> _routingVertices;
    BaseSketchItem* _rountingItem = nullptr;
    SorviPidLinePath* _lastMouseOverLinePath = nullptr;
    BaseSketchItem* _lastFromToItem = nullptr;
    Vector2 _lastSnapPosition{std::numeric_limits<float>::max(), std::numeric_limits<float>::max()};
};

}  // namespace qzr::pid::sketch
