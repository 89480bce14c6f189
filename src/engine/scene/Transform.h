#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

#include "math/types/Matrix4x4.h"
#include "math/types/Quaternion.h"
#include "math/types/Vector3.h"

namespace qzr::engine {

class SceneObject;

enum class Space { World, Self };

// Position, rotation and scale of a scene object relative to its parent. World values are derived from the
// parent chain; the maths follow the scene's conventions (left-handed, y up, Euler angles in degrees applied
// z, then x, then y). The world matrix is kept until this transform or one above it changes, so that the
// many reads of a still sheet (picking, outlines) do not multiply the chain out again each time.
class Transform {
public:
    using Vector3 = math::types::Vector3;
    using Quaternion = math::types::Quaternion;
    using Matrix4x4 = math::types::Matrix4x4;

    explicit Transform(SceneObject& owner) : _owner(&owner) { Touch(); }
    Transform(const Transform&) = delete;
    Transform& operator=(const Transform&) = delete;

    SceneObject& sceneObject() const { return *_owner; }

    const Vector3& localPosition() const { return _localPosition; }
    void setLocalPosition(const Vector3& value) {
        _localPosition = value;
        Touch();
    }
    const Quaternion& localRotation() const { return _localRotation; }
    void setLocalRotation(const Quaternion& value) {
        _localRotation = value.normalized();
        Touch();
    }
    const Vector3& localScale() const { return _localScale; }
    void setLocalScale(const Vector3& value) {
        _localScale = value;
        Touch();
    }
    Vector3 localEulerAngles() const { return _localRotation.eulerAngles(); }
    void setLocalEulerAngles(const Vector3& degrees) {
        _localRotation = Quaternion::Euler(degrees);
        Touch();
    }

    Vector3 position() const;
    void setPosition(const Vector3& value);
    Quaternion rotation() const;
    void setRotation(const Quaternion& value);
    Vector3 eulerAngles() const { return rotation().eulerAngles(); }
    void setEulerAngles(const Vector3& degrees) { setRotation(Quaternion::Euler(degrees)); }
    void SetPositionAndRotation(const Vector3& position, const Quaternion& rotation);
    // The world scale, exact for hierarchies without rotated non-uniform scales and an approximation
    // otherwise.
    Vector3 lossyScale() const;

    // The object's axes in the world.
    Vector3 forward() const { return rotation() * Vector3::forward; }
    Vector3 up() const { return rotation() * Vector3::up; }
    Vector3 right() const { return rotation() * Vector3::right; }
    // Turns the object so its z axis points along `direction` (nothing for a zero vector).
    void setForward(const Vector3& direction);

    Matrix4x4 localToWorldMatrix() const;
    Matrix4x4 worldToLocalMatrix() const;
    // A number that grows whenever the world placement of this transform may have changed: its own local
    // values, its parent or anything above it. Equal stamps mean an unchanged world matrix.
    std::uint64_t worldStamp() const;
    // The world matrix, and in `stamp` the world stamp it belongs to (one walk to the root for both).
    Matrix4x4 localToWorldMatrix(std::uint64_t& stamp) const;

    // Points take position, rotation and scale; directions only rotation; vectors rotation and scale.
    Vector3 TransformPoint(const Vector3& point) const;
    Vector3 InverseTransformPoint(const Vector3& point) const;
    Vector3 TransformDirection(const Vector3& direction) const;
    Vector3 InverseTransformDirection(const Vector3& direction) const;
    Vector3 TransformVector(const Vector3& vector) const;
    Vector3 InverseTransformVector(const Vector3& vector) const;

    void Translate(const Vector3& translation, Space relativeTo = Space::Self);
    void Rotate(const Vector3& eulerDegrees, Space relativeTo = Space::Self);
    void Rotate(const Vector3& axis, float angle, Space relativeTo = Space::Self);
    // Turns the z axis towards the target with the y axis as close to `worldUp` as possible.
    void LookAt(const Vector3& worldPosition, const Vector3& worldUp = Vector3::up);
    void LookAt(const Transform& target, const Vector3& worldUp = Vector3::up);
    // Rotates position and orientation by `angle` degrees about the axis through `point`.
    void RotateAround(const Vector3& point, const Vector3& axis, float angle);

    // Hierarchy, through the owning scene object.
    Transform* parent() const;
    void SetParent(Transform* parent, bool worldPositionStays = true);
    std::size_t childCount() const;
    Transform* GetChild(std::size_t index) const;
    // A descendant by relative path ("A/B/C"), inactive ones included; null when there is none.
    Transform* Find(std::string_view path) const;
    Transform& root() const;
    bool IsChildOf(const Transform& ancestor) const;

private:
    friend class Scene;

    // Marks the local values (or the parent) as changed.
    void Touch();

    SceneObject* _owner;
    Vector3 _localPosition;
    Quaternion _localRotation = Quaternion::identity;
    Vector3 _localScale = Vector3::one;
    std::uint64_t _localStamp = 0;
    // The world matrix as of `_cachedStamp` (0: none yet).
    mutable std::uint64_t _cachedStamp = 0;
    mutable Matrix4x4 _cachedWorld;
};

}  // namespace qzr::engine
