/*
 * Checks the matrix operations against hand-worked points and against each other. Element
 * placement and index errors are compared exactly, while results of trigonometry or inversion get
 * a tolerance. The cases build their matrices with the factories, so a fault in Rotate or TRS can
 * show up in several tests at once.
 */
#include "math/types/Matrix4x4.h"

#include <gtest/gtest.h>

#include "base/Errors.h"
#include "math/types/TypesTestSupport.h"

namespace qzr::math::types {
namespace {

::testing::AssertionResult NearMatrix(const Matrix4x4& actual, const Matrix4x4& expected,
                                      float tolerance = 1e-5F) {
    // Walks the storage order and stops at the first element outside the tolerance, so the
    // reported number is a flat index: 14 means row 2, column 3.
    for (int i = 0; i < 16; ++i) {
        if (std::fabs(actual[i] - expected[i]) > tolerance) {
            return ::testing::AssertionFailure()
                   << "element " << i << ": " << actual[i] << " vs " << expected[i];
        }
    }
    return ::testing::AssertionSuccess();
}

TEST(Matrix4x4Test, StorageIsColumnMajorAndIndicesAreChecked) {
    Matrix4x4 m = Matrix4x4::Translate({1, 2, 3});
    // Translation fills the fourth column, so it starts at slot 3 · 4 = 12.
    EXPECT_EQ(m[12], 1.0F);
    EXPECT_EQ(m[13], 2.0F);
    EXPECT_EQ(m(2, 3), 3.0F);
    EXPECT_TRUE(m.GetColumn(3).Equals({1, 2, 3, 1}));
    EXPECT_TRUE(m.GetRow(0).Equals({1, 0, 0, 1}));
    m.SetRow(3, {0, 0, 0, 2});
    EXPECT_EQ(m.m33, 2.0F);
    m(1, 0) = 7;
    EXPECT_EQ(m.m10, 7.0F);
    // A try block instead of EXPECT_THROW, because the message is checked too; FAIL is reached
    // only when nothing is thrown.
    try {
        (void)m[16];
        FAIL();
    } catch (const base::ArgumentOutOfRangeError& e) {
        EXPECT_STREQ(e.what(), "Invalid matrix index!");
    }
    EXPECT_THROW((void)m[-1], base::ArgumentOutOfRangeError);
    // Row 4 of column 0 would be flat index 4, which is in range, so this passes only if rows are
    // checked by themselves.
    EXPECT_THROW((void)m(4, 0), base::ArgumentOutOfRangeError);
    EXPECT_THROW((void)m(0, -1), base::ArgumentOutOfRangeError);
    EXPECT_THROW((void)m.GetColumn(4), base::ArgumentOutOfRangeError);
}

TEST(Matrix4x4Test, TrsScalesThenRotatesThenTranslates) {
    const Matrix4x4 m = Matrix4x4::TRS({1, 2, 3}, Quaternion::Euler(0, 90, 0), {2, 2, 2});
    // (1, 0, 0) is scaled to (2, 0, 0), turned to (0, 0, -2) and moved to (1, 2, 1). Another order
    // of the three steps would land elsewhere.
    EXPECT_TRUE(Near(m.MultiplyPoint3x4({1, 0, 0}), {1, 2, 1}));
    EXPECT_TRUE(Near(m.MultiplyPoint({1, 0, 0}), {1, 2, 1}));
    EXPECT_TRUE(Near(m.MultiplyVector({1, 0, 0}), {0, 0, -2}));
    EXPECT_TRUE(
        NearMatrix(m, Matrix4x4::Translate({1, 2, 3}) * Matrix4x4::Rotate(Quaternion::Euler(0, 90, 0)) *
                          Matrix4x4::Scale({2, 2, 2})));
    EXPECT_TRUE(Near(m.lossyScale(), {2, 2, 2}));
    EXPECT_TRUE(SameRotation(m.rotation(), Quaternion::Euler(0, 90, 0)));
    EXPECT_TRUE(Near(m.GetPosition(), {1, 2, 3}));
    const Vector4 p = m * Vector4(1, 0, 0, 1);
    EXPECT_NEAR(p.z, 1.0F, 1e-5F);
    EXPECT_EQ(p.w, 1.0F);
}

TEST(Matrix4x4Test, InverseUndoesAndSingularGivesZero) {
    const Matrix4x4 m = Matrix4x4::TRS({1, -2, 3}, Quaternion::Euler(10, 20, 30), {2, 0.5F, 3});
    EXPECT_TRUE(NearMatrix(m * m.inverse(), Matrix4x4::identity));
    EXPECT_TRUE(NearMatrix(m.inverse() * m, Matrix4x4::identity));
    EXPECT_TRUE(Near(m.inverse().MultiplyPoint(m.MultiplyPoint({4, 5, 6})), {4, 5, 6}, 1e-4F));
    // A rotation has determinant 1, so the product of the scales remains: 2 · 0.5 · 3 = 3.
    EXPECT_NEAR(m.determinant(), 3.0F, 1e-5F);
    const Matrix4x4 projection = Matrix4x4::Perspective(60, 1.5F, 0.1F, 100);
    EXPECT_TRUE(NearMatrix(projection * projection.inverse(), Matrix4x4::identity, 1e-4F));
    EXPECT_TRUE(Matrix4x4::zero.inverse().Equals(Matrix4x4::zero));
    // One zero scale is enough to make the determinant zero.
    EXPECT_TRUE(Matrix4x4::Scale({1, 0, 1}).inverse().Equals(Matrix4x4::zero));
    EXPECT_TRUE(Matrix4x4::identity.inverse().isIdentity());
    // Exact comparison is right here, as transposing moves floats without computing on them.
    EXPECT_TRUE(m.transpose().transpose().Equals(m));
    EXPECT_EQ(m.transpose()(0, 3), m(3, 0));
}

TEST(Matrix4x4Test, ProjectionsMapNearAndFarToClipSpace) {
    const Matrix4x4 perspective = Matrix4x4::Perspective(90, 1, 1, 10);
    EXPECT_TRUE(Near(perspective.MultiplyPoint({0, 0, -1}), {0, 0, -1}));
    EXPECT_TRUE(Near(perspective.MultiplyPoint({0, 0, -10}), {0, 0, 1}));
    // At 90° and aspect 1 the near plane at distance 1 reaches from -1 to 1, so this point is its
    // top right corner.
    EXPECT_TRUE(Near(perspective.MultiplyPoint({1, 1, -1}), {1, 1, -1}));
    // Uneven bounds, 4 wide and 2 high, so that mixing up the two axes would show.
    const Matrix4x4 ortho = Matrix4x4::Ortho(-2, 2, -1, 1, 0, 10);
    EXPECT_TRUE(Near(ortho.MultiplyPoint({2, 1, 0}), {1, 1, -1}));
    EXPECT_TRUE(Near(ortho.MultiplyPoint({-2, -1, -10}), {-1, -1, 1}));
    const Matrix4x4 look = Matrix4x4::LookAt({0, 0, 0}, {5, 0, 0}, Vector3::up);
    // The z axis of the placement must come out pointing at the target, along x.
    EXPECT_TRUE(Near(look.MultiplyVector(Vector3::forward), Vector3::right));
}

}  // namespace
}  // namespace qzr::math::types
