#include "math/algebra/Circle3D.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

#include "math/algebra/Polygon3D.h"

namespace qzr::math {
namespace {

TEST(Circle3DTest, RotationFromNormalRoundsTheTilt) {
    const Circle3D up({1, 2, 3}, {0, 0, 1}, 0.5);
    EXPECT_TRUE(up.Rotation.Equals({0, -1.5708, 0}));
    EXPECT_TRUE(up.Translation.Equals({1, 2, 3}));
    EXPECT_EQ(up.Radius, 0.5);
    const Vector3D normal = up.Normal();
    EXPECT_NEAR(normal.Z, 1.0, 1e-9);
    EXPECT_FALSE(normal.Equals({0, 0, 1}));  // close to, not exactly

    const Circle3D sideways({0, 0, 0}, {0, -3, 0}, 1);
    EXPECT_DOUBLE_EQ(sideways.Rotation.Z, -std::numbers::pi / 2);
    EXPECT_EQ(sideways.Rotation.Y, 0.0);
    EXPECT_TRUE(sideways.Normal() == Vector3D(0, -1, 0));

    // A normal of -0 in X must not turn the circle half round.
    const Circle3D down({0, 0, 0}, {-0.0, 0, -2}, 1);
    EXPECT_EQ(down.Rotation.Z, 0.0);
    EXPECT_NEAR(down.Normal().Z, -1.0, 1e-9);

    const Circle3D direct(2, {0, 0, std::numbers::pi}, {1, 1, 1});
    EXPECT_TRUE(direct.Normal() == Vector3D(-1, 0, 0));
}

TEST(Circle3DTest, PolygonEdgeTypes) {
    const Polygon3D edge({{0, 0, 0}, {1, 0, 0}});
    EXPECT_EQ(edge.Type, DetectionEdgeType::Default);
    EXPECT_EQ(edge.Vertices.size(), 2U);
    const Polygon3D axis({{0, 0, 0}, {0, 0, 1}}, DetectionEdgeType::CenterLine);
    EXPECT_EQ(static_cast<int>(axis.Type), 1);
}

}  // namespace
}  // namespace qzr::math
