/*
 * Runs the part of a handle drag that does not depend on the kind of handle, and holds the helpers
 * that drags build on. The public drag calls set up or undo the shared state around the hooks that
 * derived handles override; they ignore events until both an item and an environment are set, so
 * Initialise and Attach come before the first drag. A hook may change the item at once or queue a
 * step, which Run carries out later. Escape is polled in Update and leads to CancelDragging.
 */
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

// ---- records ----

GeneralModifierInformation::GeneralModifierInformation(items::SketchItem& item,
                                                       const Vector3& handleDirection)
    : HandleDirection(handleDirection), OriginalBounds(item.ItemBounds()), _item(&item) {}

Bounds GeneralModifierInformation::SketchItemBounds() const {
    return _item->ItemBounds();
}

// Reads the bounds afresh, so the offset follows an item whose size changes during the drag, while
// OriginalBounds keeps the size from its start. Direction (0, 1, 0) with extents (2, 3, 4) gives
// (0, 3, 0), the way from the centre to the top face.
Vector3 GeneralModifierInformation::OffsetPositionToItemSide() const {
    return Vector3::Scale(HandleDirection, SketchItemBounds().extents);
}

RotationInformation::RotationInformation(items::SketchItem& item, const Vector3& handleDirection)
    : GeneralModifierInformation(item, handleDirection), RotationCenter(item.Position()) {}

AxisAngle AxisAngle::Of(const Vector3& point, const Quaternion& rotation) {
    AxisAngle result;
    result.Point = point;
    result.Rotation = rotation.normalized();
    // Rounding can leave w just outside -1 to 1 even after normalising, and acos would then return
    // NaN.
    const float w = std::clamp(result.Rotation.w, -1.0F, 1.0F);
    // w is the cosine of half the angle, hence the doubling: w = 0.7071 gives about 90 degrees.
    result.Angle = 2.0F * std::acos(w) * (180.0F / 3.14159265358979F);
    const float s = std::sqrt(std::max(0.0F, 1.0F - w * w));
    // The quaternion's vector part is the axis times s. With almost no rotation s nears zero and
    // the axis is undefined, so up stands in instead of a division by zero.
    result.Axis = s < 0.0001F ? Vector3::up
                              : Vector3{result.Rotation.x / s, result.Rotation.y / s, result.Rotation.z / s};
    return result;
}

// ---- the cursor's operations ----

bool ModifierOperations::Enqueue(const SketchItemModifier& owner, Kind kind, core::OwnerToken lifetime,
                                 std::function<void()> step) {
    // A second request of the same kind is dropped, not swapped in for the first. A step must
    // therefore read its owner's state when it runs rather than capture values when it is queued.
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
    // Emptying the queue first lets a running step enqueue again without disturbing this loop;
    // what it adds waits for the next Run.
    steps.swap(_queue);
    for (auto& entry : steps) {
        // A step may hold a bare pointer to its owner, so it must not run once that owner's
        // lifetime token has expired.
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
    // The denominator is the squared sine of the angle between the line and the ray; near zero the
    // division would throw the point far away.
    if (std::fabs(denominator) < 1e-6F) {
        return start;
    }
    // This closest-point formula needs both directions at unit length. For a line from the origin
    // along x and a ray from (2, 0, -5) along z, b is 0 and w is (-2, 0, 5), so t is 2 and the
    // result (2, 0, 0).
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

// The outcome is false just for the handle's own item, which keeps a dragged item from snapping to
// itself.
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
        // CancelDragging leaves the minimap alone, so it is restored here.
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
    // The hook comes last and may still refuse the drag, for instance for another mouse button.
    // OnEndDrag undoes the shared setup in either case, as it does not look at _isDragging.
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
    // Placed after the hook so that a change the hook makes at once is already in the bounds, and
    // before the handles are shown again.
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
    // Cleared even without an environment; move steps still in the queue check this flag and then
    // do nothing.
    _isDragging = false;
}

}  // namespace qzr::sketches::modifiers
