#include "engine/scene/Transform.h"

#include <algorithm>

#include "engine/scene/SceneObject.h"

namespace qzr::engine {

using math::types::Matrix4x4;
using math::types::Quaternion;
using math::types::Vector3;

namespace {
const Transform* ParentOf(const Transform& t) {
    const SceneObject* parent = t.sceneObject().parent();
    return parent != nullptr ? &parent->transform() : nullptr;
}

// Stamps of local changes, from one counter for all transforms: a transform's world stamp is the largest
// stamp on its way to the root, which grows with every change on that way.
std::uint64_t gLastStamp = 0;
}  // namespace

void Transform::Touch() {
    _localStamp = ++gLastStamp;
}

std::uint64_t Transform::worldStamp() const {
    std::uint64_t stamp = _localStamp;
    for (const Transform* t = ParentOf(*this); t != nullptr; t = ParentOf(*t)) {
        stamp = std::max(stamp, t->_localStamp);
    }
    return stamp;
}

Vector3 Transform::position() const {
    const Transform* parent = ParentOf(*this);
    return parent != nullptr ? parent->localToWorldMatrix().MultiplyPoint3x4(_localPosition) : _localPosition;
}

void Transform::setPosition(const Vector3& value) {
    const Transform* parent = ParentOf(*this);
    _localPosition = parent != nullptr ? parent->worldToLocalMatrix().MultiplyPoint3x4(value) : value;
    Touch();
}

Quaternion Transform::rotation() const {
    const Transform* parent = ParentOf(*this);
    return parent != nullptr ? parent->rotation() * _localRotation : _localRotation;
}

void Transform::setRotation(const Quaternion& value) {
    const Transform* parent = ParentOf(*this);
    const Quaternion local = parent != nullptr ? Quaternion::Inverse(parent->rotation()) * value : value;
    _localRotation = local.normalized();
    Touch();
}

void Transform::SetPositionAndRotation(const Vector3& position, const Quaternion& rotation) {
    setPosition(position);
    setRotation(rotation);
}

Vector3 Transform::lossyScale() const {
    const Transform* parent = ParentOf(*this);
    return parent != nullptr ? Vector3::Scale(parent->lossyScale(), _localScale) : _localScale;
}

void Transform::setForward(const Vector3& direction) {
    if (direction.sqrMagnitude() > 0.0F) {
        setRotation(Quaternion::LookRotation(direction));
    }
}

Matrix4x4 Transform::localToWorldMatrix() const {
    std::uint64_t stamp = 0;
    return localToWorldMatrix(stamp);
}

Matrix4x4 Transform::localToWorldMatrix(std::uint64_t& stamp) const {
    stamp = worldStamp();
    if (stamp != _cachedStamp) {
        const Matrix4x4 local = Matrix4x4::TRS(_localPosition, _localRotation, _localScale);
        const Transform* parent = ParentOf(*this);
        _cachedWorld = parent != nullptr ? parent->localToWorldMatrix() * local : local;
        _cachedStamp = stamp;
    }
    return _cachedWorld;
}

Matrix4x4 Transform::worldToLocalMatrix() const {
    return localToWorldMatrix().inverse();
}

Vector3 Transform::TransformPoint(const Vector3& point) const {
    return localToWorldMatrix().MultiplyPoint3x4(point);
}

Vector3 Transform::InverseTransformPoint(const Vector3& point) const {
    return worldToLocalMatrix().MultiplyPoint3x4(point);
}

Vector3 Transform::TransformDirection(const Vector3& direction) const {
    return rotation() * direction;
}

Vector3 Transform::InverseTransformDirection(const Vector3& direction) const {
    return Quaternion::Inverse(rotation()) * direction;
}

Vector3 Transform::TransformVector(const Vector3& vector) const {
    return localToWorldMatrix().MultiplyVector(vector);
}

Vector3 Transform::InverseTransformVector(const Vector3& vector) const {
    return worldToLocalMatrix().MultiplyVector(vector);
}

void Transform::Translate(const Vector3& translation, Space relativeTo) {
    setPosition(position() + (relativeTo == Space::Self ? TransformDirection(translation) : translation));
}

void Transform::Rotate(const Vector3& eulerDegrees, Space relativeTo) {
    const Quaternion turn = Quaternion::Euler(eulerDegrees);
    if (relativeTo == Space::Self) {
        setLocalRotation(_localRotation * turn);
    } else {
        setRotation(turn * rotation());
    }
}

void Transform::Rotate(const Vector3& axis, float angle, Space relativeTo) {
    const Quaternion turn = Quaternion::AngleAxis(angle, axis);
    if (relativeTo == Space::Self) {
        setLocalRotation(_localRotation * turn);
    } else {
        setRotation(turn * rotation());
    }
}

void Transform::LookAt(const Vector3& worldPosition, const Vector3& worldUp) {
    const Vector3 direction = worldPosition - position();
    if (direction.sqrMagnitude() > 0.0F) {
        setRotation(Quaternion::LookRotation(direction, worldUp));
    }
}

void Transform::LookAt(const Transform& target, const Vector3& worldUp) {
    LookAt(target.position(), worldUp);
}

void Transform::RotateAround(const Vector3& point, const Vector3& axis, float angle) {
    const Quaternion turn = Quaternion::AngleAxis(angle, axis);
    setPosition(point + turn * (position() - point));
    setRotation(turn * rotation());
}

Transform* Transform::parent() const {
    SceneObject* parent = _owner->parent();
    return parent != nullptr ? &parent->transform() : nullptr;
}

void Transform::SetParent(Transform* parent, bool worldPositionStays) {
    _owner->SetParent(parent != nullptr ? &parent->sceneObject() : nullptr, worldPositionStays);
}

std::size_t Transform::childCount() const {
    return _owner->childCount();
}

Transform* Transform::GetChild(std::size_t index) const {
    return &_owner->GetChild(index)->transform();
}

Transform* Transform::Find(std::string_view path) const {
    SceneObject* found = _owner->FindChild(path);
    return found != nullptr ? &found->transform() : nullptr;
}

Transform& Transform::root() const {
    return _owner->root().transform();
}

bool Transform::IsChildOf(const Transform& ancestor) const {
    return _owner->IsChildOf(ancestor.sceneObject());
}

}  // namespace qzr::engine
