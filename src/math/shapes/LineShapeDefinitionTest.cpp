/*
 * Pins down how a list of points becomes a line shape: each segment turns into a triangular tube
 * of radius 0.005 with six vertices, three around its start and three around its end. Most cases
 * build a shape and read its mesh through the helpers in `testing`, which return positions and
 * normals as plain vectors. Others check what the same points give as edges, corner points and
 * command text, and what remains when the points are too few, coincide or hold a NaN.
 */
#include "math/shapes/LineShapeDefinition.h"

#include <gtest/gtest.h>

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

// The face normal of each triangle agrees with the outward direction of its tube face.
TEST(LineShapeDefinition, OneSegmentIsAThinTriangularTubeWoundOutwards) {
    const LineShapeDefinition line(0, {Vector3D(0, 0, 0), Vector3D(1, 0, 0)}, Vector3D(), Vector3D());
    const PseudoMesh mesh = line.GetMesh(7);
    const auto p = testing::Positions(mesh);
    ASSERT_EQ(p.size(), 6u);
    // Three side faces of two triangles each make 18 indices, so the tube has no triangles left
    // over for end caps.
    ASSERT_EQ(mesh.Triangles.size(), 18u);
    // The ring is an equilateral triangle with its corners 0.005 from the axis. The corner at y =
    // -0.005 faces two at y = 0.0025 and z = ±h, with h about 0.00433.
    const double h = 0.005 * std::sqrt(3.0) / 2.0;
    EXPECT_TRUE(testing::Near(p[0], Vector3D(0, -0.005, 0)));
    EXPECT_TRUE(testing::Near(p[1], Vector3D(0, 0.0025, h)));
    EXPECT_TRUE(testing::Near(p[2], Vector3D(0, 0.0025, -h)));
    EXPECT_TRUE(testing::Near(p[3], Vector3D(1, -0.005, 0)));
    EXPECT_TRUE(testing::Near(p[5], Vector3D(1, 0.0025, -h)));
    EXPECT_EQ(testing::TrianglesFacingAgainstNormals(mesh), 0);
    EXPECT_LT(testing::LargestNormalLengthError(mesh), 1e-12);
    // The normals have no part along the segment, since the side faces run parallel to X.
    for (const Vector3D& n : testing::Normals(mesh)) {
        EXPECT_NEAR(n.X, 0.0, 1e-12);
    }
}

TEST(LineShapeDefinition, AnUpwardSegmentTurnsItsFrameStraightUp) {
    const LineShapeDefinition line(0, {Vector3D(0, 0, 0), Vector3D(0, 0, 1)}, Vector3D(), Vector3D(1, 2, 3));
    const auto p = testing::Positions(line.GetMesh(0));
    ASSERT_EQ(p.size(), 6u);
    // Vertex k and vertex k + 3 are the two ends of one tube edge. The translation lifts the ends
    // from z = 0 and 1 to 3 and 4.
    for (int k = 0; k < 3; ++k) {
        EXPECT_NEAR(p[k].Z, 3.0, 1e-12);
        EXPECT_NEAR(p[k + 3].Z, 4.0, 1e-12);
        EXPECT_NEAR((p[k] - Vector3D(1, 2, 3)).Magnitude(), 0.005, 1e-12);
    }
}

TEST(LineShapeDefinition, EverySegmentIsATubeOfItsOwn) {
    const LineShapeDefinition line(0, {Vector3D(0, 0, 0), Vector3D(1, 0, 0), Vector3D(1, 1, 0)},
                                   Vector3D(0, 0, std::numbers::pi / 2), Vector3D(5, 0, 0));
    const PseudoMesh mesh = line.GetMesh(0);
    EXPECT_EQ(mesh.GetVertices(false).Count(), 12);
    ASSERT_EQ(mesh.Triangles.size(), 36u);
    // The second segment's indices start at 18 and must stay at 6 or above: it shares no vertex
    // with the first, even at the common point.
    for (std::size_t i = 18; i < 36; ++i) {
        EXPECT_GE(mesh.Triangles[i], 6);
    }
    EXPECT_EQ(testing::TrianglesFacingAgainstNormals(mesh), 0);
    const auto edges = line.GetEdges().ToVector();
    ASSERT_EQ(edges.size(), 2u);
    // The quarter turn about Z comes before the shift by 5: (1, 0, 0) goes to (0, 1, 0) and then
    // (5, 1, 0), and (1, 1, 0) goes to (-1, 1, 0) and then (4, 1, 0).
    EXPECT_TRUE(testing::Near(edges[1].Vertices[0], Vector3D(5, 1, 0)));
    EXPECT_TRUE(testing::Near(edges[1].Vertices[1], Vector3D(4, 1, 0)));
    EXPECT_EQ(edges[1].Type, DetectionEdgeType::Default);
    EXPECT_EQ(line.GetCornerPoints().ToVector().size(), 3u);
}

