#pragma once

// What a symbol drawn on a sheet from a symbol file gives the sheet reader: its scale in drawing units,
// the outline points of its line paths, its texts that show attributes, and the rectangle under which its
// display elements are made.

#include <map>
#include <string>
#include <vector>

#include "engine/scene/Ref.h"
#include "engine/text/TextGraphic.h"
#include "engine/ui2d/RectTransform.h"
#include "math/types/Vector2.h"

namespace qzr::pid {

struct CustomSymbolItem {
    float DrawingFactor = 1167.186F;
    // The points of every line path built for the symbol, in the symbol's layout rectangle.
    std::vector<math::types::Vector2> Vertices;
    // Attribute name to the display text that shows its value.
    std::map<std::string, engine::TextGraphic*> AttributeTexts;
    engine::Ref<engine::RectTransform> Layout;
};

}  // namespace qzr::pid
