#pragma once

// What places, hides and rebuilds the legends of the open sheets: the menu switches of the layer and the
// display-style legend (kept in the GUI state), the colour rules a loaded colour file applied per drawing,
// changes of layer visibility and the switch to another sheet. The kind placed last is the global legend
// kind; placing one kind removes the rows of another. The layer switch is remembered per drawing and put
// back into the menu when its sheet comes to the front (without rebuilding anything by itself); the
// display-style switch is the GUI key itself. Turning a switch off hides the rows, it does not delete them.
//
// Sheets that a restored sketch configuration gave legend rows keep those rows.
//
// The custom-attribute legend shows the code-list values of the attribute the sheets are coloured by: every
// value with text, or (the show-only-active switch, on by default) only the values that elements of the
// sheet carry, in code-list order. Both of its switches are remembered per drawing.

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "core/messages/Lifetime.h"
#include "core/messages/MessageManager.h"
#include "core/state/ConfigKey.h"
#include "math/types/Color.h"
#include "pid/annotate/LegendManager.h"
#include "pid/repositories/ExtendedDrawingElement.h"

namespace qzr::pid {
class SorviPidView;
}

namespace qzr::pid::annotate {

// One colour rule that coloured elements of a drawing: its condition and its colour.
struct AffectedStyle {
    std::string ConditionQuery;
    math::types::Color Color;
};

// The attribute the sheets are coloured by and its code list, as legend entries (a value without a colour
// has none).
struct CustomAttributeLegend {
    std::string Name;
    std::vector<LegendEntry> Entries;
};

class SorviPidLegendHandlers {
public:
    using CurrentViewProvider = std::function<SorviPidView*()>;
    using CustomAttributeProvider = std::function<std::optional<CustomAttributeLegend>()>;
    // The distinct values of the attribute among the sheet's elements, handed over on the main thread (never
    // when they cannot be read).
    using ActiveValuesLoader =
        std::function<void(SorviPidView&, const std::string&, std::function<void(std::vector<std::string>)>)>;

    // Listens to the GUI state and to `messages` (the registered bus when none is given) until it goes.
    explicit SorviPidLegendHandlers(CurrentViewProvider currentView = {},
                                    core::MessageManager* messages = nullptr);
    ~SorviPidLegendHandlers();
    SorviPidLegendHandlers(const SorviPidLegendHandlers&) = delete;
    SorviPidLegendHandlers& operator=(const SorviPidLegendHandlers&) = delete;

    LegendType GlobalLegendType() const { return _globalLegendType; }

    // The colour-file loader's report: per drawing, the rules that coloured its elements, each once. Then
    // the display-style legend of the sheet in front is brought up to date.
    void SetAffectedStyles(
        std::vector<std::pair<std::shared_ptr<const DrawingElement>, std::vector<AffectedStyle>>> map);

    // The legend of `view` for the kind's current entries.
    void UpdateLayerLegend(SorviPidView& view);
    void UpdateDisplayStyleLegend(SorviPidView& view);
    // The sheet in front changed: the menu takes the remembered switches of its drawing.
    void SwitchTo();

    // Where the custom-attribute legend finds the colouring attribute and the values of a sheet.
    void SetCustomAttributeSource(CustomAttributeProvider provider, ActiveValuesLoader activeValues);
    void UpdateCustomAttributeLegend(SorviPidView& view, bool isUpdateLegends = true);
    // The sheets are coloured by another attribute, or a colouring value changed.
    void SelectedCustomAttributeChanged();

private:
    SorviPidView* Current() const;
    void OnGuiStateChanged(core::ConfigKey key, bool value);
    bool Remembered(const SorviPidView& view) const;
    bool Remembered(const std::map<std::string, bool>& map, const SorviPidView& view, bool fallback) const;
    void WriteBack(core::ConfigKey key, bool value);
    static bool GuiBool(core::ConfigKey key, bool fallback);

    CurrentViewProvider _currentView;
    LegendType _globalLegendType = LegendType::None;
    // Drawing path → the layer legend is placed.
    std::map<std::string, bool> _layerPlaced;
    // Drawing path → the custom-attribute legend is placed, and lists only the values in use.
    std::map<std::string, bool> _customPlaced;
    std::map<std::string, bool> _customShowOnlyActive;
    // The switches of the drawing that got them last: a sheet seen for the first time starts from them.
    bool _lastCustomPlaced = false;
    bool _lastCustomShowOnlyActive = true;
    CustomAttributeProvider _customAttribute;
    ActiveValuesLoader _activeValues;
    std::vector<std::pair<std::shared_ptr<const DrawingElement>, std::vector<AffectedStyle>>> _affectedStyles;
    bool _writingBack = false;
    core::Lifetime _lifetime;
};

}  // namespace qzr::pid::annotate
