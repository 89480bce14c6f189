/*
 * Adapts the positioner's drag to routes: moving nodes and sections, and extruding new parts from
 * a node. The handles differ in what they may snap onto, how the drag's offset is measured and
 * which handles come back afterwards. They share one rule: a snapshot is made only when the target
 * reports that the transformation was applied.
 */
#include "sketches/modifiers/SketchRoutingHandles.h"

#include <algorithm>
#include <cmath>
#include <utility>

#include "engine/render/MeshRenderer.h"
#include "engine/scene/SceneObject.h"
#include "engine/scene/Transform.h"
#include "math/geometry/Math3D.h"
#include "sketches/items/SketchItem.h"
#include "sketches/modifiers/IModifierEnvironment.h"
#include "sketches/modifiers/SketchModifierTarget.h"
#include "sketches/routing/RoutingPreviewContainer.h"
namespace qzr::sketches::modifiers {

// ---- the move handles of routes ----

namespace {

// Over the item itself or over a routing element with a preview, never; over any other routing element,
// even near the handle; elsewhere as for any move handle.
bool RoutingMoveCanSnapping(const SketchItemPositioner& handle, const items::SketchItem* hoveringItem) {
    if (hoveringItem != nullptr && hoveringItem->RoutingElement()) {
        return !hoveringItem->HasPreview() && hoveringItem != handle.Item();
    }
    // The qualified name avoids the virtual call. The handles' own CanSnapping leads here, so a
    // plain call would recurse without end.
    return handle.SketchItemPositioner::CanSnapping(hoveringItem);
}

}  // namespace

namespace {

// The look of the handle's direction in the item's own frame, and the handle turned to point along it.
void LookAndPointAlong(SketchItemModifier& handle, const Vector3& direction) {
    const items::SketchItem* item = handle.Item();
    const Quaternion rotation = item != nullptr ? item->transform().rotation() : Quaternion::identity;
    // The look follows the item's own axes: if the item is turned so that its x axis lies along
    // the direction, the inverse gives (1, 0, 0). The rotation below uses the direction unchanged,
    // because it is set in the scene's frame.
    handle.InitialiseHandleLook(Quaternion::Inverse(rotation) * direction);
    handle.transform().setRotation(Quaternion::FromToRotation(Vector3::forward, direction));
}

}  // namespace

void SketchRoutingNodePositioner::InitialiseHandleObject() {
    LookAndPointAlong(*this, RotatedDirection());
}

void SketchPipingNodeExtruder::InitialiseHandleObject() {
    LookAndPointAlong(*this, RotatedDirection());
}

bool SketchRoutingNodePositioner::CanSnapping(const items::SketchItem* hoveringItem) const {
    return RoutingMoveCanSnapping(*this, hoveringItem);
}

void SketchRoutingNodePositioner::OnBeginDragInternal(const PointerDragEvent& event) {
    // Remembered before the base starts the drag. The token goes with the raw pointer because the
    // item may be gone by the time RestoreSelection needs it, and the pointer alone cannot tell.
    _selectedItem = Environment() != nullptr ? Environment()->FirstSelectedItem() : nullptr;
    _selectedLifetime = _selectedItem != nullptr ? _selectedItem->lifetimeToken() : core::OwnerToken();
    SketchItemPositioner::OnBeginDragInternal(event);
}

void SketchRoutingNodePositioner::MakeSnapshot() {
    // A drop the route refused changed nothing.
    if (Target() != nullptr && Target()->TransformationApplied()) {
        SketchItemPositioner::MakeSnapshot();
    }
}

void SketchRoutingNodePositioner::RestoreSelection() {
    items::SketchItem* item =
        _selectedItem != nullptr && !_selectedLifetime.expired() ? _selectedItem : Item();
    // Cleared before the handles are restored, so no old selection outlives this drag; the local
    // pointer carries the choice on. An expired selection falls back to the handle's own item.
    _selectedItem = nullptr;
    _selectedLifetime = core::OwnerToken();
    Environment()->RestoreHandles(*item);
}

bool SketchRoutingSectionPositioner::CanSnapping(const items::SketchItem* hoveringItem) const {
    return RoutingMoveCanSnapping(*this, hoveringItem);
}

void SketchRoutingSectionPositioner::MakeSnapshot() {
    if (Target() != nullptr && Target()->TransformationApplied()) {
        SketchItemPositioner::MakeSnapshot();
    }
}

void SketchRoutingSectionPositioner::RestoreSelection() {
    Environment()->RestoreHandles(*Item());
}

// ---- the routing node extruders ----

Vector3 SketchRoutingNodeExtruder::CalculateProjectedDelta() {
    // Without a pointer ray the last position stays, so the offset repeats instead of jumping.
    if (const auto ray = PointerRay()) {
        _currentPosition = ScreenToLineProjection(*ray, _startPosition, _direction);
    }
    return _currentPosition - _startPosition;
}

bool SketchRoutingNodeExtruder::CanSnapping(const items::SketchItem* hoveringItem) const {
    const items::SketchItem* element =
        hoveringItem != nullptr && hoveringItem->RoutingElement() ? hoveringItem : nullptr;
    // The refusals come first, because the base rule below could otherwise accept the item itself
    // or an element with a preview.
    if (element != nullptr && (element->HasPreview() || element == Item())) {
        return false;
    }
    if (SketchItemPositioner::CanSnapping(hoveringItem)) {
        return true;
    }
    // Widens the base rule: a piping element is accepted even where the positioner would refuse
    // it.
    return element != nullptr && element->PipingElement();
}

void SketchRoutingNodeExtruder::MakeSnapshot() {
    if (Target() != nullptr && Target()->TransformationApplied()) {
        SketchItemPositioner::MakeSnapshot();
    }
}

void SketchRoutingNodeExtruder::RestoreSelection() {
    // Names no item, unlike the positioners, and leaves the choice of handles to the environment.
    Environment()->HandleSketchSelection();
}

Vector3 SketchPipingNodeExtruder::CalculateProjectedDelta() {
    // Called only to update _currentPosition; its result is dropped because the offset here counts
    // from the item's start, not the handle's. With the handle starting at 1.2, the item at 1 and
    // the pointer at 3, the base gives 1.8 and this gives 2.
    SketchRoutingNodeExtruder::CalculateProjectedDelta();
    return _currentPosition - _itemStartPosition;
}

}  // namespace qzr::sketches::modifiers
