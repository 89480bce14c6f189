#pragma once

// What places, hides and rebuilds the legends of the open sheets: one handler for each kind of legend
// (GenericLegendHandler and its three kinds), held together by SorviPidLegendHandlers, which follows the
// menu switches kept in the GUI state, the switch to another sheet and the layer changes, and hands each to
// the handler of its kind. The kind placed last is the global legend kind, shared by the handlers; placing
// one kind removes the rows of another. Turning a switch off hides the rows, it does not delete them.
//
// - DisplayStyleLegendHandler: the colour rules a loaded colour file applied per drawing; its switch is the
//   GUI key itself.
// - LayerLegendHandler: the visible layers that hold items of the sheet; the switch is remembered per
//   drawing and put back into the menu when its sheet comes to the front (without rebuilding anything).
// - CustomAttributeLegendHandler: the code-list values of the attribute the sheets are coloured by: every
//   value with text, or (the show-only-active switch, on by default) only the values that elements of the
//   sheet carry, in code-list order. Both of its switches are remembered per drawing.
//
// Sheets that a restored sketch configuration gave legend rows keep those rows.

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

namespace qzr::core {
class GuiStateHandler;
}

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

// What the handlers share: the kind of legend placed last, and whether a handler is writing its switches
// back into the GUI state (which then rebuilds nothing).
struct LegendHandlerState {
    LegendType GlobalLegendType = LegendType::None;
    bool WritingBack = false;
    // The GUI state holding the legend switches (none: every switch reads as its default).
    core::GuiStateHandler* GuiState = nullptr;
    // The legends of the sheets, which live as long as the program.
    SorviPidLegendManager* Legends = nullptr;
};

class GenericLegendHandler {
public:
    using CurrentViewProvider = std::function<SorviPidView*()>;

    virtual ~GenericLegendHandler() = default;
    GenericLegendHandler(const GenericLegendHandler&) = delete;
    GenericLegendHandler& operator=(const GenericLegendHandler&) = delete;

    LegendType GlobalLegendType() const { return _shared.GlobalLegendType; }
    LegendType GetLegendType() const { return _legendType; }
    SorviPidLegendManager& LegendManager() const { return *_shared.Legends; }

    // The switches remembered for the drawing of `view` (when none is: not placed, only active values).
    bool PlaceLegendToggleStatus(const SorviPidView& view, LegendType type) const;
    bool ShowAllToggleStatus(const SorviPidView& view, LegendType type) const;

    // The legend of `view` for the kind's current entries.
    virtual void UpdateLegends(SorviPidView& view) = 0;
    // The sheet in front changed and this kind is the global one: rebuild when `isCreateLegends`.
    virtual void SwitchTo(SorviPidView& view, bool isCreateLegends) = 0;
    // The remembered switches a drawing seen for the first time starts from.
    virtual void InitializeToggleButtonStatus(const std::string& path) = 0;
    // One of the GUI keys of this kind changed.
    virtual void OnGuiStateChanged(core::ConfigKey key, bool value) = 0;

    // The sheet in front changed: the menu takes the drawing's remembered switches of this kind, and the
    // handler of the global kind rebuilds the legend the sheet lacks.
    void SwitchTo();
    // Writes the remembered switches of `path` and `type` back into the GUI state, rebuilding nothing.
    void ResetToggleButtonStatus(const std::string& path, LegendType type);

protected:
    GenericLegendHandler(LegendType type, LegendHandlerState& shared, CurrentViewProvider currentView);

    SorviPidView* Current() const;
    void SetGlobalLegendType(LegendType type) { _shared.GlobalLegendType = type; }
    static std::string PathOf(const SorviPidView& view);
    bool GuiBool(core::ConfigKey key, bool fallback) const;
    // The remembered value of `map` for `path` and `type`, if any.
    std::optional<bool> Remembered(const std::map<std::string, std::map<LegendType, bool>>& map,
                                   const std::string& path, LegendType type) const;

    LegendType _legendType;
    LegendHandlerState& _shared;
    CurrentViewProvider _currentView;
    // Drawing path → kind → the legend is placed; the custom-attribute legend lists only the values in use.
    std::map<std::string, std::map<LegendType, bool>> _placeLegendToggleStatus;
    std::map<std::string, std::map<LegendType, bool>> _showAllToggleStatus;
    std::map<LegendType, core::ConfigKey> _placeLegendConfigKeys;
    std::map<LegendType, core::ConfigKey> _showAllConfigKeys;
};

class DisplayStyleLegendHandler final : public GenericLegendHandler {
public:
    DisplayStyleLegendHandler(LegendHandlerState& shared, CurrentViewProvider currentView);
    using GenericLegendHandler::SwitchTo;

    // The colour-file loader's report: per drawing, the rules that coloured its elements, each once. Then
    // the display-style legend of the sheet in front is brought up to date.
    void SetAffectedStyles(
        std::vector<std::pair<std::shared_ptr<const DrawingElement>, std::vector<AffectedStyle>>> map);

