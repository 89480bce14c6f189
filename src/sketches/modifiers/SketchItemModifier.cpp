#include "sketches/modifiers/SketchItemModifier.h"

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

// ---- records ----

GeneralModifierInformation::GeneralModifierInformation(items::SketchItem& item,
                                                       const Vector3& handleDirection)
    : HandleDirection(handleDirection), OriginalBounds(item.ItemBounds()), _item(&item) {}

Bounds GeneralModifierInformation::SketchItemBounds() const {
    return _item->ItemBounds();
}

Vector3 GeneralModifierInformation::OffsetPositionToItemSide() const {
    return Vector3::Scale(HandleDirection, SketchItemBounds().extents);
}

RotationInformation::RotationInformation(items::SketchItem& item, const Vector3& handleDirection)
    : GeneralModifierInformation(item, handleDirection), RotationCenter(item.Position()) {}

AxisAngle AxisAngle::Of(const Vector3& point, const Quaternion& rotation) {
    AxisAngle result;
    result.Point = point;
    result.Rotation = rotation.normalized();
    const float w = std::clamp(result.Rotation.w, -1.0F, 1.0F);
    result.Angle = 2.0F * std::acos(w) * (180.0F / 3.14159265358979F);
    const float s = std::sqrt(std::max(0.0F, 1.0F - w * w));
    result.Axis = s < 0.0001F ? Vector3::up
                              : Vector3{result.Rotation.x / s, result.Rotation.y / s, result.Rotation.z / s};
    return result;
}

// ---- the cursor's operations ----

bool ModifierOperations::Enqueue(const SketchItemModifier& owner, Kind kind, core::OwnerToken lifetime,
                                 std::function<void()> step) {
    if (IsQueued(owner, kind)) {
        return false;
    }
    _queue.push_back({&owner, kind, std::move(lifetime), std::move(step)});
    return true;
}

bool ModifierOperations::IsQueued(const SketchItemModifier& owner, Kind kind) const {
    return std::any_of(_queue.begin(), _queue.end(),
                       [&](const Entry& entry) { return entry.Owner == &owner && entry.What == kind; });
}

void ModifierOperations::Run() {
    std::vector<Entry> steps;
    steps.swap(_queue);
    for (auto& entry : steps) {
        if (!entry.Lifetime.expired()) {
            entry.Step();
        }
    }
}

Vector3 ScreenToLineProjection(const math::types::Ray& ray, const Vector3& start, const Vector3& direction) {
    if (direction.sqrMagnitude() < 1e-12F) {
        return start;
    }
    const Vector3 d = direction.normalized();
    const Vector3& r = ray.direction();
    const Vector3 w = start - ray.origin();
    const float b = Vector3::Dot(d, r);
    const float denominator = 1.0F - b * b;
    if (std::fabs(denominator) < 1e-6F) {
        return start;
    }
    const float t = (b * Vector3::Dot(r, w) - Vector3::Dot(d, w)) / denominator;
    return start + d * t;
}

// ---- the base ----

SketchItemModifier::SketchItemModifier() = default;

bool SketchItemModifier::Shown() const {
    if (!sceneObject().activeInHierarchy()) {
        return false;
    }
    for (const auto* renderer : GetComponentsInChildren<engine::MeshRenderer>(true)) {
        if (renderer->enabled()) {
            return true;
        }
    }
    return false;
}

void SketchItemModifier::Initialise(items::SketchItem& item, const Vector3& /*direction*/) {
    _item = &item;
}

void SketchItemModifier::InitialiseHandleLook(const Vector3& direction) {
    _lookDirection = direction;
}

void SketchItemModifier::Attach(IModifierEnvironment& environment,
                                std::shared_ptr<SketchModifierTarget> target) {
    _environment = &environment;
    _target = std::move(target);
}

bool SketchItemModifier::HasSceneCamera() const {
    return _environment != nullptr && _environment->PointerRay(Vector2{}).has_value();
}

bool SketchItemModifier::HasRenderInformation() const {
    return _item != nullptr && _target && _environment != nullptr &&
           _environment->HasRenderInformation(*_item);
}

bool SketchItemModifier::CanSnapping(const items::SketchItem* hoveringItem) const {
    if (hoveringItem == nullptr || _item == nullptr) {
        return true;
    }
    if (hoveringItem->Container() != _item->Container()) {
        return true;
    }
    return hoveringItem != _item;
}

void SketchItemModifier::Update() {
    if (_isDragging && _environment != nullptr && _environment->EscapeHeld()) {
        _environment->RestoreMinimap();
        CancelDragging();
    }
}

