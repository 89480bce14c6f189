/*
 * Turns pointer movement into a slide of the item along the handle's direction. Beginning a drag
 * records the start positions; each later event stores the pointer position and queues a move
 * step, which projects the camera ray onto the axis and hands the result to the target. Ending the
 * drag queues a finishing step, so _isDragging stays set until that step has run. Derived handles
 * reuse this flow by overriding single hooks.
 */
#include "sketches/modifiers/SketchItemPositioner.h"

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

// ---- the positioner ----

void SketchItemPositioner::Initialise(items::SketchItem& item, const Vector3& direction) {
    SketchItemModifier::Initialise(item, direction);
    _direction = direction;
    const bool negative = direction.x < 0.0F || direction.y < 0.0F || direction.z < 0.0F;
    // The first component that is not zero names the axis, and a zero direction falls through to
    // Z. Direction (0, -1, 0) gives the name "SketchItemPositioner- Y".
    const char* axis = direction.x != 0.0F ? "X" : (direction.y != 0.0F ? "Y" : "Z");
    sceneObject().setName(ClassName() + (negative ? "-" : "+") + " " + axis);
    InitialiseHandleObject();
}

void SketchItemPositioner::Start() {
    DirectionLine.Enabled = false;
    PositionLine.Enabled = false;
}

bool SketchItemPositioner::IsReverseDirection() const {
    return _direction.x < 0.0F || _direction.y < 0.0F || _direction.z < 0.0F;
}

std::optional<math::types::Ray> SketchItemPositioner::PointerRay() const {
    return Environment() != nullptr ? Environment()->PointerRay(_pointerPosition) : std::nullopt;
}

float SketchItemPositioner::ScreenDistanceToCurrentPoint() const {
    const Vector3 onScreen = Environment()->WorldToScreenPoint(_currentPosition);
    return (onScreen - Vector3{_pointerPosition.x, _pointerPosition.y, 0.0F}).magnitude();
}

bool SketchItemPositioner::CanSnapping(const items::SketchItem* hoveringItem) const {
    if (!SketchItemModifier::CanSnapping(hoveringItem)) {
        return false;
    }
    // The current point follows the pointer along the axis, so this distance mostly tells how far
    // the pointer has strayed sideways. Close to the axis the drag stays free of snapping.
    return Environment() != nullptr &&
           ScreenDistanceToCurrentPoint() > Environment()->IgnoreSnappingDistancePixels();
}

bool SketchItemPositioner::IsInGestureIgnoreArea() const {
    // The area is wider than the limit in CanSnapping: with a limit of 20 pixels it reaches to 30,
    // so between 20 and 30 both can be true.
    return Environment() != nullptr &&
           ScreenDistanceToCurrentPoint() < Environment()->IgnoreSnappingDistancePixels() * 1.5F;
}

bool SketchItemPositioner::DecideSnapping() const {
    return Environment() != nullptr && Environment()->CursorVisible();
}

bool SketchItemPositioner::InitialiseDragging(const PointerDragEvent& event) {
    _pointerPosition = event.Position;
    // When this is false the later drag, move and finish hooks do nothing for the gesture.
    _isDragging = HasSceneCamera() && event.Button == PointerButton::Left;
    if (!_isDragging) {
        return false;
    }
    _startPosition = transform().position();
    _startScreenPoint = event.Position;
    _itemStartPosition = Item()->transform().position();
    // Makes the delta zero until a first ray has been projected.
    _currentPosition = _startPosition;
    return true;
}

Vector3 SketchItemPositioner::CalculateProjectedDelta() {
    // Without a ray the last point stands. The delta is the total since the start of the drag, not
    // the step since the last event: from x = 1 to x = 4 it is 3, however many events lie between.
    if (const auto ray = PointerRay()) {
        _currentPosition = ScreenToLineProjection(*ray, _startPosition, _direction);
    }
    return _currentPosition - _startPosition;
}

