/*
 * Turns the mouse position into a ray each frame, finds what lies under it and places the create
 * cursor there. Hover stores the hit, and ApplyVisibility, CursorPosition and HoveredHandle read
 * that stored state, so it must run before them. Presses and clicks arrive as gesture events,
 * while moves and the release of a grabbed handle are polled in Update. A grabbed handle halts
 * camera movement and selection until the drag ends, the handle dies or this component is
 * destroyed. Objects owned elsewhere are kept as raw pointers paired with a lifetime token, which
 * is checked before the pointer is used.
 */
#include "sketches/edit/SketchCursorController.h"

#include <cmath>

#include "engine/input/Input.h"
#include "engine/physics/RaycastHit.h"
#include "engine/render/Camera.h"
#include "engine/scene/SceneObject.h"
#include "engine/scene/Transform.h"
#include "interaction/camera/IMainCameraInterface.h"
#include "interaction/input/GestureController.h"
#include "interaction/picking/RaycastManager.h"
#include "interaction/selection/SelectionController.h"
#include "interaction/views/FloorController.h"
#include "math/types/Quaternion.h"
#include "sketches/edit/SketchCursorObjects.h"
#include "sketches/items/SketchItem.h"
#include "sketches/items/SketchItemPicking.h"
#include "sketches/modifiers/SketchItemHandles.h"

