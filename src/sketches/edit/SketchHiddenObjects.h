#pragma once

// The model objects one sketch hides ("deleted" from the model while the sketch is in front). While the
// sketch is in front its hidden objects are switched off; "show deleted objects" shows them half
// transparent instead, the transparency always taken from the colours they had before, never compounded;
// when the sketch goes behind another tab they come back with those colours.

#include <cstdint>
#include <optional>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "math/types/Color32.h"
#include "model/ids/ElementIdentifier.h"

namespace qzr::sketches::edit {

using model::elements::ElementIdentifier;

// The model objects as the hidden set changes them.
class IModelObjects {
public:
    virtual ~IModelObjects() = default;
    // None for an identifier the model does not know.
    virtual std::optional<std::int32_t> PartsCount(const ElementIdentifier& id) const = 0;
    // The colour a part shows and the override that gives it (none: the part's own colour).
    virtual math::types::Color32 CurrentPartColor(const ElementIdentifier& id, std::int32_t part) const = 0;
    virtual std::optional<math::types::Color32> PartColorOverride(const ElementIdentifier& id,
                                                                  std::int32_t part) const = 0;
    virtual void SetPartColorOverride(const ElementIdentifier& id, std::int32_t part,
                                      const std::optional<math::types::Color32>& color) = 0;
    virtual void SetEnabled(const ElementIdentifier& id, bool enabled) = 0;
};

class SketchHiddenObjects {
public:
    static constexpr float kTransparency = 0.5F;

    explicit SketchHiddenObjects(IModelObjects& model) : _model(model) {}

    const std::unordered_set<ElementIdentifier>& Hidden() const { return _hidden; }
    // The hidden set in a fixed order (by identifier), as the history keeps it.
    std::vector<ElementIdentifier> HiddenList() const;

    // The objects join the hidden set and are switched off.
    void HideItems(const std::vector<ElementIdentifier>& ids);
    // The objects leave the hidden set and come back with their colours.
    void Restore3dObject(const std::vector<ElementIdentifier>& ids);
    // The objects come back with their colours; the hidden set stays.
    void ShowHiddenItems(const std::vector<ElementIdentifier>& ids);
    // Every hidden object: shown (half transparent, or with `reset` with its colours) or switched off.
    void ChangeHiddenItemVisibility(bool visible, bool reset);
    void ChangeItemState(bool visible, const std::vector<ElementIdentifier>& ids, bool reset);
    // Makes the hidden set the recorded one (an undo or redo step of the hidden objects).
    void RestoreTo(const std::vector<ElementIdentifier>& recorded);

private:
    struct PartColor {
        math::types::Color32 Shown;
        std::optional<math::types::Color32> Override;
    };
    // Remembers the colour of every part of the object (in part order) unless its colours are remembered
    // already; the remembered colours.
    std::vector<PartColor>& SaveElementColor(const ElementIdentifier& id);
    void SetElementTransparency(const ElementIdentifier& id, float factor);
    void RestoreElementColor(const ElementIdentifier& id);

    IModelObjects& _model;
    std::unordered_set<ElementIdentifier> _hidden;
    std::unordered_map<ElementIdentifier, std::vector<PartColor>> _rememberedColors;
};

}  // namespace qzr::sketches::edit