void SketchItemPositioner::DrawPositionLine() {
    _currentPositionNormal = Environment()->SnapPosition();
    const Vector3 axis = RotatedDirection().normalized();
    // The first point is the foot of the perpendicular from the snap position to the axis. With
    // the start at the origin, an x axis and a snap at (3, 2, 0), the line runs from (3, 0, 0) to
    // (3, 2, 0).
    PositionLine.Points[0] = _startPosition + Vector3::Project(_currentPositionNormal - _startPosition, axis);
    PositionLine.Points[1] = _currentPositionNormal;
}

void SketchItemPositioner::HideAllSnapLines() {
    DirectionLine.Enabled = false;
    PositionLine.Enabled = false;
}

void SketchItemPositioner::MakeSnapshot() {
    Environment()->RecordChange(*Item());
}

void SketchItemPositioner::Update() {
    // Runs first because Escape may cancel the drag here; the check below then keeps the lines
    // hidden that the cancel has just switched off.
    SketchItemModifier::Update();
    if (!_isDragging) {
        return;
    }
    DirectionLine.Enabled = ShowDirectionLine;
    PositionLine.Enabled = ShowPositionLine && DecideSnapping();
    const Vector3 axis = RotatedDirection();
    DirectionLine.Points = {_startPosition - axis * 100.0F, _startPosition + axis * 100.0F};
}

void SketchItemPositioner::OnBeginDragInternal(const PointerDragEvent& event) {
    if (InitialiseDragging(event) && HasRenderInformation()) {
        // Built before the target changes anything, so that the record's original bounds are those
        // from before the drag.
        _modInfo = std::make_unique<MovementInformation>(*Item(), Direction());
        Target()->StartTransformation();
    }
}

void SketchItemPositioner::OnDragInternal(const PointerDragEvent& event) {
    if (!_isDragging) {
        return;
    }
    _pointerPosition = event.Position;
    if (HasRenderInformation() && _modInfo) {
        // Several events before the next Run share one step, which works from the newest pointer
        // position. The lifetime token guards the captured this.
        Environment()->Operations().Enqueue(*this, ModifierOperations::Kind::Move, lifetimeToken(),
                                            [this] { MoveStep(); });
    }
    Item()->UpdateSketchItemProperties();
}

void SketchItemPositioner::MoveStep() {
    // Checked again because the drag can be cancelled between queuing and running.
    if (!_isDragging || !_modInfo) {
        return;
    }
    // The cast is unchecked and relies on the begin hook having stored a MovementInformation. A
    // derived handle that stores another record must override the drag and end hooks too.
    auto& info = static_cast<MovementInformation&>(*_modInfo);
    // Has to precede ItemDelta, since it updates _currentPosition. Delta counts from the handle's
    // start and ItemDelta from the item's: handle at 2, item at 0 and pointer at 5 give 3 and 5.
    info.Delta = CalculateProjectedDelta();
    info.Snap = DecideSnapping();
    info.ItemDelta = _currentPosition - _itemStartPosition;
    Target()->Move(info);
    if (info.Snap) {
        DrawPositionLine();
    }
}

void SketchItemPositioner::OnEndDragInternal(const PointerDragEvent& /*event*/) {
    if (_isDragging && HasRenderInformation() && _modInfo) {
        // A kind of its own lets this step queue behind a waiting move step, so the last movement
        // is applied before the finish.
        Environment()->Operations().Enqueue(*this, ModifierOperations::Kind::FinishMove, lifetimeToken(),
                                            [this] { FinishMoveAction(); });
    }
}

void SketchItemPositioner::FinishMoveAction() {
    auto& info = static_cast<MovementInformation&>(*_modInfo);
    Target()->FinishMove(info);
    HideAllSnapLines();
    _isDragging = false;
    // Recorded after FinishMove so that the change includes the final position.
    MakeSnapshot();
    RestoreSelection();
    Item()->UpdateSketchItemProperties();
}

void SketchItemPositioner::CancelDragging() {
    // The base call ends the drag before the target is told to cancel with the record of that
    // drag.
    SketchItemModifier::CancelDragging();
    if (HasRenderInformation() && _modInfo) {
        Target()->CancelDragging(*_modInfo);
    }
    HideAllSnapLines();
}

}  // namespace qzr::sketches::modifiers
