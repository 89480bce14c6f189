/*
 * Checks on a mesh of a single triangle that the command lines are the placing command followed by
 * the PLY text, that the line sequence may be dropped half-read, and that the meshes handed out
 * are independent of the definition's own.
 */
#include "math/shapes/PlyShapeDefinition.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "base/Errors.h"

namespace qzr::math {
namespace {

std::shared_ptr<const PseudoMesh> OneTriangle() {
    return std::make_shared<const PseudoMesh>(
        std::vector<Vector3D>{Vector3D(0, 0, 0), Vector3D(1, 0, 0), Vector3D(0, 1, 0)},
        std::vector<std::int32_t>{0, 1, 2});
}

TEST(PlyShapeDefinition, CommandLinesAreTheCommandThenThePlyText) {
    const PlyShapeDefinition shape(0, OneTriangle());
    const auto lines = shape.CommandString().ToVector();
    ASSERT_GE(lines.size(), 2u);
    EXPECT_EQ(lines[0], "0 PlacePly");
    EXPECT_EQ(lines[1], "ply");
    // The last line is the one face: its corner count, 3, then the vertex indices 0, 1 and 2.
    EXPECT_EQ(lines.back(), "3 0 1 2");
}

TEST(PlyShapeDefinition, StoppingAfterTheFirstLineLeavesThePlyTextUnread) {
    const PlyShapeDefinition shape(1, OneTriangle());
    auto lines = shape.CommandString();
    // The sequence is destroyed while still suspended at its first line.
    auto it = lines.begin();
    EXPECT_EQ(*it, "1 PlacePly");
}

// Meshes handed out are the caller's own: changing one leaves the definition and later meshes alone.
TEST(PlyShapeDefinition, EveryMeshIsACopyOfTheDefinitionsMesh) {
    const PlyShapeDefinition shape(0, OneTriangle());
    PseudoMesh first = shape.GetMesh(1);
    first.Triangles.clear();
    // Quality 9 after quality 1 shows as well that the quality does not alter the mesh.
    const PseudoMesh second = shape.GetMesh(9);
    EXPECT_EQ(second.Triangles, (std::vector<std::int32_t>{0, 1, 2}));
    EXPECT_EQ(shape.TriangleMesh->Triangles.size(), 3u);
    EXPECT_EQ(second.GetVertices(false).Count(), 3);
    EXPECT_THROW(shape.GetCircles().ToVector(), base::NotSupportedError);
    EXPECT_THROW(shape.GetEdges().ToVector(), base::NotSupportedError);
}

}  // namespace
}  // namespace qzr::math
