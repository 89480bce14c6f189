#include "math/algebra/Vector3D.h"

#include <algorithm>
#include <cmath>

#include "math/algebra/DoubleHash.h"
#include "math/text/NumberText.h"
#include "math/types/ExactEquality.h"

namespace qzr::math {

namespace {

double SquaredDistance(const Vector3D& a, const Vector3D& b) {
    const double dx = a.X - b.X;
    const double dy = a.Y - b.Y;
    const double dz = a.Z - b.Z;
    return dx * dx + dy * dy + dz * dz;
}

}  // namespace

// Always end − start: a segment that starts or ends at the origin still has its direction.
Vector3D::Vector3D(const Vector3D& startPoint, const Vector3D& endPoint)
    : X(endPoint.X - startPoint.X), Y(endPoint.Y - startPoint.Y), Z(endPoint.Z - startPoint.Z) {}

double Vector3D::Magnitude() const {
    return std::sqrt(SqrMagnitude());
}

Vector3D Vector3D::Normalize(const Vector3D& value) {
    double magnitude = value.Magnitude();
    // The plain sum of squares underflows (or overflows) for tiny (or huge) components; such vectors
    // still have a direction.
    if ((magnitude == 0.0 || std::isinf(magnitude)) && std::isfinite(value.X) && std::isfinite(value.Y) &&
        std::isfinite(value.Z)) {
        magnitude = std::hypot(value.X, value.Y, value.Z);
    }
    if (magnitude == 0.0 || std::isnan(magnitude)) {
        return Zero;
    }
    return value / magnitude;
}

Vector3D Vector3D::Min(const Vector3D& lhs, const Vector3D& rhs) {
    return {std::min(lhs.X, rhs.X), std::min(lhs.Y, rhs.Y), std::min(lhs.Z, rhs.Z)};
}

Vector3D Vector3D::Max(const Vector3D& lhs, const Vector3D& rhs) {
    return {std::max(lhs.X, rhs.X), std::max(lhs.Y, rhs.Y), std::max(lhs.Z, rhs.Z)};
}

bool Vector3D::Equals(const Vector3D& other) const {
    return types::ExactlyEqual(X, other.X) && types::ExactlyEqual(Y, other.Y) &&
           types::ExactlyEqual(Z, other.Z);
}

std::int32_t Vector3D::GetHashCode() const {
    std::int32_t hash = HashDouble(X);
    hash = CombineHash(hash, HashDouble(Y));
    return CombineHash(hash, HashDouble(Z));
}

std::string Vector3D::ToString() const {
    return "(" + FormatDouble(X, "G15") + ", " + FormatDouble(Y, "G15") + ", " + FormatDouble(Z, "G15") + ")";
}

double Vector3D::AngleTo(const Vector3D& vector) const {
    const double m = Magnitude() * vector.Magnitude();
    if (m == 0.0) {
        return 0.0;
    }
    return std::acos(RoundHalfEven(Dot(*this, vector) / m, 8));
}

types::Vector3 Vector3D::ToVector3() const {
    return {static_cast<float>(X), static_cast<float>(Y), static_cast<float>(Z)};
}

Vector3D& Vector3D::operator+=(const Vector3D& other) {
    return *this = *this + other;
}
Vector3D& Vector3D::operator-=(const Vector3D& other) {
    return *this = *this - other;
}
Vector3D& Vector3D::operator*=(double d) {
    return *this = *this * d;
}
Vector3D& Vector3D::operator/=(double d) {
    return *this = *this / d;
}

bool operator==(const Vector3D& lhs, const Vector3D& rhs) {
    return SquaredDistance(lhs, rhs) < Vector3D::EqualityTolerance;
}

bool operator!=(const Vector3D& lhs, const Vector3D& rhs) {
    return SquaredDistance(lhs, rhs) >= Vector3D::EqualityTolerance;
}

}  // namespace qzr::math
