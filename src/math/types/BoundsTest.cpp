#include "math/types/Bounds.h"

#include <gtest/gtest.h>

#include "math/types/Ray.h"
#include "math/types/ScenePlane.h"
#include "math/types/TypesTestSupport.h"

namespace qzr::math::types {
namespace {

TEST(BoundsTest, CentreExtentsAndCorners) {
    Bounds b({1, 1, 1}, {2, 4, 6});
    EXPECT_TRUE(b.extents.Equals({1, 2, 3}));
    EXPECT_TRUE(b.min().Equals({0, -1, -2}));
    EXPECT_TRUE(b.max().Equals({2, 3, 4}));
    EXPECT_TRUE(b.size().Equals({2, 4, 6}));
    b.SetMax({4, 3, 4});
    EXPECT_TRUE(b.min().Equals({0, -1, -2}));
    EXPECT_TRUE(b.center.Equals({2, 1, 1}));
    b.SetMin({-2, -1, -2});
    EXPECT_TRUE(b.max().Equals({4, 3, 4}));
    b.Expand(2);
    EXPECT_TRUE(b.min().Equals({-3, -2, -3}));
    b.SetSize({2, 2, 2});
    EXPECT_TRUE(b.center.Equals({1, 1, 1}));
}

TEST(BoundsTest, EncapsulateContainsAndIntersectsAreInclusive) {
    Bounds b({0, 0, 0}, {2, 2, 2});
    b.Encapsulate(Vector3(3, 0, 0));
    EXPECT_TRUE(b.min().Equals({-1, -1, -1}));
    EXPECT_TRUE(b.max().Equals({3, 1, 1}));
    b.Encapsulate(Bounds({0, 5, 0}, {1, 1, 1}));
    EXPECT_TRUE(b.max().Equals({3, 5.5F, 1}));

    const Bounds unit({0, 0, 0}, {2, 2, 2});
    EXPECT_TRUE(unit.Contains({1, 0, 0}));
    EXPECT_TRUE(unit.Contains({1, 1, 1}));
    EXPECT_FALSE(unit.Contains({1.001F, 0, 0}));
    EXPECT_TRUE(unit.Intersects(Bounds({2, 0, 0}, {2, 2, 2})));
    EXPECT_FALSE(unit.Intersects(Bounds({2.01F, 0, 0}, {2, 2, 2})));
    EXPECT_TRUE(Near(unit.ClosestPoint({5, 0.5F, -3}), {1, 0.5F, -1}));
    EXPECT_FLOAT_EQ(unit.SqrDistance({3, 0, 0}), 4.0F);
    EXPECT_EQ(unit.SqrDistance({0.5F, 0, 0}), 0.0F);
}

TEST(BoundsTest, RayIntersection) {
    const Bounds box({1, 1, 1}, {2, 2, 2});
    struct Case {
        Ray ray;
        bool hit;
        float distance;
    };
    const Case cases[] = {
        {Ray({-5, 1, 1}, {3, 0, 0}), true, 5.0F},  {Ray({-5, 1, 1}, {-1, 0, 0}), false, 0.0F},  // points away
        {Ray({-5, 5, 1}, {1, 0, 0}), false, 0.0F},  // passes beside, parallel to two slabs
        {Ray({1, 1, 1}, {1, 0, 0}), true, -1.0F},   // starts inside
        {Ray({1, 5, 1}, {0, -1, 0}), true, 3.0F},  {Ray({-1, -1, -1}, {1, 1, 1}), true, std::sqrt(3.0F)},
    };
    for (const Case& c : cases) {
        const auto distance = box.IntersectRayDistance(c.ray);
        EXPECT_EQ(distance.has_value(), c.hit) << c.ray.ToString();
        EXPECT_EQ(box.IntersectRay(c.ray), c.hit);
        float out = 42.0F;
        EXPECT_EQ(box.IntersectRay(c.ray, out), c.hit);
        EXPECT_EQ(out, distance.value_or(0.0F));
        if (distance && c.hit) {
            EXPECT_NEAR(*distance, c.distance, 1e-5F) << c.ray.ToString();
        }
    }
    const Ray ray({1, 2, 3}, {0, 0, 10});
    EXPECT_TRUE(ray.direction().Equals({0, 0, 1}));
    EXPECT_TRUE(ray.GetPoint(2).Equals({1, 2, 5}));
}

TEST(PlaneTest, DistanceSideAndRaycast) {
    const ScenePlane plane(Vector3(0, 5, 0), Vector3(0, 1, 0));
    EXPECT_TRUE(plane.normal().Equals(Vector3::up));
    EXPECT_EQ(plane.distance(), -1.0F);
    EXPECT_FLOAT_EQ(plane.GetDistanceToPoint({3, 3, 0}), 2.0F);
    EXPECT_TRUE(plane.GetSide({0, 2, 0}));
    EXPECT_FALSE(plane.GetSide({0, 1, 0}));
    EXPECT_TRUE(plane.SameSide({0, 2, 0}, {5, 9, 1}));
    EXPECT_FALSE(plane.SameSide({0, 2, 0}, {0, 0, 0}));
    EXPECT_TRUE(Near(plane.ClosestPointOnPlane({3, 7, 4}), {3, 1, 4}));

    float enter = 0;
    EXPECT_TRUE(plane.Raycast(Ray({0, 5, 0}, Vector3::down), enter));
    EXPECT_FLOAT_EQ(enter, 4.0F);
    EXPECT_FALSE(plane.Raycast(Ray({0, 5, 0}, Vector3::up), enter));
    EXPECT_FLOAT_EQ(enter, -4.0F);
    EXPECT_FALSE(plane.Raycast(Ray({0, 5, 0}, Vector3::right), enter));
    EXPECT_EQ(enter, 0.0F);
    EXPECT_FLOAT_EQ(plane.Raycast(Ray({0, 5, 0}, Vector3::down)).value(), 4.0F);
    EXPECT_FALSE(plane.Raycast(Ray({0, 5, 0}, Vector3::up)).has_value());

    // Clockwise seen from above in a left-handed frame: the normal points up.
    const ScenePlane fromPoints({0, 0, 0}, {0, 0, 1}, {1, 0, 0});
    EXPECT_TRUE(Near(fromPoints.normal(), Vector3::up));
    EXPECT_TRUE(Near(fromPoints.flipped().normal(), Vector3::down));
    ScenePlane moved = plane;
    moved.Translate({0, 1, 0});
    EXPECT_FLOAT_EQ(moved.GetDistanceToPoint({0, 1, 0}), 1.0F);
}

}  // namespace
}  // namespace qzr::math::types
