/*
 * Answers what a modifier asks of its view by passing each call on. Pointer rays, snap data and
 * the operation queue come from the cursor, key states from the engine's input, and handle changes
 * go to the drawer or to callbacks set by the view. Where the drawer or a callback is not set, a
 * command does nothing and a query gives null. The minimap calls share one stored flag, so
 * UpdateSettingValues must run before HideMinimap, and RestoreMinimap comes last.
 */
#include "sketches/edit/SketchViewEnvironment.h"

#include "core/state/GuiStateHandler.h"
#include "engine/input/Input.h"
#include "engine/render/Camera.h"
#include "interaction/input/GestureController.h"
#include "sketches/edit/SketchCursorController.h"
#include "sketches/items/RenderInformation.h"
#include "sketches/items/SketchItem.h"
#include "sketches/modifiers/SketchItemHandleDrawer.h"

namespace qzr::sketches::edit {

std::optional<math::types::Ray> SketchViewEnvironment::PointerRay(
    const math::types::Vector2& screenPoint) const {
    return _cursor.RayThrough(screenPoint);
}

math::types::Vector3 SketchViewEnvironment::WorldToScreenPoint(const math::types::Vector3& point) const {
    const engine::Camera* camera = _cursor.SceneCamera();
    // Without a scene camera the result is the zero vector, so zero may also mean that nothing
    // could be projected.
    return camera != nullptr ? camera->WorldToScreenPoint(point) : math::types::Vector3::zero;
}

float SketchViewEnvironment::IgnoreSnappingDistancePixels() const {
    // Read on every call: the window may have moved to a screen of other dots per inch.
    return SketchConstants::IgnoreSnappingDistancePixels(kDefaultDotsPerInch *
                                                         interaction::GestureController::DpiFactor());
}

bool SketchViewEnvironment::CursorVisible() const {
    return _cursor.CursorVisible();
}

math::types::Vector3 SketchViewEnvironment::SnapPosition() const {
    return _cursor.SnapPosition();
}

void SketchViewEnvironment::SetCurrentPositioner(modifiers::SketchItemModifier* modifier) {
    _cursor.CurrentPositioner = modifier;
}

modifiers::ModifierOperations& SketchViewEnvironment::Operations() {
    return _cursor.Operations();
}

bool SketchViewEnvironment::EscapeHeld() const {
    return engine::Input::GetKey(engine::KeyCode::Escape);
}

math::types::Vector3 SketchViewEnvironment::SnapNormal() const {
    return _cursor.CurrentNormal();
}

bool SketchViewEnvironment::ControlHeld() const {
    return engine::Input::GetKey(engine::KeyCode::LeftControl) ||
           engine::Input::GetKey(engine::KeyCode::RightControl);
}

bool SketchViewEnvironment::HasRenderInformation(const items::SketchItem& item) const {
    return !item.GetComponentsInChildren<items::RenderInformation>().empty();
}

void SketchViewEnvironment::SetHandlesVisible(bool visible) {
    if (Drawer != nullptr) {
        Drawer->SetHandlesVisible(visible);
    }
}

void SketchViewEnvironment::RepositionHandles(items::SketchItem& item) {
    if (Drawer != nullptr) {
        Drawer->RepositionHandles(item);
    }
}

void SketchViewEnvironment::RestoreHandles(items::SketchItem& item) {
    if (Rehandle) {
        Rehandle(item);
    }
}

items::SketchItem* SketchViewEnvironment::FirstSelectedItem() const {
    return FirstSelected ? FirstSelected() : nullptr;
}

void SketchViewEnvironment::HandleSketchSelection() {
    if (Reselect) {
        Reselect();
    }
}

void SketchViewEnvironment::UpdateSettingValues() {
    // Keeps the setting as it is now. Run after HideMinimap it would keep false, and
    // RestoreMinimap would leave the minimap off.
    _storedMinimap = core::GuiStateHandler::Is(core::ConfigKey::ShowMiniMap);
}

void SketchViewEnvironment::HideMinimap() {
    // A missing getter and a null store both leave the setting untouched.
    if (auto* store = _guiState ? _guiState() : nullptr) {
        store->Set(core::ConfigKey::ShowMiniMap, false);
    }
}

void SketchViewEnvironment::RestoreMinimap() {
    if (auto* store = _guiState ? _guiState() : nullptr) {
        // Writes the kept value rather than true, so a minimap that was off before the drag stays
        // off.
        store->Set(core::ConfigKey::ShowMiniMap, _storedMinimap);
    }
}

void SketchViewEnvironment::RecordChange(items::SketchItem& item) {
    if (Record) {
        Record(item);
    }
}

void SketchViewEnvironment::RequestResponsiveUpdate() {
    if (Redraw) {
        Redraw();
    }
}

}  // namespace qzr::sketches::edit
