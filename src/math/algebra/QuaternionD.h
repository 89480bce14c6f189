#pragma once

// Double-precision rotation quaternion; W is the scalar part.

#include <cstdint>

namespace qzr::math {

struct QuaternionD {
    double X = 0.0;
    double Y = 0.0;
    double Z = 0.0;
    double W = 0.0;

    constexpr QuaternionD() = default;
    constexpr QuaternionD(double x, double y, double z, double w) : X(x), Y(y), Z(z), W(w) {}

    // Exact equality of all four components; NaN equals NaN.
    bool Equals(const QuaternionD& other) const;
    std::int32_t GetHashCode() const;
};

// The Hamilton product: when rotating, rhs is applied first, then lhs.
QuaternionD operator*(const QuaternionD& lhs, const QuaternionD& rhs);

}  // namespace qzr::math
