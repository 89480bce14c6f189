#include "math/polygons/Triangles2D.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "math/algebra/DiagnosticTrace.h"
#include "math/polygons/Polygon.h"
#include "math/polygons/PolygonEarClipping.h"

namespace qzr::math {
namespace {

// Counter-clockwise pentagon with a notch: the reflex corner (2, 2) touches the diagonals of the first
// two corners' ears.
const std::vector<Vector2D> kNotched = {{0, 0}, {4, 0}, {4, 4}, {2, 2}, {0, 4}};

double SignedArea(const Triangle2D& t) {
    const Vector2D corners[3] = {t.Point1, t.Point2, t.Point3};
    return Polygon::PolygonArea(corners);
}

void ExpectTriangle(const Triangle2D& t, Vector2D a, Vector2D b, Vector2D c) {
    EXPECT_TRUE(t.Point1.Equals(a)) << t.Point1.ToString();
    EXPECT_TRUE(t.Point2.Equals(b)) << t.Point2.ToString();
    EXPECT_TRUE(t.Point3.Equals(c)) << t.Point3.ToString();
}

TEST(Triangles2DTest, ConvexOutlineIsSplitAtItsLeftmostCorner) {
    std::vector<Vector2D> quad = {{0, 0}, {4, 1}, {3, 4}, {-1, 3}};
    Triangles2D triangles;
    triangles.LoadFromPolygon(quad);
    ASSERT_EQ(triangles.Triangles().size(), 2u);
    ExpectTriangle(triangles.Triangles()[0], {-1, 3}, {3, 4}, {0, 0});
    ExpectTriangle(triangles.Triangles()[1], {0, 0}, {4, 1}, {3, 4});
    for (const Triangle2D& t : triangles.Triangles()) {
        EXPECT_TRUE(t.Edge1 && t.Edge2 && t.Edge3);
    }
    EXPECT_EQ(quad.size(), 3u) << "the leftmost corner is consumed";

    // Loading again replaces the list.
    std::vector<Vector2D> triangle = {{0, 0}, {1, 0}, {0, 1}};
    triangles.LoadFromPolygon(triangle);
    EXPECT_EQ(triangles.Triangles().size(), 1u);
}

TEST(Triangles2DTest, ConcaveOutlineIsEarClipped) {
    ASSERT_TRUE(Triangles2D::IsConcave(kNotched));
    std::vector<Vector2D> outline = kNotched;
    Triangles2D triangles;
    triangles.LoadFromPolygon(outline);
    const auto& list = triangles.Triangles();
    ASSERT_EQ(list.size(), kNotched.size() - 2);
    // The first two corners are convex, but the reflex corner lies on their ear diagonals.
    ExpectTriangle(list[0], {4, 0}, {4, 4}, {2, 2});
    ExpectTriangle(list[1], {0, 0}, {4, 0}, {2, 2});
    ExpectTriangle(list[2], {0, 0}, {2, 2}, {0, 4});
    for (const Triangle2D& t : list) {
        EXPECT_FALSE(t.Edge1 || t.Edge2 || t.Edge3);
    }

    // Holes are ignored on this road.
    std::vector<Vector2D> again = kNotched;
    Triangles2D withHoles;
    withHoles.LoadFromPolygon(again, {{{1, 1}, {2, 1}, {1, 2}}});
    ASSERT_EQ(withHoles.Triangles().size(), list.size());
    for (std::size_t i = 0; i < list.size(); ++i) {
        EXPECT_TRUE(withHoles.Triangles()[i].Point2.Equals(list[i].Point2));
    }
}

TEST(Triangles2DTest, ClockwiseConcaveOutlineGivesTheSameCover) {
    const std::vector<Vector2D> clockwise = {{4, 0}, {0, 0}, {0, 4}, {2, 2}, {4, 4}};
    ASSERT_TRUE(Triangles2D::IsConcave(clockwise));
    Triangles2D triangles;
    std::vector<Vector2D> outline = clockwise;
    triangles.LoadFromPolygon(outline);
    ASSERT_EQ(triangles.Triangles().size(), 3u);
    double area = 0.0;
    for (const Triangle2D& t : triangles.Triangles()) {
        EXPECT_GT(SignedArea(t), 0.0) << "no triangle is folded over";
        area += SignedArea(t);
    }
    EXPECT_DOUBLE_EQ(area, 12.0);
}

TEST(Triangles2DTest, ConcavityTest) {
    // A straight corner turns by nothing.
    EXPECT_FALSE(Triangles2D::IsConcave(std::vector<Vector2D>{{0, 0}, {1, 0}, {2, 0}, {2, 1}, {0, 1}}));
    // With the first point repeated at the end, the corner at the start is judged through the edge from
    // the second-last point.
    EXPECT_TRUE(
        Triangles2D::IsConcave(std::vector<Vector2D>{{2, 2}, {0, 4}, {0, 0}, {4, 0}, {4, 4}, {2, 2}}));
    // Too short to turn at all.
    EXPECT_FALSE(Triangles2D::IsConcave(std::vector<Vector2D>{}));
    EXPECT_FALSE(Triangles2D::IsConcave(std::vector<Vector2D>{{1, 1}}));
    EXPECT_FALSE(Triangles2D::IsConcave(std::vector<Vector2D>{{1, 1}, {2, 2}}));

    std::vector<Vector2D> single = {{1, 1}};
    Triangles2D triangles;
    triangles.LoadFromPolygon(single);
    EXPECT_TRUE(triangles.Triangles().empty());
}

class PolygonEarClippingTest : public ::testing::Test {
protected:
    void SetUp() override {
        DiagnosticTrace::SetSink(
            [this](std::string_view message, std::string_view) { messages.emplace_back(message); });
    }
    void TearDown() override { DiagnosticTrace::SetSink({}); }

