#include "math/algebra/Vector3D.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <numbers>

namespace qzr::math {
namespace {

constexpr double NaN = std::numeric_limits<double>::quiet_NaN();

TEST(Vector3DTest, NormalizeScalesEveryNonZeroLengthToOne) {
    EXPECT_TRUE(Vector3D::Normalize({0, 0, 0}).Equals(Vector3D::Zero));
    EXPECT_TRUE(Vector3D::Normalize({1e-300, 0, 0}).Equals({1, 0, 0}));
    EXPECT_TRUE(Vector3D::Normalize({1e300, 0, 1e300}) == Vector3D(std::sqrt(0.5), 0, std::sqrt(0.5)));
    EXPECT_TRUE(Vector3D::Normalize({NaN, 0, 0}).Equals(Vector3D::Zero));
    Vector3D v(3, 0, 4);
    v.Normalize();
    EXPECT_TRUE(v.Equals({0.6, 0, 0.8}));
    EXPECT_DOUBLE_EQ(Vector3D(3, 0, 4).Magnitude(), 5.0);
    EXPECT_DOUBLE_EQ(Vector3D(3, 0, 4).SqrMagnitude(), 25.0);
}

TEST(Vector3DTest, EqualityOperatorsAreTolerantAndEqualsIsExact) {
    struct Case {
        Vector3D a, b;
        bool equal, notEqual;
    };
    const Case cases[] = {
        {{0, 0, 0}, {0, 0, 1e-6}, true, false},
        {{0, 0, 0}, {0, 0, 1e-5}, false, true},  // 1e-10 is not below the tolerance
        {{1, 2, 3}, {1, 2, 3}, true, false},
        {{NaN, 0, 0}, {NaN, 0, 0}, false, false},
        {{NaN, 0, 0}, {1, 0, 0}, false, false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(c.a == c.b, c.equal) << c.a.X << " " << c.b.Z;
        EXPECT_EQ(c.a != c.b, c.notEqual) << c.a.X << " " << c.b.Z;
    }
    EXPECT_FALSE(Vector3D(0, 0, 0).Equals({0, 0, 1e-6}));
    EXPECT_TRUE(Vector3D(NaN, 1, 2).Equals({NaN, 1, 2}));
}

TEST(Vector3DTest, StartEndConstructorIsTheDifferenceEvenFromTheOrigin) {
    EXPECT_TRUE(Vector3D(Vector3D{1, 1, 1}, Vector3D{1, 2, 3}).Equals({0, 1, 2}));
    EXPECT_TRUE(Vector3D(Vector3D{0, 0, 0}, Vector3D{1, 2, 3}).Equals({1, 2, 3}));
    EXPECT_TRUE(Vector3D(Vector3D{1, 2, 3}, Vector3D{0, 0, 0}).Equals({-1, -2, -3}));
}

TEST(Vector3DTest, StarOfTwoVectorsIsTheCrossProduct) {
    EXPECT_TRUE((Vector3D(1, 2, 3) * Vector3D(4, 5, 6)).Equals({-3, 6, -3}));
    EXPECT_TRUE(Vector3D::Cross(Vector3D::Right, Vector3D::Up).Equals(Vector3D::Forward));
    EXPECT_DOUBLE_EQ(Vector3D::Dot({1, 2, 3}, {4, 5, 6}), 32.0);
    EXPECT_TRUE((Vector3D(1, 2, 3) * 2.0).Equals({2, 4, 6}));
    EXPECT_TRUE((2.0 * Vector3D(1, 2, 3)).Equals({2, 4, 6}));
    EXPECT_TRUE((Vector3D(2, 4, 6) / 2.0).Equals({1, 2, 3}));
    EXPECT_TRUE((-Vector3D(1, -2, 3)).Equals({-1, 2, -3}));
    EXPECT_TRUE(Vector3D::Min({1, 5, -2}, {3, 0, 0}).Equals({1, 0, -2}));
    EXPECT_TRUE(Vector3D::Max({1, 5, -2}, {3, 0, 0}).Equals({3, 5, 0}));
}

TEST(Vector3DTest, AngleToRoundsTheCosineAndIgnoresZeroVectors) {
    EXPECT_EQ(Vector3D(1, 0, 0).AngleTo({1, 1e-9, 0}), 0.0);
    EXPECT_EQ(Vector3D(1, 0, 0).AngleTo(Vector3D::Zero), 0.0);
    EXPECT_DOUBLE_EQ(Vector3D(1, 0, 0).AngleTo({0, 2, 0}), std::numbers::pi / 2);
    EXPECT_DOUBLE_EQ(Vector3D(1, 0, 0).AngleTo({-3, 0, 0}), std::numbers::pi);
}

TEST(Vector3DTest, HashChainsComponentHashesWith397) {
    // hash(1.0) = 0x3FF00000, hash(0.0) = 0, and -0.0 hashes like 0.0.
    EXPECT_EQ(Vector3D(1, 0, 0).GetHashCode(), static_cast<std::int32_t>(0x3FF00000U * 397U * 397U));
    EXPECT_EQ(Vector3D(0, 0, 1).GetHashCode(), 0x3FF00000);
    EXPECT_EQ(Vector3D(-0.0, 0, 0).GetHashCode(), Vector3D(0, 0, 0).GetHashCode());
}

TEST(Vector3DTest, ConvertsToSinglePrecisionKeepingAxes) {
    const types::Vector3 v = Vector3D(1.5, -2.25, 0.1).ToVector3();
    EXPECT_EQ(v.x, 1.5F);
    EXPECT_EQ(v.y, -2.25F);
    EXPECT_EQ(v.z, 0.1F);
}

TEST(Vector3DTest, ToStringUsesTheInvariantGeneralFormat) {
    EXPECT_EQ(Vector3D(1, 0.5, -2).ToString(), "(1, 0.5, -2)");
    EXPECT_EQ(Vector3D(1e-5, 1e15, 0.1 + 0.2).ToString(), "(1E-05, 1E+15, 0.3)");
}

}  // namespace
}  // namespace qzr::math