void SketchItemModifier::OnBeginDrag(const PointerDragEvent& event) {
    if (_item == nullptr || _environment == nullptr) {
        return;
    }
    _item->IgnoreRendering = true;
    _environment->SetCurrentPositioner(this);
    _environment->UpdateSettingValues();
    _environment->HideMinimap();
    _environment->SetHandlesVisible(false);
    OnBeginDragInternal(event);
}

void SketchItemModifier::OnDrag(const PointerDragEvent& event) {
    if (_item == nullptr || _environment == nullptr) {
        return;
    }
    OnDragInternal(event);
    _environment->RequestResponsiveUpdate();
}

void SketchItemModifier::OnEndDrag(const PointerDragEvent& event) {
    if (_item == nullptr || _environment == nullptr) {
        return;
    }
    _item->IgnoreRendering = false;
    _environment->SetCurrentPositioner(nullptr);
    _environment->RestoreMinimap();
    OnEndDragInternal(event);
    _environment->RepositionHandles(*_item);
    _environment->SetHandlesVisible(true);
    _environment->RequestResponsiveUpdate();
}

void SketchItemModifier::CancelDragging() {
    if (_environment != nullptr) {
        _environment->SetCurrentPositioner(nullptr);
        if (_item != nullptr) {
            _environment->RepositionHandles(*_item);
        }
        _environment->SetHandlesVisible(true);
    }
    _isDragging = false;
}

// ---- the positioner ----

void SketchItemPositioner::Initialise(items::SketchItem& item, const Vector3& direction) {
    SketchItemModifier::Initialise(item, direction);
    _direction = direction;
    const bool negative = direction.x < 0.0F || direction.y < 0.0F || direction.z < 0.0F;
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
    return Environment() != nullptr &&
           ScreenDistanceToCurrentPoint() > Environment()->IgnoreSnappingDistancePixels();
}

bool SketchItemPositioner::IsInGestureIgnoreArea() const {
    return Environment() != nullptr &&
           ScreenDistanceToCurrentPoint() < Environment()->IgnoreSnappingDistancePixels() * 1.5F;
}

bool SketchItemPositioner::DecideSnapping() const {
    return Environment() != nullptr && Environment()->CursorVisible();
}

bool SketchItemPositioner::InitialiseDragging(const PointerDragEvent& event) {
    _pointerPosition = event.Position;
    _isDragging = HasSceneCamera() && event.Button == PointerButton::Left;
    if (!_isDragging) {
        return false;
    }
    _startPosition = transform().position();
    _startScreenPoint = event.Position;
    _itemStartPosition = Item()->transform().position();
    _currentPosition = _startPosition;
    return true;
}

Vector3 SketchItemPositioner::CalculateProjectedDelta() {
    if (const auto ray = PointerRay()) {
        _currentPosition = ScreenToLineProjection(*ray, _startPosition, _direction);
    }
    return _currentPosition - _startPosition;
}

void SketchItemPositioner::DrawPositionLine() {
    _currentPositionNormal = Environment()->SnapPosition();
    const Vector3 axis = RotatedDirection().normalized();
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
        Environment()->Operations().Enqueue(*this, ModifierOperations::Kind::Move, lifetimeToken(),
                                            [this] { MoveStep(); });
    }
    Item()->UpdateSketchItemProperties();
}

void SketchItemPositioner::MoveStep() {
    if (!_isDragging || !_modInfo) {
        return;
    }
    auto& info = static_cast<MovementInformation&>(*_modInfo);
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
        Environment()->Operations().Enqueue(*this, ModifierOperations::Kind::FinishMove, lifetimeToken(),
                                            [this] { FinishMoveAction(); });
    }
}

void SketchItemPositioner::FinishMoveAction() {
    auto& info = static_cast<MovementInformation&>(*_modInfo);
    Target()->FinishMove(info);
    HideAllSnapLines();
    _isDragging = false;
    MakeSnapshot();
    RestoreSelection();
    Item()->UpdateSketchItemProperties();
}

void SketchItemPositioner::CancelDragging() {
    SketchItemModifier::CancelDragging();
    if (HasRenderInformation() && _modInfo) {
        Target()->CancelDragging(*_modInfo);
    }
    HideAllSnapLines();
}

// ---- the move handles of routes ----

namespace {

// Over the item itself or over a routing element with a preview, never; over any other routing element,
// even near the handle; elsewhere as for any move handle.
bool RoutingMoveCanSnapping(const SketchItemPositioner& handle, const items::SketchItem* hoveringItem) {
    if (hoveringItem != nullptr && hoveringItem->RoutingElement()) {
        return !hoveringItem->HasPreview() && hoveringItem != handle.Item();
    }
    return handle.SketchItemPositioner::CanSnapping(hoveringItem);
}

}  // namespace

