#pragma once

// The screen that modifier tests and benchmarks hand their modifiers: it keeps the queued operations, shows
// no cursor, has no snap point and no Escape held, draws every item and keeps no handles or minimap. Each
// says how the pointer and the screen map (PointerRay, WorldToScreenPoint) and overrides what it watches.

#include "math/types/Vector3.h"
#include "sketches/modifiers/IModifierEnvironment.h"

namespace qzr::sketches::modifiers {

class StillModifierEnvironment : public IModifierEnvironment {
public:
    float IgnoreSnappingDistancePixels() const override { return 0.5F; }
    bool CursorVisible() const override { return false; }
    math::types::Vector3 SnapPosition() const override { return {}; }
    void SetCurrentPositioner(SketchItemModifier* /*modifier*/) override {}
    ModifierOperations& Operations() override { return Queue; }
    bool EscapeHeld() const override { return false; }
    bool HasRenderInformation(const items::SketchItem& /*item*/) const override { return true; }
    void SetHandlesVisible(bool /*visible*/) override {}
    void RepositionHandles(items::SketchItem& /*item*/) override {}
    void HideMinimap() override {}
    void RestoreMinimap() override {}
    void RecordChange(items::SketchItem& /*item*/) override {}
    void RequestResponsiveUpdate() override {}

    ModifierOperations Queue;
};

}  // namespace qzr::sketches::modifiers
