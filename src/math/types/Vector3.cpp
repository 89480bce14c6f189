#include "math/types/Vector3.h"

#include <cmath>

#include "base/Errors.h"
#include "math/text/NumberText.h"
#include "math/types/Components.h"
#include "math/types/ExactEquality.h"
#include "math/types/Mathf.h"

namespace qzr::math::types {

namespace {

constexpr float Vector3::*const kVector3Components[] = {&Vector3::x, &Vector3::y, &Vector3::z};

}  // namespace

float Vector3::operator[](int index) const {
    return ComponentAt(*this, index, kVector3Components, "Invalid Vector3 index!");
}

float& Vector3::operator[](int index) {
    return ComponentAt(*this, index, kVector3Components, "Invalid Vector3 index!");
}

void Vector3::Set(float newX, float newY, float newZ) {
    x = newX;
    y = newY;
    z = newZ;
}

float Vector3::magnitude() const {
    return Magnitude(*this);
}
Vector3 Vector3::normalized() const {
    return Normalize(*this);
}
void Vector3::Normalize() {
    *this = Normalize(*this);
}

void Vector3::Scale(const Vector3& scale) {
    x *= scale.x;
    y *= scale.y;
    z *= scale.z;
}

bool Vector3::Equals(const Vector3& other) const {
    return ExactlyEqual(x, other.x) && ExactlyEqual(y, other.y) && ExactlyEqual(z, other.z);
}

std::string Vector3::ToString() const {
    return ToString("F2");
}

std::string Vector3::ToString(const char* format) const {
    return "(" + FormatFloat(x, format) + ", " + FormatFloat(y, format) + ", " + FormatFloat(z, format) + ")";
}

Vector3 Vector3::Normalize(const Vector3& value) {
    const float mag = Magnitude(value);
    if (mag > kEpsilon) {
        return value / mag;
    }
    return zero;
}

float Vector3::Magnitude(const Vector3& vector) {
    return Mathf::Sqrt(vector.sqrMagnitude());
}
float Vector3::SqrMagnitude(const Vector3& vector) {
    return vector.sqrMagnitude();
}

float Vector3::Dot(const Vector3& lhs, const Vector3& rhs) {
    return lhs.x * rhs.x + lhs.y * rhs.y + lhs.z * rhs.z;
}

Vector3 Vector3::Cross(const Vector3& lhs, const Vector3& rhs) {
    return {lhs.y * rhs.z - lhs.z * rhs.y, lhs.z * rhs.x - lhs.x * rhs.z, lhs.x * rhs.y - lhs.y * rhs.x};
}

Vector3 Vector3::Scale(const Vector3& a, const Vector3& b) {
    return {a.x * b.x, a.y * b.y, a.z * b.z};
}

float Vector3::Distance(const Vector3& a, const Vector3& b) {
    return Magnitude(a - b);
}

float Vector3::Angle(const Vector3& from, const Vector3& to) {
    const float denominator = Mathf::Sqrt(from.sqrMagnitude() * to.sqrMagnitude());
    if (denominator < kEpsilonNormalSqrt) {
        return 0.0F;
    }
    const float dot = Mathf::Clamp(Dot(from, to) / denominator, -1.0F, 1.0F);
    return Mathf::Acos(dot) * Mathf::Rad2Deg;
}

float Vector3::SignedAngle(const Vector3& from, const Vector3& to, const Vector3& axis) {
    const float unsignedAngle = Angle(from, to);
    const Vector3 cross = Cross(from, to);
    return unsignedAngle * Mathf::Sign(Dot(axis, cross));
}

Vector3 Vector3::Lerp(const Vector3& a, const Vector3& b, float t) {
    return LerpUnclamped(a, b, Mathf::Clamp01(t));
}

Vector3 Vector3::LerpUnclamped(const Vector3& a, const Vector3& b, float t) {
    return {a.x + (b.x - a.x) * t, a.y + (b.y - a.y) * t, a.z + (b.z - a.z) * t};
}

Vector3 Vector3::MoveTowards(const Vector3& current, const Vector3& target, float maxDistanceDelta) {
    const Vector3 toVector = target - current;
    const float sqDist = toVector.sqrMagnitude();
    if (sqDist == 0.0F || (maxDistanceDelta >= 0.0F && sqDist <= maxDistanceDelta * maxDistanceDelta)) {
        return target;
    }
    const float dist = Mathf::Sqrt(sqDist);
    return current + toVector / dist * maxDistanceDelta;
}

Vector3 Vector3::ClampMagnitude(const Vector3& vector, float maxLength) {
    const float sqrMag = vector.sqrMagnitude();
    if (sqrMag > maxLength * maxLength) {
        const float mag = Mathf::Sqrt(sqrMag);
        return vector / mag * maxLength;
    }
    return vector;
}

Vector3 Vector3::Project(const Vector3& vector, const Vector3& onNormal) {
    const float sqrMag = Dot(onNormal, onNormal);
    if (sqrMag < Mathf::Epsilon) {
        return zero;
    }
    return onNormal * Dot(vector, onNormal) / sqrMag;
}

Vector3 Vector3::ProjectOnPlane(const Vector3& vector, const Vector3& planeNormal) {
    const float sqrMag = Dot(planeNormal, planeNormal);
    if (sqrMag < Mathf::Epsilon) {
        return vector;
    }
    return vector - planeNormal * Dot(vector, planeNormal) / sqrMag;
}

Vector3 Vector3::Reflect(const Vector3& inDirection, const Vector3& inNormal) {
    const float factor = -2.0F * Dot(inNormal, inDirection);
    return factor * inNormal + inDirection;
}

Vector3& Vector3::operator+=(const Vector3& other) {
    return *this = *this + other;
}
Vector3& Vector3::operator-=(const Vector3& other) {
    return *this = *this - other;
}
Vector3& Vector3::operator*=(float d) {
    return *this = *this * d;
}
Vector3& Vector3::operator/=(float d) {
    return *this = *this / d;
}

bool operator==(const Vector3& lhs, const Vector3& rhs) {
    const float dx = lhs.x - rhs.x;
    const float dy = lhs.y - rhs.y;
    const float dz = lhs.z - rhs.z;
    return dx * dx + dy * dy + dz * dz < Vector3::kEpsilon * Vector3::kEpsilon;
}

bool operator!=(const Vector3& lhs, const Vector3& rhs) {
    return !(lhs == rhs);
}

}  // namespace qzr::math::types
