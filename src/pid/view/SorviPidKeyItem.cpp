/*
 * Builds the colour key's rectangles and texts under a sheet's container and moves them with the
 * pointer. Update runs two phases that _isStartPositioning keeps apart: a new key first follows
 * the pointer until TryStopPositioning ends that, and from then on FollowPointerDrag turns presses
 * on it into drags. Both phases hand screen points to UpdatePosition, which converts them through
 * the sheet's camera and passes them to the virtual overload, where a rectangle may grow and a
 * text just moves. Unless SetCamera is called, the camera is found in the first phase, and
 * dragging does nothing without it.
 */
#include "pid/view/SorviPidKeyItem.h"

#include <algorithm>
#include <cmath>

#include "core/ids/Guid.h"
#include "engine/input/Input.h"
#include "engine/physics/BoxCollider2D.h"
#include "engine/render/Camera.h"
#include "engine/scene/SceneObject.h"
#include "engine/scene/Transform.h"
#include "engine/text/TextGraphic.h"
#include "engine/ui2d/Canvas.h"
#include "engine/ui2d/MeshGraphic.h"
#include "engine/ui2d/RectTransform.h"
#include "pid/view/FilledRectangle.h"
#include "pid/view/SorviPidColor.h"
#include "pid/view/SorviPidElementContainer.h"
#include "pid/view/SorviPidElementHighlighter.h"
#include "pid/view/SorviPidIdContainer.h"
#include "pid/view/SorviPidView.h"