namespace qzr::sketches::edit {

using math::types::Vector2;
using math::types::Vector3;
using modifiers::SketchItemModifier;

namespace {

// The ray may strike a child part of a handle, so the modifier is looked up through the parents.
// Gives null for other object types and for a scene object that no longer exists.
SketchItemModifier* HandleOf(const interaction::RayHitInfo& hit) {
    if (hit.ObjectInfo.ObjectType != interaction::ObjectType::GeneralSceneObject) {
        return nullptr;
    }
    engine::SceneObject* object = hit.ObjectInfo.SceneObject.Get();
    return object != nullptr ? object->GetComponentInParent<SketchItemModifier>() : nullptr;
}

}  // namespace

SketchCursorController::SketchCursorController(interaction::RaycastManager* raycasts,
                                               interaction::IMainCameraInterface* camera)
    : _raycasts(raycasts), _camera(camera) {}

SketchCursorController::~SketchCursorController() = default;

engine::Camera* SketchCursorController::SceneCamera() const {
    return _camera != nullptr ? _camera->CameraComponent() : nullptr;
}

// Empty without a scene camera; callers treat that as no pointer position in the scene.
std::optional<math::types::Ray> SketchCursorController::RayThrough(const Vector2& position) const {
    const engine::Camera* camera = SceneCamera();
    if (camera == nullptr) {
        return std::nullopt;
    }
    return camera->ScreenPointToRay({position.x, position.y, 0.0F});
}

items::SketchItem* SketchCursorController::HoveredItem() const {
    return items::PickedItem(CurrentHoveringSketchElement());
}

SketchItemModifier* SketchCursorController::HoveredHandle() const {
    // The token must be tested before the pointer is followed, as the handle may have been
    // destroyed since the last Hover.
    if (_hoveredHandleObject == nullptr || _hoveredHandleLifetime.expired()) {
        return nullptr;
    }
    return _hoveredHandleObject->GetComponentInParent<SketchItemModifier>();
}

// The results of the last call are cleared first, so a miss leaves no stale object or handle.
// _cursorPosition and _normal keep their old values on a miss and mean something only while _found
// is true.
void SketchCursorController::Hover(const math::types::Ray& ray) {
    _found = false;
    _hovered = interaction::ObjectInfo();
    _hoveredHandleObject = nullptr;
    _hoveredHandleLifetime = core::OwnerToken();
    _hoveredId = model::elements::ElementIdentifier();
    if (_raycasts == nullptr) {
        return;
    }
    // A handle anywhere along the ray wins; otherwise the first hit.
    std::optional<interaction::RayHitInfo> chosen;
    // Counts ordinary hits only; hidden handles are skipped and a shown one ends the search. For
    // the hits floor, wall, handle, the floor is chosen first and the handle then replaces it,
    // provided kMaxHits is above 2. With a limit of 2 the loop stops at the wall and the floor
    // stays chosen.
    int looked = 0;
    for (interaction::RayHitInfo hit : _raycasts->Raycast(ray)) {
        SketchItemModifier* handle = HandleOf(hit);
        if (handle != nullptr && !handle->Shown()) {
            continue;
        }
        if (handle != nullptr) {
            chosen = hit;
            _hoveredHandleObject = &handle->sceneObject();
            _hoveredHandleLifetime = handle->lifetimeToken();
            break;
        }
        if (!chosen) {
            chosen = hit;
        }
        if (++looked >= kMaxHits) {
            break;
        }
    }
    if (!chosen) {
        return;
    }
    _found = true;
    _cursorPosition = chosen->Location;
    // A hit without a normal stores zero, which ApplyVisibility recognises and replaces with up
    // for the cursor's rotation.
    _normal = chosen->SurfaceNormal.value_or(Vector3::zero);
    _hovered = chosen->ObjectInfo;
    // A live sketch object supplies its own id; otherwise the id recorded with the hit is used.
    if (const interaction::ISketchElement* sketch = _hovered.LiveSketchObject()) {
        _hoveredId = sketch->ElementId();
    } else {
        _hoveredId = _hovered.ElementId;
    }
}

engine::SceneObject* SketchCursorController::CursorObject() const {
    return _createCursor != nullptr && !_createCursorLifetime.expired() ? _createCursor : nullptr;
}

// Makes the cursor on first need and again after the old one has been destroyed. Returns null when
// no template is set or the template yields nothing, so callers must check. The scaler and
// colorizer pointers belong to the cursor object and are reset together with it.
engine::SceneObject* SketchCursorController::CreateCursor() {
    if (CursorObject() != nullptr) {
        return _createCursor;
    }
    _createCursor = CreateCursorTemplate ? CreateCursorTemplate(sceneObject()) : nullptr;
    _createCursorColorizer = nullptr;
    _createCursorScaler = nullptr;
    if (_createCursor == nullptr) {
        _createCursorLifetime = core::OwnerToken();
        return nullptr;
    }
    _createCursorLifetime = _createCursor->lifetimeToken();
    _createCursorScaler = _createCursor->AddComponent<SketchCursorScaler>();
    _createCursorScaler->SceneCamera = [this]() -> const engine::Camera* { return SceneCamera(); };
    _createCursorColorizer = _createCursor->GetComponent<SketchCursorColorizer>();
    // The cursor is green wherever it shows.
    ChangeCursorColor(math::types::Color(0.0F, 1.0F, 0.0F, 1.0F));
    // Starts hidden; ApplyVisibility switches it on once it knows that the cursor should show.
    _createCursor->SetActive(false);
    return _createCursor;
}

void SketchCursorController::ChangeCursorColor(const math::types::Color& color) {
    if (CursorObject() != nullptr && _createCursorColorizer != nullptr) {
        _createCursorColorizer->ChangeCursorColor(color);
    }
}

void SketchCursorController::ResetCreateCursor() {
    if (engine::SceneObject* cursor = CursorObject()) {
        cursor->SetActive(false);
    }
}

void SketchCursorController::ApplyVisibility() {
    bool visible = false;
    if (_found) {
        if (_createType != items::SketchItemType::None) {
            // With a create type set, an unset CanCreate counts as permission. Without one, the
            // cursor shows only while a positioner is current and accepts the hovered item for
            // snapping.
            visible = !CanCreate || CanCreate(_createType, _hovered);
        } else if (const auto* positioner =
                       dynamic_cast<const modifiers::SketchItemPositioner*>(CurrentPositioner)) {
            visible = positioner->CanSnapping(HoveredItem());
        }
    }
    _visible = visible;
    // The cursor is created only when it has to show; hiding uses just an existing one.
    engine::SceneObject* cursor = visible ? CreateCursor() : CursorObject();
    if (cursor != nullptr) {
        cursor->SetActive(visible);
    }
    if (visible && cursor != nullptr) {
        // Just off the surface, facing away from it, at one apparent size.
        const Vector3 facing = _normal.sqrMagnitude() > 0.0F ? _normal : Vector3::up;
        // The small offset keeps the cursor from lying exactly in the surface. A hit at (2, 0, 3)
        // with normal (0, 1, 0) puts it at (2, 0.0001, 3); a zero normal gives no offset.
        cursor->transform().setPosition(_cursorPosition + _normal * 0.0001F);
        cursor->transform().setRotation(math::types::Quaternion::LookRotation(facing));
        _createCursorScaler->Rescale();
    }
    if (visible) {
        const Vector3 moved = _cursorPosition - _previousCursorPosition;
        // The previous position is updated only when a redraw is due, so slow movement adds up.
        // Two steps of 0.00006 along x redraw on the second, when the difference reaches 0.00012.
        if (std::fabs(moved.x) > 0.0001F || std::fabs(moved.y) > 0.0001F || std::fabs(moved.z) > 0.0001F) {
            _previousCursorPosition = _cursorPosition;
            if (Redraw) {
                Redraw();
            }
        }
    }
}

// Falls back in steps: the hit point, then the floor within 10000 along the last ray, then the
// point at 3 along that ray. Zero is returned only when there is neither a hit nor a ray.
Vector3 SketchCursorController::CursorPosition() const {
    if (_found) {
        return _cursorPosition;
    }
    if (!_ray) {
        return Vector3::zero;
    }
    engine::RaycastHit floor;
    if (interaction::views::FloorController::Raycast(*_ray, floor, 10000.0F)) {
        return floor.point;
    }
    return _ray->GetPoint(3.0F);
}

void SketchCursorController::ShowCursor(const Vector2& mouse) {
    ShowCursor(RayThrough(mouse));
}

void SketchCursorController::ShowCursor(const std::optional<math::types::Ray>& ray) {
    _ray = ray;
    if (_ray) {
        Hover(*_ray);
    } else {
        _found = false;
    }
    ApplyVisibility();
    // Runs last, so the operations see the hover and visibility settled by this call.
    _operations.Run();
}

// Returns true only when a shown handle was grabbed. Other buttons, and a second press while one
// is held, leave the current state untouched.
bool SketchCursorController::PointerDown(const Vector2& position, int button) {
    if (button != 0 || _pressed != nullptr) {
        return false;
    }
    const auto ray = RayThrough(position);
    if (!ray) {
        return false;
    }
    // Hovers afresh at the press position, since the stored hover comes from the last update and
    // the pointer may have moved.
    Hover(*ray);
    SketchItemModifier* handle = HoveredHandle();
    if (handle == nullptr) {
        return false;
    }
    _pressed = handle;
    _pressedLifetime = handle->lifetimeToken();
    _pressPosition = position;
    if (_camera != nullptr) {
        _cameraHalt = _camera->HaltCameraMovement();
    }
    _selectionHalt = interaction::SelectionController::HaltSelectable();
    return true;
}

void SketchCursorController::PointerMove(const Vector2& position) {
    if (_pressed == nullptr) {
        return;
    }
    // The handle was destroyed while held: it gets no further calls, and both halts are released
    // so that the camera and selection work again.
    if (_pressedLifetime.expired()) {
        _pressed = nullptr;
        _dragged = nullptr;
        _cameraHalt.reset();
        _selectionHalt.reset();
        return;
    }
    if (_dragged == nullptr) {
        // A press becomes a drag once the distance reaches the threshold. From (100, 100) to (103,
        // 104) is 5 pixels, which starts a drag if kDragThresholdPixels is 5 or less. The handle
        // is then told the original press position first and the current one right after.
        if (std::hypot(position.x - _pressPosition.x, position.y - _pressPosition.y) < kDragThresholdPixels) {
            return;
        }
        _dragged = _pressed;
        _dragged->OnBeginDrag({_pressPosition, modifiers::PointerButton::Left});
    }
    _dragged->OnDrag({position, modifiers::PointerButton::Left});
}

// OnEndDrag is sent only if a drag really began; a press released below the threshold just clears
// the state and the halts.
void SketchCursorController::EndDrag(const Vector2& position) {
    if (_dragged != nullptr && !_pressedLifetime.expired()) {
        _dragged->OnEndDrag({position, modifiers::PointerButton::Left});
    }
    _pressed = nullptr;
    _dragged = nullptr;
    _cameraHalt.reset();
    _selectionHalt.reset();
}

void SketchCursorController::PointerUp(const Vector2& position) {
    if (_pressed == nullptr) {
        return;
    }
    // Delivers the release position as a last move, which can also start the drag if the pointer
    // jumped past the threshold. It may clear _pressed when the handle has expired; EndDrag copes
    // with that.
    PointerMove(position);
    EndDrag(position);
}

// Acts only in a create mode and never at the end of a drag. Button 1 leaves the mode without
// making an item, button 0 makes one, and others are ignored.
void SketchCursorController::PointerClick(const Vector2& position, int button, bool dragging) {
    if (dragging || _createType == items::SketchItemType::None) {
        return;
    }
    if (button == 1) {
        if (EndCreateMode) {
            EndCreateMode();
        }
        if (Redraw) {
            Redraw();
        }
        return;
    }
    if (button != 0) {
        return;
    }
    if (const auto ray = RayThrough(position)) {
        _ray = ray;
        Hover(*ray);
    }
    CreateSketchItem(CursorPosition());
}

void SketchCursorController::CreateSketchItem(const Vector3& position) {
    if (CreateItem) {
        CreateItem(_createType, position);
    }
    // One click makes one item; with Ctrl held the mode stays for more.
    if (!engine::Input::GetKey(engine::KeyCode::LeftControl) &&
        !engine::Input::GetKey(engine::KeyCode::RightControl) && EndCreateMode) {
        EndCreateMode();
    }
}

// Uses the position from the latest hover and casts no new ray. Without a create type it does
// nothing.
void SketchCursorController::CreateItemFromDrag() {
    if (_createType != items::SketchItemType::None) {
        CreateSketchItem(CursorPosition());
    }
}

items::SketchItem* SketchCursorController::CreatePreviewItem(const Vector3& position) {
    if (_createType == items::SketchItemType::None || !CreatePreview) {
        return nullptr;
    }
    return CreatePreview(_createType, position);
}

// The handlers capture this, so the tokens are kept for OnDestroy to unsubscribe. The
// subscriptions outlast a disabling of the component, which is why each handler checks enabled()
// itself.
void SketchCursorController::Awake() {
    _downToken = interaction::GestureController::OnModelPointerDown().Subscribe(
        [this](const interaction::PointerEventData& data) {
            if (enabled()) {
                PointerDown(data.position, data.button);
            }
        });
    _clickToken = interaction::GestureController::OnModelPointerClick().Subscribe(
        [this](const interaction::PointerEventData& data) {
            if (enabled()) {
                PointerClick(data.position, data.button, data.dragging);
            }
        });
}

void SketchCursorController::Update() {
    const Vector3 mouse = engine::Input::mousePosition();
    const Vector2 at{mouse.x, mouse.y};
    // Polling the button ends a drag wherever the pointer is released, without relying on an event
    // from the model. The drag is handled before ShowCursor, so the hover is computed after the
    // handle has reacted.
    if (_pressed != nullptr) {
        if (engine::Input::GetMouseButton(0)) {
            PointerMove(at);
        } else {
            PointerUp(at);
        }
    }
    ShowCursor(at);
}

// Ends the subscriptions before the captured pointer goes stale. A drag in progress is dropped
// without OnEndDrag, but its halts are released.
void SketchCursorController::OnDestroy() {
    if (_downToken) {
        interaction::GestureController::OnModelPointerDown().Unsubscribe(*_downToken);
    }
    if (_clickToken) {
        interaction::GestureController::OnModelPointerClick().Unsubscribe(*_clickToken);
    }
    _pressed = nullptr;
    _dragged = nullptr;
    _cameraHalt.reset();
    _selectionHalt.reset();
}

}  // namespace qzr::sketches::edit
