#include "engine/scene/Transform.h"

#include "engine/scene/SceneObject.h"

namespace qzr::engine {

using math::types::Matrix4x4;
using math::types::Quaternion;
using math::types::Vector3;

namespace {
const Transform* ParentOf(const Transform& t) {
    const SceneObject* parent = t.sceneObject().Parent();
    return parent != nullptr ? &parent->transform() : nullptr;
}
}  // namespace

Vector3 Transform::Position() const {
    const Transform* parent = ParentOf(*this);
    return parent != nullptr ? parent->LocalToWorldMatrix().MultiplyPoint3x4(_localPosition) : _localPosition;
}

void Transform::SetPosition(const Vector3& value) {
    const Transform* parent = ParentOf(*this);
    _localPosition = parent != nullptr ? parent->WorldToLocalMatrix().MultiplyPoint3x4(value) : value;
}

Quaternion Transform::Rotation() const {
    const Transform* parent = ParentOf(*this);
    return parent != nullptr ? parent->Rotation() * _localRotation : _localRotation;
}

void Transform::SetRotation(const Quaternion& value) {
    const Transform* parent = ParentOf(*this);
    const Quaternion local = parent != nullptr ? Quaternion::Inverse(parent->Rotation()) * value : value;
    _localRotation = local.normalized();
}

void Transform::SetPositionAndRotation(const Vector3& position, const Quaternion& rotation) {
    SetPosition(position);
    SetRotation(rotation);
}

Vector3 Transform::LossyScale() const {
    const Transform* parent = ParentOf(*this);
    return parent != nullptr ? Vector3::Scale(parent->LossyScale(), _localScale) : _localScale;
}

void Transform::SetForward(const Vector3& direction) {
    if (direction.sqrMagnitude() > 0.0F) {
        SetRotation(Quaternion::LookRotation(direction));
    }
}

Matrix4x4 Transform::LocalToWorldMatrix() const {
    const Matrix4x4 local = Matrix4x4::TRS(_localPosition, _localRotation, _localScale);
    const Transform* parent = ParentOf(*this);
    return parent != nullptr ? parent->LocalToWorldMatrix() * local : local;
}

Matrix4x4 Transform::WorldToLocalMatrix() const {
    return LocalToWorldMatrix().inverse();
}

Vector3 Transform::TransformPoint(const Vector3& point) const {
    return LocalToWorldMatrix().MultiplyPoint3x4(point);
}

Vector3 Transform::InverseTransformPoint(const Vector3& point) const {
    return WorldToLocalMatrix().MultiplyPoint3x4(point);
}

Vector3 Transform::TransformDirection(const Vector3& direction) const {
    return Rotation() * direction;
}

Vector3 Transform::InverseTransformDirection(const Vector3& direction) const {
    return Quaternion::Inverse(Rotation()) * direction;
}

Vector3 Transform::TransformVector(const Vector3& vector) const {
    return LocalToWorldMatrix().MultiplyVector(vector);
}

Vector3 Transform::InverseTransformVector(const Vector3& vector) const {
    return WorldToLocalMatrix().MultiplyVector(vector);
}

void Transform::Translate(const Vector3& translation, Space relativeTo) {
    SetPosition(Position() + (relativeTo == Space::Self ? TransformDirection(translation) : translation));
}

void Transform::Rotate(const Vector3& eulerDegrees, Space relativeTo) {
    const Quaternion turn = Quaternion::Euler(eulerDegrees);
    if (relativeTo == Space::Self) {
        SetLocalRotation(_localRotation * turn);
    } else {
        SetRotation(turn * Rotation());
    }
}

void Transform::Rotate(const Vector3& axis, float angle, Space relativeTo) {
    const Quaternion turn = Quaternion::AngleAxis(angle, axis);
    if (relativeTo == Space::Self) {
        SetLocalRotation(_localRotation * turn);
    } else {
        SetRotation(turn * Rotation());
    }
}

void Transform::LookAt(const Vector3& worldPosition, const Vector3& worldUp) {
    const Vector3 direction = worldPosition - Position();
    if (direction.sqrMagnitude() > 0.0F) {
        SetRotation(Quaternion::LookRotation(direction, worldUp));
    }
}

void Transform::LookAt(const Transform& target, const Vector3& worldUp) {
    LookAt(target.Position(), worldUp);
}

void Transform::RotateAround(const Vector3& point, const Vector3& axis, float angle) {
    const Quaternion turn = Quaternion::AngleAxis(angle, axis);
    SetPosition(point + turn * (Position() - point));
    SetRotation(turn * Rotation());
}

Transform* Transform::Parent() const {
    SceneObject* parent = _owner->Parent();
    return parent != nullptr ? &parent->transform() : nullptr;
}

void Transform::SetParent(Transform* parent, bool worldPositionStays) {
    _owner->SetParent(parent != nullptr ? &parent->sceneObject() : nullptr, worldPositionStays);
}

std::size_t Transform::ChildCount() const {
    return _owner->ChildCount();
}

Transform* Transform::GetChild(std::size_t index) const {
    return &_owner->GetChild(index)->transform();
}

Transform* Transform::Find(std::string_view path) const {
    SceneObject* found = _owner->FindChild(path);
    return found != nullptr ? &found->transform() : nullptr;
}

Transform& Transform::Root() const {
    return _owner->Root().transform();
}

bool Transform::IsChildOf(const Transform& ancestor) const {
    return _owner->IsChildOf(ancestor.sceneObject());
}

}  // namespace qzr::engine
