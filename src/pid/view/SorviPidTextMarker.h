#pragma once

// The text marker of one sheet: the width and colour that marker strokes on the sheet are drawn with. The
// viewer's controller gives every sheet the same values. Each stroke is a line path that carries a
// TextMarkerItem.

#include "engine/scene/Component.h"
#include "math/types/Color.h"

namespace qzr::pid {

class SorviPidTextMarker final : public engine::Component {
public:
    float TextMarkerThickness = 5.0F;
    math::types::Color TextMarkerColor{0, 0, 0, 0};
};

class TextMarkerItem final : public engine::Component {};

}  // namespace qzr::pid
