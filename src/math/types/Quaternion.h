#pragma once

// The scene's single-precision rotation. Euler angles are in degrees and are applied z first, then x,
// then y, about the scene's axes (left-handed, y up).

#include <string>

#include "math/types/Vector3.h"

namespace qzr::math::types {

struct Quaternion {
    static constexpr float kEpsilon = 0.000001F;

    float x = 0.0F;
    float y = 0.0F;
    float z = 0.0F;
    float w = 0.0F;

    constexpr Quaternion() = default;
    constexpr Quaternion(float x, float y, float z, float w) : x(x), y(y), z(z), w(w) {}

    static const Quaternion identity;

    // Components 0..3; any other index throws base::ArgumentOutOfRangeError "Invalid Quaternion index!".
    float operator[](int index) const;
    float& operator[](int index);

    void Set(float newX, float newY, float newZ, float newW);
    // The Euler angles in degrees, each in [0, 360) (a value a hair below 0 is left as it is).
    Vector3 eulerAngles() const;
    void SetEulerAngles(const Vector3& euler) { *this = Euler(euler); }
    Quaternion normalized() const { return Normalize(*this); }
    void Normalize() { *this = Normalize(*this); }
    bool Equals(const Quaternion& other) const;
    std::string ToString() const;
    std::string ToString(const char* format) const;

    static Quaternion Euler(float x, float y, float z);
    static Quaternion Euler(const Vector3& euler) { return Euler(euler.x, euler.y, euler.z); }
    // `angle` degrees about `axis` (normalised here); identity for an (almost) zero axis.
    static Quaternion AngleAxis(float angle, const Vector3& axis);
    // Looks along `forward` with the up axis as close to `upwards` as possible; identity for a zero
    // forward vector.
    static Quaternion LookRotation(const Vector3& forward, const Vector3& upwards = Vector3::up);
    static Quaternion FromToRotation(const Vector3& fromDirection, const Vector3& toDirection);
    // The conjugate: the inverse of a unit rotation.
    static Quaternion Inverse(const Quaternion& rotation);
    static float Dot(const Quaternion& a, const Quaternion& b);
    // The angle in degrees between two rotations.
    static float Angle(const Quaternion& a, const Quaternion& b);
    static Quaternion Normalize(const Quaternion& q);
    static Quaternion Slerp(const Quaternion& a, const Quaternion& b, float t);
    static Quaternion SlerpUnclamped(const Quaternion& a, const Quaternion& b, float t);
    static Quaternion Lerp(const Quaternion& a, const Quaternion& b, float t);
    static Quaternion LerpUnclamped(const Quaternion& a, const Quaternion& b, float t);
    static Quaternion RotateTowards(const Quaternion& from, const Quaternion& to, float maxDegreesDelta);
};

// Rotation composition: rhs is applied first, then lhs.
Quaternion operator*(const Quaternion& lhs, const Quaternion& rhs);
// Rotates the point.
Vector3 operator*(const Quaternion& rotation, const Vector3& point);
// True when the two describe (almost) the same rotation: their dot product exceeds 1 - kEpsilon.
bool operator==(const Quaternion& lhs, const Quaternion& rhs);
bool operator!=(const Quaternion& lhs, const Quaternion& rhs);

inline constexpr Quaternion Quaternion::identity{0.0F, 0.0F, 0.0F, 1.0F};

}  // namespace qzr::math::types
