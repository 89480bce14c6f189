/*
 * Turns a pointer drag on a handle into a size change carried out by the item's target. Beginning
 * a drag creates a ScaleInformation record and starts the target's transformation. Drag steps and
 * the end of the drag do no sizing themselves; they queue operations on the environment. A queued
 * step projects the pointer onto the handle's axis, fills the shared record and passes it to the
 * target, and the queued finish closes the drag.
 */
#include "sketches/modifiers/SketchItemScaler.h"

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

// ---- the scaler ----

Vector3 SketchItemScaler::RotatedDirection() const {
    return Item()->transform().rotation() * Direction();
}

void SketchItemScaler::HandleSpecialPositioning(Bounds& /*bounds*/, const Vector3& /*direction*/,
                                                const AxisAngle& axisAngle) {
    // Caught once only. RotateAround adds to the current rotation, so without returning to this
    // one the handle would turn further with every placing.
    if (!_hasInitialOrientation) {
        initialRotation = transform().localRotation();
        _hasInitialOrientation = true;
    }
    transform().setLocalRotation(initialRotation);
    transform().RotateAround(axisAngle.Point, axisAngle.Axis, axisAngle.Angle);
    _handleLookDirection = axisAngle.Rotation * Direction();
}

Vector3 SketchItemScaler::CalculateScalingProjectedDelta(const Quaternion& itemRotation,
                                                         const Vector3& direction) const {
    const auto ray = PointerRay();
    const Vector3 p =
        ray ? ScreenToLineProjection(*ray, _startPosition, itemRotation * direction) : _currentPosition;
    return Quaternion::Inverse(itemRotation) * (p - _startPosition);
}

Vector3 SketchItemScaler::CalculateProjectedDelta() {
    const Quaternion r = Item()->Rotation();
    // Without a pointer ray the last projected point stays, so the size holds instead of jumping
    // back.
    if (const auto ray = PointerRay()) {
        _currentPosition = ScreenToLineProjection(*ray, _startPosition, r * Direction());
    }
    // The inverse rotation brings the world pull into the item's frame: 2 units along a turned
    // right handle give (2, 0, 0).
    return Quaternion::Inverse(r) * (_currentPosition - _startPosition);
}

void SketchItemScaler::OnBeginDragInternal(const PointerDragEvent& event) {
    if (InitialiseDragging(event) && HasRenderInformation()) {
        auto info = std::make_unique<ScaleInformation>(*Item(), Direction());
        // Copied here, so the record keeps one look direction for the whole drag.
        info->HandleLookDirection = _handleLookDirection;
        _modInfo = std::move(info);
        Target()->StartTransformation();
    }
}

void SketchItemScaler::OnDragInternal(const PointerDragEvent& event) {
    if (!_isDragging) {
        return;
    }
    _pointerPosition = event.Position;
    if (HasRenderInformation() && _modInfo) {
        Environment()->Operations().Enqueue(*this, ModifierOperations::Kind::Scale, lifetimeToken(),
                                            [this] { ScaleOperation(); });
    }
    Item()->UpdateSketchItemProperties();
}

void SketchItemScaler::ScaleOperation() {
    // Tested again because the step was queued and the drag may have ended meanwhile.
    if (!_isDragging || !_modInfo) {
        return;
    }
    auto& info = static_cast<ScaleInformation&>(*_modInfo);
    // Measured from the drag's start, which also replaces a Delta the target rewrote in the
    // previous step.
    info.Delta = CalculateProjectedDelta();
    for (const auto& [rotation, direction] : RotationDirectionMap) {
        info.RotationDirectionDeltaList.push_back(
            {rotation, direction, CalculateScalingProjectedDelta(rotation, direction)});
    }
    info.Snap = DecideSnapping();
    info.ReverseDirection = IsReverseDirection();
    Target()->Scale(info);
    if (info.Snap) {
        DrawPositionLine();
    }
}

void SketchItemScaler::OnEndDragInternal(const PointerDragEvent& /*event*/) {
    if (_isDragging && _modInfo) {
        Environment()->Operations().Enqueue(*this, ModifierOperations::Kind::FinishScale, lifetimeToken(),
                                            [this] { FinishScaleOperation(); });
    }
}

void SketchItemScaler::FinishScaleOperation() {
    Target()->FinishScale(static_cast<ScaleInformation&>(*_modInfo));
    HideAllSnapLines();
    // Cleared only now, so steps queued ahead of the finish still pass the test in ScaleOperation.
    _isDragging = false;
    MakeSnapshot();
    RestoreSelection();
    Item()->UpdateSketchItemProperties();
}

}  // namespace qzr::sketches::modifiers
