#include "math/types/Vector3.h"

#include <gtest/gtest.h>

#include <cstddef>
#include <utility>
#include <vector>

#include "base/Errors.h"
#include "math/types/Mathf.h"
#include "math/types/Quaternion.h"
#include "math/types/TypesTestSupport.h"
#include "math/types/Vector2.h"
#include "math/types/Vector4.h"

namespace qzr::math::types {
namespace {

TEST(Vector3Test, EqualityIsToleranceOnTheSquaredDistance) {
    EXPECT_TRUE(Vector3(0, 0, 0) == Vector3(0, 0, 9e-6F));
    EXPECT_FALSE(Vector3(0, 0, 0) == Vector3(0, 0, 1e-5F));
    EXPECT_TRUE(Vector3(0, 0, 0) != Vector3(0, 0, 1e-5F));
    EXPECT_FALSE(Vector3(0, 0, 0).Equals(Vector3(0, 0, 9e-6F)));
    EXPECT_TRUE(Vector2(0, 0) == Vector2(9e-6F, 0));
    EXPECT_FALSE(Vector2(0, 0) == Vector2(1e-5F, 0));
    EXPECT_TRUE(Vector4(0, 0, 0, 0) == Vector4(0, 0, 0, 9e-6F));
    EXPECT_FALSE(Vector4(0, 0, 0, 0) == Vector4(0, 0, 0, 1e-5F));
}

TEST(Vector3Test, NormalizeLeavesVectorsShorterThanEpsilonAsZero) {
    EXPECT_TRUE(Vector3(3, 0, 4).normalized().Equals({0.6F, 0, 0.8F}));
    EXPECT_TRUE(Vector3(1e-6F, 0, 0).normalized().Equals(Vector3::zero));
    EXPECT_TRUE(Vector2(1e-6F, 0).normalized().Equals(Vector2::zero));
    EXPECT_TRUE(Vector4(0, 0, 0, 2).normalized().Equals({0, 0, 0, 1}));
    EXPECT_FLOAT_EQ(Vector3(3, 0, 4).magnitude(), 5.0F);
    EXPECT_FLOAT_EQ(Vector3::Distance({1, 1, 1}, {1, 4, 5}), 5.0F);
}

TEST(Vector3Test, AnglesInDegrees) {
    struct Case {
        Vector3 from, to;
        float angle;
    };
    const Case cases[] = {
        {Vector3::right, Vector3::up, 90.0F},    {Vector3::right, {1, 1, 0}, 45.0F},
        {Vector3::right, Vector3::left, 180.0F}, {Vector3::right, {2, 0, 0}, 0.0F},
        {Vector3::right, Vector3::zero, 0.0F},
    };
    for (const Case& c : cases) {
        EXPECT_NEAR(Vector3::Angle(c.from, c.to), c.angle, 1e-4F) << c.to.x << "," << c.to.y;
    }
    // Left-handed with y up: turning from forward to right is a positive turn about up.
    EXPECT_NEAR(Vector3::SignedAngle(Vector3::forward, Vector3::right, Vector3::up), 90.0F, 1e-4F);
    EXPECT_NEAR(Vector3::SignedAngle(Vector3::right, Vector3::forward, Vector3::up), -90.0F, 1e-4F);
    EXPECT_NEAR(Vector2::SignedAngle(Vector2::right, Vector2::up), 90.0F, 1e-4F);
    EXPECT_NEAR(Vector2::Angle(Vector2::right, {-1, 0}), 180.0F, 1e-4F);
}

TEST(Vector3Test, ProductsProjectionsAndInterpolation) {
    EXPECT_TRUE(Vector3::Cross(Vector3::right, Vector3::up).Equals(Vector3::forward));
    EXPECT_FLOAT_EQ(Vector3::Dot({1, 2, 3}, {4, 5, 6}), 32.0F);
    EXPECT_TRUE(Vector3::Scale({1, 2, 3}, {2, 2, 2}).Equals({2, 4, 6}));
    EXPECT_TRUE(Near(Vector3::Project({1, 1, 0}, {2, 0, 0}), {1, 0, 0}));
    EXPECT_TRUE(Near(Vector3::ProjectOnPlane({1, 1, 0}, Vector3::up), {1, 0, 0}));
    EXPECT_TRUE(Near(Vector3::Reflect({1, -1, 0}, Vector3::up), {1, 1, 0}));
    EXPECT_TRUE(Near(Vector3::Lerp({0, 0, 0}, {10, 0, 0}, 1.5F), {10, 0, 0}));
    EXPECT_TRUE(Near(Vector3::LerpUnclamped({0, 0, 0}, {10, 0, 0}, 1.5F), {15, 0, 0}));
    EXPECT_TRUE(Near(Vector3::MoveTowards({0, 0, 0}, {10, 0, 0}, 3), {3, 0, 0}));
    EXPECT_TRUE(Near(Vector3::MoveTowards({0, 0, 0}, {1, 0, 0}, 3), {1, 0, 0}));
    EXPECT_TRUE(Near(Vector3::ClampMagnitude({0, 10, 0}, 2), {0, 2, 0}));
    EXPECT_TRUE(Vector3::Min({1, 5, -2}, {3, 0, 0}).Equals({1, 0, -2}));
    EXPECT_TRUE(Vector3::Max({1, 5, -2}, {3, 0, 0}).Equals({3, 5, 0}));
    EXPECT_TRUE((Vector2(1, 2) * Vector2(3, 4)).Equals({3, 8}));
    EXPECT_TRUE(Vector2::Perpendicular({1, 0}).Equals({0, 1}));
}

TEST(Vector3Test, ConversionsBetweenDimensions) {
    const Vector3 fromTwo = Vector2(1, 2);
    EXPECT_TRUE(fromTwo.Equals({1, 2, 0}));
    const Vector2 fromThree = Vector3(1, 2, 3);
    EXPECT_TRUE(fromThree.Equals({1, 2}));
    const Vector4 fromVector3 = Vector3(1, 2, 3);
    EXPECT_TRUE(fromVector3.Equals({1, 2, 3, 0}));
    const Vector3 fromVector4 = Vector4(1, 2, 3, 4);
    EXPECT_TRUE(fromVector4.Equals({1, 2, 3}));
}

TEST(Vector3Test, IndexerChecksTheIndex) {
    Vector3 v(1, 2, 3);
    v[1] = 5;
    EXPECT_EQ(v[1], 5.0F);
    EXPECT_EQ(v[2], 3.0F);
    try {
        (void)v[3];
        FAIL();
    } catch (const base::ArgumentOutOfRangeError& e) {
        EXPECT_STREQ(e.what(), "Invalid Vector3 index!");
    }
    EXPECT_THROW((void)Vector2(1, 2)[-1], base::ArgumentOutOfRangeError);
    EXPECT_THROW((void)Vector4(1, 2, 3, 4)[4], base::ArgumentOutOfRangeError);
}

// Each index reads and writes its own component, in the order the type lists them; the index after the last
// and -1 are refused with the type's message.
template <typename T>
void ExpectIndexedComponents(T value, const std::vector<float T::*>& members, const char* message) {
    SCOPED_TRACE(message);
    for (std::size_t i = 0; i < members.size(); ++i) {
        const int index = static_cast<int>(i);
        value[index] = 10.0F + static_cast<float>(i);
        EXPECT_EQ(value.*members[i], 10.0F + static_cast<float>(i));
        EXPECT_EQ(std::as_const(value)[index], value.*members[i]);
    }
    for (const int outside : {static_cast<int>(members.size()), -1}) {
        try {
            (void)std::as_const(value)[outside];
            ADD_FAILURE() << outside;
        } catch (const base::ArgumentOutOfRangeError& e) {
            EXPECT_STREQ(e.what(), message);
        }
        EXPECT_THROW((void)value[outside], base::ArgumentOutOfRangeError);
    }
}

TEST(Vector3Test, EveryFourAndFewerComponentTypeIndexesItsComponentsInOrder) {
    ExpectIndexedComponents(Vector2(1, 2), {&Vector2::x, &Vector2::y}, "Invalid Vector2 index!");
    ExpectIndexedComponents(Vector3(1, 2, 3), {&Vector3::x, &Vector3::y, &Vector3::z},
                            "Invalid Vector3 index!");
    ExpectIndexedComponents(Vector4(1, 2, 3, 4), {&Vector4::x, &Vector4::y, &Vector4::z, &Vector4::w},
                            "Invalid Vector4 index!");
    ExpectIndexedComponents(Quaternion(1, 2, 3, 4),
                            {&Quaternion::x, &Quaternion::y, &Quaternion::z, &Quaternion::w},
                            "Invalid Quaternion index!");
}

TEST(Vector3Test, TextHasTwoDecimalsInvariant) {
    EXPECT_EQ(Vector3(1, 0.5F, -2).ToString(), "(1.00, 0.50, -2.00)");
    EXPECT_EQ(Vector2(1, 0.5F).ToString(), "(1.00, 0.50)");
}

TEST(MathfTest, RoundingApproximationAndAngles) {
    const std::pair<float, float> rounds[] = {
        {2.5F, 2.0F}, {3.5F, 4.0F}, {-2.5F, -2.0F}, {2.4F, 2.0F}, {0.5F, 0.0F}};
    for (const auto& [value, expected] : rounds) {
        EXPECT_EQ(Mathf::Round(value), expected) << value;
        EXPECT_EQ(Mathf::RoundToInt(value), static_cast<int>(expected)) << value;
    }
    EXPECT_EQ(Mathf::RoundToInt(std::nanf("")), 0);
    EXPECT_EQ(Mathf::CeilToInt(1.1F), 2);
    EXPECT_EQ(Mathf::FloorToInt(-1.1F), -2);
    EXPECT_EQ(Mathf::Sign(0.0F), 1.0F);
    EXPECT_EQ(Mathf::Sign(-3.0F), -1.0F);

    EXPECT_TRUE(Mathf::Approximately(1.0F, 1.0000001F));
    EXPECT_FALSE(Mathf::Approximately(1.0F, 1.00001F));
    EXPECT_TRUE(Mathf::Approximately(0.0F, Mathf::Epsilon));
    EXPECT_FALSE(Mathf::Approximately(0.0F, 1e-30F));

    EXPECT_FLOAT_EQ(Mathf::DeltaAngle(350.0F, 10.0F), 20.0F);
    EXPECT_FLOAT_EQ(Mathf::DeltaAngle(10.0F, 350.0F), -20.0F);
    EXPECT_FLOAT_EQ(Mathf::LerpAngle(350.0F, 10.0F, 0.5F), 360.0F);
    EXPECT_FLOAT_EQ(Mathf::Repeat(-1.0F, 360.0F), 359.0F);
    EXPECT_FLOAT_EQ(Mathf::PingPong(3.0F, 2.0F), 1.0F);
    EXPECT_FLOAT_EQ(Mathf::InverseLerp(10.0F, 20.0F, 15.0F), 0.5F);
    EXPECT_FLOAT_EQ(Mathf::Clamp01(2.0F), 1.0F);
    EXPECT_EQ(Mathf::NextPowerOfTwo(100), 128);
    EXPECT_EQ(Mathf::NextPowerOfTwo(128), 128);
    EXPECT_EQ(Mathf::ClosestPowerOfTwo(100), 128);
    EXPECT_EQ(Mathf::ClosestPowerOfTwo(90), 64);
    EXPECT_TRUE(Mathf::IsPowerOfTwo(64));
    EXPECT_FALSE(Mathf::IsPowerOfTwo(0));
}

}  // namespace
}  // namespace qzr::math::types
