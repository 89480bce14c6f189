/*
 * Turns anchors, pivot, anchored position and size delta into a local position on the Transform.
 * The setters store a value and call Apply, which adds the anchor point to the anchored position
 * and then lays out the children. Sizes are not stored: rect works them out on demand, asking up
 * the chain of parents, so a child always sees its parent's present size.
 */
#include "engine/ui2d/RectTransform.h"

#include "engine/scene/SceneObject.h"
#include "engine/scene/Transform.h"
#include "math/types/Quaternion.h"

namespace qzr::engine {

using math::types::Rect;
using math::types::Vector2;
using math::types::Vector3;

RectTransform::RectTransform() {
    // The object stays where it is: its local position becomes the anchored position.
    const Vector3& local = transform().localPosition();
    // The anchors are still at their centred defaults here: in a parent rectangle of 400 by 200
    // with its lower left at the origin, local (30, 40) becomes (-170, -60).
    _anchoredPosition = Vector2(local.x, local.y) - AnchorPoint();
}

// Reverses the sum in Apply for the new parent's anchor point, so the next Apply arrives at the
// same local position.
void RectTransform::OnTransformParentChanged() {
    const Vector3& local = transform().localPosition();
    _anchoredPosition = Vector2(local.x, local.y) - AnchorPoint();
}

Vector2 RectTransform::AnchorPoint() const {
    const RectTransform* parent = parentRect();
    if (parent == nullptr) {
        return {0.0F, 0.0F};
    }
    // Where the pivot would sit if the object spanned exactly its anchors.
    const Rect area = parent->rect();
    // Anchors from 0 to 1 with a pivot of 0.5 give 0.5, the middle of the parent; where both
    // anchors are equal the pivot drops out.
    const Vector2 anchor(_anchorMin.x + (_anchorMax.x - _anchorMin.x) * _pivot.x,
                         _anchorMin.y + (_anchorMax.y - _anchorMin.y) * _pivot.y);
    return {area.x + anchor.x * area.width, area.y + anchor.y * area.height};
}

void RectTransform::setAnchorMin(const Vector2& value) {
    _anchorMin = value;
    Apply();
}

void RectTransform::setAnchorMax(const Vector2& value) {
    _anchorMax = value;
    Apply();
}

void RectTransform::setPivot(const Vector2& value) {
    _pivot = value;
    Apply();
}

void RectTransform::setAnchoredPosition(const Vector2& value) {
    _anchoredPosition = value;
    Apply();
}

void RectTransform::setSizeDelta(const Vector2& value) {
    _sizeDelta = value;
    Apply();
}

RectTransform* RectTransform::parentRect() const {
    const SceneObject* parent = sceneObject().parent();
    return parent == nullptr ? nullptr : parent->GetComponent<RectTransform>();
}

Rect RectTransform::rect() const {
    Vector2 size = _sizeDelta;
    if (const RectTransform* parent = parentRect()) {
        const Vector2 span = parent->rect().size();
        // A size delta of (-40, -40) stretched over a 400 by 200 parent gives 360 by 160. With
        // equal anchors the span adds nothing, and the delta is the size itself.
        size = size + Vector2((_anchorMax.x - _anchorMin.x) * span.x, (_anchorMax.y - _anchorMin.y) * span.y);
    }
    return {Vector2(-_pivot.x * size.x, -_pivot.y * size.y), size};
}

void RectTransform::SetSizeWithCurrentAnchors(const Vector2& size) {
    Vector2 span(0.0F, 0.0F);
    if (const RectTransform* parent = parentRect()) {
        span = parent->rect().size();
    }
    // The inverse of rect: a width of 700 stretched over a parent 800 wide stores -100.
    setSizeDelta(size -
                 Vector2((_anchorMax.x - _anchorMin.x) * span.x, (_anchorMax.y - _anchorMin.y) * span.y));
}

Vector2 RectTransform::localScale() const {
    const Vector3& s = transform().localScale();
    return {s.x, s.y};
}

void RectTransform::setLocalScale(const Vector2& value) {
    transform().setLocalScale(Vector3(value.x, value.y, transform().localScale().z));
}

float RectTransform::localRotation() const {
    return transform().localEulerAngles().z;
}

void RectTransform::setLocalRotation(float degrees) {
    // Sets the x and y angles to zero, so a tilt given directly to the Transform is lost.
    transform().setLocalEulerAngles(Vector3(0.0F, 0.0F, degrees));
}

void RectTransform::Apply() {
    const Vector2 position = _anchoredPosition + AnchorPoint();
    // Layout works in the plane only, so the depth set on the Transform is kept.
    const float z = transform().localPosition().z;
    transform().setLocalPosition(Vector3(position.x, position.y, z));
    for (SceneObject* child : sceneObject().children()) {
        // A child without a RectTransform ends the walk on its branch, matching parentRect, which
        // looks no further than the direct parent.
        if (RectTransform* rt = child->GetComponent<RectTransform>()) {
            rt->Apply();
        }
    }
}

std::array<Vector3, 4> RectTransform::GetWorldCorners() const {
    const Rect r = rect();
    const Transform& t = transform();
    return {t.TransformPoint(Vector3(r.xMin(), r.yMin(), 0.0F)),
            t.TransformPoint(Vector3(r.xMin(), r.yMax(), 0.0F)),
            t.TransformPoint(Vector3(r.xMax(), r.yMax(), 0.0F)),
            t.TransformPoint(Vector3(r.xMax(), r.yMin(), 0.0F))};
}

Vector2 RectTransform::WorldToLocal(const Vector3& world) const {
    const Vector3 local = transform().InverseTransformPoint(world);
    return {local.x, local.y};
}

}  // namespace qzr::engine
