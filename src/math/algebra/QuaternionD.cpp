#include "math/algebra/QuaternionD.h"

#include "math/algebra/DoubleHash.h"
#include "math/types/ExactEquality.h"

namespace qzr::math {

bool QuaternionD::Equals(const QuaternionD& other) const {
    return types::ExactlyEqual(X, other.X) && types::ExactlyEqual(Y, other.Y) &&
           types::ExactlyEqual(Z, other.Z) && types::ExactlyEqual(W, other.W);
}

std::int32_t QuaternionD::GetHashCode() const {
    std::int32_t hash = HashDouble(X);
    hash = CombineHash(hash, HashDouble(Y));
    hash = CombineHash(hash, HashDouble(Z));
    return CombineHash(hash, HashDouble(W));
}

QuaternionD operator*(const QuaternionD& lhs, const QuaternionD& rhs) {
    return {lhs.W * rhs.X + lhs.X * rhs.W + lhs.Y * rhs.Z - lhs.Z * rhs.Y,
            lhs.W * rhs.Y + lhs.Y * rhs.W + lhs.Z * rhs.X - lhs.X * rhs.Z,
            lhs.W * rhs.Z + lhs.Z * rhs.W + lhs.X * rhs.Y - lhs.Y * rhs.X,
            lhs.W * rhs.W - lhs.X * rhs.X - lhs.Y * rhs.Y - lhs.Z * rhs.Z};
}

}  // namespace qzr::math
