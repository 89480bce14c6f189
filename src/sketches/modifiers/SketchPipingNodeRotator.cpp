/*
 * Turns an item by its rotate handle and adds to the base rotator the turn of a pipe about a
 * pivot. Until SetPivot is called, placing, plane setup and the snapping decision fall back to
 * SketchItemRotator, and CanSnapping refuses. During a pivot drag _snappingMode chooses between
 * two states: the guide plane with the pipe's live angle, or snapping with both hidden. It is read
 * from Ctrl at the start of the drag and again in Update, and both ways out of a drag first take
 * the angle and the plane away.
 */
#include "sketches/modifiers/SketchPipingNodeRotator.h"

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

// ---- the piping rotator ----

float ShownSectionAngle(float dragAngle, float startAngle) {
    float a = std::fmod(dragAngle + startAngle, 360.0F);
    // fmod keeps the sign of its first argument: a drag of -200 from a start of 170 gives -30,
    // which becomes 330 here.
    if (a < 0.0F) {
        a += 360.0F;
    }
    // Two folds, first to 0..180 and then to 0..90: 250 becomes 110 and then 70, and 180 ends at
    // 0.
    const float b = a > 180.0F ? 360.0F - a : a;
    return b > 90.0F ? 180.0F - b : b;
}

void SketchPipingNodeRotator::SetPivot(const Vector3& center, const Vector3& offset, const Vector3& reference,
                                       std::optional<Vector3> neighbourDirection) {
    // The plane's centre only starts at the pivot; HandleSpecialPositioning moves it to the axis
    // point later. The offset keeps its length because InitPlane sizes the plane by it, while the
    // reference serves only as a direction.
    _hasPivot = true;
    _pivot = center;
    _planeCenter = center;
    _offset = offset;
    _nullVector = reference.normalized();
    _neighbourDirection = neighbourDirection;
}

void SketchPipingNodeRotator::FixHandleColor(const AxisAngle& axisAngle, const Vector3& neighbourDirection) {
    const bool alongNeighbour = math::Math3D::AreCollinear(neighbourDirection, axisAngle.Axis, 0.0001F);
    InitialiseHandleLook(alongNeighbour ? Vector3::right : Vector3::up);
}

void SketchPipingNodeRotator::HandleSpecialPositioning(Bounds& bounds, const Vector3& direction,
                                                       const AxisAngle& axisAngle) {
    if (!_hasPivot) {
        SketchItemRotator::HandleSpecialPositioning(bounds, direction, axisAngle);
        return;
    }
    // A pivot joining two pipes offers two turns; their handles tell them apart by their look.
    if (_neighbourDirection) {
        FixHandleColor(axisAngle, *_neighbourDirection);
    }
    // Projecting drops the part of the direction along the axis, so the turn below is measured
    // purely about that axis.
    const Vector3 axis = axisAngle.Axis.normalized();
    const Vector3 to = Vector3::ProjectOnPlane(direction, axis);
    // The handle's y axis along the rotation axis, its x axis towards the pipe.
    const Quaternion upright = Quaternion::FromToRotation(Vector3::up, axis);
    const float turn = Vector3::SignedAngle(upright * Vector3::right, to, axis);
    // The right factor applies first: y is stood on the axis, then the turn about that axis leaves
    // y in place. With the axis up and the pipe forward, upright changes nothing and the turn is
    // the quarter from right to forward.
    transform().setRotation(Quaternion::AngleAxis(turn, axis) * upright);
    _planeCenter = axisAngle.Point;
    _rotationPlane = math::types::ScenePlane(_direction.normalized(), _planeCenter);
    if (_plane != nullptr) {
        _plane->transform().setPosition(_planeCenter);
    }
}

void SketchPipingNodeRotator::InitializeRotationPlane() {
    if (!_hasPivot) {
        SketchItemRotator::InitializeRotationPlane();
        return;
    }
    _rotationPlane = math::types::ScenePlane(_direction.normalized(), _planeCenter);
    InitPlane();
}

void SketchPipingNodeRotator::InitPlane() {
    // A fitting, or a handle without a plane object, has nothing to lay out; the mathematical
    // plane set by the caller holds regardless.
    if (PipeSection() == nullptr || _plane == nullptr) {
        return;
    }
    // Three times the larger of the handle's distance and the pipe's length, lined up with the zero.
    const float m = 3.0F * std::max((transform().position() - _planeCenter).magnitude(), _offset.magnitude());
    _plane->transform().setPosition(_planeCenter);
    _plane->transform().setRotation(Quaternion::FromToRotation(Vector3::up, _direction.normalized()));
    // Y is the plane's normal, so only x and z grow. A handle 0.5 from the centre and a pipe of
    // length 2 give a scale of 6.
    _plane->transform().setLocalScale({m, 1.0F, m});
}

void SketchPipingNodeRotator::InitSnappingInfo() {
    SketchItemRotator::InitSnappingInfo();
    // Done after the base call so that this start angle is the one that stands. It is signed about
    // the plane's normal, from the zero line to the pipe, and ShownSectionAngle relies on it being
    // added to the drag's angle.
    if (_hasPivot) {
        const Vector3 normal = _rotationPlane.normal();
        _startAngle = Vector3::SignedAngle(_nullVector, Vector3::ProjectOnPlane(_offset, normal), normal);
    }
}