    void UpdateLegends(SorviPidView& view) override;
    void SwitchTo(SorviPidView& view, bool isCreateLegends) override;
    void InitializeToggleButtonStatus(const std::string&) override {}
    void OnGuiStateChanged(core::ConfigKey key, bool value) override;

private:
    std::vector<std::pair<std::shared_ptr<const DrawingElement>, std::vector<AffectedStyle>>>
        _affectedColorDefinitions;
};

class LayerLegendHandler final : public GenericLegendHandler {
public:
    LayerLegendHandler(LegendHandlerState& shared, CurrentViewProvider currentView);
    using GenericLegendHandler::SwitchTo;

    void UpdateLegends(SorviPidView& view) override;
    void SwitchTo(SorviPidView&, bool) override {}
    void InitializeToggleButtonStatus(const std::string& path) override;
    void OnGuiStateChanged(core::ConfigKey key, bool value) override;
};

class CustomAttributeLegendHandler final : public GenericLegendHandler {
public:
    using CustomAttributeProvider = std::function<std::optional<CustomAttributeLegend>()>;
    // The distinct values of the attribute among the sheet's elements, handed over on the main thread (never
    // when they cannot be read).
    using ActiveValuesLoader =
        std::function<void(SorviPidView&, const std::string&, std::function<void(std::vector<std::string>)>)>;

    CustomAttributeLegendHandler(LegendHandlerState& shared, CurrentViewProvider currentView,
                                 core::OwnerToken alive);
    using GenericLegendHandler::SwitchTo;

    // Where the legend finds the colouring attribute and the values of a sheet.
    void SetCustomAttributeSource(CustomAttributeProvider provider, ActiveValuesLoader activeValues);
    void UpdateCustomAttributeLegend(SorviPidView& view, bool isUpdateLegends = true);
    // The sheets are coloured by another attribute, or a colouring value changed.
    void SelectedCustomAttributeChanged();

    void UpdateLegends(SorviPidView& view) override { UpdateCustomAttributeLegend(view); }
    void SwitchTo(SorviPidView& view, bool isCreateLegends) override;
    void InitializeToggleButtonStatus(const std::string& path) override;
    void OnGuiStateChanged(core::ConfigKey key, bool value) override;

private:
    // The switches of the drawing that got them last: a sheet seen for the first time starts from them.
    bool _lastPlaced = false;
    bool _lastShowOnlyActive = true;
    CustomAttributeProvider _customAttribute;
    ActiveValuesLoader _activeValues;
    core::OwnerToken _alive;
};

// The three handlers together, listening to the GUI state and to `messages` (the registered bus when none
// is given) until they go.
class SorviPidLegendHandlers {
public:
    using CurrentViewProvider = GenericLegendHandler::CurrentViewProvider;
    using CustomAttributeProvider = CustomAttributeLegendHandler::CustomAttributeProvider;
    using ActiveValuesLoader = CustomAttributeLegendHandler::ActiveValuesLoader;

    // The handlers place and remove the rows of `legends`; the legend switches live in `guiState`;
    // `messages` tells the handlers to switch and of changed layers.
    SorviPidLegendHandlers(SorviPidLegendManager& legends, CurrentViewProvider currentView,
                           core::MessageManager* messages, core::GuiStateHandler* guiState);
    ~SorviPidLegendHandlers();
    SorviPidLegendHandlers(const SorviPidLegendHandlers&) = delete;
    SorviPidLegendHandlers& operator=(const SorviPidLegendHandlers&) = delete;

    LegendType GlobalLegendType() const { return _state.GlobalLegendType; }
    DisplayStyleLegendHandler& DisplayStyle() { return *_displayStyle; }
    LayerLegendHandler& Layer() { return *_layer; }
    CustomAttributeLegendHandler& CustomAttribute() { return *_customAttribute; }

    void SetAffectedStyles(
        std::vector<std::pair<std::shared_ptr<const DrawingElement>, std::vector<AffectedStyle>>> map) {
        _displayStyle->SetAffectedStyles(std::move(map));
    }
    void UpdateLayerLegend(SorviPidView& view) { _layer->UpdateLegends(view); }
    void UpdateDisplayStyleLegend(SorviPidView& view) { _displayStyle->UpdateLegends(view); }
    // The sheet in front changed: the menu takes the remembered switches of its drawing.
    void SwitchTo();
    void SetCustomAttributeSource(CustomAttributeProvider provider, ActiveValuesLoader activeValues) {
        _customAttribute->SetCustomAttributeSource(std::move(provider), std::move(activeValues));
    }
    void UpdateCustomAttributeLegend(SorviPidView& view, bool isUpdateLegends = true) {
        _customAttribute->UpdateCustomAttributeLegend(view, isUpdateLegends);
    }
    void SelectedCustomAttributeChanged() { _customAttribute->SelectedCustomAttributeChanged(); }

private:
    LegendHandlerState _state;
    core::Lifetime _lifetime;
    std::unique_ptr<DisplayStyleLegendHandler> _displayStyle;
    std::unique_ptr<LayerLegendHandler> _layer;
    std::unique_ptr<CustomAttributeLegendHandler> _customAttribute;
};

}  // namespace qzr::pid::annotate