namespace {

// The look of the handle's direction in the item's own frame, and the handle turned to point along it.
void LookAndPointAlong(SketchItemModifier& handle, const Vector3& direction) {
    const items::SketchItem* item = handle.Item();
    const Quaternion rotation = item != nullptr ? item->transform().rotation() : Quaternion::identity;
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

// ---- the rotator ----

Vector3 SketchItemRotator::RotatedDirection() const {
    return Item()->transform().rotation() * Direction();
}

void SketchItemRotator::HandleSpecialPositioning(Bounds& bounds, const Vector3& /*direction*/,
                                                 const AxisAngle& /*axisAngle*/) {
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
    _planeCenter = b.center + r * Vector3::Scale(b.extents, Direction());
    _rotationPlane = math::types::ScenePlane(RotatedDirection(), _planeCenter);
}

void SketchItemRotator::InitSnappingInfo() {
    const Vector3 normal = _rotationPlane.normal();
    const Vector3 v = Vector3::ProjectOnPlane(Item()->transform().rotation() * _nullVector, normal);
    _startAngle = Vector3::SignedAngle(_nullVector, v, normal);
    _canSnapping = std::fabs(Vector3::Angle(_nullVector, normal) - 90.0F) < 0.0001F;
}

float SketchItemRotator::Snap(float angle) const {
    if (!_canSnapping) {
        return angle;
    }
    const float full = _startAngle + angle;
    for (const float target : _snappingAngles) {
        if (std::fabs(target - full) < SnappingAngle) {
            return target - _startAngle;
        }
    }
    return angle;
}

void SketchItemRotator::InitDrag() {
    InitializeRotationPlane();
    if (const auto hit = PlaneHit()) {
        _startDirection = *hit - _planeCenter;
        _previousAngle = 0.0F;
    }
    _snappingAngles.clear();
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
    const Quaternion q = Quaternion::AngleAxis(c - _previousAngle, Direction());
    _previousAngle = c;
    return SignedEuler(q.eulerAngles());
}

void SketchItemRotator::OnDragInternal(const PointerDragEvent& event) {
    if (!_isDragging) {
        return;
    }
    _pointerPosition = event.Position;
    if (HasRenderInformation() && _modInfo) {
        auto& info = static_cast<RotationInformation&>(*_modInfo);
        info.RotationCenter = _planeCenter;
        info.Delta = CalculateProjectedDelta();
        info.FullDelta = Quaternion::AngleAxis(_previousAngle, Direction()).eulerAngles();
        info.Snap = DecideSnapping();
        Target()->Rotate(info);
        _onFirstDrag = false;
    }
    Item()->UpdateSketchItemProperties();
}

void SketchItemRotator::OnEndDragInternal(const PointerDragEvent& /*event*/) {
    if (!_isDragging) {
        return;
    }
    if (HasRenderInformation() && _modInfo) {
        Target()->FinishRotate(*_modInfo);
        Item()->UpdateSketchItemProperties();
    }
    HideAllSnapLines();
    _isDragging = false;
    MakeSnapshot();
    RestoreSelection();
}

// ---- the piping rotator ----

float ShownSectionAngle(float dragAngle, float startAngle) {
    float a = std::fmod(dragAngle + startAngle, 360.0F);
    if (a < 0.0F) {
        a += 360.0F;
    }
    const float b = a > 180.0F ? 360.0F - a : a;
    return b > 90.0F ? 180.0F - b : b;
}

void SketchPipingNodeRotator::SetPivot(const Vector3& center, const Vector3& offset, const Vector3& reference,
                                       std::optional<Vector3> neighbourDirection) {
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
    const Vector3 axis = axisAngle.Axis.normalized();
    const Vector3 to = Vector3::ProjectOnPlane(direction, axis);
    // The handle's y axis along the rotation axis, its x axis towards the pipe.
    const Quaternion upright = Quaternion::FromToRotation(Vector3::up, axis);
    const float turn = Vector3::SignedAngle(upright * Vector3::right, to, axis);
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
    if (PipeSection() == nullptr || _plane == nullptr) {
        return;
    }
    // Three times the larger of the handle's distance and the pipe's length, lined up with the zero.
    const float m = 3.0F * std::max((transform().position() - _planeCenter).magnitude(), _offset.magnitude());
    _plane->transform().setPosition(_planeCenter);
    _plane->transform().setRotation(Quaternion::FromToRotation(Vector3::up, _direction.normalized()));
    _plane->transform().setLocalScale({m, 1.0F, m});
}

void SketchPipingNodeRotator::InitSnappingInfo() {
    SketchItemRotator::InitSnappingInfo();
    if (_hasPivot) {
        const Vector3 normal = _rotationPlane.normal();
        _startAngle = Vector3::SignedAngle(_nullVector, Vector3::ProjectOnPlane(_offset, normal), normal);
    }
}

void SketchPipingNodeRotator::OnBeginDragInternal(const PointerDragEvent& event) {
    SketchItemRotator::OnBeginDragInternal(event);
    if (_hasPivot && _isDragging) {
        _snappingMode = Environment()->ControlHeld();
        ShowPlane(!_snappingMode);
        // After the rotator's start, so that the pipe's angle shows from the first moment of the drag.
        AddAnglePropertyToSection();
    }
}

void SketchPipingNodeRotator::OnDragInternal(const PointerDragEvent& event) {
    SketchItemRotator::OnDragInternal(event);
    if (_hasPivot && _isDragging) {
        UpdateItemRotateProperty();
    }
}

items::SketchItem* SketchPipingNodeRotator::PipeSection() const {
    return Target() != nullptr && Target()->TurnsAPipe() ? Item() : nullptr;
}

routing::RoutingPreviewSection* SketchPipingNodeRotator::PreviewSection() const {
    return PipeSection() != nullptr ? Target()->PreviewSection() : nullptr;
}

void SketchPipingNodeRotator::AddAnglePropertyToSection() {
    if (PipeSection() != nullptr) {
        UpdateItemRotateProperty();
    }
}

void SketchPipingNodeRotator::UpdateItemRotateProperty() {
    if (Target() != nullptr && PipeSection() != nullptr) {
        Target()->ShowRotationAngle(_snappingMode ? std::nullopt
                                                  : std::optional<float>(ShownSectionAngle(_previousAngle,
                                                                                           _startAngle)));
    }
}

void SketchPipingNodeRotator::RemoveAngleProperty() {
    if (Target() != nullptr && PipeSection() != nullptr) {
        Target()->EndRotationAngle();
    }
}

void SketchPipingNodeRotator::UpdateProjectionLine() {
    const routing::RoutingPreviewSection* preview = _isDragging ? PreviewSection() : nullptr;
    if (preview == nullptr) {
        return;
    }
    // The moving end: the preview's node away from the pivot.
    for (const routing::RoutingNode* node : {preview->FromNode(), preview->ToNode()}) {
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
    const bool snapping = Environment()->ControlHeld();
    ShowPlane(!snapping);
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
    RemoveAngleProperty();
    ShowPlane(false);
    SketchItemRotator::OnEndDragInternal(event);
}

void SketchPipingNodeRotator::CancelDragging() {
    RemoveAngleProperty();
    ShowPlane(false);
    SketchItemRotator::CancelDragging();
}

// ---- the scaler ----

Vector3 SketchItemScaler::RotatedDirection() const {
    return Item()->transform().rotation() * Direction();
}

void SketchItemScaler::HandleSpecialPositioning(Bounds& /*bounds*/, const Vector3& /*direction*/,
                                                const AxisAngle& axisAngle) {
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
    if (const auto ray = PointerRay()) {
        _currentPosition = ScreenToLineProjection(*ray, _startPosition, r * Direction());
    }
    return Quaternion::Inverse(r) * (_currentPosition - _startPosition);
}

void SketchItemScaler::OnBeginDragInternal(const PointerDragEvent& event) {
    if (InitialiseDragging(event) && HasRenderInformation()) {
        auto info = std::make_unique<ScaleInformation>(*Item(), Direction());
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
    if (!_isDragging || !_modInfo) {
        return;
    }
    auto& info = static_cast<ScaleInformation&>(*_modInfo);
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
    _isDragging = false;
    MakeSnapshot();
    RestoreSelection();
    Item()->UpdateSketchItemProperties();
}

// ---- the routing node extruders ----

Vector3 SketchRoutingNodeExtruder::CalculateProjectedDelta() {
    if (const auto ray = PointerRay()) {
        _currentPosition = ScreenToLineProjection(*ray, _startPosition, _direction);
    }
    return _currentPosition - _startPosition;
}

bool SketchRoutingNodeExtruder::CanSnapping(const items::SketchItem* hoveringItem) const {
    const items::SketchItem* element =
        hoveringItem != nullptr && hoveringItem->RoutingElement() ? hoveringItem : nullptr;
    if (element != nullptr && (element->HasPreview() || element == Item())) {
        return false;
    }
    if (SketchItemPositioner::CanSnapping(hoveringItem)) {
        return true;
    }
    return element != nullptr && element->PipingElement();
}

void SketchRoutingNodeExtruder::MakeSnapshot() {
    if (Target() != nullptr && Target()->TransformationApplied()) {
        SketchItemPositioner::MakeSnapshot();
    }
}

void SketchRoutingNodeExtruder::RestoreSelection() {
    Environment()->HandleSketchSelection();
}

Vector3 SketchPipingNodeExtruder::CalculateProjectedDelta() {
    SketchRoutingNodeExtruder::CalculateProjectedDelta();
    return _currentPosition - _itemStartPosition;
}

}  // namespace qzr::sketches::modifiers
