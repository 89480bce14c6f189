#include "math/algebra/MathD.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "math/algebra/QuaternionD.h"

namespace qzr::math {
namespace {

TEST(MathDTest, RoundToIntSendsHalvesToTheEvenNeighbour) {
    const std::pair<double, std::int32_t> cases[] = {
        {2.5, 2},
        {3.5, 4},
        {-2.5, -2},
        {-3.5, -4},
        {2.4999, 2},
        {2.5001, 3},
        {0.5, 0},
        {-0.5, 0},
        {1.5, 2},
        {-1.5, -2},
        {0.0, 0},
        {-0.7, -1},
        {1e10, 2147483647},
        {-1e10, -2147483647 - 1},
        {std::numeric_limits<double>::quiet_NaN(), 0},
    };
    for (const auto& [value, expected] : cases) {
        EXPECT_EQ(MathD::RoundToInt(value), expected) << value;
    }
}

TEST(MathDTest, QuaternionProductAppliesTheRightOperandFirst) {
    const double s = std::sqrt(0.5);
    const QuaternionD aboutZ(0, 0, s, s);  // 90° about Z
    const QuaternionD aboutX(s, 0, 0, s);  // 90° about X
    const QuaternionD product = aboutZ * aboutX;
    EXPECT_DOUBLE_EQ(product.X, 0.5);
    EXPECT_DOUBLE_EQ(product.Y, 0.5);
    EXPECT_DOUBLE_EQ(product.Z, 0.5);
    EXPECT_DOUBLE_EQ(product.W, 0.5);
    const QuaternionD reverse = aboutX * aboutZ;
    EXPECT_DOUBLE_EQ(reverse.Y, -0.5);
    EXPECT_TRUE(QuaternionD(1, 2, 3, 4).Equals({1, 2, 3, 4}));
    EXPECT_FALSE(QuaternionD(1, 2, 3, 4).Equals({1, 2, 3, 4.0000001}));
    EXPECT_EQ(QuaternionD(0, 0, 0, 1).GetHashCode(), 0x3FF00000);
}

}  // namespace
}  // namespace qzr::math
