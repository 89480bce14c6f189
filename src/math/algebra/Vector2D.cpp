#include "math/algebra/Vector2D.h"

#include <algorithm>
#include <cmath>

#include "math/algebra/DoubleHash.h"
#include "math/text/NumberText.h"
#include "math/types/ExactEquality.h"

namespace qzr::math {

double Vector2D::Magnitude() const {
    return std::sqrt(SqrMagnitude());
}

Vector2D Vector2D::Normalize(const Vector2D& value) {
    double magnitude = value.Magnitude();
    // The plain sum of squares underflows (or overflows) for tiny (or huge) components.
    if ((magnitude == 0.0 || std::isinf(magnitude)) && std::isfinite(value.X) && std::isfinite(value.Y)) {
        magnitude = std::hypot(value.X, value.Y);
    }
    if (magnitude == 0.0 || std::isnan(magnitude)) {
        return Zero;
    }
    return value / magnitude;
}

Vector2D Vector2D::Min(const Vector2D& lhs, const Vector2D& rhs) {
    return {std::min(lhs.X, rhs.X), std::min(lhs.Y, rhs.Y)};
}

Vector2D Vector2D::Max(const Vector2D& lhs, const Vector2D& rhs) {
    return {std::max(lhs.X, rhs.X), std::max(lhs.Y, rhs.Y)};
}

bool Vector2D::Equals(const Vector2D& other) const {
    return types::ExactlyEqual(X, other.X) && types::ExactlyEqual(Y, other.Y);
}

std::int32_t Vector2D::GetHashCode() const {
    return CombineHash(HashDouble(X), HashDouble(Y));
}

std::string Vector2D::ToString() const {
    return "(" + FormatDouble(X, "G15") + ", " + FormatDouble(Y, "G15") + ")";
}

types::Vector2 Vector2D::ToVector2() const {
    return {static_cast<float>(X), static_cast<float>(Y)};
}

Vector2D& Vector2D::operator+=(const Vector2D& other) {
    return *this = *this + other;
}
Vector2D& Vector2D::operator-=(const Vector2D& other) {
    return *this = *this - other;
}
Vector2D& Vector2D::operator*=(double d) {
    return *this = *this * d;
}
Vector2D& Vector2D::operator/=(double d) {
    return *this = *this / d;
}

bool operator==(const Vector2D& lhs, const Vector2D& rhs) {
    return (lhs - rhs).SqrMagnitude() < Vector2D::EqualityTolerance;
}

bool operator!=(const Vector2D& lhs, const Vector2D& rhs) {
    return !(lhs == rhs);
}

}  // namespace qzr::math
