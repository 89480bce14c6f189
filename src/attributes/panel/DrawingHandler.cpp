/*
 * Fills the drawing part of the panel's content for a selection. For each kind, the items of the
 * selected elements are intersected by their text, and a nonempty result becomes one group; the
 * linked 3D objects of the elements are united instead, into a single row. No state is kept here:
 * the services and the attribute source are read from the controller, and the results go into its
 * content. Groups are appended and not cleared first, so a second run on the same content adds
 * them again.
 */
#include "attributes/panel/DrawingHandler.h"

#include <algorithm>
#include <string_view>
#include <unordered_set>
#include <utility>

#include "attributes/keys_and_sets/AttributeTerms.h"

namespace qzr::attributes {

void DrawingHandler::AddCommonDrawingItems(const std::vector<ElementIdentifier>& ids) {
    if (const IElementDrawings* drawings = _controller._services.Drawings();
        drawings != nullptr && !ids.empty()) {
        const std::pair<DrawingItem::Kind, std::pair<std::string_view, std::string_view>> groups[] = {
            {DrawingItem::Kind::Drawing, {"RightMenu/Attributes/TXT_DrawingsFound", "Drawings found"}},
            {DrawingItem::Kind::Document, {"RightMenu/Attributes/TXT_DocumentsFound", "Documents found"}},
            {DrawingItem::Kind::SorviPid, {"RightMenu/Attributes/TXT_SorviPIDsFound", "P&IDs found"}},
        };
        for (const auto& [kind, label] : groups) {
            // The leading space parts the label from the count that AddDrawings puts before it:
            // "3" and " Drawings found" give "3 Drawings found".
            AddCommonDrawingItems(ids, *drawings, kind, " " + LocalizedTerm(label.first, label.second));
        }
    }
    AddSorviPidTo3D(ids);
}

void DrawingHandler::AddCommonDrawingItems(const std::vector<ElementIdentifier>& ids,
                                           const IElementDrawings& drawingsRepository,
                                           DrawingItem::Kind linkItemType, const std::string& headerLabel) {
    std::vector<DrawingItem> common;
    bool first = true;
    for (const auto& element : ids) {
        std::vector<DrawingItem> items = drawingsRepository.DrawingsFor(element);
        std::erase_if(items, [&](const DrawingItem& i) { return i.Type != linkItemType; });
        // A flag, not a test for an empty `common`, marks the first element. With {A}, {B}, {B}
        // the list is empty after the second element and must stay so; a test for empty would
        // refill it with B.
        if (first) {
            for (auto& item : items) {
                if (std::none_of(common.begin(), common.end(),
                                 [&](const DrawingItem& c) { return c.Text == item.Text; })) {
                    common.push_back(std::move(item));
                }
            }
            first = false;
            continue;
        }
        std::erase_if(common, [&](const DrawingItem& c) {
            return std::none_of(items.begin(), items.end(),
                                [&](const DrawingItem& i) { return i.Text == c.Text; });
        });
    }
    AddDrawings(common, ids, linkItemType, headerLabel);
}

void DrawingHandler::AddDrawings(const std::vector<DrawingItem>& drawings,
                                 const std::vector<ElementIdentifier>&, DrawingItem::Kind linkItemType,
                                 const std::string& headerLabel) {
    if (drawings.empty()) {
        return;
    }
    DrawingGroup group;
    group.Type = linkItemType;
    group.Header = std::to_string(drawings.size()) + headerLabel;
    group.Items = drawings;
    _controller._content.Drawings.push_back(std::move(group));
}

void DrawingHandler::AddSorviPidTo3D(const std::vector<ElementIdentifier>& ids) {
    const IElementDrawings* drawings = _controller._services.Drawings();
    if (_controller._attributeSource != AttributeSource::SorviPid || drawings == nullptr) {
        return;
    }
    std::vector<ElementIdentifier> linked;
    // The set only filters repeats, while the vector keeps the order found: links {X, Y} and {Y,
    // Z} give X, Y, Z and a count of 3.
    std::unordered_set<ElementIdentifier> seen;
    for (const auto& element : ids) {
        for (const auto& other : drawings->Linked3DElements(element)) {
            if (seen.insert(other).second) {
                linked.push_back(other);
            }
        }
    }
    if (linked.empty()) {
        return;
    }
    std::string text =
        LocalizedTerm("App/AttributesPanel/TXT_Linked3DObjectsFound", "{0} 3D object(s) found");
    if (const auto at = text.find("{0}"); at != std::string::npos) {
        text.replace(at, 3, std::to_string(linked.size()));
    }
    // Assignment replaces an earlier row, unlike the groups above. The count is already in the
    // text before `linked` is moved away.
    _controller._content.PidTo3D = PidTo3DRow{std::move(text), std::move(linked)};
}

}  // namespace qzr::attributes
