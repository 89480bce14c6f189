#include "math/algebra/Matrix4D.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

#include "base/Errors.h"
#include "math/algebra/Helper.h"
#include "math/algebra/Matrix4D.h"

namespace qzr::math {
namespace {

constexpr double Pi = std::numbers::pi;

::testing::AssertionResult NearMatrix(const Matrix4D& a, const Matrix4D& b, double tolerance = 1e-12) {
    for (int i = 0; i < 16; ++i) {
        if (std::fabs(a[i] - b[i]) > tolerance) {
            return ::testing::AssertionFailure() << "element " << i << ": " << a[i] << " vs " << b[i];
        }
    }
    return ::testing::AssertionSuccess();
}

::testing::AssertionResult NearVector(const Vector3D& a, const Vector3D& b, double tolerance = 1e-12) {
    if ((a - b).Magnitude() <= tolerance) {
        return ::testing::AssertionSuccess();
    }
    return ::testing::AssertionFailure() << a.ToString() << " vs " << b.ToString();
}

TEST(Matrix4DTest, IndexerUsesStorageOrderAndRefusesOtherIndices) {
    Matrix4D m = Matrix4D::Identity;
    m.M03 = 7;
    EXPECT_EQ(m[12], 7.0);
    EXPECT_EQ(m(0, 3), 7.0);
    m(2, 1) = 5;
    EXPECT_EQ(m.M21, 5.0);
    EXPECT_EQ(m[6], 5.0);
    EXPECT_TRUE(m.GetColumn(3).Equals({7, 0, 0, 1}));
    m.SetColumn(0, {1, 2, 3, 4});
    EXPECT_EQ(m.M30, 4.0);
    try {
        (void)m[16];
        FAIL();
    } catch (const base::ArgumentOutOfRangeError& e) {
        EXPECT_STREQ(e.what(), "Invalid matrix index!");
    }
    EXPECT_THROW((void)m[-1], base::ArgumentOutOfRangeError);
    // (4, 0) would alias element (0, 1); it is refused.
    EXPECT_THROW((void)m(4, 0), base::ArgumentOutOfRangeError);
    EXPECT_THROW((void)m(0, 4), base::ArgumentOutOfRangeError);
    EXPECT_THROW((void)m.GetColumn(4), base::ArgumentOutOfRangeError);
}

TEST(Matrix4DTest, TransformationMatrixAppliesXThenYThenZ) {
    const Matrix4D m = Helper::GetTransformationMatrix({0, 0, Pi / 2}, {1, 2, 3});
    EXPECT_TRUE(NearVector(m.Transform({1, 0, 0}), {1, 3, 3}));
    EXPECT_TRUE(NearVector(m.MultiplyPoint({1, 0, 0}), {1, 3, 3}));
    EXPECT_TRUE(NearVector(m.Rotate({1, 0, 0}), {0, 1, 0}));
    EXPECT_TRUE(m.Translation().Equals({1, 2, 3}));

    // X first: Y turns to Z, then the Z turn leaves it; then Y: X turns to -Z.
    const Matrix4D xz = Helper::GetTransformationMatrix({Pi / 2, 0, Pi / 2}, Vector3D::Zero);
    EXPECT_TRUE(NearVector(xz.Rotate({0, 1, 0}), {0, 0, 1}));
    EXPECT_TRUE(NearVector(xz.Rotate({1, 0, 0}), {0, 1, 0}));
    const Matrix4D y = Helper::GetTransformationMatrix({0, Pi / 2, 0}, Vector3D::Zero);
    EXPECT_TRUE(NearVector(y.Rotate({1, 0, 0}), {0, 0, -1}));

    // The constructor reaches the same rotation through a quaternion.
    const Vector3D angles(0.3, -1.1, 2.5);
    EXPECT_TRUE(NearMatrix(Matrix4D(angles.X, angles.Y, angles.Z, 4, 5, 6),
                           Helper::GetTransformationMatrix(angles, {4, 5, 6})));
    const Matrix4D composed = Helper::GetTransformationMatrix({0, 0, angles.Z}, Vector3D::Zero) *
                              Helper::GetTransformationMatrix({0, angles.Y, 0}, Vector3D::Zero) *
                              Helper::GetTransformationMatrix({angles.X, 0, 0}, Vector3D::Zero);
    EXPECT_TRUE(NearMatrix(composed, Helper::GetTransformationMatrix(angles, Vector3D::Zero)));
}

TEST(Matrix4DTest, AnglesComeBackWithTwoGimbalThresholds) {
    const Vector3D angles(0.3, -1.1, 2.5);
    EXPECT_TRUE(NearVector(Helper::GetRotation(Helper::GetTransformationMatrix(angles, {})), angles));
    EXPECT_TRUE(NearVector(Matrix4D(angles.X, angles.Y, angles.Z, 0, 0, 0).Angles(), angles));

    const Matrix4D straightUp = Helper::GetTransformationMatrix({0, Pi / 2, 0}, {});
    EXPECT_EQ(straightUp.M20, -1.0);
    EXPECT_TRUE(Helper::GetRotation(straightUp).Equals({0, Pi / 2, 0}));
    EXPECT_TRUE(straightUp.Angles().Equals({0, Pi / 2, 0}));
    const Matrix4D straightDown = Helper::GetTransformationMatrix({0, -Pi / 2, 0}, {});
    EXPECT_TRUE(Helper::GetRotation(straightDown).Equals({0, -Pi / 2, 0}));

    // Close to, but not at, the gimbal: only Angles() takes the special case.
    const Matrix4D nearly = Helper::GetTransformationMatrix({0.2, std::asin(0.9995), 0.4}, {});
    EXPECT_NEAR(nearly.M20, -0.9995, 1e-12);
    EXPECT_EQ(nearly.Angles().Y, Pi / 2);
    EXPECT_EQ(nearly.Angles().Z, 0.0);
    EXPECT_NE(Helper::GetRotation(nearly).Y, Pi / 2);
    EXPECT_TRUE(NearVector(Helper::GetRotation(nearly), {0.2, std::asin(0.9995), 0.4}, 1e-9));
}

TEST(Matrix4DTest, InverseByCofactorsAndNaNWhenSingular) {
    const Matrix4D zeroInverse = Matrix4D::Zero.Inverse();
    for (int i = 0; i < 16; ++i) {
        EXPECT_TRUE(std::isnan(zeroInverse[i])) << i;
    }
    EXPECT_TRUE(Matrix4D::Identity.Inverse().Equals(Matrix4D::Identity));

    Matrix4D m = Helper::GetTransformationMatrix({0.3, -1.1, 2.5}, {4, -5, 6});
    m.M00 *= 2;
    m.M31 = 0.25;  // projective, so the full inverse is exercised
    EXPECT_TRUE(NearMatrix(m * m.Inverse(), Matrix4D::Identity));
    EXPECT_TRUE(NearMatrix(m.Inverse() * m, Matrix4D::Identity));
    const Vector3D p(1, 2, 3);
    EXPECT_TRUE(NearVector(m.Inverse().MultiplyPoint(m.MultiplyPoint(p)), p, 1e-12));
}

TEST(Matrix4DTest, EqualityAndHashAreExact) {
    const Matrix4D a(0.1, 0.2, 0.3, 1, 2, 3);
    Matrix4D b = a;
    EXPECT_TRUE(a.Equals(b));
    EXPECT_EQ(a.GetHashCode(), b.GetHashCode());
    b.M23 = std::nextafter(b.M23, 10.0);
    EXPECT_FALSE(a.Equals(b));
    // Only M33 = 1 is non-zero: hash(1.0) after fifteen rounds of h·397 on zero.
    Matrix4D last;
    last.M33 = 1;
    EXPECT_EQ(last.GetHashCode(), 0x3FF00000);
}

}  // namespace
}  // namespace qzr::math
