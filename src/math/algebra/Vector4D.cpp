#include "math/algebra/Vector4D.h"

#include "math/algebra/DoubleHash.h"
#include "math/text/NumberText.h"
#include "math/types/ExactEquality.h"

namespace qzr::math {

types::Vector4 Vector4D::ToVector4() const {
    return {static_cast<float>(X), static_cast<float>(Y), static_cast<float>(Z), static_cast<float>(W)};
}

bool Vector4D::Equals(const Vector4D& other) const {
    return types::ExactlyEqual(X, other.X) && types::ExactlyEqual(Y, other.Y) &&
           types::ExactlyEqual(Z, other.Z) && types::ExactlyEqual(W, other.W);
}

std::int32_t Vector4D::GetHashCode() const {
    std::int32_t hash = HashDouble(X);
    hash = CombineHash(hash, HashDouble(Y));
    hash = CombineHash(hash, HashDouble(Z));
    return CombineHash(hash, HashDouble(W));
}

std::string Vector4D::ToString() const {
    return "(" + FormatDouble(X, "G15") + ", " + FormatDouble(Y, "G15") + ", " + FormatDouble(Z, "G15") +
           ", " + FormatDouble(W, "G15") + ")";
}

}  // namespace qzr::math
