#pragma once

// The text marker of one sheet: a translucent highlighter stroke the user draws over the sheet. While the
// tool is on, the mouse draws a stroke in one of three modes: free hand (press, drag, release), straight
// polyline or right-angle polyline (left clicks add points, a right click ends the stroke). A finished
// stroke is stored through StrokeStore (the sketch items' text marker factory once the P&ID library is
// installed); without one the stroke becomes a bare line path in the element container's text markers.
// The viewer's controller gives every sheet the same colour and width.

#include <functional>
#include <optional>
#include <vector>

#include "engine/scene/Component.h"
#include "math/types/Color.h"
#include "math/types/Vector2.h"

namespace qzr::pid {

class SorviPidLinePath;
class SorviPidView;

enum class TextMarkerDrawMode { Free = 0, Line = 1, RightAngle = 2 };

// A finished stroke in sheet world coordinates.
struct TextMarkerStroke {
    std::vector<math::types::Vector2> Points;
    math::types::Color Color{1, 0, 0, 0.2F};
    float Thickness = 5.0F;
};

// The mouse as one frame of the tool sees it.
struct TextMarkerPointer {
    math::types::Vector2 Point;
    bool LeftPressed = false;
    bool LeftHeld = false;
    bool LeftReleased = false;
    bool RightPressed = false;
};

class SorviPidTextMarker final : public engine::Component {
public:
    // Minimum distance between free-hand points, in sheet world units.
    static constexpr float TextMarkerPointDistance = 10.0F;

    math::types::Color TextMarkerColor{1, 0, 0, 0.2F};
    float TextMarkerThickness = 5.0F;
    SorviPidView* View = nullptr;

    // Stores a finished stroke of a sheet; returns whether an item was made.
    using StrokeStoreFunction = std::function<bool(SorviPidView&, const TextMarkerStroke&)>;
    static StrokeStoreFunction& StrokeStore();

    bool DrawingActive() const { return _active; }
    // Switches the tool on or off; a stroke in progress with more than two points keeps all but its last
    // point (the one that follows the pointer) and is stored, a shorter one is dropped.
    void ToggleTextMarker();
    // Sets the draw mode; a tool that is on goes off.
    void SetCurrentDrawMode(TextMarkerDrawMode mode);
    TextMarkerDrawMode CurrentDrawMode() const { return _mode; }
    bool IsCurrentlyMarking() const { return _marking; }
    const std::vector<math::types::Vector2>& CurrentMarkerPoints() const { return _points; }
    // The points the preview line shows: the stroke so far and the point the pointer would add.
    std::vector<math::types::Vector2> PreviewPoints(math::types::Vector2 pointer) const;

    // One frame of pointer input in the current draw mode (what Update feeds it).
    void HandlePointer(const TextMarkerPointer& pointer);
    // The point a left click at `current` adds in right-angle mode after `last` (none for the first).
    static math::types::Vector2 RightAnglePoint(const std::optional<math::types::Vector2>& last,
                                                math::types::Vector2 current);

protected:
    void Update() override;
    void OnDisable() override;

private:
    void Store();
    void Stop();

    bool _active = false;
    bool _marking = false;
    TextMarkerDrawMode _mode = TextMarkerDrawMode::RightAngle;
    std::vector<math::types::Vector2> _points;
};

}  // namespace qzr::pid
