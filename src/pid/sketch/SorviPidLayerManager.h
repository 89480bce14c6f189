#pragma once

// The named layers of one open sheet's sketch: a component on the sheet's view. Layer names are unique on
// a sheet, compared without regard to letter case. New items go into the active layer; deleting a layer
// deletes the items on it.

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "engine/scene/Component.h"
#include "math/types/Color.h"

namespace qzr::pid {
class SorviPidView;
}

namespace qzr::pid::sketch {

class BaseSketchItem;
class SorviPidLayerItem;

// The label that names the sketch open for editing in its layer's colour (the window's, registered in
// the service locator).
class IActiveLayerDisplay {
public:
    virtual ~IActiveLayerDisplay() = default;
    // Names the sketch open for editing, in the layer's colour (the sheet's active layer when none).
    virtual void UpdateActiveLayer(SorviPidLayerItem* layer) = 0;
    // Names the given sketch of the given sheet, in the layer's colour.
    virtual void UpdatePIDSketchObject(SorviPidLayerItem* layer, const std::string& objectName,
                                       const std::string& drawingName) = 0;
};

// The field a layer's name is typed into (the window's, registered in the service locator).
class ILayerNameField {
public:
    virtual ~ILayerNameField() = default;
    virtual void SetLayerName(const std::string& name) = 0;
};

class SorviPidLayerManager final : public engine::Component {
public:
    static constexpr const char* ChangeVisible = "ChangeVisible";
    static constexpr const char* DefaultLayerName = "Layer1";

    // The manager of the view, made on first use; none without a view.
    static SorviPidLayerManager* GetLayerManager(SorviPidView* view);
    // That of the sheet new items go on.
    static SorviPidLayerManager* Current();

    // The layer the sketch open for editing draws on. Until one is set, the selected layer.
    SorviPidLayerItem* ActiveSorviPidLayer() const;
    void SetActiveSorviPidLayer(SorviPidLayerItem* layer);

    // The layer items among the view's sketch items, in their order.
    std::vector<SorviPidLayerItem*> SorviPidLayers() const;
    SorviPidLayerItem* GetLayer(const std::optional<std::string>& name) const;
    bool LayerExists(const std::string& name) const { return GetLayer(name) != nullptr; }

    // A new layer, selected; an existing name is refused with "RepeatError". None when refused.
    SorviPidLayerItem* Create(const std::string& name, const std::optional<math::types::Color>& color = {});
    // The layer of a new sketch: named by a new Guid.
    SorviPidLayerItem* CreateLayer();
    // "Layer1" when the sheet has no layer yet.
    void CreateDefaultLayer();
    // Renames a layer of this sheet; an existing name (its own included) is refused with "RepeatError".
    bool EditSorviPidLayer(const std::string& name, SorviPidLayerItem* layer);
    // A selected layer unselects every other one.
    void SelectedLayerChanged(SorviPidLayerItem* selected);
    // The active-layer label shows the layer, or the active layer when none is given.
    void DisplayActiveLayer(SorviPidLayerItem* layer = nullptr) const;
    // Shows or hides every layer of the sheet.
    void SetLayersVisible(bool visible);
    // From the layer visibility setting: only a text that reads as a bool counts.
    void OnLayerVisibleSetting(const std::string& value);

    // Asks, then deletes the active layer with its items and the comments on them ("DeleteError"
    // without one).
    void DeleteSorviPidLayer();
    // Asks, then deletes every layer of the sheet with its items and the comments on them.
    void DeleteAllSorviPidLayers();
    // Deletes a layer of this sheet with every item on it; a layer of another sheet is left alone.
    void DeleteSorviPidLayer(SorviPidLayerItem* layer);

    // "RepeatError", "SelectError", "DeleteError", "NullError"; any other type is an ArgumentError.
    static std::string ErrorText(const std::string& errorType);
    void ErrorMessage(const std::string& errorType) const;

    // Takes an item off the sheet: out of the sheet's lists and every configuration, then destroyed.
    void DeleteSketchItem(BaseSketchItem& item);
    // Recolours an item and its display parts: the given colour, or its own colour with that opacity.
    static void SetColor(BaseSketchItem& item, const std::optional<math::types::Color>& color, float opacity);

    // Called after every change of the sheet's layers (the layer list rebuilds itself).
    static void SendLayerChanged(bool visibilityChange);

private:
    SorviPidView* View() const;
    // Deletes the comments assigned to the items on the layer, as deleting those items one by one does: a
    // comment kept in the object tree goes with its tree object (whose undo brings it back).
    void DeleteCommentsOnLayer(SorviPidLayerItem& layer);
    void ClearUndo();

    SorviPidLayerItem* _active = nullptr;
    core::OwnerToken _activeAlive;
};

}  // namespace qzr::pid::sketch
