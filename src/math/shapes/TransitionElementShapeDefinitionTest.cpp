#include "math/shapes/TransitionElementShapeDefinition.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <numbers>

#include "math/shapes/EccentricTransitionElementShapeDefinition.h"
#include "math/shapes/ShapeTestSupport.h"

namespace qzr::math {
namespace {

constexpr double kPi = std::numbers::pi;
const types::Color32 kGrey(128, 128, 128, 255);

TEST(TransitionElementShapeDefinition, MeshJoinsTheRectangleToTheCircleByFansAndFlatSides) {
    const TransitionElementShapeDefinition transition(0, 2, 4, 6, 10, Vector3D(), Vector3D());
    const PseudoMesh mesh = transition.GetMesh(8);
    const auto p = testing::Positions(mesh);
    const auto n = testing::Normals(mesh);
    ASSERT_EQ(p.size(), 232u);
    ASSERT_EQ(mesh.Triangles.size(), 78u * 3);
    for (std::int32_t i = 0; i < 228; ++i) {
        EXPECT_EQ(mesh.Triangles[i], i);
    }
    EXPECT_EQ(std::vector<std::int32_t>(mesh.Triangles.end() - 6, mesh.Triangles.end()),
              (std::vector<std::int32_t>{228, 229, 231, 228, 231, 230}));
    EXPECT_TRUE(testing::Near(p[0], Vector3D(10, 0, 0)));
    EXPECT_TRUE(testing::Near(p[1], Vector3D(10, 0, 1)));
    EXPECT_TRUE(testing::Near(p[2], Vector3D(10, -0.17364817766693033, 0.984807753012208)));
    EXPECT_TRUE(testing::Near(n[2], Vector3D(1, 0, 0)));
    EXPECT_TRUE(testing::Near(p[108], Vector3D(0, -2, 3)));
    EXPECT_TRUE(testing::Near(n[108], Vector3D(0, -2, 3)));
    EXPECT_TRUE(testing::Near(p[109], Vector3D(10, -1, 0)));
    EXPECT_TRUE(testing::Near(n[109], Vector3D(0, -1, 0)));
    EXPECT_TRUE(testing::Near(p[162], Vector3D(0, 2, -3)));
    EXPECT_TRUE(testing::Near(p[163], Vector3D(10, 1, 0)));
    EXPECT_TRUE(n[162].Equals(n[163]));
    EXPECT_TRUE(testing::Near(n[162], Vector3D(0, 1, 0)));
    EXPECT_TRUE(testing::Near(p[216], Vector3D(10, -1, 0)));
    EXPECT_TRUE(testing::Near(n[216], Vector3D(0, -1, 0)));
    EXPECT_TRUE(testing::Near(p[225], Vector3D(10, 0, 1)));
    EXPECT_TRUE(testing::Near(p[228], Vector3D(0, 2, -3)));
    EXPECT_TRUE(testing::Near(n[228], Vector3D(-1, 0, 0)));

    EXPECT_EQ(testing::TrianglesFacingAgainstNormals(mesh), 0);
    EXPECT_TRUE(mesh.Flags.empty());
    EXPECT_TRUE(mesh.GetUvs().empty());
    const auto bounds = mesh.GetBounds(false);
    ASSERT_TRUE(bounds.has_value());
    EXPECT_TRUE(testing::Near(bounds->Min(), Vector3D(0, -2, -3)));
    EXPECT_TRUE(testing::Near(bounds->Max(), Vector3D(10, 2, 3)));
    // A closed surface encloses the same volume wherever it stands; the solid lies between the cone
    // over the circle and the pyramid over the rectangle.
    const double volume = testing::SignedVolume(mesh);
    const PseudoMesh moved =
        TransitionElementShapeDefinition::PlaceTransitionElement(2, 4, 6, 10, 0.3, 0.2, 0.1, 5, -7, 9, kGrey);
    EXPECT_NEAR(testing::SignedVolume(moved), volume, 1e-9);
    EXPECT_GT(volume, 10.0 / 3.0 * 24.0);
    EXPECT_LT(volume, 10.0 * 24.0);
}

TEST(TransitionElementShapeDefinition, CircleNormalsScaleWithTheRadiusAndAZeroDiameterStillMeshes) {
    const PseudoMesh wide =
        TransitionElementShapeDefinition::PlaceTransitionElement(4, 4, 6, 10, 0, 0, 0, 0, 0, 0, kGrey);
    EXPECT_TRUE(testing::Near(testing::Normals(wide)[109], Vector3D(0, -2, 0)));
    const PseudoMesh pointed =
        TransitionElementShapeDefinition::PlaceTransitionElement(0, 4, 6, 10, 0, 0, 0, 0, 0, 0, kGrey);
    const auto p = testing::Positions(pointed);
    ASSERT_EQ(p.size(), 232u);
    for (int i = 0; i < 108; ++i) {
        EXPECT_TRUE(testing::Near(p[i], Vector3D(10, 0, 0)));
    }
    EXPECT_GT(testing::SignedVolume(pointed), 0.0);
}

TEST(TransitionElementShapeDefinition, EccentricFormTiltsAndOffsetsItsSections) {
    const EccentricTransitionElementShapeDefinition tilted(0, 0.3, 0, 2, 4, 6, 10, 0, 0, Vector3D(),
                                                           Vector3D());
    const auto p = testing::Positions(tilted.GetMesh(4));
    EXPECT_TRUE(testing::Near(p[108], Vector3D(3 * std::sin(0.3), -2, 3 * std::cos(0.3))));
    const EccentricTransitionElementShapeDefinition offset(0, 0, kPi / 2, 2, 4, 6, 10, 1, -1, Vector3D(),
                                                           Vector3D());
    const PseudoMesh mesh = offset.GetMesh(4);
    const auto q = testing::Positions(mesh);
    EXPECT_TRUE(testing::Near(q[0], Vector3D(10, 1, -1)));
    // Turned a quarter about its Y line, the circle's +Z point lies on the axis ahead of the centre.
    EXPECT_TRUE(testing::Near(q[1], Vector3D(11, 1, -1)));
    EXPECT_TRUE(testing::Near(q[225], Vector3D(11, 1, -1)));
    // The concentric form is the eccentric one without tilts and offsets.
    EXPECT_EQ(testing::Positions(TransitionElementShapeDefinition::PlaceTransitionElement(
                  2, 4, 6, 10, 0, 0, 0.5, 1, 2, 3, kGrey)),
              testing::Positions(EccentricTransitionElementShapeDefinition::PlaceEccentricTransitionElement(
                  0, 0, 2, 4, 6, 10, 0, 0, 0, 0, 0.5, 1, 2, 3, kGrey)));
    const PseudoMesh straight = EccentricTransitionElementShapeDefinition::PlaceEccentricTransitionElement(
        0, 0, 2, 4, 6, 10, 1.5, -0.5, 0, 0, 0, 0, 0, 0, kGrey);
    EXPECT_EQ(testing::TrianglesFacingAgainstNormals(straight), 0);
}

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

TEST(TransitionElementShapeDefinition, BadDimensionsGiveAnEmptyMeshAndOneWarning) {
    struct Case {
        PseudoMesh (*place)();
        const char* warning;
    };
    const Case cases[] = {
        {[] { return TransitionElementShapeDefinition(0, -1, 1, 1, 1, Vector3D(), Vector3D()).GetMesh(8); },
         "PlaceEccentricTransitionElement: d1 = -1 is negative; no mesh is built"},
        {[] {
             return EccentricTransitionElementShapeDefinition(0, 0, 0, 1, 1, 1, 1, kNaN, 0, Vector3D(),
                                                              Vector3D())
                 .GetMesh(8);
         },
         "PlaceEccentricTransitionElement: l4 = NaN is not a finite number; no mesh is built"},
        {[] {
             return EccentricTransitionElementShapeDefinition(0, 0, kNaN, 1, 1, 1, 1, 0, 0, Vector3D(),
                                                              Vector3D())
                 .GetMesh(8);
         },
         "PlaceEccentricTransitionElement: a2 = NaN is not a finite number; no mesh is built"},
    };
    for (const Case& c : cases) {
        EXPECT_TRUE(testing::RefusesWithWarning(c.place, c.warning));
    }
}

TEST(TransitionElementShapeDefinition, CommandLinesKindsAndUnsupportedSequences) {
    const TransitionElementShapeDefinition concentric(0, 2, 4, 6, 10, Vector3D(), Vector3D());
    EXPECT_EQ(concentric.CommandString().ToVector(),
              std::vector<std::string>{"0 PlaceTransitionElement 2 4 6 10 0 0 0 0 0 0"});
    const EccentricTransitionElementShapeDefinition eccentric(1, kPi / 6, -kPi / 4, 2, 4, 6, 10, 0.5, -1,
                                                              Vector3D(0, kPi, 0), Vector3D(1, 2, 3));
    EXPECT_EQ(
        eccentric.CommandString().ToVector(),
        std::vector<std::string>{"1 PlaceEccentricTransitionElement 30 -45 2 4 6 10 0.5 -1 0 180 0 1 2 3"});
    EXPECT_EQ(concentric.ShapeType(), ShapeType::TransitionElement);
    EXPECT_EQ(static_cast<int>(ShapeType::TransitionElement), 14);
    EXPECT_EQ(eccentric.ShapeType(), ShapeType::EccentricTransitionElement);
    EXPECT_EQ(static_cast<int>(ShapeType::EccentricTransitionElement), 5);
    for (const ShapeDefinition* shape : {static_cast<const ShapeDefinition*>(&concentric),
                                         static_cast<const ShapeDefinition*>(&eccentric)}) {
        testing::ExpectMeshesOnly(*shape);
        EXPECT_EQ(testing::Positions(shape->GetMesh(3)), testing::Positions(shape->GetMesh(64)));
    }
}

}  // namespace
}  // namespace qzr::math
