/*
 * Carries out moves, turns and size changes on an item's transform and, for solids, on the render
 * object below it. StartTransformation records the starting placement; moves and sizings are
 * computed from that record, so it has to run first, while turns add to the current rotation. A
 * sizing step snaps if asked, sets the item's rotation to identity, applies the new size in the
 * item's frame and restores the rotation. The information record is passed by reference, and
 * snapping rewrites its Delta for the calculations that follow. Cancelling puts the recorded
 * placement back.
 */
#include "sketches/modifiers/SketchModifierTarget.h"

#include <algorithm>
#include <cmath>
#include <utility>

#include "base/Errors.h"
#include "engine/scene/Transform.h"
#include "sketches/items/RenderInformation.h"
#include "sketches/items/SketchItem.h"
#include "sketches/items/SketchPlatform.h"
#include "sketches/items/SketchShapeItems.h"
#include "sketches/modifiers/IModifierEnvironment.h"

namespace qzr::sketches::modifiers {

namespace {

constexpr float kZero = 0.0001F;

bool IsZero(float value) {
    return std::fabs(value) < kZero;
}

// Exchanges y and z. Applying it twice gives the original vector, which is how positions stored by
// StartLocalTransformation are read back.
Vector3 Swapped(const Vector3& v) {
    return {v.x, v.z, v.y};
}

Vector3 Abs(const Vector3& v) {
    return {std::fabs(v.x), std::fabs(v.y), std::fabs(v.z)};
}

// Component-wise a / b; an axis without size keeps its scale.
Vector3 Ratio(const Vector3& a, const Vector3& b) {
    const auto one = [](float x, float y) { return IsZero(y) ? 1.0F : x / y; };
    return {one(a.x, b.x), one(a.y, b.y), one(a.z, b.z)};
}

}  // namespace

// The hooks hold a reference to the render information and the shape a pointer to its transform,
// so the render information must outlive the shape.
ModifiableShape ShapeOf(items::RenderInformation& render) {
    ModifiableShape shape;
    shape.Transform = &render.transform();
    shape.StartTransformation = [&render] { render.StartTransformation(); };
    shape.CancelTransformation = [&render] { render.CancelTransformation(); };
    shape.SetShapeFromSketchItem = [&render] { render.SetShapeFromSketchItem(); };
    return shape;
}

// ---- the base ----

void SketchModifierTarget::SetRotation(const Vector3& rotation) {
    _itemTransform->setLocalEulerAngles(rotation);
}

// Records the baseline that steps and cancelling work from. Position and rotation are the world's,
// the scale is local. Calling it in the middle of a drag would make the next Delta, still measured
// from the drag's start, count twice.
void SketchModifierTarget::StartItemTransform() {
    ItemStartPosition = _itemTransform->position();
    _itemStartingScale = _itemTransform->localScale();
    _itemStartingRotation = _itemTransform->rotation();
}

void SketchModifierTarget::StartLocalTransformation(LocalItemInformation& local,
                                                    const ModifiableShape& shape) {
    // Position and angles are kept with y and z exchanged, the scale is not; a reader of the
    // position has to swap it back.
    local.LocalStartingPosition = Swapped(shape.Transform->localPosition());
    local.LocalStartingScale = shape.Transform->localScale();
    local.LocalStartingRotation = Swapped(shape.Transform->localEulerAngles());
    if (shape.StartTransformation) {
        shape.StartTransformation();
    }
}

Vector3 SketchModifierTarget::PreventZeroScale(const Vector3& newScale, ScaleInformation& info) {
    Vector3 s = newScale;
    for (int axis = 0; axis < 3; ++axis) {
        float& component = axis == 0 ? s.x : (axis == 1 ? s.y : s.z);
        // Tests the size without its sign: -2 passes unchanged, while 0.00005 and -0.00005 both
        // become +0.001. A tiny negative value is therefore not treated as mirrored by
        // PreventNegativeScale, which runs afterwards.
        if (IsZero(component)) {
            component = 0.001F;
            (axis == 0 ? info.Delta.x : (axis == 1 ? info.Delta.y : info.Delta.z)) += 0.001F;
        }
    }
    return s;
}

Vector3 SketchModifierTarget::PreventNegativeScale(const Vector3& newScale, ScaleInformation& /*info*/) {
    // Set anew at each call. ScalingOffset reads the x flag later in the same step, after the sign
    // itself has been lost from the scale.
    _negativeX = newScale.x < 0.0F;
    _negativeY = newScale.y < 0.0F;
    return Abs(newScale);
}

void SketchModifierTarget::ScalingOffset(engine::Transform& render, ScaleInformation& info,
                                         const LocalItemInformation& local) {
    // With an item scale of 1, a right handle pulled by 2 moves the item by +1 and the render
    // object by -1 inside it, so the render object stays where it was in the world. A left handle
    // pulled by -2 moves both by -1, so the render object travels the full 2. Other handle
    // directions leave the render object at its starting local position.
    const Vector3 half = info.Delta * 0.5F;
    _itemTransform->setPosition(ItemStartPosition + _itemStartingRotation * half);
    Vector3 offset = Vector3::zero;
    const Vector3 size = info.OriginalBounds.size();
    if (info.HandleDirection == Vector3::right) {
        offset = Vector3::Scale(info.HandleDirection, half);
        if (_negativeX) {
            // The pull went past the opposite side. With size 3 and Delta.x -5 the half is -2.5,
            // so the offset becomes 2.5 - 3 = -0.5 and the render object is placed 0.5 above its
            // start on x. The item moves by -2.5, which leaves the render object 2 below its start
            // in the world, matching the mirrored size of 2.
            offset = offset * -1.0F - Vector3::Scale(size, info.HandleDirection);
        }
    } else if (info.HandleDirection == Vector3::left) {
        offset = Vector3::Scale(info.HandleDirection, half);
        if (_negativeX) {
            // The same for the left handle: size 3 and Delta.x +5 give 2.5 - 3 = -0.5 again, and
            // together with the item's move of 2.5 the render object ends 3 further along x, at
            // the former far side.
            offset = offset * -1.0F + Vector3::Scale(size, info.HandleDirection);
        }
    }
    render.setLocalPosition(Swapped(local.LocalStartingPosition) - offset);
}

Vector3 SketchModifierTarget::CursorSnapPosition() const {
    return _environment != nullptr ? _environment->SnapPosition() : Vector3::zero;
}

Vector3 SketchModifierTarget::CursorSnapNormal() const {
    return _environment != nullptr ? _environment->SnapNormal() : Vector3::up;
}

void SketchModifierTarget::RequestScreenUpdate() const {
    if (_environment != nullptr) {
        _environment->RequestResponsiveUpdate();
    }
}

// Delta must already hold the drag, because it gives the direction to project onto. With a right
// handle, extents.x 1, a drag along x from the origin and a snap point at (5, 3, 0), the
// projection is (5, 0, 0) and the result (4, 0, 0), which puts the right side at 5.
Vector3 SketchModifierTarget::SnapMovementFrom(const Vector3& from, GeneralModifierInformation& info) const {
    const Vector3 toSide = Vector3::Scale(info.HandleDirection, info.SketchItemBounds().extents);
    const Vector3 v = Vector3::Project(CursorSnapPosition() - from, info.Delta) - toSide;
    info.Delta = v;
    // The record keeps the whole snapped vector; the caller gets only the part on the handle's
    // axis. Abs stops a negative handle direction from turning the sign round.
    return Vector3::Scale(v, Abs(info.HandleDirection));
}

// Finds the point on the handle's line nearest the snap point, then measures how far the handle's
// side must go to reach it. For an unturned item at the origin with extents.x 1, a right handle
// and a snap point at (4, 2, 0), that point is (4, 0, 0) and the change (3, 0, 0). It needs the
// item's real rotation, so callers run it before setting the rotation to identity.
Vector3 SketchModifierTarget::SnapScaleThrough(const Vector3& through, ScaleInformation& info) const {
    const Vector3 look = info.HandleLookDirection.normalized();
    const Vector3 p = through + Vector3::Project(CursorSnapPosition() - through, look);
    const Vector3 v = Quaternion::Inverse(_itemTransform->rotation()) * (p - ItemStartPosition) -
                      Vector3::Scale(info.OriginalBounds.extents, info.HandleDirection.normalized());
    info.Delta = v;
    return v;
}

// Moves one corner of a copy of the starting bounds and scales by the ratio of the sizes. Size 2,
// scale 2 and a pull of 1 give 3 / 2 * 2 = 3. In the reversed case a Delta of -1 lowers the
// minimum and gives the same 3. A pull past the opposite side yields a negative scale, which
// callers handle.
Vector3 SketchModifierTarget::GrownScale(const Vector3& startScale, const ScaleInformation& info) {
    Bounds grown = info.OriginalBounds;
    if (info.ReverseDirection) {
        grown.SetMin(grown.min() + info.Delta);
    } else {
        grown.SetMax(grown.max() + info.Delta);
    }
    return Vector3::Scale(startScale, Ratio(grown.size(), info.OriginalBounds.size()));
}

void SketchModifierTarget::RotateAboutWorldAxis(const Vector3& center, const Vector3& delta) {
    const float angle = !IsZero(delta.z) ? delta.z : (!IsZero(delta.y) ? delta.y : delta.x);
    if (IsZero(angle)) {
        return;
    }
    // The axis carries the sign of delta as well. For (0, -30, 0) the normalized axis points down;
    // it is turned up again so that the angle of -30 keeps its sense. Without this the two minus
    // signs would cancel and the item would turn by +30.
    Vector3 axis = delta.normalized();
    if (angle < 0.0F) {
        axis = axis * -1.0F;
    }
    _itemTransform->RotateAround(center, axis, angle);
}

// ---- boxes ----

GenericModificationBehaviour::GenericModificationBehaviour(ModifiableShape shape,
                                                           engine::Transform& itemTransform,
                                                           IModifierEnvironment* environment)
    : SketchModifierTarget(itemTransform, environment), _shape(std::move(shape)) {
    // Only the transform is required; the hooks may be empty and are tested before they are
    // called.
    if (_shape.Transform == nullptr) {
        throw base::ArgumentNullError("A generic modification needs the render object of its shape.");
    }
}

void GenericModificationBehaviour::StartTransformation() {
    StartItemTransform();
    // Emptied first so that no value from an earlier drag remains.
    _localInformation = {};
    StartLocalTransformation(_localInformation, _shape);
}

void GenericModificationBehaviour::Move(MovementInformation& info) {
    MoveDelta(info.Snap ? ProcessMovementSnapping(info) : info.Delta);
}

Vector3 GenericModificationBehaviour::ProcessMovementSnapping(GeneralModifierInformation& info) {
    return SnapMovementFrom(info.OriginalBounds.center, info);
}

void GenericModificationBehaviour::MoveDelta(const Vector3& delta) {
    ItemTransform().setPosition(delta + ItemStartPosition);
}

void GenericModificationBehaviour::RotateDelta(const Vector3& delta) {
    // Adds to the current rotation, unlike MoveDelta, which starts again from ItemStartPosition.
    // Repeated calls accumulate, so delta has to be the turn since the last call.
    ItemTransform().Rotate(delta, engine::Space::Self);
}

void GenericModificationBehaviour::FinishRotate(GeneralModifierInformation& /*info*/) {
    if (_shape.SetShapeFromSketchItem) {
        _shape.SetShapeFromSketchItem();
    }
}

void GenericModificationBehaviour::Scale(ScaleInformation& info) {
    // Has to come before the rotation is set to identity, because snapping converts its result
    // with the item's rotation.
    if (info.Snap) {
        ProcessScaleSnapping(info);
    }
    const Quaternion rotation = ItemTransform().rotation();
    ItemTransform().setRotation(Quaternion::identity);
    // This also sets the negative flags, so it must run before ScaleDelta, whose ScalingOffset
    // depends on them.
    _localInformation.LocalNewScale = CalculateNewScale(info);
    ScaleDelta(_localInformation.LocalNewScale, info);
    ItemTransform().setRotation(rotation);
}

Vector3 GenericModificationBehaviour::ProcessScaleSnapping(ScaleInformation& info) {
    return SnapScaleThrough(info.OriginalBounds.center, info);
}

Vector3 GenericModificationBehaviour::CalculateNewScale(ScaleInformation& info) {
    return PreventZeroAndNegativeScale(GrownScale(_localInformation.LocalStartingScale, info), info);
}

void GenericModificationBehaviour::ScaleDelta(const Vector3& newScale, ScaleInformation& info) {
    Render().setLocalScale(newScale);
    ScalingOffset(Render(), info, _localInformation);
}

void GenericModificationBehaviour::FinishScale(ScaleInformation& /*info*/) {
    if (_shape.SetShapeFromSketchItem) {
        _shape.SetShapeFromSketchItem();
    }
}

void GenericModificationBehaviour::CancelDragging(GeneralModifierInformation& /*info*/) {
    ItemTransform().setPosition(ItemStartPosition);
    ItemTransform().setRotation(_itemStartingRotation);
    ItemTransform().setLocalScale(_itemStartingScale);
    if (_shape.CancelTransformation) {
        _shape.CancelTransformation();
    }
    // The render object is written after the shape's own cancel hook, so the recorded scale and
    // position are what remains.
    Render().setLocalScale(_localInformation.LocalStartingScale);
    Render().setLocalPosition(Swapped(_localInformation.LocalStartingPosition));
}

void GenericModificationBehaviour::MoveRotatedOffset(ScaleInformation& info) {
    const Vector3 d = Vector3::Scale(info.Delta, info.HandleDirection);
    // The look direction is in world space, so the move comes out right although the item's
    // rotation is identity during a sizing step. A right handle pulled outwards by 2 moves the
    // centre by 1 along it; pushed inwards by 2, by 1 against it.
    const float sign = PullSign(info.Delta, info);
    // Half the pull along the handle's own axis: a cylinder's diameter change also sits in the third axis,
    // which must not move the centre a second time.
    ItemTransform().setPosition(ItemStartPosition + info.HandleLookDirection * (sign * 0.5F * d.magnitude()));
}

float SketchModifierTarget::PullSign(const Vector3& change, const ScaleInformation& info) {
    // Multiplying by a negative handle direction turns the pull round, and ReverseDirection makes
    // up for it. A left handle pulled by (-2, 0, 0) gives d (2, 0, 0), which differs from the
    // handle, so -1 and then +1: it grows. Pushed by (2, 0, 0) it ends at -1 and shrinks.
    const Vector3 d = Vector3::Scale(change, info.HandleDirection);
    float sign = info.HandleDirection != d.normalized() ? -1.0F : 1.0F;
    return info.ReverseDirection ? -sign : sign;
}

// The render information is kept by pointer as well as through the shape's hooks; it is not owned
// here and must outlive this object.
SteelModificationBehaviour::SteelModificationBehaviour(items::SteelHebRenderInformation& info,
                                                       engine::Transform& itemTransform,
                                                       items::SketchItemType type,
                                                       IModifierEnvironment* environment)
    : GenericModificationBehaviour(ShapeOf(info), itemTransform, environment), _info(&info), _itemType(type) {}

void SteelModificationBehaviour::ChangeVertices(items::SteelProfiles profile) {
    _info->SetProfile(profile);
    _info->ChangeBaseVertices(_steelType.GetVerticesByProfile(profile));
}

Vector3 SteelModificationBehaviour::CalculateNewScale(ScaleInformation& info) {
    // The drag in the member's own frame: the solid's forward axis taken to the world's.
    const Vector3 forward = Render().rotation() * Vector3::forward;
    // The item's rotation is identity at this point, so the solid's world rotation holds only its
    // turn inside the item, the same frame Delta is in.
    const Vector3 v = Quaternion::FromToRotation(forward, Vector3::forward) * info.Delta;
    Vector3 a = Abs(v);
    if (_itemType == items::SketchItemType::Column) {
        // The length lies on the scale's x, so the vertical part goes there and the zeros leave
        // the cross-section alone. A length of 3 with a.y 0.5 becomes 3.5 when pulled and 2.5 when
        // pushed.
        a = {a.y, 0, 0};
    } else if (_itemType == items::SketchItemType::Brace) {
        a = {a.x, 0, 0};
    }
    const Vector3 s = _localInformation.LocalStartingScale + a * PullSign(info.Delta, info);
    return PreventNegativeScale(PreventZeroScale(s, info), info);
}

void SteelModificationBehaviour::ScaleDelta(const Vector3& newScale, ScaleInformation& info) {
    Render().setLocalScale(newScale);
    if (_itemType == items::SketchItemType::Column) {
        // Setting the solid back by half its length keeps it centred on the item: a length of 3.5
        // puts it at y -1.75.
        Render().setLocalPosition({0, -newScale.x / 2, 0});
        // Reduced to the lengthwise part before MoveRotatedOffset reads it, so a sideways drag
        // cannot move the member.
        info.Delta = {0, info.Delta.y, 0};
    } else if (_itemType == items::SketchItemType::Brace) {
        Render().setLocalPosition({-newScale.x / 2, 0, 0});
        info.Delta = {info.Delta.x, 0, 0};
    }
    MoveRotatedOffset(info);
}

Vector3 VerticalEquipmentModificationBehaviour::CalculateNewScale(ScaleInformation& info) {
    // The x pull feeds both y and z, which keeps the section round. An up handle pulled by (0, 2,
    // 0) turns (3, 1, 1) into (5, 1, 1).
    const Vector3 a{std::fabs(info.Delta.y), std::fabs(info.Delta.x), std::fabs(info.Delta.x)};
    const Vector3 s = _localInformation.LocalStartingScale + a * PullSign(info.Delta, info);
    return PreventNegativeScale(PreventZeroScale(s, info), info);
}

void VerticalEquipmentModificationBehaviour::ScaleDelta(const Vector3& newScale, ScaleInformation& info) {
    Render().setLocalScale(newScale);
    Render().setLocalPosition({0, -newScale.x / 2, 0});
    // With only y left, a side handle's product with Delta is zero in MoveRotatedOffset, so a
    // diameter change leaves the centre in place.
    info.Delta = {0, info.Delta.y, 0};
    MoveRotatedOffset(info);
}

void CylinderModificationBehaviour::Scale(ScaleInformation& info) {
    if (info.Snap) {
        ProcessScaleSnapping(info);
    }
    const Quaternion rotation = ItemTransform().rotation();
    ItemTransform().setRotation(Quaternion::identity);
    // The y pull is copied to z so both diameters change alike; the z pull that came in is
    // dropped.
    info.Delta = {info.Delta.x, info.Delta.y, info.Delta.y};
    _localInformation.LocalNewScale = CalculateNewScale(info);
    ScaleDelta(_localInformation.LocalNewScale, info);
    // Must follow ScaleDelta: that call also sets the item's position, and this one replaces it.
    // For an up handle with y and z both 2, the earlier position is off by 1 on each axis, the
    // final one by 1 along the handle only.
    MoveRotatedOffset(info);
    ItemTransform().setRotation(rotation);
}

void SphereModificationBehaviour::ScaleDelta(const Vector3& newScale, ScaleInformation& /*info*/) {
    // Leaves out the base's ScalingOffset, so the centre stays. Only y counts: (2, 3, 2) becomes 3
    // on all axes, and a drag along x alone changes nothing.
    Render().setLocalScale({newScale.y, newScale.y, newScale.y});
}

// ---- parametric symbols ----

void CompositeModificationBehaviour::Move(MovementInformation& info) {
    MoveDelta(info.Snap ? ProcessMovementSnapping(info) : info.Delta);
}

Vector3 CompositeModificationBehaviour::ProcessMovementSnapping(GeneralModifierInformation& info) {
    return SnapMovementFrom(info.OriginalBounds.center, info);
}

void CompositeModificationBehaviour::MoveDelta(const Vector3& delta) {
    ItemTransform().setPosition(ItemStartPosition + delta);
    // The item's transform is all that changes here, so the step asks for a redraw itself instead
    // of going through a shape.
    RequestScreenUpdate();
}

void CompositeModificationBehaviour::RotateDelta(const Vector3& delta) {
    ItemTransform().Rotate(delta, engine::Space::Self);
    RequestScreenUpdate();
}

void CompositeModificationBehaviour::CancelDragging(GeneralModifierInformation& /*info*/) {
    ItemTransform().setPosition(ItemStartPosition);
    ItemTransform().setRotation(_itemStartingRotation);
    ItemTransform().setLocalScale(_itemStartingScale);
}

// ---- imported meshes ----

void CustomObjModificationBehaviour::Move(MovementInformation& info) {
    MoveDelta(info.Snap ? ProcessMovementSnapping(info) : info.Delta);
}

Vector3 CustomObjModificationBehaviour::ProcessMovementSnapping(GeneralModifierInformation& info) {
    // Measured from the item's starting position, not from the centre of its bounds as for boxes.
    return SnapMovementFrom(ItemStartPosition, info);
}

void CustomObjModificationBehaviour::MoveDelta(const Vector3& delta) {
    ItemTransform().setPosition(ItemStartPosition + delta);
    RequestScreenUpdate();
}

void CustomObjModificationBehaviour::Rotate(RotationInformation& info) {
    RotateDelta(info.Delta);
    RequestScreenUpdate();
}

void CustomObjModificationBehaviour::RotateDelta(const Vector3& delta) {
    // The pivot is the item's own position, so the mesh turns without being displaced. The turn
    // adds to the current rotation.
    RotateAboutWorldAxis(ItemTransform().position(), delta);
    RequestScreenUpdate();
}

void CustomObjModificationBehaviour::Scale(ScaleInformation& info) {
    if (info.Snap) {
        ProcessScaleSnapping(info);
    }
    const Quaternion rotation = ItemTransform().rotation();
    ItemTransform().setRotation(Quaternion::identity);
    ScaleDelta(CalculateNewScale(info), info);
    ItemTransform().setRotation(rotation);
    // Has to follow the restored rotation, because the offset turns Delta with the item's current
    // one. While that is identity, a turned mesh would move along the world's axes instead of its
    // own.
    ObjScalingOffset(info);
}

Vector3 CustomObjModificationBehaviour::ProcessScaleSnapping(ScaleInformation& info) {
    return SnapScaleThrough(ItemStartPosition, info);
}

Vector3 CustomObjModificationBehaviour::CalculateNewScale(ScaleInformation& info) {
    // The sign is kept, unlike for boxes: size 3, scale 1 and a pull of -5 give about -0.67, a
    // mirrored mesh.
    return PreventZeroScale(GrownScale(_itemStartingScale, info), info);
}

void CustomObjModificationBehaviour::ScaleDelta(const Vector3& newScale, ScaleInformation& /*info*/) {
    ItemTransform().setLocalScale(newScale);
    RequestScreenUpdate();
}

void CustomObjModificationBehaviour::ObjScalingOffset(const ScaleInformation& info) {
    // Half the pull goes to the position, the rest shows as growth on the handle's side: a pull of
    // 2 moves the item by 1.
    ItemTransform().setPosition(ItemStartPosition + (ItemTransform().rotation() * info.Delta) * 0.5F);
}

void CustomObjModificationBehaviour::CancelDragging(GeneralModifierInformation& /*info*/) {
    ItemTransform().setPosition(ItemStartPosition);
    ItemTransform().setRotation(_itemStartingRotation);
    ItemTransform().setLocalScale(_itemStartingScale);
}

// ---- containers ----

void SketchContainerModificationBehaviour::StartTransformation() {
    // Taken once, so turning and snapping use one fixed centre for the whole drag, even when the
    // bounds change as the container turns.
    _containerCenter = _container->ItemBounds().center;
    StartItemTransform();
}

void SketchContainerModificationBehaviour::Move(MovementInformation& info) {
    MoveDelta(info.Snap ? ProcessMovementSnapping(info) : info.Delta);
}

Vector3 SketchContainerModificationBehaviour::ProcessMovementSnapping(GeneralModifierInformation& info) {
    return SnapMovementFrom(_containerCenter, info);
}

void SketchContainerModificationBehaviour::MoveDelta(const Vector3& delta) {
    ItemTransform().setPosition(ItemStartPosition + delta);
}

void SketchContainerModificationBehaviour::RotateDelta(const Vector3& delta) {
    RotateAboutWorldAxis(_containerCenter, delta);
}

Vector3 SketchContainerModificationBehaviour::ProcessScaleSnapping(ScaleInformation& /*info*/) {
    // The empty Scale of this class does not reach this; a derived container that sizes itself has
    // to override it, as the platform does.
    throw base::NotImplementedError("Containers do not scale.");
}

void SketchContainerModificationBehaviour::CancelDragging(GeneralModifierInformation& /*info*/) {
    // The scale is left out because no step here changes it.
    ItemTransform().setPosition(ItemStartPosition);
    ItemTransform().setRotation(_itemStartingRotation);
}

}  // namespace qzr::sketches::modifiers

