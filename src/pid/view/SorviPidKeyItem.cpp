#include "pid/view/SorviPidKeyItem.h"

#include <algorithm>
#include <cmath>

#include "engine/input/Input.h"
#include "engine/physics/BoxCollider2D.h"
#include "engine/render/Camera.h"
#include "engine/scene/SceneObject.h"
#include "engine/scene/Transform.h"
#include "engine/ui2d/RectTransform.h"
#include "pid/view/SorviPidElementHighlighter.h"
#include "pid/view/SorviPidView.h"

namespace qzr::pid {

using math::types::Vector2;
using math::types::Vector3;

void SorviPidKeyItem::Awake() {
    _rectTransform = sceneObject().GetComponent<engine::RectTransform>();
    if (_rectTransform != nullptr) {
        _startLocalPosition = _rectTransform->anchoredPosition();
        _currentLocalPosition = _startLocalPosition;
        _baseSize = _rectTransform->rect().size();
    }
}

void SorviPidKeyItem::Update() {
    UpdateStartPositioning();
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
    if (!(_previousPosition == Vector2{0.0F, 0.0F})) {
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
    _currentLocalPosition = _currentLocalPosition + Vector2{d.x * scale.x, d.y * scale.y};
    const Vector2 grown{std::abs(_currentLocalPosition.x - _startLocalPosition.x),
                        std::abs(_currentLocalPosition.y - _startLocalPosition.y)};
    const Vector2 size{std::min(_baseSize.x + grown.x, MaxWidth), std::min(_baseSize.y + grown.y, MaxHeight)};
    if (_rectTransform != nullptr) {
        _rectTransform->SetSizeWithCurrentAnchors(size);
    }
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
