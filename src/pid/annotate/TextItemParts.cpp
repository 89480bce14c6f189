/*
 * Builds the two forms of an item's text: a live text object on the sheet and a run of SVG text
 * elements. For the live form, a caller finds the parent with ItemContainerRoot and passes it to
 * CreateItemText, which fills a Lintava text description, lets the view's element factory turn it
 * into a graphic, then colours and tags that graphic. The SVG form needs no view:
 * AppendSvgTextLines works from plain values and appends to the caller's list. Nothing is kept
 * between calls.
 */
#include "pid/annotate/TextItemParts.h"

#include <limits>
#include <memory>

#include "engine/text/TextGraphic.h"
#include "engine/ui2d/RectTransform.h"
#include "pid/sketch/SketchDescriptors.h"
#include "pid/vector/Elements.h"
#include "pid/view/SorviPidElementContainer.h"
#include "pid/view/SorviPidIdContainer.h"
#include "pid/view/SorviPidUiElementFactory.h"
#include "pid/view/SorviPidView.h"

namespace qzr::pid::annotate {

engine::RectTransform* ItemContainerRoot(SorviPidView* view) {
    return view != nullptr && view->ElementContainer != nullptr
               ? view->ElementContainer->GetComponentInChildren<engine::RectTransform>(true)
               : nullptr;
}

engine::TextGraphic* CreateItemText(SorviPidView& view, engine::RectTransform& root, const ItemText& item,
                                    const model::elements::ElementIdentifier& id) {
    if (view.UiElementFactory == nullptr) {
        return nullptr;
    }
    Lintava::Text text;
    text.Font.Name = item.FontFamily;
    text.Font.Size = item.FontSize;
    // The largest double as width and height leaves the text without a practical bound, so the
    // frame sets no limit on long content.
    text.Frame = Lintava::Rect(0, 0, std::numeric_limits<double>::max(), std::numeric_limits<double>::max());
    text.Alignment = Lintava::TextAlignment::Left;
    text.SetPen(nullptr);
    const Lintava::Color colour(item.Colour.r, item.Colour.g, item.Colour.b, item.Colour.a);
    text.SetBrush(std::make_shared<Lintava::SolidBrush>(colour));
    text.Color = colour;
    text.Uid = item.Uid;
    // Without a parent uid the description keeps its own default instead of being given an empty
    // one.
    if (item.ParentUid) {
        text.ParentUid = item.ParentUid;
    }
    text.Spans.push_back(Lintava::TextSpan{std::nullopt, std::nullopt, item.Content});
    engine::TextGraphic* graphic = view.UiElementFactory->CreateText(text, root, nullptr, 1.0F);
    if (graphic != nullptr) {
        graphic->setColor(item.Colour);
        // The id is set only where the graphic has an id container. A graphic without one is still
        // returned, just untagged.
        if (auto* ids = graphic->GetComponent<SorviPidIdContainer>()) {
            ids->SetId(id);
        }
    }
    return graphic;
}

void AppendSvgTextLines(std::vector<sketch::SvgElement>& out, const std::vector<std::string>& lines,
                        const std::string& fontFamily, float fontSize, float shownSize,
                        const math::types::Color& colour, math::types::Vector2 anchor, float svgHeight,
                        const model::elements::ElementIdentifier& id) {
    using sketch::BaseSketchItem;
    const std::string style =
        "font-variant:normal;font-weight:normal;font-size:" + BaseSketchItem::DoubleToString(fontSize) +
        "px;font-family:" + fontFamily + ";writing-mode:lr-tb;fill:" + sketch::ColorToHex(colour, false) +
        ";fill-opacity:1;fill-rule:nonzero;stroke:none";
    // The cast drops the fraction of the size before scaling: a shownSize of 12.7 counts as 12 and
    // gives 12 * 0.05 * 0.5 = 0.3.
    const float c = static_cast<float>(static_cast<int>(shownSize)) * 0.05F * 0.5F;
    float height = anchor.y + c;
    // Counts down with an unsigned index: the test runs before the decrement, so the loop ends
    // after index 0 without wrapping into the body, and an empty list appends nothing.
    for (std::size_t i = lines.size(); i-- > 0;) {
        sketch::SvgElement e;
        e.Name = "text";
        e.Attributes.emplace_back("style", style);
        e.Attributes.emplace_back("id", i + 1 == lines.size() ? "text" + id.ToString() : std::string());
        // SVG's y axis points down, so the height is taken from svgHeight. With svgHeight 100,
        // anchor.y 10, a raise of 0.3 and fontSize 12, the last of two lines stands at 89.7 and
        // the first at 77.7.
        e.Attributes.emplace_back("transform", "matrix(1, 0, 0, 1," +
                                                   BaseSketchItem::DoubleToString(anchor.x) + "," +
                                                   BaseSketchItem::DoubleToString(svgHeight - height) + ")");
        e.Text = lines[i];
        out.push_back(std::move(e));
        height += fontSize;
    }
}

}  // namespace qzr::pid::annotate
