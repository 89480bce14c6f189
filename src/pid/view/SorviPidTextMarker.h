#pragma once

// The text marker of one sheet: the width and colour that marker strokes on the sheet are drawn with (the
// viewer's controller gives every sheet the same values), and, while its drawing is on, the strokes the
// left button draws: free hand, straight lines or right angles. Each stroke is a line path that carries a
// TextMarkerItem and stands in the element container's text markers.

#include <vector>

#include "engine/scene/Component.h"
#include "math/types/Color.h"
#include "math/types/Vector2.h"

namespace qzr::pid {

class SorviPidView;

enum class TextMarkerDrawMode { Free = 0, Line = 1, RightAngle = 2 };

class SorviPidTextMarker final : public engine::Component {
public:
    float TextMarkerThickness = 5.0F;
    math::types::Color TextMarkerColor{0, 0, 0, 0};
    TextMarkerDrawMode DrawMode = TextMarkerDrawMode::Free;
    SorviPidView* View = nullptr;

    bool DrawingActive() const { return _drawing; }
    void ToggleDrawing();
    // The stroke's points from the pointer's path (its first point where the button went down, its last
    // where it went up) in the current draw mode.
    static std::vector<math::types::Vector2> StrokePoints(TextMarkerDrawMode mode,
                                                          const std::vector<math::types::Vector2>& path);
    // Removes every drawn marker stroke of the sheet.
    void DestroyAllTextMarker();

protected:
    void Update() override;

private:
    void Finish();

    bool _drawing = false;
    std::vector<math::types::Vector2> _path;
};

class TextMarkerItem final : public engine::Component {};

}  // namespace qzr::pid
