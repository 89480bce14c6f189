#include "math/algebra/Vector2D.h"

#include <gtest/gtest.h>

#include "math/algebra/Circle2D.h"
#include "math/algebra/Vector2I.h"
#include "math/algebra/Vector4D.h"

namespace qzr::math {
namespace {

TEST(Vector2DTest, ArithmeticNormalizeAndTolerantEquality) {
    EXPECT_TRUE((Vector2D(1, 2) + Vector2D(3, 4)).Equals({4, 6}));
    EXPECT_TRUE((Vector2D(1, 2) - Vector2D(3, 4)).Equals({-2, -2}));
    EXPECT_TRUE((Vector2D(1, 2) * 3.0).Equals({3, 6}));
    EXPECT_TRUE((3.0 * Vector2D(1, 2)).Equals({3, 6}));
    EXPECT_TRUE((Vector2D(3, 6) / 3.0).Equals({1, 2}));
    EXPECT_TRUE(Vector2D(3, 4).Normalized().Equals({0.6, 0.8}));
    EXPECT_TRUE(Vector2D::Normalize(Vector2D::Zero).Equals(Vector2D::Zero));
    EXPECT_DOUBLE_EQ(Vector2D(3, 4).Magnitude(), 5.0);
    EXPECT_DOUBLE_EQ(Vector2D(3, 4).SqrMagnitude(), 25.0);
    EXPECT_TRUE(Vector2D::Min({1, 5}, {3, 0}).Equals({1, 0}));
    EXPECT_TRUE(Vector2D::Max({1, 5}, {3, 0}).Equals({3, 5}));

    EXPECT_TRUE(Vector2D(0, 0) == Vector2D(1e-6, 0));
    EXPECT_FALSE(Vector2D(0, 0) == Vector2D(1e-5, 0));
    EXPECT_FALSE(Vector2D(0, 0).Equals({1e-6, 0}));
    const Vector2D original(1, 2);
    Vector2D copy = original.Clone();
    copy.X = 7;
    EXPECT_EQ(original.X, 1.0);
    EXPECT_EQ(copy.X, 7.0);
}

TEST(Vector2DTest, ConversionsHashAndText) {
    const Vector3D widened = Vector2D(1, 2);
    EXPECT_TRUE(widened.Equals({1, 2, 0}));
    const types::Vector2 narrow = Vector2D(0.1, -3).ToVector2();
    EXPECT_EQ(narrow.x, 0.1F);
    EXPECT_EQ(narrow.y, -3.0F);
    EXPECT_EQ(Vector2D(0, 1).GetHashCode(), 0x3FF00000);
    EXPECT_EQ(Vector2D(1, 0.5).ToString(), "(1, 0.5)");
}

TEST(Vector2DTest, SmallValueTypes) {
    const Vector2I pair(3, -4);
    EXPECT_EQ(pair.X, 3);
    EXPECT_EQ(pair.Y, -4);
    const Circle2D hole{{1, 2}, 0.5};
    EXPECT_EQ(hole.Radius, 0.5);

    const Vector4D fromVector3 = Vector3D(1, 2, 3);
    EXPECT_TRUE(fromVector3.Equals({1, 2, 3, 0}));
    EXPECT_FALSE(fromVector3.Equals({1, 2, 3, 1}));
    const types::Vector4 narrow = Vector4D(1, 2, 3, 4).ToVector4();
    EXPECT_EQ(narrow.w, 4.0F);
    EXPECT_EQ(Vector4D(0, 0, 0, 1).GetHashCode(), 0x3FF00000);
    EXPECT_EQ(Vector4D(1, 0.5, -2, 0).ToString(), "(1, 0.5, -2, 0)");
}

}  // namespace
}  // namespace qzr::math
