#pragma once

#include <gtest/gtest.h>

#include <cmath>

#include "math/types/Quaternion.h"
#include "math/types/Vector3.h"

namespace qzr::math::types {

inline ::testing::AssertionResult Near(const Vector3& actual, const Vector3& expected,
                                       float tolerance = 1e-5F) {
    if (std::fabs(actual.x - expected.x) <= tolerance && std::fabs(actual.y - expected.y) <= tolerance &&
        std::fabs(actual.z - expected.z) <= tolerance) {
        return ::testing::AssertionSuccess();
    }
    return ::testing::AssertionFailure()
           << "(" << actual.x << ", " << actual.y << ", " << actual.z << ") is not near (" << expected.x
           << ", " << expected.y << ", " << expected.z << ")";
}

// Same rotation: q and -q are the same rotation.
inline ::testing::AssertionResult SameRotation(const Quaternion& actual, const Quaternion& expected) {
    if (std::fabs(Quaternion::Dot(actual, expected)) > 1.0F - 1e-5F) {
        return ::testing::AssertionSuccess();
    }
    return ::testing::AssertionFailure()
           << "(" << actual.x << ", " << actual.y << ", " << actual.z << ", " << actual.w << ") is not ("
           << expected.x << ", " << expected.y << ", " << expected.z << ", " << expected.w << ")";
}

}  // namespace qzr::math::types
