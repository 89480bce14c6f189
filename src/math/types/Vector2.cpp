#include "math/types/Vector2.h"

#include "base/Errors.h"
#include "math/text/NumberText.h"
#include "math/types/Components.h"
#include "math/types/ExactEquality.h"
#include "math/types/Mathf.h"

namespace qzr::math::types {

namespace {

constexpr float Vector2::*const kVector2Components[] = {&Vector2::x, &Vector2::y};

}  // namespace

float Vector2::operator[](int index) const {
    return ComponentAt(*this, index, kVector2Components, "Invalid Vector2 index!");
}

float& Vector2::operator[](int index) {
    return ComponentAt(*this, index, kVector2Components, "Invalid Vector2 index!");
}

void Vector2::Set(float newX, float newY) {
    x = newX;
    y = newY;
}

float Vector2::magnitude() const {
    return Mathf::Sqrt(sqrMagnitude());
}

Vector2 Vector2::normalized() const {
    Vector2 v = *this;
    v.Normalize();
    return v;
}

void Vector2::Normalize() {
    const float mag = magnitude();
    *this = mag > kEpsilon ? *this / mag : zero;
}

void Vector2::Scale(const Vector2& scale) {
    x *= scale.x;
    y *= scale.y;
}

bool Vector2::Equals(const Vector2& other) const {
    return ExactlyEqual(x, other.x) && ExactlyEqual(y, other.y);
}

std::string Vector2::ToString() const {
    return ToString("F2");
}

std::string Vector2::ToString(const char* format) const {
    return "(" + FormatFloat(x, format) + ", " + FormatFloat(y, format) + ")";
}

float Vector2::Distance(const Vector2& a, const Vector2& b) {
    return (a - b).magnitude();
}

float Vector2::Angle(const Vector2& from, const Vector2& to) {
    const float denominator = Mathf::Sqrt(from.sqrMagnitude() * to.sqrMagnitude());
    if (denominator < kEpsilonNormalSqrt) {
        return 0.0F;
    }
    const float dot = Mathf::Clamp(Dot(from, to) / denominator, -1.0F, 1.0F);
    return Mathf::Acos(dot) * Mathf::Rad2Deg;
}

float Vector2::SignedAngle(const Vector2& from, const Vector2& to) {
    return Angle(from, to) * Mathf::Sign(from.x * to.y - from.y * to.x);
}

Vector2 Vector2::Lerp(const Vector2& a, const Vector2& b, float t) {
    return LerpUnclamped(a, b, Mathf::Clamp01(t));
}

Vector2 Vector2::LerpUnclamped(const Vector2& a, const Vector2& b, float t) {
    return {a.x + (b.x - a.x) * t, a.y + (b.y - a.y) * t};
}

Vector2 Vector2::MoveTowards(const Vector2& current, const Vector2& target, float maxDistanceDelta) {
    const Vector2 toVector = target - current;
    const float sqDist = toVector.sqrMagnitude();
    if (sqDist == 0.0F || (maxDistanceDelta >= 0.0F && sqDist <= maxDistanceDelta * maxDistanceDelta)) {
        return target;
    }
    return current + toVector / Mathf::Sqrt(sqDist) * maxDistanceDelta;
}

Vector2 Vector2::ClampMagnitude(const Vector2& vector, float maxLength) {
    const float sqrMag = vector.sqrMagnitude();
    if (sqrMag > maxLength * maxLength) {
        return vector / Mathf::Sqrt(sqrMag) * maxLength;
    }
    return vector;
}

Vector2 Vector2::Reflect(const Vector2& inDirection, const Vector2& inNormal) {
    const float factor = -2.0F * Dot(inNormal, inDirection);
    return {factor * inNormal.x + inDirection.x, factor * inNormal.y + inDirection.y};
}

Vector2 Vector2::Min(const Vector2& lhs, const Vector2& rhs) {
    return {Mathf::Min(lhs.x, rhs.x), Mathf::Min(lhs.y, rhs.y)};
}

Vector2 Vector2::Max(const Vector2& lhs, const Vector2& rhs) {
    return {Mathf::Max(lhs.x, rhs.x), Mathf::Max(lhs.y, rhs.y)};
}

Vector2& Vector2::operator+=(const Vector2& other) {
    return *this = *this + other;
}
Vector2& Vector2::operator-=(const Vector2& other) {
    return *this = *this - other;
}
Vector2& Vector2::operator*=(float d) {
    return *this = *this * d;
}
Vector2& Vector2::operator/=(float d) {
    return *this = *this / d;
}

bool operator==(const Vector2& lhs, const Vector2& rhs) {
    const float dx = lhs.x - rhs.x;
    const float dy = lhs.y - rhs.y;
    return dx * dx + dy * dy < Vector2::kEpsilon * Vector2::kEpsilon;
}

bool operator!=(const Vector2& lhs, const Vector2& rhs) {
    return !(lhs == rhs);
}

}  // namespace qzr::math::types