void SketchPipingNodeRotator::OnBeginDragInternal(const PointerDragEvent& event) {
    SketchItemRotator::OnBeginDragInternal(event);
    // Tested after the base call, so a press that leaves no drag running shows neither plane nor
    // angle.
    if (_hasPivot && _isDragging) {
        _snappingMode = Environment()->ControlHeld();
        ShowPlane(!_snappingMode);
        // After the rotator's start, so that the pipe's angle shows from the first moment of the drag.
        AddAnglePropertyToSection();
    }
}

void SketchPipingNodeRotator::OnDragInternal(const PointerDragEvent& event) {
    // The base step runs first, so the angle shown is taken from the state that step leaves.
    SketchItemRotator::OnDragInternal(event);
    if (_hasPivot && _isDragging) {
        UpdateItemRotateProperty();
    }
}

items::SketchItem* SketchPipingNodeRotator::PipeSection() const {
    return Target() != nullptr && Target()->TurnsAPipe() ? Item() : nullptr;
}

routing::RoutingPreviewSection* SketchPipingNodeRotator::PreviewSection() const {
    // A pipe section implies a target, so the target needs no null test of its own here.
    return PipeSection() != nullptr ? Target()->PreviewSection() : nullptr;
}

void SketchPipingNodeRotator::AddAnglePropertyToSection() {
    if (PipeSection() != nullptr) {
        UpdateItemRotateProperty();
    }
}

void SketchPipingNodeRotator::UpdateItemRotateProperty() {
    if (Target() != nullptr && PipeSection() != nullptr) {
        // An empty value hides the number while snapping without ending the display;
        // EndRotationAngle is kept for the drop and the cancel. A drag angle of 50 from a start of
        // 60 makes 110 and shows 70.
        Target()->ShowRotationAngle(
            _snappingMode ? std::nullopt
                          : std::optional<float>(ShownSectionAngle(_previousAngle, _startAngle)));
    }
}

void SketchPipingNodeRotator::RemoveAngleProperty() {
    if (Target() != nullptr && PipeSection() != nullptr) {
        Target()->EndRotationAngle();
    }
}

void SketchPipingNodeRotator::UpdateProjectionLine() {
    // Outside a drag, or without a preview, the line keeps its last points.
    const routing::RoutingPreviewSection* preview = _isDragging ? PreviewSection() : nullptr;
    if (preview == nullptr) {
        return;
    }
    // The moving end: the preview's node away from the pivot.
    for (const routing::RoutingNode* node : {preview->FromNode(), preview->ToNode()}) {
        // The tolerance absorbs rounding in the pivot node's position. If both nodes lie on the
        // centre, the line stays as it was.
        if (node != nullptr && !routing::ApproximatelyEqual(node->Position(), _planeCenter, 0.0001F)) {
            const Vector3 end = node->Position();
            ProjectionLine = {_planeCenter, _rotationPlane.ClosestPointOnPlane(end), end};
            return;
        }
    }
}

void SketchPipingNodeRotator::ShowPlane(bool shown) {
    if (_plane != nullptr && !_plane->isDestroyed()) {
        _plane->SetActive(shown);
    }
}

void SketchPipingNodeRotator::Update() {
    SketchItemRotator::Update();
    if (!_hasPivot) {
        return;
    }
    if (!_isDragging) {
        ShowPlane(false);
        return;
    }
    // Ctrl is read every frame because it can change while the pointer rests and no drag step
    // arrives.
    const bool snapping = Environment()->ControlHeld();
    ShowPlane(!snapping);
    // Only a change of mode refreshes the angle here; the steps of the drag refresh it in
    // OnDragInternal.
    if (snapping != _snappingMode) {
        _snappingMode = snapping;
        UpdateItemRotateProperty();
    }
    UpdateProjectionLine();
}

bool SketchPipingNodeRotator::DecideSnapping() const {
    if (!_hasPivot) {
        return SketchItemRotator::DecideSnapping();
    }
    return _snappingMode && Environment() != nullptr && Environment()->CursorVisible();
}

bool SketchPipingNodeRotator::CanSnapping(const items::SketchItem* hoveringItem) const {
    if (!_hasPivot || !_snappingMode) {
        return false;
    }
    // Empty space is accepted, and this test must stay ahead of the calls on the item below.
    if (hoveringItem == nullptr) {
        return true;
    }
    if (hoveringItem == Item()) {
        return false;
    }
    // Never onto a part of the turn's own preview.
    return !hoveringItem->RoutingElement() || !hoveringItem->IsPreviewItem();
}

void SketchPipingNodeRotator::OnEndDragInternal(const PointerDragEvent& event) {
    // Done before the base ends the drag, so the angle is removed from the same target that showed
    // it. No pivot test is needed: without a pipe or a plane both calls do nothing.
    RemoveAngleProperty();
    ShowPlane(false);
    SketchItemRotator::OnEndDragInternal(event);
}

void SketchPipingNodeRotator::CancelDragging() {
    RemoveAngleProperty();
    ShowPlane(false);
    SketchItemRotator::CancelDragging();
}

}  // namespace qzr::sketches::modifiers
