#pragma once

// What the handles of one sketch view work through: the 3D cursor (its camera ray, snap point, visibility
// and queue of handle steps), the view's handle drawer, the minimap switched off while a handle is dragged
// and put back afterwards, and the view's undo history, which gets one step per finished drag.

#include <functional>
#include <utility>

#include "sketches/descriptors/SketchConstants.h"
#include "sketches/modifiers/IModifierEnvironment.h"

namespace qzr::sketches::modifiers {
class SketchItemHandleDrawer;
}

namespace qzr::core {
class GuiStateHandler;
}

namespace qzr::sketches::edit {

class SketchCursorController;

// A screen's dots per inch when the platform does not say.
inline constexpr float kDefaultDotsPerInch = 96.0F;
using descriptors::SketchConstants;

class SketchViewEnvironment final : public modifiers::IModifierEnvironment {
public:
    // The cursor outlives the environment; the drawer is set once the view has made it. `guiState` gives
    // the store of the minimap setting a drag hides (none: the minimap stays as it is).
    SketchViewEnvironment(SketchCursorController& cursor, std::function<core::GuiStateHandler*()> guiState)
        : _cursor(cursor), _guiState(std::move(guiState)) {}

    modifiers::SketchItemHandleDrawer* Drawer = nullptr;
    // Records one undo step with the item's state after the change.
    std::function<void(items::SketchItem&)> Record;
    std::function<void()> Redraw;
    // The view's handles made again for an item, and the first sketch item of its selection.
    std::function<void(items::SketchItem&)> Rehandle;
    std::function<items::SketchItem*()> FirstSelected;
    // The view's selection handled again.
    std::function<void()> Reselect;

    std::optional<math::types::Ray> PointerRay(const math::types::Vector2& screenPoint) const override;
    math::types::Vector3 WorldToScreenPoint(const math::types::Vector3& point) const override;
    float IgnoreSnappingDistancePixels() const override;
    bool CursorVisible() const override;
    math::types::Vector3 SnapPosition() const override;
    void SetCurrentPositioner(modifiers::SketchItemModifier* modifier) override;
    modifiers::ModifierOperations& Operations() override;
    bool EscapeHeld() const override;
    bool ControlHeld() const override;
    math::types::Vector3 SnapNormal() const override;
    bool HasRenderInformation(const items::SketchItem& item) const override;
    void SetHandlesVisible(bool visible) override;
    void RepositionHandles(items::SketchItem& item) override;
    void RestoreHandles(items::SketchItem& item) override;
    items::SketchItem* FirstSelectedItem() const override;
    void HandleSketchSelection() override;
    void UpdateSettingValues() override;
    void HideMinimap() override;
    void RestoreMinimap() override;
    void RecordChange(items::SketchItem& item) override;
    void RequestResponsiveUpdate() override;

private:
    SketchCursorController& _cursor;
    std::function<core::GuiStateHandler*()> _guiState;
    bool _storedMinimap = false;
};

}  // namespace qzr::sketches::edit