    std::vector<std::string> messages;
};

TEST_F(PolygonEarClippingTest, TrianglesLieInThePlaneXEqualsZero) {
    PolygonEarClipping clipping(kNotched, Polygon::PolygonDirection::CountClockwise);
    clipping.CutEar();
    const auto triangles = clipping.Triangles();
    ASSERT_EQ(triangles.size(), 3u);
    EXPECT_TRUE(triangles[0][0].Equals({0, 4, 0}));
    EXPECT_TRUE(triangles[0][1].Equals({0, 4, 4}));
    EXPECT_TRUE(triangles[0][2].Equals({0, 2, 2}));
    EXPECT_TRUE(messages.empty());
}

TEST_F(PolygonEarClippingTest, TooFewPointsAreReported) {
    PolygonEarClipping clipping(std::vector<Vector2D>{{0, 0}, {1, 0}}, Polygon::PolygonDirection::Unknown);
    clipping.CutEar();
    EXPECT_TRUE(clipping.Triangles().empty());
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_EQ(messages[0], "To make a polygon,  at least 3 points are required!");
}

TEST_F(PolygonEarClippingTest, AnOutlineWithoutEarsStillEnds) {
    // Taken as clockwise, every convex corner looks reflex: each pass cuts the last corner.
    PolygonEarClipping clipping(kNotched, Polygon::PolygonDirection::Clockwise);
    clipping.CutEar();
    EXPECT_EQ(clipping.Triangles().size(), 3u);
}

TEST_F(PolygonEarClippingTest, TriangleContainment) {
    const std::vector<Vector2D> t = {{0, 0}, {4, 0}, {0, 4}};
    EXPECT_TRUE(PolygonEarClipping::TriangleContainsVertex(t, {1, 1}));
    EXPECT_TRUE(PolygonEarClipping::TriangleContainsVertex(t, {4, 0}));
    EXPECT_TRUE(PolygonEarClipping::TriangleContainsVertex(t, {2, 2}));  // on the hypotenuse
    EXPECT_FALSE(PolygonEarClipping::TriangleContainsVertex(t, {3, 3}));
    EXPECT_FALSE(PolygonEarClipping::TriangleContainsVertex(std::vector<Vector2D>{{0, 0}, {4, 0}}, {1, 0}));

    PolygonEarClipping clipping(kNotched, Polygon::PolygonDirection::CountClockwise);
    EXPECT_FALSE(clipping.IsEarOfUpdatedPolygon({9, 9}, 0));
    EXPECT_EQ(messages, std::vector<std::string>{"IsEarOfUpdatedPolygon: Not a polygon vertex"});
}

}  // namespace
}  // namespace qzr::math
