#include "math/types/Vector4.h"

#include "base/Errors.h"
#include "math/text/NumberText.h"
#include "math/types/Components.h"
#include "math/types/ExactEquality.h"
#include "math/types/Mathf.h"

namespace qzr::math::types {

namespace {

constexpr float Vector4::*const kVector4Components[] = {&Vector4::x, &Vector4::y, &Vector4::z, &Vector4::w};

}  // namespace

float Vector4::operator[](int index) const {
    return ComponentAt(*this, index, kVector4Components, "Invalid Vector4 index!");
}

float& Vector4::operator[](int index) {
    return ComponentAt(*this, index, kVector4Components, "Invalid Vector4 index!");
}

void Vector4::Set(float newX, float newY, float newZ, float newW) {
    x = newX;
    y = newY;
    z = newZ;
    w = newW;
}

float Vector4::magnitude() const {
    return Mathf::Sqrt(Dot(*this, *this));
}

Vector4 Vector4::normalized() const {
    const float mag = magnitude();
    return mag > kEpsilon ? *this / mag : zero;
}

void Vector4::Normalize() {
    *this = normalized();
}

bool Vector4::Equals(const Vector4& other) const {
    return ExactlyEqual(x, other.x) && ExactlyEqual(y, other.y) && ExactlyEqual(z, other.z) &&
           ExactlyEqual(w, other.w);
}

std::string Vector4::ToString() const {
    return ToString("F2");
}

std::string Vector4::ToString(const char* format) const {
    return "(" + FormatFloat(x, format) + ", " + FormatFloat(y, format) + ", " + FormatFloat(z, format) +
           ", " + FormatFloat(w, format) + ")";
}

float Vector4::Distance(const Vector4& a, const Vector4& b) {
    return (a - b).magnitude();
}

Vector4 Vector4::Lerp(const Vector4& a, const Vector4& b, float t) {
    return LerpUnclamped(a, b, Mathf::Clamp01(t));
}

Vector4 Vector4::LerpUnclamped(const Vector4& a, const Vector4& b, float t) {
    return {a.x + (b.x - a.x) * t, a.y + (b.y - a.y) * t, a.z + (b.z - a.z) * t, a.w + (b.w - a.w) * t};
}

Vector4 Vector4::Min(const Vector4& lhs, const Vector4& rhs) {
    return {Mathf::Min(lhs.x, rhs.x), Mathf::Min(lhs.y, rhs.y), Mathf::Min(lhs.z, rhs.z),
            Mathf::Min(lhs.w, rhs.w)};
}

Vector4 Vector4::Max(const Vector4& lhs, const Vector4& rhs) {
    return {Mathf::Max(lhs.x, rhs.x), Mathf::Max(lhs.y, rhs.y), Mathf::Max(lhs.z, rhs.z),
            Mathf::Max(lhs.w, rhs.w)};
}

bool operator==(const Vector4& lhs, const Vector4& rhs) {
    const Vector4 d = lhs - rhs;
    return Vector4::Dot(d, d) < Vector4::kEpsilon * Vector4::kEpsilon;
}

bool operator!=(const Vector4& lhs, const Vector4& rhs) {
    return !(lhs == rhs);
}

}  // namespace qzr::math::types
