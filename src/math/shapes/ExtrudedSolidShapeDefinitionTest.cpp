/*
 * Checks the extruded solid by measuring its output: vertex and triangle counts, enclosed volume,
 * normals against winding, and the positions of edges and corners. Most tests build a centred
 * square and extrude it without rotation or translation, so mesh positions can be read as local
 * coordinates. The signed volume is compared with values worked out by hand, which tests size and
 * orientation at once, as an inside-out solid would change the sign.
 */
#include "math/shapes/ExtrudedSolidShapeDefinition.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <memory>
#include <numbers>
#include <string>
#include <vector>

#include "base/Errors.h"
#include "math/shapes/Body.h"
#include "math/shapes/ShapeTestSupport.h"
#include "math/shapes/TreeCell.h"

namespace qzr::math {
namespace {

constexpr double kPi = std::numbers::pi;

std::vector<Vector2D> Square(double size, bool clockwise = false) {
    const double h = size / 2;
    std::vector<Vector2D> corners = {Vector2D(-h, -h), Vector2D(h, -h), Vector2D(h, h), Vector2D(-h, h)};
    if (clockwise) {
        std::reverse(corners.begin(), corners.end());
    }
    return corners;
}

ExtrudedSolidShapeDefinition Extrusion(double length, std::vector<Vector2D> profile,
                                       std::optional<std::vector<Circle2D>> holes = std::nullopt,
                                       int degree = 0) {
    return ExtrudedSolidShapeDefinition(0, degree, length, std::move(profile), std::move(holes), Vector3D(),
                                        Vector3D());
}

int Count(const PseudoMesh& mesh) {
    return mesh.GetVertices(false).Count();
}

TEST(ExtrudedSolidShapeDefinition, ASquareProfileMakesABoxOfWallsAndTwoCaps) {
    // Either direction of the profile gives a solid whose faces point outwards.
    for (const bool clockwise : {false, true}) {
        const PseudoMesh mesh = Extrusion(2, Square(1, clockwise)).GetMesh(12);
        // Four walls of 4 vertices each, then two caps of two triangles that share no vertices.
        // The volume below is 1 * 1 * 2.
        EXPECT_EQ(Count(mesh), 16 + 12);
        EXPECT_EQ(mesh.Triangles.size(), (8u + 4u) * 3);
        EXPECT_EQ(mesh.Flags.size(), mesh.Triangles.size());
        EXPECT_NEAR(testing::SignedVolume(mesh), 2.0, 1e-9);
        EXPECT_EQ(testing::TrianglesFacingAgainstNormals(mesh), 0);
        EXPECT_LT(testing::LargestNormalLengthError(mesh), 1e-12);
        const auto bounds = mesh.GetBounds(false);
        ASSERT_TRUE(bounds.has_value());
        EXPECT_TRUE(testing::Near(bounds->Min(), Vector3D(0, -0.5, -0.5)));
        EXPECT_TRUE(testing::Near(bounds->Max(), Vector3D(2, 0.5, 0.5)));
        // Each wall quad keeps its own corners, flagged on its outline.
        EXPECT_TRUE(mesh.Flags[0] && !mesh.Flags[1] && mesh.Flags[2]);
        EXPECT_TRUE(!mesh.Flags[3] && mesh.Flags[4] && mesh.Flags[5]);
    }
}

TEST(ExtrudedSolidShapeDefinition, ARoundHoleIsA72GonThroughTheSolid) {
    const std::vector<Circle2D> holes = {Circle2D{Vector2D(0, 0), 1.0}};
    const PseudoMesh mesh = Extrusion(1, Square(4), holes).GetMesh(3);
    // Area of a regular 72-gon of radius 1, about 3.1376. A true circle has about 3.1416, and that
    // gap of 0.004 is far above the tolerance below, so the test tells the two apart.
    const double hole72 = 0.5 * 72 * std::sin(2 * kPi / 72);
    // The clipping grid moves the hole corners by a fraction of a tenth of a millimetre.
    EXPECT_NEAR(testing::SignedVolume(mesh), 16.0 - hole72, 1e-4);
    EXPECT_EQ(testing::TrianglesFacingAgainstNormals(mesh), 0);
    // 4 outer walls and 72 hole walls, 4 vertices each, come before the caps.
    const auto p = testing::Positions(mesh);
    ASSERT_GT(p.size(), 76u * 4);
    // The first hole corner lies straight above the centre, at Y = 0 and Z = 1, and must turn up
    // among the wall vertices.
    bool holeTopFound = false;
    for (std::size_t i = 0; i < 76 * 4; ++i) {
        holeTopFound = holeTopFound || (std::fabs(p[i].Y) < 1e-9 && std::fabs(p[i].Z - 1.0) < 1e-9);
    }
    EXPECT_TRUE(holeTopFound) << p.size();
    // The quality does not change the hole.
    EXPECT_EQ(Count(Extrusion(1, Square(4), holes).GetMesh(64)), Count(mesh));
}

TEST(ExtrudedSolidShapeDefinition, BelowTheSolidLengthTheProfileIsOneFaceAtTheStart) {
    // Just under the limit of 0.0012, so only the start face is left: two triangles, and per
    // corner one edge instead of three and one point instead of two.
    const ExtrudedSolidShapeDefinition face = Extrusion(0.00119, Square(1));
    EXPECT_FALSE(face.IsVolumetric());
    const PseudoMesh mesh = face.GetMesh(0);
    EXPECT_EQ(Count(mesh), 6);
    EXPECT_TRUE(mesh.Flags.empty());
    for (const Vector3D& n : testing::Normals(mesh)) {
        EXPECT_TRUE(testing::Near(n, Vector3D(-1, 0, 0)));
    }
    for (const Vector3D& v : testing::Positions(mesh)) {
        EXPECT_EQ(v.X, 0.0);
    }
    EXPECT_EQ(testing::TrianglesFacingAgainstNormals(mesh), 0);
    EXPECT_EQ(face.GetEdges().ToVector().size(), 4u);
    EXPECT_EQ(face.GetCornerPoints().ToVector().size(), 4u);

    // The limit itself already counts as solid and gives the 28 vertices of a box.
    const ExtrudedSolidShapeDefinition thin = Extrusion(0.0012, Square(1));
    EXPECT_TRUE(thin.IsVolumetric());
    EXPECT_EQ(Count(thin.GetMesh(0)), 28);
}

TEST(ExtrudedSolidShapeDefinition, ProfilesThatEncloseNothingGiveAnEmptyMesh) {
    // Three ways to enclose nothing: two points without area, no points at all, and a hole of
    // radius 5 that swallows a square whose corners are only about 0.71 from the centre.
    EXPECT_EQ(Count(Extrusion(1, {Vector2D(0, 0), Vector2D(1, 1)}).GetMesh(0)), 0);
    EXPECT_EQ(Count(Extrusion(1, {}).GetMesh(0)), 0);
    const std::vector<Circle2D> covering = {Circle2D{Vector2D(0, 0), 5.0}};
    EXPECT_EQ(Count(Extrusion(1, Square(1), covering).GetMesh(0)), 0);
}

TEST(ExtrudedSolidShapeDefinition, UnusedArgumentsAndDegreeOneChangeNothing) {
    const std::vector<double> flat = {0, 0, 1, 0, 1, 1, 0, 1, 7};
    const auto reference = ExtrudedSolidShapeDefinition::PlaceExtrudedSolid(
        0, 2, 0, 0, 0, 0, 0, 0, flat, 0, std::nullopt, false, types::Color32());
    // Degree 1 does go through the spline, yet must return the corners unchanged; the comparison
    // is exact, not within a tolerance.
    const auto other = ExtrudedSolidShapeDefinition::PlaceExtrudedSolid(1, 2, 0, 0, 0, 0, 0, 0, flat, 5,
                                                                        std::nullopt, true, types::Color32());
    EXPECT_EQ(testing::Positions(reference), testing::Positions(other));
    EXPECT_EQ(reference.Triangles, other.Triangles);
    // The odd last value is ignored: the profile is the unit square.
    EXPECT_NEAR(testing::SignedVolume(reference), 2.0, 1e-9);
}

TEST(ExtrudedSolidShapeDefinition, ASmoothedProfileStaysAClosedOutwardSolid) {
    const PseudoMesh mesh = Extrusion(1, Square(2), std::nullopt, 3).GetMesh(0);
    // More than the 28 vertices of the plain box shows that smoothing added corners.
    EXPECT_GT(Count(mesh), 28);
    const double volume = testing::SignedVolume(mesh);
    EXPECT_GT(volume, 0.5);
    // A B-spline stays inside the hull of its control points, so the volume cannot exceed that of
    // the unsmoothed 2 by 2 by 1 block.
    EXPECT_LT(volume, 4.0);
    EXPECT_EQ(testing::TrianglesFacingAgainstNormals(mesh), 0);
}

TEST(ExtrudedSolidShapeDefinition, NotANumberGivesAnEmptyMeshAndOneWarning) {
    // Must exist before GetMesh runs, so that the warning is caught.
    testing::TraceCapture trace;
    const double nan = std::numeric_limits<double>::quiet_NaN();
    // Only the radius is not a number; the profile and the hole's position pass, so a single check
    // fails.
    const std::vector<Circle2D> holes = {Circle2D{Vector2D(0, 0), nan}};
    EXPECT_EQ(Count(Extrusion(1, Square(4), holes).GetMesh(0)), 0);
    EXPECT_EQ(trace.Lines.size(), 1u);
}

TEST(ExtrudedSolidShapeDefinition, EdgesAndCornersFollowTheStoredCorners) {
    // Despite degree 3 there are 4 * 3 = 12 edges, as edges ignore smoothing. The quarter turn
    // about Z and the shift take local (x, y, z) to (1 - y, x, z), so the first corner (0, -0.5,
    // -0.5) lands at (1.5, 0, -0.5).
    const ExtrudedSolidShapeDefinition shape(0, 3, 2, Square(1), Vector3D(0, 0, kPi / 2), Vector3D(1, 0, 0));
    const auto edges = shape.GetEdges().ToVector();
    ASSERT_EQ(edges.size(), 12u);
    // Start edge, lateral edge, end edge per corner; the extrusion runs along world +Y here.
    EXPECT_TRUE(testing::Near(edges[0].Vertices[0], Vector3D(1.5, 0, -0.5)));
    EXPECT_TRUE(testing::Near(edges[0].Vertices[1], Vector3D(0.5, 0, -0.5)));
    EXPECT_TRUE(testing::Near(edges[1].Vertices[1], Vector3D(1.5, 2, -0.5)));
    EXPECT_TRUE(testing::Near(edges[2].Vertices[0], Vector3D(1.5, 2, -0.5)));
    EXPECT_TRUE(testing::Near(edges[2].Vertices[1], Vector3D(0.5, 2, -0.5)));
    const auto corners = shape.GetCornerPoints().ToVector();
    ASSERT_EQ(corners.size(), 8u);
    EXPECT_NEAR(corners[0].Y, 0.0, 1e-12);
    EXPECT_NEAR(corners[1].Y, 2.0, 1e-12);
    // Circles are not among the features this shape declares, so asking for them throws.
    EXPECT_THROW(shape.GetCircles().ToVector(), base::NotSupportedError);
}

TEST(ExtrudedSolidShapeDefinition, CommandLineWritesZeroLengthPlacementAndCorners) {
    const ExtrudedSolidShapeDefinition shape(0, 2, 2, {Vector2D(0, 0), Vector2D(1, 0), Vector2D(1, 1)},
                                             std::vector<Circle2D>{Circle2D{Vector2D(0.5, 0.5), 0.1}},
                                             Vector3D(), Vector3D(1, 2, 3));
    // The first 0 is the aspect and the second the fixed parameter; then come length, rotation,
    // position and corners. The degree of 2 and the hole leave no trace.
    EXPECT_EQ(shape.CommandString().ToVector(),
              std::vector<std::string>{"0 PlaceExtrudedSolid 0 2 0 0 0 1 2 3 0 0 1 0 1 1"});
}

TEST(ExtrudedSolidShapeDefinition, BodyGivesProfileCornersInWholePairs) {
    // Owns the cells, as the body holds plain pointers to them. Being declared first, they are
    // destroyed after the body.
    std::vector<std::unique_ptr<TreeCell>> cells;
    Body body;
    body.V->SetNumericValue("1");
    body.L1->SetNumericValue("2");
    body.BSplineDegree->SetNumericValue("0");
    for (const char* value : {"0", "0", "1", "0", "5"}) {
        cells.push_back(std::make_unique<TreeCell>(std::string(value)));
        body.Vertices.push_back(cells.back().get());
    }
    const ExtrudedSolidShapeDefinition shape(body);
    // Five cells give two whole pairs, and the last value, 5, is dropped.
    ASSERT_EQ(shape.Vertices.size(), 2u);
    EXPECT_EQ(shape.Vertices[1], Vector2D(1, 0));
    EXPECT_DOUBLE_EQ(shape.Length, 2.0);
    // The optional is set although no hole was given, so meshing this shape would pass an empty
    // list of holes rather than null.
    ASSERT_TRUE(shape.CircularHoles.has_value());
    EXPECT_TRUE(shape.CircularHoles->empty());
}

}  // namespace
}  // namespace qzr::math
