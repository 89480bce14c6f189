#pragma once

// Euler angles (radians, X applied first, R = Rz·Ry·Rx) back from a rotation matrix. Two callers use
// different thresholds for the gimbal cases, so they decide which case applies.

#include <cmath>
#include <numbers>

#include "math/algebra/Matrix4D.h"
#include "math/algebra/Vector3D.h"

namespace qzr::math {

inline Vector3D EulerAnglesOfRotation(const Matrix4D& m, bool m20NearMinusOne, bool m20NearPlusOne) {
    if (m20NearMinusOne) {
        return {std::atan2(m.M01, m.M02), std::numbers::pi / 2.0, 0.0};
    }
    if (m20NearPlusOne) {
        return {std::atan2(-m.M01, -m.M02), -std::numbers::pi / 2.0, 0.0};
    }
    const double theta = std::asin(m.M20);
    const double k = std::cos(theta);
    return {std::atan2(m.M21 / k, m.M22 / k), -theta, std::atan2(m.M10 / k, m.M00 / k)};
}

}  // namespace qzr::math