namespace qzr::sketches::modifiers {

// ---- platforms ----

PlatformModificationBehaviour::PlatformModificationBehaviour(engine::Transform& itemTransform,
                                                             items::SketchPlatform& platform,
                                                             IModifierEnvironment* environment)
    : SketchContainerModificationBehaviour(itemTransform, platform, environment) {}

items::SketchPlatform& PlatformModificationBehaviour::Platform() const {
    // Valid without a check because the constructor accepts only a SketchPlatform as the
    // container.
    return static_cast<items::SketchPlatform&>(Container());
}

int PlatformModificationBehaviour::Columns() const {
    return Platform().Columns();
}

int PlatformModificationBehaviour::Rows() const {
    return Platform().Rows();
}

void PlatformModificationBehaviour::SetChildren(std::vector<items::SketchSteel*> columns,
                                                std::vector<items::SketchSlab*> slabs) {
    // The lists hold plain pointers that this object does not own. They are fetched again from the
    // platform before use, since a list from an earlier drag may no longer match it.
    _containedColumns = std::move(columns);
    _containedSlabs = std::move(slabs);
}

void PlatformModificationBehaviour::RealignColumnsRows(std::vector<items::SketchSteel*> columns,
                                                       std::vector<items::SketchSlab*> slabs) {
    SetChildren(std::move(columns), std::move(slabs));
    Platform().RealignColumnsRows();
}

void PlatformModificationBehaviour::StartTransformation() {
    SketchContainerModificationBehaviour::StartTransformation();
    items::SketchPlatform& platform = Platform();
    SetChildren(platform.ContainedColumns(), platform.ContainedSlabs());
    // A platform may have no columns, and front() on an empty list is undefined.
    _startingColBounds = _containedColumns.empty() ? Bounds() : _containedColumns.front()->ItemBounds();
    // The grid's own lengths: the bounds of a slab of a turned platform are those of its turned box.
    _startingColLength = platform.ColLength();
    _startingRowLength = platform.RowLength();
    _startingColumnLength = platform.ColumnLength();
}

Vector3 PlatformModificationBehaviour::ProcessScaleSnapping(ScaleInformation& info) {
    return SnapScaleThrough(ItemStartPosition, info);
}

void PlatformModificationBehaviour::Scale(ScaleInformation& info) {
    if (info.Snap) {
        ProcessScaleSnapping(info);
    }
    // The rotation is set back from the value recorded at the start, so a sizing step ends with
    // the starting rotation.
    ItemTransform().setRotation(Quaternion::identity);
    ScaleDelta(info.Delta, info);
    ItemTransform().setRotation(_itemStartingRotation);
    RequestScreenUpdate();
}

void PlatformModificationBehaviour::ScaleDelta(const Vector3& change, ScaleInformation& info) {
    items::SketchPlatform& platform = Platform();
    const float sign = PullSign(change, info);
    if (info.HandleDirection == Vector3::up) {
        // The columns take the whole pull; the platform rises by half of it below, so its bottom stays and
        // the slabs, re-laid on the columns' tops, follow the handle.
        const float length = std::max(_startingColumnLength + std::fabs(change.y) * sign, 0.001F);
        platform.setColumnLength(length);
        // Uses the length after the lower limit, not the raw pull. From 3, a pull of 1 gives 4 and
        // a rise of 0.5; a push of 5 stops at 0.001 and lowers the platform by about 1.5 rather
        // than 2.5.
        ItemTransform().setPosition(ItemStartPosition +
                                    info.HandleLookDirection * (0.5F * (length - _startingColumnLength)));
        return;
    }
    // The x part changes the column spacing's length and the z part the row's, both with one sign,
    // and neither falls below zero. From 6, a pull of 2 gives 8 and moves the centre by 1; a push
    // of 8 stops at 0 and moves it by 3.
    const float colLength = std::max(_startingColLength + std::fabs(change.x) * sign, 0.0F);
    const float rowLength = std::max(_startingRowLength + std::fabs(change.z) * sign, 0.0F);
    platform.setGridLengths(colLength, rowLength);
    // The grid grew about its middle: half the growth along the handle keeps the opposite side in place.
    const float grown = (colLength - _startingColLength) + (rowLength - _startingRowLength);
    ItemTransform().setPosition(ItemStartPosition + info.HandleLookDirection * (0.5F * grown));
}

void PlatformModificationBehaviour::FinishScale(ScaleInformation& /*info*/) {
    FinishModification();
}

void PlatformModificationBehaviour::RotateDelta(const Vector3& delta) {
    // Replaces the container's turn about a world axis with one about the platform's own axes,
    // added to the current rotation.
    ItemTransform().Rotate(delta, engine::Space::Self);
    RequestScreenUpdate();
}

void PlatformModificationBehaviour::FinishRotate(GeneralModifierInformation& /*info*/) {
    FinishModification();
}

void PlatformModificationBehaviour::CancelDragging(GeneralModifierInformation& info) {
    SketchContainerModificationBehaviour::CancelDragging(info);
    items::SketchPlatform& platform = Platform();
    // The column length is written only if the drag changed it, while the grid lengths are written
    // back in either case.
    if (std::fabs(platform.ColumnLength() - _startingColumnLength) > 0.0F) {
        platform.setColumnLength(_startingColumnLength);
    }
    platform.setGridLengths(_startingColLength, _startingRowLength);
    RequestScreenUpdate();
}

void PlatformModificationBehaviour::FinishModification() {
    items::SketchPlatform& platform = Platform();
    // Fetched again because the lists date from the start of the drag, before the grid was
    // changed.
    SetChildren(platform.ContainedColumns(), platform.ContainedSlabs());
    // The braces copy the derived pointers into a temporary list of base pointers, which a vector
    // of slabs cannot convert to by itself.
    FinishItemModification({_containedSlabs.begin(), _containedSlabs.end()});
    FinishItemModification({_containedColumns.begin(), _containedColumns.end()});
    // Comes after the members' shapes are rebuilt, so the platform's properties are updated from
    // the finished state.
    platform.UpdateSketchItemProperties();
}

void PlatformModificationBehaviour::FinishItemModification(const std::vector<items::SketchItem*>& items) {
    for (items::SketchItem* item : items) {
        // One item may have several solids below it, and each found one rebuilds its own shape.
        for (auto* solid : item->sceneObject().GetComponentsInChildren<items::RenderInformation>(true)) {
            solid->SetShapeFromSketchItem();
        }
    }
}

void PlatformModificationBehaviour::ChangeSteelProfiles(items::SteelProfiles profile) {
    // Fetching the members here lets a profile change work outside a drag, without
    // StartTransformation having run.
    SetChildren(Platform().ContainedColumns(), Platform().ContainedSlabs());
    for (items::SketchSteel* column : _containedColumns) {
        column->setSteelProfile(profile);
        column->UpdateSketchItemProperties();
    }
}

}  // namespace qzr::sketches::modifiers
