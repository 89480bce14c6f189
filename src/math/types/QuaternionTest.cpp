#include "math/types/Quaternion.h"

#include <gtest/gtest.h>

#include <cmath>

#include "math/types/TypesTestSupport.h"

namespace qzr::math::types {
namespace {

const float h = std::sqrt(0.5F);

TEST(QuaternionTest, EulerAppliesZThenXThenY) {
    struct Case {
        Vector3 euler;
        Vector3 input;
        Vector3 expected;
    };
    const Case cases[] = {
        {{0, 90, 0}, Vector3::forward, Vector3::right},
        {{90, 0, 0}, Vector3::forward, Vector3::down},
        {{0, 0, 90}, Vector3::right, Vector3::up},
        // x before y: forward pitches down and the yaw leaves it there.
        {{90, 90, 0}, Vector3::forward, Vector3::down},
        // z before y: up rolls to the left, then yaws to forward.
        {{0, 90, 90}, Vector3::up, Vector3::forward},
        // z before x: right rolls to up, then pitches to forward.
        {{90, 0, 90}, Vector3::right, Vector3::forward},
    };
    for (const Case& c : cases) {
        EXPECT_TRUE(Near(Quaternion::Euler(c.euler) * c.input, c.expected))
            << c.euler.x << "," << c.euler.y << "," << c.euler.z;
    }
    const Quaternion q = Quaternion::Euler(0, 90, 0);
    EXPECT_NEAR(q.x, 0.0F, 1e-7F);
    EXPECT_NEAR(q.y, h, 1e-7F);
    EXPECT_NEAR(q.w, h, 1e-7F);
    EXPECT_TRUE(SameRotation(
        Quaternion::Euler(10, 20, 30),
        Quaternion::Euler(0, 20, 0) * Quaternion::Euler(10, 0, 0) * Quaternion::Euler(0, 0, 30)));
}

TEST(QuaternionTest, EulerAnglesComeBackIn0To360) {
    struct Case {
        Vector3 input, expected;
    };
    const Case cases[] = {
        {{10, 20, 30}, {10, 20, 30}},  {{-90, 0, 0}, {270, 0, 0}}, {{0, -45, 0}, {0, 315, 0}},
        {{120, 0, 0}, {60, 180, 180}}, {{0, 0, -10}, {0, 0, 350}}, {{0, 0, 0}, {0, 0, 0}},
        {{45, 400, 0}, {45, 40, 0}},   {{90, 30, 0}, {90, 30, 0}}, {{-90, 30, 0}, {270, 30, 0}},
    };
    for (const Case& c : cases) {
        EXPECT_TRUE(Near(Quaternion::Euler(c.input).eulerAngles(), c.expected, 2e-3F))
            << c.input.x << "," << c.input.y << "," << c.input.z;
    }
}

TEST(QuaternionTest, AngleAxisLookRotationAndInverse) {
    EXPECT_TRUE(SameRotation(Quaternion::AngleAxis(90, {0, 2, 0}), Quaternion::Euler(0, 90, 0)));
    EXPECT_TRUE(SameRotation(Quaternion::AngleAxis(30, Vector3::zero), Quaternion::identity));
    EXPECT_TRUE(SameRotation(Quaternion::LookRotation(Vector3::forward), Quaternion::identity));
    EXPECT_TRUE(SameRotation(Quaternion::LookRotation(Vector3::right), Quaternion::Euler(0, 90, 0)));
    EXPECT_TRUE(SameRotation(Quaternion::LookRotation(Vector3::back), Quaternion::Euler(0, 180, 0)));
    EXPECT_TRUE(
        SameRotation(Quaternion::LookRotation(Vector3::up, Vector3::back), Quaternion::Euler(-90, 0, 0)));
    // Up parallel to the view direction still gives a rotation that looks that way.
    EXPECT_TRUE(Near(Quaternion::LookRotation(Vector3::up) * Vector3::forward, Vector3::up));
    EXPECT_TRUE(SameRotation(Quaternion::LookRotation(Vector3::zero), Quaternion::identity));
    const Quaternion look = Quaternion::LookRotation({1, 2, 3}, Vector3::up);
    EXPECT_TRUE(Near(look * Vector3::forward, Vector3(1, 2, 3).normalized()));
    EXPECT_GT((look * Vector3::up).y, 0.0F);

    const Quaternion q = Quaternion::Euler(10, 20, 30);
    EXPECT_TRUE(SameRotation(Quaternion::Inverse(q) * q, Quaternion::identity));
    EXPECT_TRUE(Near(Quaternion::Inverse(q) * (q * Vector3(1, 2, 3)), {1, 2, 3}));
    EXPECT_TRUE(Near(Quaternion::FromToRotation(Vector3::right, Vector3::up) * Vector3::right, Vector3::up));
    EXPECT_TRUE(
        Near(Quaternion::FromToRotation(Vector3::right, Vector3::left) * Vector3::right, Vector3::left));
}

TEST(QuaternionTest, ComparisonAngleAndInterpolation) {
    const Quaternion q = Quaternion::Euler(0, 90, 0);
    EXPECT_FALSE(q == Quaternion(-q.x, -q.y, -q.z, -q.w));  // the same rotation, but the dot product is -1
    EXPECT_TRUE(q == Quaternion::AngleAxis(90, Vector3::up));
    EXPECT_NEAR(Quaternion::Angle(Quaternion::identity, q), 90.0F, 1e-3F);
    EXPECT_EQ(Quaternion::Angle(q, q), 0.0F);
    EXPECT_TRUE(SameRotation(Quaternion::Slerp(Quaternion::identity, q, 0.5F), Quaternion::Euler(0, 45, 0)));
    EXPECT_TRUE(SameRotation(Quaternion::Lerp(Quaternion::identity, q, 0.5F), Quaternion::Euler(0, 45, 0)));
    EXPECT_TRUE(
        SameRotation(Quaternion::RotateTowards(Quaternion::identity, q, 30), Quaternion::Euler(0, 30, 0)));
    EXPECT_TRUE(SameRotation(Quaternion::RotateTowards(Quaternion::identity, q, 300), q));
}

}  // namespace
}  // namespace qzr::math::types
