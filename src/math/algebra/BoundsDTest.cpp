#include "math/algebra/BoundsD.h"

#include <gtest/gtest.h>

#include "math/algebra/Bounds2D.h"

namespace qzr::math {
namespace {

TEST(BoundsDTest, CentreSizeAndCorners) {
    BoundsD b({0, 0, 0}, {2, 4, 6});
    EXPECT_TRUE(b.Extents.Equals({1, 2, 3}));
    EXPECT_TRUE(b.Min().Equals({-1, -2, -3}));
    EXPECT_TRUE(b.Max().Equals({1, 2, 3}));
    EXPECT_TRUE(b.Size().Equals({2, 4, 6}));
    b.SetSize({4, 4, 4});
    EXPECT_TRUE(b.Center.Equals({0, 0, 0}));
    EXPECT_TRUE(b.Extents.Equals({2, 2, 2}));
    b.Expand(0.5);
    EXPECT_TRUE(b.Size().Equals({5, 5, 5}));
}

TEST(BoundsDTest, CornerSettersDragTheOtherCornerAlong) {
    BoundsD b({0, 0, 0}, {2, 2, 2});
    b.SetMax({-5, 0, 0});
    EXPECT_TRUE(b.Min().Equals({-5, -1, -1}));
    EXPECT_TRUE(b.Max().Equals({-5, 0, 0}));

    BoundsD c({0, 0, 0}, {2, 2, 2});
    c.SetMin({3, 0, -4});
    EXPECT_TRUE(c.Min().Equals({3, 0, -4}));
    EXPECT_TRUE(c.Max().Equals({3, 1, 1}));

    BoundsD d;
    d.SetMinMax({1, 2, 3}, {4, 6, 8});
    EXPECT_TRUE(d.Min().Equals({1, 2, 3}));
    EXPECT_TRUE(d.Max().Equals({4, 6, 8}));

    BoundsD raw;
    raw.SetBoundsFromMinAndMax({1, 1, 1}, {0, 0, 0});
    EXPECT_TRUE(raw.Extents.Equals({-0.5, -0.5, -0.5}));
    EXPECT_TRUE(raw.Center.Equals({0.5, 0.5, 0.5}));
}

TEST(BoundsDTest, ContainmentAndIntersectionIncludeTheFaces) {
    const BoundsD box({0, 0, 0}, {2, 2, 2});
    EXPECT_TRUE(box.Contains({1, 0, 0}));
    EXPECT_TRUE(box.Contains({-1, -1, -1}));
    EXPECT_FALSE(box.Contains({1.0000001, 0, 0}));
    EXPECT_TRUE(box.Intersects(BoundsD({2, 0, 0}, {2, 2, 2})));
    EXPECT_FALSE(box.Intersects(BoundsD({2.001, 0, 0}, {2, 2, 2})));

    struct Case {
        Vector3D min, max;
        bool contains, intersects;
    };
    const Case cases[] = {
        {{-0.5, -0.5, -0.5}, {0.5, 0.5, 0.5}, true, true},
        {{-1, -1, -1}, {1, 1, 1}, true, true},
        {{0, 0, 0}, {3, 0.5, 0.5}, false, true},
        {{5, 5, 5}, {6, 6, 6}, false, false},  // min <= max alone does not make a box contain or meet it
        {{1, 1, 1}, {2, 2, 2}, false, true},   // touches a corner
        {{0.5, 0, 0}, {-0.5, 0, 0}, false, false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(box.Contains(c.min, c.max), c.contains) << c.min.ToString() << c.max.ToString();
        EXPECT_EQ(box.Intersects(c.min, c.max), c.intersects) << c.min.ToString() << c.max.ToString();
    }
}

TEST(BoundsDTest, FacePlanesPointOutwards) {
    const BoundsD unit({0, 0, 0}, {1, 1, 1});
    const std::vector<Plane> planes = unit.Planes();
    ASSERT_EQ(planes.size(), 6U);
    EXPECT_TRUE(planes[0].Origin.Equals({-0.5, -0.5, -0.5}));
    EXPECT_TRUE(planes[0].Normal.Equals({-1, 0, 0}));
    EXPECT_TRUE(planes[2].Normal.Equals({0, 0, -1}));
    EXPECT_TRUE(planes[3].Origin.Equals({0.5, 0.5, 0.5}));
    EXPECT_TRUE(planes[5].Normal.Equals({0, 0, 1}));
    for (const Plane& plane : planes) {
        EXPECT_TRUE(plane.IsInner({0.1, -0.2, 0.3}));
        EXPECT_TRUE(plane.IsInner({0.5, 0.5, 0.5}));  // on the plane counts as inner
    }
    EXPECT_FALSE(planes[3].IsInner({0.6, 0, 0}));

    const Plane tilted{{0, 0, 1}, {0, 0, 2}};
    EXPECT_TRUE(tilted.ClosestPointOnPlane({3, 4, 10}).Equals({3, 4, 1}));
}

TEST(BoundsDTest, ConvertsToSceneBoundsKeepingAxes) {
    const types::Bounds b = BoundsD({1, 2, 3}, {4, 6, 8}).ToAppBounds();
    EXPECT_TRUE(b.center.Equals({1, 2, 3}));
    EXPECT_TRUE(b.size().Equals({4, 6, 8}));
}

TEST(Bounds2DTest, CornersEncapsulateAndIntersect) {
    Bounds2D b({0, 0}, {2, 4});
    EXPECT_TRUE(b.Min().Equals({-1, -2}));
    b.SetMax({-3, 0});
    EXPECT_TRUE(b.Min().Equals({-3, -2}));
    EXPECT_TRUE(b.Max().Equals({-3, 0}));

    Bounds2D e({0, 0}, {0, 0});
    e.Encapsulate(Vector2D(2, -1));
    EXPECT_TRUE(e.Min().Equals({0, -1}));
    EXPECT_TRUE(e.Max().Equals({2, 0}));
    e.Encapsulate(Bounds2D({5, 5}, {2, 2}));
    EXPECT_TRUE(e.Max().Equals({6, 6}));
    EXPECT_TRUE(e.Min().Equals({0, -1}));

    const Bounds2D square({0, 0}, {2, 2});
    EXPECT_TRUE(square.Intersects(Bounds2D({2, 0}, {2, 2})));
    EXPECT_FALSE(square.Intersects(Bounds2D({3, 0}, {1.9, 2})));
    EXPECT_TRUE(square.Intersects(Vector2D(0.5, 0.5), Vector2D(4, 4)));
    EXPECT_FALSE(square.Intersects(Vector2D(5, 5), Vector2D(6, 6)));
    Bounds2D d;
    d.SetMinMax({1, 2}, {3, 5});
    EXPECT_TRUE(d.Size().Equals({2, 3}));
    d.SetBoundsFromMinAndMax({0, 0}, {-2, -2});
    EXPECT_TRUE(d.Extents.Equals({-1, -1}));
}

}  // namespace
}  // namespace qzr::math
