#pragma once

// What the sheet's text items (comments, legend rows, text markers) share: the container they draw in,
// the text object they show, and their lines of text as SVG.

#include <optional>
#include <string>
#include <vector>

#include "math/types/Color.h"
#include "math/types/Vector2.h"
#include "model/ids/ElementIdentifier.h"
#include "pid/sketch/BaseSketchItem.h"

namespace qzr::engine {
class RectTransform;
class TextGraphic;
}  // namespace qzr::engine

namespace qzr::pid {
class SorviPidView;
}

namespace qzr::pid::annotate {

// The root of the sheet's element container, where the items draw; nullptr without a view or container.
engine::RectTransform* ItemContainerRoot(SorviPidView* view);

// How an item's text looks and whose it is.
struct ItemText {
    std::string FontFamily;
    float FontSize = 0.0F;
    math::types::Color Colour;
    std::string Uid;
    std::optional<std::string> ParentUid;
    std::string Content;
};

// The item's text, left-aligned and unbounded, made by the view's element factory under `root` and
// carrying the item's element id; nullptr when the view has no element factory or it made none.
engine::TextGraphic* CreateItemText(SorviPidView& view, engine::RectTransform& root, const ItemText& text,
                                    const model::elements::ElementIdentifier& id);

// The lines of an item's text as SVG text elements, from the last line, standing at `anchor` (view
// coordinates, y up) raised by a fraction of `shownSize` (the size the text is shown at), up to the first,
// the lines `fontSize` apart. The first element written (the last line) has the id "text<id>".
void AppendSvgTextLines(std::vector<sketch::SvgElement>& out, const std::vector<std::string>& lines,
                        const std::string& fontFamily, float fontSize, float shownSize,
                        const math::types::Color& colour, math::types::Vector2 anchor, float svgHeight,
                        const model::elements::ElementIdentifier& id);

}  // namespace qzr::pid::annotate
