/*
 * Checks that both outlines reach the command line in order and uncut, that the mesh is empty even
 * when outlines are given, and that a definition read from a body has none. The expected lines are
 * compared as whole strings, so number format and spacing count too.
 */
#include "math/shapes/PolygonObjectShapeDefinition.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "base/Errors.h"
#include "math/shapes/Body.h"

namespace qzr::math {
namespace {

TEST(PolygonObjectShapeDefinition, CommandLineWritesBothOutlinesAndTheMeshIsEmpty) {
    const PolygonObjectShapeDefinition shape(2, {Vector3D(0, 0, 0), Vector3D(1, 0, 0)},
                                             {Vector3D(0, 0, 1), Vector3D(1, 0, 1)});
    // Two points per outline give twelve numbers after the command: the first six are the first
    // outline, the last six the second.
    EXPECT_EQ(shape.CommandString().ToVector(),
              std::vector<std::string>{"2 PlacePolygonObject 0 0 0 1 0 0 0 0 1 1 0 1"});
    const PseudoMesh mesh = shape.GetMesh(5);
    EXPECT_EQ(mesh.GetVertices(false).Count(), 0);
    EXPECT_TRUE(mesh.Triangles.empty());
    EXPECT_THROW(shape.GetCircles().ToVector(), base::NotSupportedError);
}

// Outlines of different lengths are written as they are: none is cut short or padded.
TEST(PolygonObjectShapeDefinition, OutlinesOfDifferentLengthsAreWrittenWhole) {
    const PolygonObjectShapeDefinition longerSecond(0, {Vector3D(1, 2, 3)},
                                                    {Vector3D(4, 5, 6), Vector3D(7, 8, 9)});
    EXPECT_EQ(longerSecond.CommandString().ToVector(),
              std::vector<std::string>{"0 PlacePolygonObject 1 2 3 4 5 6 7 8 9"});
    // An empty second outline adds nothing, not even a placeholder.
    const PolygonObjectShapeDefinition shorterSecond(0, {Vector3D(1, 2, 3), Vector3D(4, 5, 6)}, {});
    EXPECT_EQ(shorterSecond.CommandString().ToVector(),
              std::vector<std::string>{"0 PlacePolygonObject 1 2 3 4 5 6"});
}

TEST(PolygonObjectShapeDefinition, FromABodyHasNoOutlines) {
    Body body;
    body.Aspect = 7;
    body.V->SetNumericValue("1");
    const PolygonObjectShapeDefinition shape(body);
    EXPECT_TRUE(shape.Vertices1.empty() && shape.Vertices2.empty());
    // Without points the line ends at the command, with no trailing blank, and the aspect is the
    // one read from the body.
    EXPECT_EQ(shape.CommandString().ToVector(), std::vector<std::string>{"7 PlacePolygonObject"});
}

}  // namespace
}  // namespace qzr::math