// Two equal points give no direction, and normalising a zero vector would spread NaN through the
// mesh. The positions must stay finite, with both rings in the same place.
TEST(LineShapeDefinition, ASegmentOfNoLengthIsATubeOfNoLength) {
    const LineShapeDefinition line(0, {Vector3D(1, 1, 1), Vector3D(1, 1, 1)}, Vector3D(), Vector3D());
    const auto p = testing::Positions(line.GetMesh(0));
    ASSERT_EQ(p.size(), 6u);
    for (const Vector3D& point : p) {
        EXPECT_TRUE(std::isfinite(point.X) && std::isfinite(point.Y) && std::isfinite(point.Z));
    }
    EXPECT_TRUE(testing::Near(p[0], p[3]));
}

TEST(LineShapeDefinition, FewerThanTwoPointsDrawNothing) {
    for (const std::vector<Vector3D>& points :
         {std::vector<Vector3D>{}, std::vector<Vector3D>{Vector3D(1, 2, 3)}}) {
        const LineShapeDefinition line(0, points, Vector3D(), Vector3D());
        EXPECT_EQ(line.GetMesh(0).GetVertices(false).Count(), 0);
        EXPECT_TRUE(line.GetEdges().ToVector().empty());
        // Corner points need no segment, so a single point is still reported although it draws
        // nothing.
        EXPECT_EQ(line.GetCornerPoints().ToVector().size(), points.size());
    }
    // Five numbers hold one whole point, (0, 0, 0), and two left over, which is too few for a
    // segment.
    EXPECT_EQ(
        LineShapeDefinition::PlaceLine(0, 0, 0, 0, 0, 0, {0, 0, 0, 1, 0}, types::Color32()).Triangles.size(),
        0u);
}

TEST(LineShapeDefinition, NotANumberGivesAnEmptyMeshAndOneWarning) {
    // The capture must exist before the mesh is built, or the warning would go unrecorded.
    testing::TraceCapture trace;
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const LineShapeDefinition line(0, {Vector3D(0, 0, 0), Vector3D(1, nan, 0)}, Vector3D(), Vector3D());
    EXPECT_EQ(line.GetMesh(0).GetVertices(false).Count(), 0);
    EXPECT_EQ(trace.Lines.size(), 1u);
}

TEST(LineShapeDefinition, CommandLineWritesPlacementThenPoints) {
    const LineShapeDefinition line(0, {Vector3D(0, 0, 0), Vector3D(1, 2, 3)}, Vector3D(), Vector3D());
    // After the aspect and the name come six placement numbers, then three coordinates for each
    // point.
    EXPECT_EQ(line.CommandString().ToVector(),
              std::vector<std::string>{"0 PlaceLine 0 0 0 0 0 0 0 0 0 1 2 3"});
    EXPECT_THROW(line.GetCircles().ToVector(), base::NotSupportedError);
    EXPECT_FALSE(line.SupportsCircles());
    EXPECT_EQ(line.ShapeType(), ShapeType::Line);
}

TEST(LineShapeDefinition, BodyGivesPointsInWholeTriplesAndNeverHidesTheLine) {
    // The body holds raw pointers to cells owned here. Owning them through unique_ptr keeps their
    // addresses valid when the vector grows.
    std::vector<std::unique_ptr<TreeCell>> cells;
    Body body;
    for (const char* value : {"0", "0", "0", "1", "2", "3", "9"}) {
        cells.push_back(std::make_unique<TreeCell>(std::string(value)));
        body.Vertices.push_back(cells.back().get());
    }
    cells.push_back(std::make_unique<TreeCell>(std::string("0")));
    body.V = cells.back().get();
    body.Aspect = 4;
    const LineShapeDefinition line(body);
    // Seven values make two triples; the trailing 9 is dropped.
    ASSERT_EQ(line.Vertices.size(), 2u);
    EXPECT_TRUE(testing::Near(line.Vertices[1], Vector3D(1, 2, 3)));
    EXPECT_TRUE(line.Visible);
    EXPECT_EQ(line.Aspect, 4);
}

}  // namespace
}  // namespace qzr::math
