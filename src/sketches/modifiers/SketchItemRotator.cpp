/*
 * Turns the pointer's sweep around the handle's axis into a rotation of the item. Beginning a drag
 * fixes a plane on the item's side, the direction from its centre to the pointer and the item's
 * absolute angle. Each event then measures the sweep on that plane, snaps it and sends the target
 * both the step since the last event and the full turn. Unlike the move handle, it applies these
 * changes directly in the event calls and not through the queue.
 */
#include "sketches/modifiers/SketchItemRotator.h"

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

namespace {

// Euler angles with every component above 180 taken 360 lower, so each lies in (-180, 180].
Vector3 SignedEuler(const Vector3& euler) {
    const auto wrap = [](float a) { return a > 180.0F ? a - 360.0F : a; };
    return {wrap(euler.x), wrap(euler.y), wrap(euler.z)};
}

}  // namespace

// ---- the rotator ----

Vector3 SketchItemRotator::RotatedDirection() const {
    return Item()->transform().rotation() * Direction();
}

void SketchItemRotator::HandleSpecialPositioning(Bounds& bounds, const Vector3& /*direction*/,
                                                 const AxisAngle& /*axisAngle*/) {
    // Replaces the placement the handle was given: it sits at one corner of the bounds with a
    // fixed tilt, whatever its direction.
    transform().setPosition({bounds.min().x, bounds.min().y, bounds.max().z});
    transform().setRotation(Quaternion::Euler(0.0F, 30.0F, 180.0F));
}

std::optional<Vector3> SketchItemRotator::PlaneHit() const {
    const auto ray = PointerRay();
    if (!ray) {
        return std::nullopt;
    }
    const auto distance = _rotationPlane.Raycast(*ray);
    if (!distance) {
        return std::nullopt;
    }
    return ray->GetPoint(*distance);
}

void SketchItemRotator::InitializeRotationPlane() {
    const Quaternion r = Item()->transform().rotation();
    const Bounds b = Item()->ItemBounds();
    // The centre of the side the handle belongs to, with the offset turned along with the item.
    // Unrotated, extents (1, 2, 3) and direction up put it 2 above the bounds' centre.
    _planeCenter = b.center + r * Vector3::Scale(b.extents, Direction());
    _rotationPlane = math::types::ScenePlane(RotatedDirection(), _planeCenter);
}

void SketchItemRotator::InitSnappingInfo() {
    const Vector3 normal = _rotationPlane.normal();
    const Vector3 v = Vector3::ProjectOnPlane(Item()->transform().rotation() * _nullVector, normal);
    // The item's present angle about the normal, measured from the world's right vector. Snapping
    // needs it because the targets are absolute angles, not sweeps.
    _startAngle = Vector3::SignedAngle(_nullVector, v, normal);
    // The reference vector must lie in the plane for absolute angles to have meaning. A normal
    // pointing up passes with 90 degrees, while a normal along x gives 0 and turns snapping off.
    _canSnapping = std::fabs(Vector3::Angle(_nullVector, normal) - 90.0F) < 0.0001F;
}

float SketchItemRotator::Snap(float angle) const {
    if (!_canSnapping) {
        return angle;
    }
    const float full = _startAngle + angle;
    for (const float target : _snappingAngles) {
        if (std::fabs(target - full) < SnappingAngle) {
            // Returns the sweep that lands on the target. With a start angle of 30 and a sweep of
            // 13 the full angle is 43, within 5 of 45, so the result is 15.
            return target - _startAngle;
        }
    }
    return angle;
}

void SketchItemRotator::InitDrag() {
    // Comes first, as both the hit test and the snapping setup read the plane.
    InitializeRotationPlane();
    if (const auto hit = PlaneHit()) {
        _startDirection = *hit - _planeCenter;
        _previousAngle = 0.0F;
    }
    _snappingAngles.clear();
    // The start angle and the sweep each lie within 180 degrees of zero, so their sum stays
    // between -360 and 360, the range these targets cover.
    for (int angle = -360; angle <= 360; angle += 45) {
        _snappingAngles.push_back(static_cast<float>(angle));
    }
    InitSnappingInfo();
}

void SketchItemRotator::OnBeginDragInternal(const PointerDragEvent& event) {
    if (InitialiseDragging(event) && HasRenderInformation()) {
        InitDrag();
        _onFirstDrag = true;
        _modInfo = std::make_unique<RotationInformation>(*Item(), Direction());
        Target()->StartTransformation();
    }
}

Vector3 SketchItemRotator::CalculateProjectedDelta() {
    float c = 0.0F;
    if (const auto hit = PlaneHit()) {
        c = Snap(Vector3::SignedAngle(_startDirection, *hit - _planeCenter, _rotationPlane.normal()));
    }
    // Only the change since the last event is returned: a sweep going from 20 to 27 degrees yields
    // a turn of 7.
    const Quaternion q = Quaternion::AngleAxis(c - _previousAngle, Direction());
    _previousAngle = c;
    // Euler angles may report a turn of -10 degrees as 350; the signed form keeps small backward
    // steps small.
    return SignedEuler(q.eulerAngles());
}

void SketchItemRotator::OnDragInternal(const PointerDragEvent& event) {
    if (!_isDragging) {
        return;
    }
    _pointerPosition = event.Position;
    if (HasRenderInformation() && _modInfo) {
        auto& info = static_cast<RotationInformation&>(*_modInfo);
        // Overrides the item's position, which the record took as centre when it was built, so the
        // turn is about the point the sweep is measured from.
        info.RotationCenter = _planeCenter;
        // Must run before FullDelta is computed, because it stores the new total sweep in
        // _previousAngle.
        info.Delta = CalculateProjectedDelta();
        info.FullDelta = Quaternion::AngleAxis(_previousAngle, Direction()).eulerAngles();
        info.Snap = DecideSnapping();
        Target()->Rotate(info);
        // Cleared after the target has been called, so the first event goes out with Snap false
        // and later ones with true.
        _onFirstDrag = false;
    }
    Item()->UpdateSketchItemProperties();
}

void SketchItemRotator::OnEndDragInternal(const PointerDragEvent& /*event*/) {
    // A refused or cancelled drag stops here and records no change.
    if (!_isDragging) {
        return;
    }
    if (HasRenderInformation() && _modInfo) {
        Target()->FinishRotate(*_modInfo);
        Item()->UpdateSketchItemProperties();
    }
    HideAllSnapLines();
    _isDragging = false;
    // Follows FinishRotate so that the recorded change holds the final rotation.
    MakeSnapshot();
    RestoreSelection();
}

}  // namespace qzr::sketches::modifiers
