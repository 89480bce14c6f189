#include "math/algebra/MathD.h"

#include <cmath>
#include <limits>

namespace qzr::math {

namespace {

std::int32_t Saturate(double value) {
    if (std::isnan(value)) {
        return 0;
    }
    if (value >= 2147483647.0) {
        return std::numeric_limits<std::int32_t>::max();
    }
    if (value <= -2147483648.0) {
        return std::numeric_limits<std::int32_t>::min();
    }
    return static_cast<std::int32_t>(value);
}

bool IsEven(double integral) {
    return std::fmod(integral, 2.0) == 0.0;
}

}  // namespace

std::int32_t MathD::TruncateToInt(double f) {
    return Saturate(f);
}

std::int32_t MathD::RoundToInt(double f) {
    double integral = 0.0;
    const double fraction = std::modf(f, &integral);
    if (f >= 0.0) {
        if (fraction != 0.5) {
            return Saturate(std::floor(f + 0.5));
        }
        return Saturate(IsEven(integral) ? integral : integral + 1.0);
    }
    if (fraction != -0.5) {
        return Saturate(std::ceil(f - 0.5));
    }
    return Saturate(IsEven(integral) ? integral : integral - 1.0);
}

}  // namespace qzr::math
