#include "math/geometry/Math3D.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <limits>
#include <numbers>
#include <random>
#include <vector>

#include "base/Errors.h"
#include "math/types/TypesTestSupport.h"

namespace qzr::math {
namespace {

using types::Bounds;
using types::Near;
using types::Quaternion;
using types::Ray;
using types::ScenePlane;
using types::Vector3;

// The six faces of the box [-1, 1]³ with their normals pointing inwards, as frustum planes do.
std::vector<ScenePlane> CubeFrustum() {
    return {ScenePlane({1, 0, 0}, {-1, 0, 0}), ScenePlane({-1, 0, 0}, {1, 0, 0}),
            ScenePlane({0, 1, 0}, {0, -1, 0}), ScenePlane({0, -1, 0}, {0, 1, 0}),
            ScenePlane({0, 0, 1}, {0, 0, -1}), ScenePlane({0, 0, -1}, {0, 0, 1})};
}

TEST(Math3DFrustumTest, PlaneSignsCountZeroAsPositive) {
    const std::vector<ScenePlane> planes{ScenePlane({1, -2, 0}, 0.0F), ScenePlane({0, 0, -1}, 3.0F),
                                         ScenePlane({-0.0F, 1, 1}, 0.0F)};
    std::vector<Vector3> signs(3);
    Math3D::CalculateFrustumPlaneSigns(planes, signs);
    EXPECT_TRUE(signs[0].Equals({1, -1, 1}));
    EXPECT_TRUE(signs[1].Equals({1, 1, -1}));
    EXPECT_TRUE(signs[2].Equals({1, 1, 1}));

    std::vector<Vector3> tooFew(2);
    EXPECT_THROW(Math3D::CalculateFrustumPlaneSigns(planes, tooFew), base::ArgumentOutOfRangeError);
}

TEST(Math3DFrustumTest, BoxesBehindAnyPlaneAreCulledAndOthersPass) {
    const std::vector<ScenePlane> planes = CubeFrustum();
    std::vector<Vector3> signs(planes.size());
    Math3D::CalculateFrustumPlaneSigns(planes, signs);
    struct Case {
        const char* name;
        Bounds box;
        bool visible;
    };
    const Case cases[] = {
        {"inside", Bounds({0, 0, 0}, {0.5F, 0.5F, 0.5F}), true},
        {"around the frustum", Bounds({0, 0, 0}, {10, 10, 10}), true},
        {"straddling a face", Bounds({1.2F, 0, 0}, {1, 1, 1}), true},
        {"touching a face from outside", Bounds({1.5F, 0, 0}, {1, 1, 1}), false},
        {"beyond one face", Bounds({3, 0, 0}, {1, 1, 1}), false},
        {"behind the near face", Bounds({0, 0, -5}, {1, 1, 1}), false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(Math3D::IntersectsFrustum(c.box, planes, signs), c.visible) << c.name;
    }
    // A box with NaN in it is culled, not drawn.
    const float nan = std::numeric_limits<float>::quiet_NaN();
    EXPECT_FALSE(Math3D::IntersectsFrustum(Bounds({nan, 0, 0}, {1, 1, 1}), planes, signs));
}

TEST(Math3DFrustumTest, SlantedPlanesUseTheFarthestCorner) {
    // The wedge x >= |y| between two planes through the z axis.
    const std::vector<ScenePlane> planes{ScenePlane(Vector3{1, 1, 0}, Vector3::zero),
                                         ScenePlane(Vector3{1, -1, 0}, Vector3::zero)};
    std::vector<Vector3> signs(planes.size());
    Math3D::CalculateFrustumPlaneSigns(planes, signs);
    EXPECT_FALSE(Math3D::IntersectsFrustum(Bounds({-1.2F, -1.2F, 0}, {2, 2, 2}), planes, signs));
    EXPECT_TRUE(Math3D::IntersectsFrustum(Bounds({-0.9F, -0.9F, 0}, {2, 2, 2}), planes, signs));
    // Outside the wedge next to its edge, yet in front of each plane on its own: the test is
    // conservative and lets it pass.
    EXPECT_TRUE(Math3D::IntersectsFrustum(Bounds({-0.5F, 0, 0}, {0.8F, 0.8F, 0.8F}), planes, signs));
}

// The smallest distance between the box and ray points sampled densely along the ray.
float SampledDistance(const Ray& ray, const Bounds& box) {
    float best = std::numeric_limits<float>::infinity();
    for (int i = 0; i <= 40000; ++i) {
        const Vector3 p = ray.GetPoint(static_cast<float>(i) * 0.001F);
        best = std::min(best, (box.ClosestPoint(p) - p).magnitude());
    }
    return best;
}

TEST(Math3DClosestPointsTest, BoxAndRay) {
    const Bounds box({0, 0, 0}, {2, 2, 2});
    struct Case {
        const char* name;
        Ray ray;
        Vector3 rayPoint;
        Vector3 boxPoint;
    };
    const Case cases[] = {
        {"entering", Ray({0, 0, -5}, {0, 0, 1}), {0, 0, -1}, {0, 0, -1}},
        {"origin inside", Ray({0.5F, 0, 0}, {1, 0, 0}), {0.5F, 0, 0}, {0.5F, 0, 0}},
        {"passing beside", Ray({3, 0, -5}, {0, 0, 1}), {3, 0, -1}, {1, 0, -1}},
        {"pointing away", Ray({0, 4, 0}, {0, 1, 0}), {0, 4, 0}, {0, 1, 0}},
        {"skew past an edge", Ray({3, 3, 0}, Vector3{-1, 1, 0}), {3, 3, 0}, {1, 1, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const Math3D::ClosestPoints points = Math3D::ClosestPointsFromAABBToRay(c.ray, box);
        EXPECT_TRUE(Near(points.rayPoint, c.rayPoint, 1e-5F));
        EXPECT_TRUE(Near(points.shapePoint, c.boxPoint, 1e-5F));
    }

    // Any ray: the pair is on box and ray and no sampled pair is closer.
    std::mt19937 random(11);
    std::uniform_real_distribution<float> coordinate(-6.0F, 6.0F);
    for (int i = 0; i < 60; ++i) {
        const Ray ray({coordinate(random), coordinate(random), coordinate(random)},
                      {coordinate(random), coordinate(random), coordinate(random)});
        const Math3D::ClosestPoints points = Math3D::ClosestPointsFromAABBToRay(ray, box);
        EXPECT_TRUE(box.Contains(points.shapePoint));
        EXPECT_GE(Vector3::Dot(points.rayPoint - ray.origin(), ray.direction()), -1e-5F);
        EXPECT_LE((points.rayPoint - points.shapePoint).magnitude(), SampledDistance(ray, box) + 1e-4F);
    }
}

TEST(Math3DClosestPointsTest, PointAndRay) {
    const Ray ray({1, 1, 1}, {1, 0, 0});
    EXPECT_TRUE(Near(Math3D::ClosestPointFromPointToRay(ray, {4, 5, 1}), {4, 1, 1}));
    EXPECT_TRUE(Near(Math3D::ClosestPointFromPointToRay(ray, {-4, 5, 1}), {1, 1, 1}));
}

TEST(Math3DClosestPointsTest, SegmentAndRay) {
    const Ray ray({0, 0, 0}, {0, 0, 1});
    struct Case {
        const char* name;
        Vector3 start;
        Vector3 end;
        Vector3 rayPoint;
        Vector3 linePoint;
    };
    const Case cases[] = {
        {"crossing", {-1, 1, 5}, {1, 1, 5}, {0, 0, 5}, {0, 1, 5}},
        {"clamped to an end", {2, 1, 5}, {4, 1, 5}, {0, 0, 5}, {2, 1, 5}},
        {"behind the origin", {-1, 1, -3}, {1, 1, -3}, {0, 0, 0}, {0, 1, -3}},
        {"parallel", {1, 0, 7}, {1, 0, 2}, {0, 0, 2}, {1, 0, 2}},
        {"parallel behind", {1, 0, -2}, {1, 0, -7}, {0, 0, 0}, {1, 0, -2}},
        {"a point", {1, 2, 3}, {1, 2, 3}, {0, 0, 3}, {1, 2, 3}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const Math3D::ClosestPoints points = Math3D::ClosestPointsFromLineSegmentToRay(ray, c.start, c.end);
        EXPECT_TRUE(Near(points.rayPoint, c.rayPoint));
        EXPECT_TRUE(Near(points.shapePoint, c.linePoint));
    }
}

TEST(Math3DClosestPointsTest, CircleAndRay) {
    const Ray ray({1, 5, 0}, {0, -1, 0});
    auto points = Math3D::ClosestPointsFromCircleToRay(ray, {0, 0, 0}, {0, 1, 0}, 2);
    EXPECT_TRUE(Near(points.rayPoint, {1, 0, 0}));
    EXPECT_TRUE(Near(points.shapePoint, {2, 0, 0}));

    // Parallel to the circle's plane: the ray origin stands in.
    points = Math3D::ClosestPointsFromCircleToRay(Ray({0, 3, 1}, {1, 0, 0}), {0, 0, 0}, {0, 1, 0}, 2);
    EXPECT_TRUE(Near(points.rayPoint, {0, 3, 1}));
    EXPECT_TRUE(Near(points.shapePoint, Vector3(0, 3, 1).normalized() * 2));

    // Straight through the centre: still a point on the rim.
    points = Math3D::ClosestPointsFromCircleToRay(Ray({0, 5, 0}, {0, -1, 0}), {0, 0, 0}, {0, 1, 0}, 2);
    EXPECT_TRUE(Near(points.rayPoint, {0, 0, 0}));
    EXPECT_FLOAT_EQ(points.shapePoint.magnitude(), 2);
    EXPECT_FLOAT_EQ(points.shapePoint.y, 0);
}

TEST(Math3DClosestPointsTest, TriangleAndRay) {
    const Vector3 a{0, 0, 0}, b{4, 0, 0}, c{0, 4, 0};
    // Meets the plane outside the triangle: the nearest triangle point, projected back on the ray.
    auto points = Math3D::ClosestPointsFromTriangleToRay(Ray({5, 5, 3}, {0, 0, -1}), a, b, c);
    EXPECT_TRUE(Near(points.shapePoint, {2, 2, 0}));
    EXPECT_TRUE(Near(points.rayPoint, {5, 5, 0}));
    // Inside: both points coincide.
    points = Math3D::ClosestPointsFromTriangleToRay(Ray({1, 1, -3}, {0, 0, 1}), a, b, c);
    EXPECT_TRUE(Near(points.shapePoint, {1, 1, 0}));
    EXPECT_TRUE(Near(points.rayPoint, {1, 1, 0}));
    // A tiny triangle keeps its plane.
    const float s = 1e-4F;
    points =
        Math3D::ClosestPointsFromTriangleToRay(Ray({s / 4, s / 4, 1}, {0, 0, -1}), a, {s, 0, 0}, {0, s, 0});
    EXPECT_TRUE(Near(points.shapePoint, {s / 4, s / 4, 0}, 1e-9F));
}

TEST(Math3DClosestPointsTest, PointOnTriangleMatchesASampledSearch) {
    const Vector3 a{0, 0, 0}, b{3, 0, 1}, c{1, 2, -1};
    const Vector3 probes[] = {{-1, -1, 0},  {4, 0, 2}, {1, 3, -1},   {1.5F, -1, 0.5F},
                              {1, 0.5F, 5}, {3, 3, 0}, {0.5F, 1, -2}};
    for (const Vector3& p : probes) {
        SCOPED_TRACE(p.ToString());
        const Vector3 closest = Math3D::ClosestPointOnTriangle(a, b, c, p);
        float best = std::numeric_limits<float>::infinity();
        for (int i = 0; i <= 300; ++i) {
            for (int j = 0; i + j <= 300; ++j) {
                const Vector3 q = a + (b - a) * (i / 300.0F) + (c - a) * (j / 300.0F);
                best = std::min(best, (q - p).magnitude());
            }
        }
        EXPECT_LE((closest - p).magnitude(), best + 1e-5F);
        EXPECT_GE((closest - p).magnitude(), best - 0.02F);
    }
    EXPECT_TRUE(Near(Math3D::ClosestPointOnTriangle(a, a, a, {1, 1, 1}), a));
}

TEST(Math3DLinesTest, SideOfASegment) {
    const Vector3 p1{0, 0, 0}, p2{2, 0, 0};
    EXPECT_EQ(Math3D::PointOnWhichSideOfLineSegment(p1, p2, {-1, 1, 0}), 1);
    EXPECT_EQ(Math3D::PointOnWhichSideOfLineSegment(p1, p2, {0, 0, 0}), 1);  // the origin is not in front
    EXPECT_EQ(Math3D::PointOnWhichSideOfLineSegment(p1, p2, {0, 1, 0}), 1);
    EXPECT_EQ(Math3D::PointOnWhichSideOfLineSegment(p1, p2, {1, 1, 0}), 0);
    EXPECT_EQ(Math3D::PointOnWhichSideOfLineSegment(p1, p2, {2, 0, 0}), 0);
    EXPECT_EQ(Math3D::PointOnWhichSideOfLineSegment(p1, p2, {1.9F, 1, 0}), 2);  // farther than p2
    EXPECT_EQ(Math3D::PointOnWhichSideOfLineSegment(p1, p2, {3, 0, 0}), 2);
}

TEST(Math3DTrianglesTest, RayIntersectionIsTwoSidedAndOnlyInFront) {
    const Vector3 a{0, 0, 5}, b{2, 0, 5}, c{0, 2, 5};
    struct Case {
        const char* name;
        Ray ray;
        bool hit;
        float distance;
    };
    const Case cases[] = {
        {"front", Ray({0.5F, 0.5F, 0}, {0, 0, 1}), true, 5},
        {"back face", Ray({0.5F, 0.5F, 10}, {0, 0, -1}), true, 5},
        {"on an edge", Ray({1, 0, 0}, {0, 0, 1}), true, 5},
        {"beside", Ray({1.5F, 1.5F, 0}, {0, 0, 1}), false, 0},
        {"behind the origin", Ray({0.5F, 0.5F, 6}, {0, 0, 1}), false, 0},
        {"from the surface", Ray({0.5F, 0.5F, 5}, {0, 0, 1}), false, 0},
        {"parallel", Ray({0.5F, 0.5F, 5}, {1, 0, 0}), false, 0},
    };
    for (const Case& c2 : cases) {
        SCOPED_TRACE(c2.name);
        float distance = -1;
        EXPECT_EQ(Math3D::TriangleRayIntersection(c2.ray, distance, a, b, c), c2.hit);
        EXPECT_NEAR(distance, c2.distance, 1e-5F);
    }
}

TEST(Math3DTrianglesTest, SurfaceNormals) {
    const Vector3 a{0, 0, 0}, b{1, 0, 0}, c{0, 1, 0};
    EXPECT_TRUE(Near(Math3D::CalculateSurfaceNormal(a, b, c), {0, 0, 1}));
    EXPECT_TRUE(Near(Math3D::CalculateSurfaceNormal(a, c, b), {0, 0, -1}));
    // The normal that faces the ray's origin side.
    EXPECT_TRUE(Near(Math3D::CalculateSurfaceNormal(Ray({0, 0, 5}, {0, 0, -1}), a, b, c), {0, 0, 1}));
    EXPECT_TRUE(Near(Math3D::CalculateSurfaceNormal(Ray({0, 0, -5}, {0, 0, 1}), a, b, c), {0, 0, -1}));
    // Millimetre triangles still have a unit normal.
    EXPECT_TRUE(Near(Math3D::CalculateSurfaceNormal(a, {1e-3F, 0, 0}, {0, 1e-3F, 0}), {0, 0, 1}));
    EXPECT_TRUE(Near(Math3D::CalculateSurfaceNormal(a, b, b * 2), Vector3::zero));
}

TEST(Math3DTrianglesTest, PlaneCutsTwoEdges) {
    const ScenePlane plane(Vector3{0, 1, 0}, Vector3::zero);
    Vector3 start, end;
    ASSERT_TRUE(
        Math3D::CalculatePlaneTriangleIntersection(plane, {0, -1, 0}, {2, 1, 0}, {-2, 1, 0}, start, end));
    EXPECT_TRUE(Near(start, {1, 0, 0}));  // edge AB first
    EXPECT_TRUE(Near(end, {-1, 0, 0}));   // then AC

    // A corner on the plane with the others on either side: the corner and one cut edge.
    ASSERT_TRUE(
        Math3D::CalculatePlaneTriangleIntersection(plane, {0, 0, 0}, {2, 1, 0}, {2, -1, 0}, start, end));
    EXPECT_TRUE(Near(start, {0, 0, 0}));
    EXPECT_TRUE(Near(end, {2, 0, 0}));

    EXPECT_FALSE(
        Math3D::CalculatePlaneTriangleIntersection(plane, {0, 1, 0}, {1, 2, 0}, {0, 3, 1}, start, end));
    // An edge lying in the plane with the triangle in front: that edge.
    ASSERT_TRUE(
        Math3D::CalculatePlaneTriangleIntersection(plane, {0, 0, 0}, {1, 0, 0}, {0, 1, 0}, start, end));
    EXPECT_TRUE(Near(start, {0, 0, 0}));
    EXPECT_TRUE(Near(end, {1, 0, 0}));
}

TEST(Math3DLinesTest, ClosestPointsOnTwoLines) {
    Vector3 p1, p2;
    ASSERT_TRUE(Math3D::ClosestPointsOnTwoLines(p1, p2, {0, 0, 0}, {1, 0, 0}, {5, 3, 2}, {0, 0, 2}));
    EXPECT_TRUE(Near(p1, {5, 0, 0}));
    EXPECT_TRUE(Near(p2, {5, 3, 0}));
    p1 = p2 = Vector3::one;
    EXPECT_FALSE(Math3D::ClosestPointsOnTwoLines(p1, p2, {0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {-2, 0, 0}));
    EXPECT_TRUE(p1.Equals(Vector3::zero));
    EXPECT_TRUE(p2.Equals(Vector3::zero));
}

TEST(Math3DLinesTest, ProjectionsOntoLinesAndSegments) {
    EXPECT_TRUE(Near(Math3D::ProjectPointOnLine({1, 1, 0}, {1, 0, 0}, {-5, 4, 2}), {-5, 1, 0}));
    const Vector3 a{0, 0, 0}, b{4, 0, 0};
    EXPECT_TRUE(Near(Math3D::ProjectPointOnLineSegment(a, b, {1, 3, 0}), {1, 0, 0}));
    EXPECT_TRUE(Near(Math3D::ProjectPointOnLineSegment(a, b, {-1, 3, 0}), a));
    EXPECT_TRUE(Near(Math3D::ProjectPointOnLineSegment(a, b, {9, 3, 0}), b));
    EXPECT_TRUE(Near(Math3D::ProjectPointOnLineSegment(a, a, {9, 3, 0}), a));
    EXPECT_TRUE(Near(Math3D::ClampLinePointToSegment({2, 0, 0}, a, b), {2, 0, 0}));
    EXPECT_TRUE(Near(Math3D::ClampLinePointToSegment({-2, 0, 0}, a, b), a));
    EXPECT_TRUE(Near(Math3D::ClampLinePointToSegment({6, 0, 0}, a, b), b));
}

TEST(Math3DLinesTest, PointInSegment) {
    const Vector3 a{0, 0, 0}, b{2, 0, 0};
    struct Case {
        Vector3 point;
        bool include;
        bool expected;
    };
    const Case cases[] = {
        {{1, 0, 0}, false, true},       {{1, 0.001F, 0}, false, true},  // within the squared tolerance
        {{1, 0.1F, 0}, true, false},    {{0, 0, 0}, true, true},       {{0, 0, 0}, false, false},
        {{2.001F, 0, 0}, false, false}, {{2.001F, 0, 0}, true, true},  {{3, 0, 0}, true, false},
        {{-1, 0, 0}, true, false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(Math3D::IsPointInLineSegment(c.point, a, b, c.include, 0.0001F), c.expected)
            << c.point.ToString("F4") << " include " << c.include;
    }
}

TEST(Math3DLinesTest, LineLineIntersection) {
    struct Case {
        const char* name;
        Vector3 p1, v1, p2, v2;
        bool ok;
        Vector3 crossing;
    };
    const Case cases[] = {
        {"crossing within", {0, 0, 0}, {4, 0, 0}, {1, -1, 0}, {0, 2, 0}, true, {1, 0, 0}},
        {"at the far end", {0, 0, 0}, {1, 0, 0}, {1, -1, 0}, {0, 2, 0}, true, {1, 0, 0}},
        {"beyond the first vector", {0, 0, 0}, {1, 0, 0}, {3, -1, 0}, {0, 2, 0}, false, {0, 0, 0}},
        {"before it", {0, 0, 0}, {1, 0, 0}, {-1, -1, 0}, {0, 2, 0}, false, {0, 0, 0}},
        {"skew", {0, 0, 0}, {1, 0, 0}, {0.5F, -1, 1}, {0, 2, 0}, false, {0, 0, 0}},
        {"parallel", {0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {2, 0, 0}, false, {0, 0, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Vector3 crossing = Vector3::one;
        EXPECT_EQ(Math3D::LineLineIntersection(crossing, c.p1, c.v1, c.p2, c.v2), c.ok);
        EXPECT_TRUE(Near(crossing, c.crossing));
    }
}

TEST(Math3DVectorsTest, LengthsAnglesAndPlanes) {
    EXPECT_TRUE(Near(Math3D::AddVectorLength({3, 4, 0}, 5), {6, 8, 0}));
    EXPECT_TRUE(Near(Math3D::AddVectorLength({3, 4, 0}, -10), {-3, -4, 0}));
    EXPECT_TRUE(Math3D::AddVectorLength(Vector3::zero, 1).Equals(Vector3::zero));

    EXPECT_NEAR(Math3D::AngleVectorPlane({1, 0, 0}, {0, 1, 0}), 0, 1e-6F);
    EXPECT_NEAR(Math3D::AngleVectorPlane(Vector3{1, 1, 0}.normalized(), {0, 1, 0}), std::numbers::pi / 4,
                1e-6F);
    // A unit vector along the normal whose dot product rounds above 1 is still a right angle.
    const Vector3 n = Vector3{1, 1, 1}.normalized();
    EXPECT_NEAR(Math3D::AngleVectorPlane(n * 1.0000001F, n), std::numbers::pi / 2, 1e-3F);

    EXPECT_TRUE(Near(Math3D::ProjectVectorOnPlane({0, 1, 0}, {3, 4, 5}), {3, 0, 5}));
}

TEST(Math3DVectorsTest, Parallelism) {
    struct Case {
        const char* name;
        Vector3 a, b;
        float tolerance;
        int expected;
    };
    const Case cases[] = {
        {"same direction", {1, 2, 3}, {2, 4, 6}, 0.0001F, 1},
        {"opposite", {1, 2, 3}, {-0.5F, -1, -1.5F}, 0.0001F, -1},
        {"at right angles", {1, 0, 0}, {0, 1, 0}, 0.0001F, 0},
        {"a few degrees apart", {1, 0, 0}, {1, 0.1F, 0}, 0.0001F, 0},
        {"a few degrees within a wide tolerance", {1, 0, 0}, {1, 0.1F, 0}, 0.01F, 1},
        {"near zero", {0.00009F, -0.00009F, 0}, {1, -1, 0}, 0.0001F, 0},
        {"small but not zero", {0.0002F, 0, 0}, {-1, 0, 0}, 0.0001F, -1},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(Math3D::CheckParallelism(c.a, c.b, c.tolerance), c.expected) << c.name;
    }
    // The epsilon passed in is not used: 0.0001 always.
    EXPECT_FALSE(Math3D::AreParallel({1, 0, 0}, {1, 0.1F, 0}, 0.5F));
    EXPECT_TRUE(Math3D::AreParallel({1, 0, 0}, {3, 0, 0}, 0));
    EXPECT_FALSE(Math3D::AreParallel({1, 0, 0}, {-3, 0, 0}, 0.5F));
    EXPECT_TRUE(Math3D::AreCollinear({1, 0, 0}, {-3, 0, 0}, 0));
    EXPECT_FALSE(Math3D::AreCollinear({1, 0, 0}, {1, 0.1F, 0}, 1));
}

TEST(Math3DVectorsTest, LookRotationExtendedPointsTheCustomAxes) {
    const Vector3 direction = Vector3{1, 0, 1}.normalized();
    const Quaternion rotation =
        Math3D::LookRotationExtended(direction, Vector3::up, Vector3::right, Vector3::up);
    EXPECT_TRUE(Near(rotation * Vector3::right, direction));
    EXPECT_TRUE(Near(rotation * Vector3::up, Vector3::up));
}

}  // namespace
}  // namespace qzr::math
