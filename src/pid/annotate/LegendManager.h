#pragma once

// The legend of an open sheet: a column of legend rows explaining the colours in use, of one kind at a time
// (the colours of the loaded colour-file rules, the sketch layers, or the code-list values of a custom
// attribute). SorviPidLegendManager builds, places, moves, shows, hides and removes the rows; a sheet's
// legend is exactly its legend rows among its sketch items, and its kind is that of the first row.
//
// Layout (view units, y up): fs = the legend text size setting × (drawing factor of the sheet ÷ 1167.186);
// row k + 1 stands 2·fs below row k; a new legend's first row stands at the drawing's stored legend position,
// else at the common default (when it is switched on and set), else at the top right of the sheet content.

#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "math/types/Color.h"
#include "math/types/Vector2.h"
#include "pid/annotate/LegendItem.h"
#include "pid/sketch/SketchDescriptors.h"

namespace qzr::pid {
class SorviPidView;
}

namespace qzr::pid::annotate {

// One row to be: its text, its colour (none: the row cannot be built) and whether it shows.
struct LegendEntry {
    std::string Text;
    std::optional<math::types::Color> Color;
    bool Visible = true;
};

class SorviPidLegendManager {
public:
    static constexpr float DefaultTextFontSize = 5.0F;

    static SorviPidLegendManager& Instance();
    static const char* FontStyle() { return LegendItem::FontFamily; }

    // The text of a colour rule's condition: the last non-empty piece between "=" signs ("A=B=C" → "C",
    // "A=" → "A"; a query without "=" is the text).
    static std::string DisplayStyleText(const std::string& conditionQuery);
    // The visible layers of the sheet that hold at least one of its sketch items, in layer order.
    static std::vector<LegendEntry> LayerEntries(SorviPidView& view, bool legendVisible);

    float GetDefaultFontSize(const SorviPidView& view) const;
    std::vector<LegendItem*> GetLegendItems(SorviPidView& view) const;
    bool ExistsLegends(SorviPidView& view, LegendType type) const;
    bool ExistsOtherTypeLegends(SorviPidView& view, LegendType type) const;

    // Rows from saved descriptors (a restored sketch), in order.
    std::vector<LegendItem*> CreateLegendItems(
        SorviPidView& view, const std::vector<std::shared_ptr<sketch::LegendDescriptor>>& rows);
    // A new legend of `type` at the resolved position of the drawing.
    std::vector<LegendItem*> CreateLegendItems(SorviPidView& view, LegendType type,
                                               const std::vector<LegendEntry>& entries,
                                               Vector2 defaultPosition, bool visible);
    // Rows from `start` down; an entry without text is left out without a gap, one that fails is logged and
    // left out.
    std::vector<std::shared_ptr<sketch::LegendDescriptor>> ParserLegendDescriptor(
        const SorviPidView& view, LegendType type, const std::vector<LegendEntry>& entries, Vector2 start,
        bool visible) const;
    // The drawing's stored position; without one the default (or the common default when that is switched
    // on and set), which becomes the drawing's stored position.
    Vector2 ResolveLegendPosition(SorviPidView& view, Vector2 defaultPosition);
    // The top right corner of the sheet content.
    Vector2 GetDefaultPosition(SorviPidView& view) const;
    static Vector2 CreateNextLegendPosition(Vector2 position, float fontSize) {
        return {position.x, position.y - 2 * fontSize};
    }
    // Moves the whole column so that `current` stands at `target`; with `updateStorage` the drawing's stored
    // position moves by the same offset.
    void MoveLegends(LegendItem& current, Vector2 target, SorviPidView& view, bool updateStorage);
    void Toggle(SorviPidView& view, bool visible);
    void RemoveLegends(SorviPidView& view);
    // The sheet's legend replaced by one of `entries` where the old one stood (no new one for no entries).
    void EditLegendItems(SorviPidView& view, LegendType type, const std::vector<LegendEntry>& entries,
                         bool visible);
    void DeleteLegend(SorviPidView& view, LegendItem* row);
    // Makes the sheet's legend position (or, without one, its default position) the common default for
    // drawings without a position, and switches that default on; false without a sheet.
    bool SetLegendDefaultPosition(SorviPidView* view);

private:
    SorviPidLegendManager() = default;
    void ReloadViewStateColors(SorviPidView& view);
};

}  // namespace qzr::pid::annotate