namespace qzr::pid {

using math::types::Vector2;
using math::types::Vector3;

namespace {

// The colour rectangle's drawable: its layout rectangle filled in its colour.
class KeyRectangle final : public engine::MeshGraphic {
protected:
    void OnPopulateMesh(engine::VertexHelper& vh) override {
        // Without a RectTransform there is no area to fill, and the mesh stays empty.
        if (const auto* layout = sceneObject().GetComponent<engine::RectTransform>()) {
            AddFilledRectangle(vh, layout->rect(), math::types::Color32(color()));
        }
    }
};

// A key's object under the container, its top left corner at the world point.
engine::RectTransform* KeyObject(SorviPidElementContainer& container, const std::string& name,
                                 const Vector2& world, const Vector2& size) {
    engine::RectTransform* rect = engine::Canvas::CreateObject(name, container.sceneObject());
    rect->setAnchorMin({0, 0});
    rect->setAnchorMax({0, 0});
    rect->setPivot({0, 1});
    rect->SetSizeWithCurrentAnchors(size);
    rect->sceneObject().setLayer(SorviPidElementHighlighter::SorviPidLayer);
    if (engine::RectTransform* parent = rect->parentRect()) {
        // With the pivot at the top left, the local origin is that corner. The way from it to the
        // target is measured in the parent's space, because anchored positions are in parent
        // units: a corner at (5, 5) and a target at (12, 9) give a shift of (7, 4). The target
        // takes the corner's own z so that both points lie at one depth.
        const Vector3 at = rect->transform().TransformPoint({0, 0, 0});
        const Vector2 shift = parent->WorldToLocal({world.x, world.y, at.z}) - parent->WorldToLocal(at);
        rect->setAnchoredPosition(rect->anchoredPosition() + shift);
    }
    return rect;
}

}  // namespace

SorviPidKeyItem* SorviPidKeyItem::CreateColorRect(SorviPidElementContainer& container, const Vector2& world,
                                                  const math::types::Color& color) {
    engine::RectTransform* rect = KeyObject(container, "KeyColorRect", world, {10, 10});
    engine::SceneObject& object = rect->sceneObject();
    auto* graphic = object.AddComponent<KeyRectangle>();
    graphic->setColor(color);
    object.AddComponent<SorviPidColor>();
    object.AddComponent<SorviPidIdContainer>()->TextIdentifier = core::Guid::NewGuid().ToString();
    auto* collider = object.AddComponent<engine::BoxCollider2D>();
    collider->size = {10, 10};
    // The pivot is the top left corner, so the rectangle spans x from 0 to 10 and y from -10 to 0,
    // and its centre is (5, -5). Resize keeps to the same rule.
    collider->offset = {5, -5};
    auto* key = object.AddComponent<SorviPidKeyItem>();
    key->Graphic = graphic;
    container.AddKeyColorRect(key);
    return key;
}

SorviPidKeyTextItem* SorviPidKeyItem::CreateKeyText(SorviPidElementContainer& container,
                                                    engine::FontLibrary& fonts, const Vector2& world,
                                                    const std::string& text,
                                                    const math::types::Color& color) {
    engine::RectTransform* rect = KeyObject(container, "KeyText", world, {60, 12});
    engine::SceneObject& object = rect->sceneObject();
    engine::RectTransform* field = engine::Canvas::CreateObject("TextField", object);
    field->setAnchorMin({0, 0});
    field->setAnchorMax({0, 0});
    field->setPivot({0, 0});
    field->sceneObject().setLayer(SorviPidElementHighlighter::SorviPidLayer);
    auto* graphic = field->sceneObject().AddComponent<engine::TextGraphic>(fonts);
    graphic->setText(text);
    graphic->setFontSize(10);
    graphic->setColor(color);
    // The baseline a little above the key's lower edge.
    field->setAnchoredPosition({1, 2});
    object.AddComponent<SorviPidColor>();
    auto* key = object.AddComponent<SorviPidKeyTextItem>();
    // Both pointers name the same drawable: TextField gives access to the text, Graphic lets code
    // that knows just the base class reach the colour.
    key->TextField = graphic;
    key->Graphic = graphic;
    container.AddKey(key);
    return key;
}

// Start and current position begin equal, so Resize sees no growth yet, and the size found here
// becomes the smallest one the key can have.
void SorviPidKeyItem::Awake() {
    _rectTransform = sceneObject().GetComponent<engine::RectTransform>();
    if (_rectTransform != nullptr) {
        _startLocalPosition = _rectTransform->anchoredPosition();
        _currentLocalPosition = _startLocalPosition;
        _baseSize = _rectTransform->rect().size();
    }
}

// The order matters in the frame that puts a key down: the drag check already runs in that frame,
// so the press that sets down a text can also be the press that begins a drag of it.
void SorviPidKeyItem::Update() {
    UpdateStartPositioning();
    FollowPointerDrag();
}

bool SorviPidKeyItem::IsUnder(const Vector2& mousePosition) const {
    if (_rectTransform == nullptr || _sorviPidCamera == nullptr) {
        return false;
    }
    const Vector3 world = _sorviPidCamera->ScreenToWorldPoint({mousePosition.x, mousePosition.y, 0.0F});
    return _rectTransform->rect().Contains(_rectTransform->WorldToLocal(world));
}

// Goes from idle to pressed to dragging, and back to idle on release. The state lives in _pressed
// and _dragging between frames.
void SorviPidKeyItem::FollowPointerDrag() {
    if (_isStartPositioning || _sorviPidCamera == nullptr) {
        return;
    }
    SorviPidView* view = SorviPidView::Current();
    // A key belongs to the view whose camera it holds. When another view is current, the press is
    // dropped without OnEndDrag.
    if (view == nullptr || view->SorviPidCamera != _sorviPidCamera || view->ElementHighlighter == nullptr) {
        _pressed = false;
        _dragging = false;
        return;
    }
    SorviPidElementHighlighter& highlighter = *view->ElementHighlighter;
    const Vector3 m = engine::Input::mousePosition();
    const Vector2 mouse{m.x, m.y};
    if (!_pressed) {
        if (engine::Input::GetMouseButtonDown(0) && highlighter.HasFocus() && IsUnder(mouse)) {
            _pressed = true;
            _pressPosition = mouse;
            _lastDragPosition = mouse;
        }
        return;
    }
    // Release is tested before movement, so a move that arrives in the release frame is not
    // applied.
    if (!engine::Input::GetMouseButton(0)) {
        if (_dragging) {
            OnEndDrag();
        }
        _pressed = false;
        _dragging = false;
        return;
    }
    // A press at (100, 100) becomes a drag at (101, 100) but not at (100.5, 100), so a slightly
    // unsteady click does not move the key. _lastDragPosition still holds the press point here, so
    // the first OnDrag covers the whole way from it.
    if (!_dragging && Vector2::Distance(_pressPosition, mouse) >= 1.0F) {
        _dragging = true;
        OnBeginDrag();
    }
    if (_dragging && !(mouse == _lastDragPosition)) {
        // The key moves, not a selection fence of the sheet.
        highlighter.Dragging = false;
        OnDrag(mouse, mouse - _lastDragPosition, *_sorviPidCamera);
        _lastDragPosition = mouse;
    }
}

void SorviPidKeyItem::UpdateStartPositioning() {
    if (!_isStartPositioning) {
        return;
    }
    if (_sorviPidCamera == nullptr) {
        // The sheet's camera: the first one found above the key.
        for (engine::Transform* t = transform().parent(); t != nullptr && _sorviPidCamera == nullptr;
             t = t->parent()) {
            if (auto* view = t->sceneObject().GetComponent<SorviPidView>()) {
                _sorviPidCamera = view->SorviPidCamera;
            }
        }
        if (_sorviPidCamera == nullptr) {
            return;
        }
    }
    const Vector3 m = engine::Input::mousePosition();
    const Vector2 mouse{m.x, m.y};
    // (0, 0) stands for no earlier position, so the first frame records the pointer without moving
    // the key.
    if (!(_previousPosition == Vector2{0.0F, 0.0F})) {
        // Just the difference of the two converted points is used further on, so passing the older
        // point as the position still gives the right distance: from (100, 50) to (104, 50), the
        // points converted are (100, 50) and (96, 50), again 4 apart.
        UpdatePosition(_previousPosition, mouse - _previousPosition, *_sorviPidCamera, true);
    }
    _previousPosition = mouse;
    TryStopPositioning();
}

Vector2 SorviPidKeyItem::DetermineCameraBasedCanvasPosition(const Vector2& mousePosition,
                                                            engine::Camera& camera) const {
    const Vector3 world = camera.ScreenToWorldPoint({mousePosition.x, mousePosition.y, 0.0F});
    return _rectTransform != nullptr ? _rectTransform->WorldToLocal(world) : Vector2{world.x, world.y};
}

void SorviPidKeyItem::UpdatePosition(const Vector2& position, const Vector2& delta, engine::Camera& camera,
                                     bool resize) {
    const Vector2 current = DetermineCameraBasedCanvasPosition(position, camera);
    const Vector2 previous = DetermineCameraBasedCanvasPosition(position - delta, camera);
    // WorldToLocal divides by the key's own scale, while the anchored position is in parent units.
    // Multiplying by the scale undoes this: at scale 2, a local distance of 3 moves the key by 6.
    const Vector2 scale = _rectTransform != nullptr ? _rectTransform->localScale() : Vector2{1.0F, 1.0F};
    UpdatePosition(current, previous, scale, resize);
}

void SorviPidKeyItem::MoveBy(const Vector2& currentPosition, const Vector2& previousPosition,
                             const Vector2& scale) {
    if (_rectTransform != nullptr) {
        const Vector2 d = currentPosition - previousPosition;
        _rectTransform->setAnchoredPosition(_rectTransform->anchoredPosition() +
                                            Vector2{d.x * scale.x, d.y * scale.y});
    }
    if (SorviPidView* view = SorviPidView::Current();
        view != nullptr && view->ElementHighlighter != nullptr) {
        view->ElementHighlighter->ResetAreaFocus();
    }
}

void SorviPidKeyItem::UpdatePosition(const Vector2& currentPosition, const Vector2& previousPosition,
                                     const Vector2& scale, bool resize) {
    if (resize) {
        Resize(currentPosition, previousPosition, scale);
    }
    MoveBy(currentPosition, previousPosition, scale);
}

void SorviPidKeyItem::Resize(const Vector2& currentPosition, const Vector2& previousPosition,
                             const Vector2& scale) {
    const Vector2 d = currentPosition - previousPosition;
    // The way travelled is summed without a limit and the cap applies to the size alone, so a
    // pointer that went past the maximum must come back that far before the key shrinks. Growth
    // counts distance, not direction: from a 10 × 10 base, a way of (30, -25) gives 40 × 20, the
    // height being cut from 35.
    _currentLocalPosition = _currentLocalPosition + Vector2{d.x * scale.x, d.y * scale.y};
    const Vector2 grown{std::abs(_currentLocalPosition.x - _startLocalPosition.x),
                        std::abs(_currentLocalPosition.y - _startLocalPosition.y)};
    const Vector2 size{std::min(_baseSize.x + grown.x, MaxWidth), std::min(_baseSize.y + grown.y, MaxHeight)};
    if (_rectTransform != nullptr) {
        _rectTransform->SetSizeWithCurrentAnchors(size);
    }
    // The collider must follow the size, or picking would still use the old area.
    if (auto* collider = sceneObject().GetComponent<engine::BoxCollider2D>()) {
        collider->size = size;
        collider->offset = {size.x / 2.0F, -size.y / 2.0F};
    }
}

void SorviPidKeyItem::TryStopPositioning() {
    if (engine::Input::GetMouseButtonUp(0)) {
        _isStartPositioning = false;
    }
}

void SorviPidKeyItem::OnDrag(const Vector2& position, const Vector2& delta, engine::Camera& camera) {
    if (!_isStartPositioning) {
        UpdatePosition(position, delta, camera, false);
    }
}

// Drops the resize request, so a text keeps its size even while it follows the pointer for the
// first time.
void SorviPidKeyTextItem::UpdatePosition(const Vector2& currentPosition, const Vector2& previousPosition,
                                         const Vector2& scale, bool) {
    MoveBy(currentPosition, previousPosition, scale);
}

void SorviPidKeyTextItem::TryStopPositioning() {
    if (engine::Input::GetMouseButtonDown(0)) {
        _isStartPositioning = false;
        if (DragOpaqueImage != nullptr) {
            DragOpaqueImage->SetActive(false);
        }
    }
}

}  // namespace qzr::pid
