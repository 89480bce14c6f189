/*
 * Compares and hashes colours by their four 8-bit channels, so equal colours also hash alike.
 */
#include "shared/colors/Color32Comparer.h"

namespace qzr::shared {

bool Color32Comparer::Equals(const math::types::Color32& x, const math::types::Color32& y) const {
    return x.r == y.r && x.g == y.g && x.b == y.b && x.a == y.a;
}

bool Color32Comparer::Equals(const std::optional<math::types::Color32>& x,
                             const std::optional<math::types::Color32>& y) const {
    if (!x || !y) {
        return !x && !y;
    }
    return Equals(*x, *y);
}

std::int32_t Color32Comparer::GetHashCode(const math::types::Color32& color) const {
    // Unsigned arithmetic is needed for the products to wrap around, since signed overflow is
    // undefined; only the final value becomes signed.
    std::uint32_t hash = color.r;
    hash = (hash * 397U) ^ color.g;
    hash = (hash * 397U) ^ color.b;
    hash = (hash * 397U) ^ color.a;
    return static_cast<std::int32_t>(hash);
}

}  // namespace qzr::shared
