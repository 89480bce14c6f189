#include "math/polygons/Tesselator.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include "base/Errors.h"
#include "math/polygons/Polygon.h"

namespace qzr::math {
namespace {

Tesselator::Polygon Rectangle(double x0, double y0, double x1, double y1) {
    return {{{x0, y0}, {x1, y0}, {x1, y1}, {x0, y1}}};
}

double SignedArea(const Mesh2D& mesh, std::size_t triangle) {
    const auto& v = mesh.GetVertices();
    const auto& t = mesh.GetTriangles();
    const Vector2D corners[3] = {v[t[3 * triangle]], v[t[3 * triangle + 1]], v[t[3 * triangle + 2]]};
    return Polygon::PolygonArea(corners);
}

double TotalArea(const Mesh2D& mesh) {
    double sum = 0.0;
    for (std::size_t i = 0; i < mesh.GetTriangles().size() / 3; ++i) {
        sum += std::fabs(SignedArea(mesh, i));
    }
    return sum;
}

std::vector<Vector2D> Simplified(std::vector<Vector2D> points) {
    Tesselator::Polygon polygon{std::move(points)};
    Tesselator::Simplify(polygon, 0.001, 1e-5);
    return polygon.Vertices;
}

TEST(TesselatorTest, SimplifyDropsStraightAndShortCorners) {
    // Mid-side point of a square.
    auto square = Simplified({{0, 0}, {1, 0}, {2, 0}, {2, 2}, {0, 2}});
    ASSERT_EQ(square.size(), 4u);
    EXPECT_TRUE(square[0].Equals({0, 0}));
    EXPECT_TRUE(square[1].Equals({2, 0}));

    struct Case {
        double gap;
        bool kept;
    };
    for (const Case c : {Case{0.0005, false}, Case{0.001, false}, Case{0.0011, true}}) {
        // The corner after (1, 0) sits `gap` above it and turns by a right angle.
        auto points = Simplified({{0, 0}, {1, 0}, {1, c.gap}, {0, 1}});
        const bool found = std::any_of(points.begin(), points.end(), [&](const Vector2D& p) {
            return p.Equals({1, c.gap});
        });
        EXPECT_EQ(found, c.kept) << c.gap;
    }

    // Both copies of a repeated corner go: the first has no outgoing direction, the second no distance.
    auto repeated = Simplified({{0, 0}, {1, 0}, {1, 0}, {1, 1}, {0, 1}});
    EXPECT_EQ(repeated.size(), 3u);
    EXPECT_TRUE(std::none_of(repeated.begin(), repeated.end(), [](const Vector2D& p) {
        return p.Equals({1, 0});
    }));

    EXPECT_EQ(Simplified({{3, 4}}).size(), 1u);
}

TEST(TesselatorTest, SquareWithHole) {
    Tesselator::Polygon outer{{{0, 0}, {5, 0}, {10, 0}, {10, 10}, {0, 10}}};
    std::vector<Tesselator::Polygon> holes = {Rectangle(4, 4, 6, 6)};
    std::vector<Tesselator::Polygon> contours;
    const Mesh2D mesh = Tesselator::CreateTriangles(outer, &holes, contours);

    EXPECT_EQ(mesh.GetTriangles().size(), 24u);
    EXPECT_EQ(mesh.GetVertices().size(), 24u);
    EXPECT_NEAR(TotalArea(mesh), 96.0, 1e-9);
    // The second and third corners are exchanged against the library's counter-clockwise order.
    for (std::size_t i = 0; i < 8; ++i) {
        EXPECT_LT(SignedArea(mesh, i), 0.0) << i;
    }
    // Vertices are not shared.
    for (std::size_t i = 0; i < mesh.GetTriangles().size(); i += 3) {
        EXPECT_EQ(mesh.GetTriangles()[i + 1], mesh.GetTriangles()[i] + 2);
        EXPECT_EQ(mesh.GetTriangles()[i + 2], mesh.GetTriangles()[i] + 1);
    }

    ASSERT_EQ(contours.size(), 2u);
    std::vector<double> areas = {Polygon::PolygonArea(contours[0].Vertices),
                                 Polygon::PolygonArea(contours[1].Vertices)};
    std::sort(areas.begin(), areas.end(), [](double a, double b) { return std::fabs(a) < std::fabs(b); });
    EXPECT_NEAR(std::fabs(areas[0]), 4.0, 1e-9);
    EXPECT_NEAR(std::fabs(areas[1]), 100.0, 1e-9);
    EXPECT_LT(areas[0] * areas[1], 0.0) << "the hole runs opposite to the outer boundary";

    // The caller's outlines now hold their thinned corners.
    EXPECT_EQ(outer.Vertices.size(), 4u);
    EXPECT_EQ(holes[0].Vertices.size(), 4u);
}

TEST(TesselatorTest, ClockwiseConcaveOutlineIsFilled) {
    // An L shape given clockwise, with no holes.
    Tesselator::Polygon outer{{{0, 0}, {0, 2}, {1, 2}, {1, 1}, {2, 1}, {2, 0}}};
    const Mesh2D mesh = Tesselator::CreateTriangles(outer, nullptr);
    EXPECT_EQ(mesh.GetTriangles().size(), 12u);
    EXPECT_NEAR(TotalArea(mesh), 3.0, 1e-9);
}

TEST(TesselatorTest, CoordinatesSnapToTheGridWithHalvesToEven) {
    Tesselator::Polygon outer = Rectangle(0.00025, 0.00005, 1, 1);
    std::optional<std::vector<Tesselator::Polygon>> contours;
    const Mesh2D mesh = Tesselator::CreateTriangles(outer, nullptr, contours, false);
    EXPECT_FALSE(contours.has_value());
    ASSERT_FALSE(mesh.GetVertices().empty());
    double minX = 1.0;
    double minY = 1.0;
    for (const Vector2D& v : mesh.GetVertices()) {
        minX = std::min(minX, v.X);
        minY = std::min(minY, v.Y);
    }
    EXPECT_DOUBLE_EQ(minX, 0.0002);
    EXPECT_EQ(minY, 0.0);
}

TEST(TesselatorTest, HoleCoveringTheProfileLeavesNothing) {
    Tesselator::Polygon outer = Rectangle(0, 0, 1, 1);
    std::vector<Tesselator::Polygon> holes = {Rectangle(-1, -1, 2, 2)};
    std::vector<Tesselator::Polygon> contours = {Rectangle(0, 0, 1, 1)};
    const Mesh2D mesh = Tesselator::CreateTriangles(outer, &holes, contours);
    EXPECT_TRUE(mesh.GetVertices().empty());
    EXPECT_TRUE(mesh.GetTriangles().empty());
    EXPECT_TRUE(contours.empty());

    std::vector<Tesselator::Polygon> none;
    EXPECT_EQ(Tesselator::CreateTriangles(outer, &none).GetTriangles().size(), 6u);
}

TEST(TesselatorTest, DegenerateOutlinesGiveNothing) {
    for (std::vector<Vector2D> corners :
         std::vector<std::vector<Vector2D>>{{}, {{0, 0}, {1, 0}}, {{0, 0}, {1, 0}, {2, 0}}}) {
        Tesselator::Polygon outer{corners};
        std::vector<Tesselator::Polygon> holes = {Tesselator::Polygon{}, Tesselator::Polygon{{{5, 5}}}};
        std::vector<Tesselator::Polygon> contours;
        EXPECT_TRUE(Tesselator::CreateTriangles(outer, &holes, contours).GetTriangles().empty());
        EXPECT_TRUE(contours.empty());
    }
    // A hole that thins away leaves the profile whole.
    Tesselator::Polygon outer = Rectangle(0, 0, 1, 1);
    std::vector<Tesselator::Polygon> holes = {Tesselator::Polygon{{{0.5, 0.5}, {0.5005, 0.5}}}};
    EXPECT_NEAR(TotalArea(Tesselator::CreateTriangles(outer, &holes)), 1.0, 1e-12);
}

TEST(TesselatorTest, CoordinatesOffTheGridAreRejected) {
    for (double bad : {1e300, -1e16}) {
        Tesselator::Polygon outer = Rectangle(0, 0, bad, 1);
        EXPECT_THROW(Tesselator::CreateTriangles(outer, nullptr), base::OverflowError) << bad;
    }
    // A corner that is not a number has no direction: thinning drops it and both its neighbours.
    Tesselator::Polygon outer{{{0, 0}, {1, 0}, {std::nan(""), 0.5}, {1, 1}, {0, 1}}};
    EXPECT_TRUE(Tesselator::CreateTriangles(outer, nullptr).GetTriangles().empty());
    EXPECT_EQ(outer.Vertices.size(), 2u);
}

TEST(TesselatorTest, OverlappingHolesAreSubtractedOnce) {
    Tesselator::Polygon outer = Rectangle(0, 0, 10, 10);
    std::vector<Tesselator::Polygon> holes = {Rectangle(1, 1, 5, 5), Rectangle(3, 3, 7, 7)};
    const Mesh2D mesh = Tesselator::CreateTriangles(outer, &holes);
    EXPECT_NEAR(TotalArea(mesh), 100.0 - 16.0 - 16.0 + 4.0, 1e-9);
}

}  // namespace
}  // namespace qzr::math
