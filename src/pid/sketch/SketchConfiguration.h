#pragma once

// The sketches drawn on the package's P&ID sheets: each is a configuration of one sheet (the saved forms
// of its items, a colour for the whole sketch, colours it gives to elements of the sheet), and the
// controller keeps every configuration of every sheet, which one is shown and which one is edited.

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

#include "core/ids/Guid.h"
#include "math/types/Color.h"
#include "model/schema/DrawingElement.h"
#include "pid/repositories/DrawingState.h"
#include "pid/sketch/SketchDescriptors.h"

namespace qzr::pid {
class SorviPidView;
}

namespace qzr::pid::sketch {

class BaseSketchItem;
class SorviPidLayerItem;

// The saved form of one sketch item; shared with saved models and undo steps.
using ItemDescriptor = std::shared_ptr<BaseDescriptor>;

// The item's object GUID, all-zero for none.
inline core::Guid DescriptorObjectId(const ItemDescriptor& descriptor) {
    return descriptor ? descriptor->ObjectId : core::Guid();
}

class SorviPidSketchController;

class SorviPidSketchConfig {
public:
    using Drawing = std::shared_ptr<const model::SerializationModel::DrawingElement>;

    core::Guid Identifier;
    Drawing DrawingElement;
    std::vector<ItemDescriptor> Descriptors;
    std::optional<math::types::Color> SketchColor;
    DrawingState::GuidColors CustomPidObjectColors;
    bool IsCurrentlyInEditMode = false;
    // The sheet comments of a drawing are kept as configurations of their own: they show whichever sketch
    // is shown, are never the one edited and are no sketch of the object tree.
    bool HoldsSheetComments = false;

    bool IsActive() const { return _isActive || HoldsSheetComments; }
    // Showing one sketch hides (and ends the editing of) every other, on every sheet.
    void SetActive(bool isActive, SorviPidSketchController* controller);

    // Adds the descriptor unless one of the same object GUID is there.
    bool AddDescriptor(ItemDescriptor descriptor);
    // Removes every descriptor of that object GUID.
    void RemoveDescriptors(const core::Guid& objectId);

    friend bool operator==(const SorviPidSketchConfig& a, const SorviPidSketchConfig& b) {
        return a.Identifier == b.Identifier;
    }
    std::size_t GetHashCode() const;

private:
    friend class SorviPidSketchController;
    bool _isActive = false;
};

using SketchConfigPtr = std::shared_ptr<SorviPidSketchConfig>;

// How one sketch's object in the object tree is shown or hidden: with `show` as given, without it as the
// object's own shown flag says; and the items of the sketch open for editing. The object tree's sketch
// kind registers it.
class ISketchObjectDisplay {
public:
    virtual ~ISketchObjectDisplay() = default;
    virtual void ShowSketchObject(const SketchConfigPtr& config, std::optional<bool> show) = 0;
    // None while no sketch is open for editing.
    virtual std::vector<BaseSketchItem*> ItemsOfEditedSketch() const = 0;
};

class SorviPidSketchController {
public:
    using ConfigList = std::vector<SketchConfigPtr>;

    // Without a display the sketches are shown in no tree.
    SorviPidSketchController() = default;
    // The sketches are shown and hidden in the user object tree through `display`'s answer.
    explicit SorviPidSketchController(std::function<ISketchObjectDisplay*()> display)
        : _display(std::move(display)) {}

    // Logs "Cant add sketch config when DrawingElement is null" for a configuration without a sheet.
    void AddSketchConfig(const SketchConfigPtr& config);
    // Removes the first equal configuration of its sheet.
    void RemoveSketchConfig(const SketchConfigPtr& config);
    // The sheet's own list, or an empty list that is not kept.
    const ConfigList& GetSketchConfigs(const SorviPidSketchConfig::Drawing& drawing) const;
    ConfigList GetAllSketchConfigs() const;

    void DeactivateAllSketchConfigs();
    void DeactivateAllOtherSketchConfigs(const SorviPidSketchConfig* keep);
    void SetCurrentEditSketchConfig(const SketchConfigPtr& editModeConfig);
    SketchConfigPtr GetCurrentEditSketchConfig() const;

    // Shows or hides the tree's sketch object of each configuration of the sheet (ISketchObjectDisplay):
    // with `show` as given, without it as the object's own shown flag says (when the sheet comes to the
    // front again).
    void ShowSketchItemsInTree(const SorviPidSketchConfig::Drawing& drawing, std::optional<bool> show);
    // The sketch items of the sketch open for editing (ISketchObjectDisplay); none without one.
    std::vector<BaseSketchItem*> GetItemsOfSelectedSketch() const;

    // The saved forms of the sheet's configurations taken again from its items on the first of `views`
    // that shows it (nothing when none does).
    void UpdateDescriptors(const SorviPidSketchConfig::Drawing& drawing,
                           const std::vector<SorviPidView*>& views);
    // A sketch recoloured: its layer takes the colour (or keeps its own with that opacity), and so do the
    // items; the active-layer label and the layer list follow. Nothing without a layer.
    void ChangeSketchItemsColor(SorviPidLayerItem* sorviPidLayer,
                                const std::vector<BaseSketchItem*>& relevantItems,
                                const std::optional<math::types::Color>& color, float opacity);
    // The sheet's changed element colours become the custom colours of its configuration being edited.
    void SnapshotCustomColorsOfPidObjects(const DrawingState& state);

private:
    std::function<ISketchObjectDisplay*()> _display;
    struct Entry {
        SorviPidSketchConfig::Drawing Drawing;
        ConfigList Configs;
    };
    Entry* Find(const SorviPidSketchConfig::Drawing& drawing);
    const Entry* Find(const SorviPidSketchConfig::Drawing& drawing) const;

    // In the order the sheets got their first configuration.
    std::vector<Entry> _sketchConfigs;
};

}  // namespace qzr::pid::sketch
