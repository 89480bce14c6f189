#include <gtest/gtest.h>

#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "math/shapes/DetectionCirclesShapeDefinition.h"
#include "math/shapes/ExtrudedSolidShapeDefinition.h"
#include "math/shapes/LineShapeDefinition.h"
#include "math/shapes/PolygonObjectShapeDefinition.h"
#include "math/shapes/RotationalSolidShapeDefinition.h"
#include "model/files/ProceduralQualityCalculator.h"
#include "model/schema/ProceduralShapes.h"

namespace qzr::model {
namespace {

namespace PGS = SerializationModel::ProceduralGeometryShapes;

template <class D>
const D& As(const std::shared_ptr<math::ShapeDefinition>& definition) {
    const auto* typed = dynamic_cast<const D*>(definition.get());
    if (typed == nullptr) {
        throw std::logic_error("unexpected definition class");
    }
    return *typed;
}

void Place(PGS::ProceduralBase& record) {
    record.Aspect = 3;
    record.Rotation = {0.1, 0.2, 0.3};
    record.Translation = {10, 20, 30};
}

void ExpectPlaced(const math::ShapeDefinition& definition) {
    EXPECT_EQ(definition.Aspect, 3);
    EXPECT_EQ(definition.Rotation(), math::Vector3D(0.1, 0.2, 0.3));
    EXPECT_EQ(definition.Translation(), math::Vector3D(10, 20, 30));
}

TEST(ProceduralProfileShapesTest, ProfilesKeepTheirPointsDegreeAndPlacement) {
    PGS::ProceduralExtrudedSolid extruded;
    Place(extruded);
    extruded.Length = 2.5;
    extruded.BSplineDegree = 2;
    extruded.Vertices = {{0, 0}, {1, 0}, {1, 1}};
    const auto e = extruded.GetShapeDefinition();
    const auto& extrusion = As<math::ExtrudedSolidShapeDefinition>(e);
    ExpectPlaced(extrusion);
    EXPECT_EQ(extrusion.Length, 2.5);
    EXPECT_EQ(extrusion.BSplineDegree, 2);
    EXPECT_EQ(extrusion.Vertices, (std::vector<math::Vector2D>{{0, 0}, {1, 0}, {1, 1}}));
    EXPECT_FALSE(extrusion.CircularHoles.has_value());

    PGS::ProceduralRotationalSolid rotational;
    Place(rotational);
    rotational.Angle = 1.5;
    rotational.BSplineDegree = 3;
    rotational.Vertices = {{0, 1}, {2, 1}};
    const auto r = rotational.GetShapeDefinition();
    const auto& revolved = As<math::RotationalSolidShapeDefinition>(r);
    ExpectPlaced(revolved);
    EXPECT_EQ(revolved.Angle, 1.5);
    EXPECT_EQ(revolved.BSplineDegree, 3);
    EXPECT_EQ(revolved.Vertices, (std::vector<math::Vector2D>{{0, 1}, {2, 1}}));

    PGS::ProceduralLine polyline;
    Place(polyline);
    polyline.Vertices = {{0, 0, 0}, {1, 2, 3}};
    const auto l = polyline.GetShapeDefinition();
    const auto& line = As<math::LineShapeDefinition>(l);
    ExpectPlaced(line);
    EXPECT_EQ(line.Vertices, (std::vector<math::Vector3D>{{0, 0, 0}, {1, 2, 3}}));
}

TEST(ProceduralProfileShapesTest, PolygonObjectsKeepBothOutlinesAndNoPlacement) {
    PGS::ProceduralPolygonObject record;
    Place(record);
    record.Vertices1 = {{0, 0, 0}, {1, 0, 0}};
    record.Vertices2 = {{0, 0, 1}, {1, 0, 1}};
    const auto definition = record.GetShapeDefinition();
    const auto& polygon = As<math::PolygonObjectShapeDefinition>(definition);
    EXPECT_EQ(polygon.Aspect, 3);
    EXPECT_EQ(polygon.Translation(), math::Vector3D());
    EXPECT_EQ(polygon.CommandString().ToVector(),
              std::vector<std::string>{"3 PlacePolygonObject 0 0 0 1 0 0 0 0 1 1 0 1"});
}

TEST(ProceduralProfileShapesTest, DetectionCirclesComeFromTheParallelLists) {
    PGS::ProceduralDetectionCircles record;
    Place(record);
    record.Radiuses = {0.5, 1.0, 2.0};
    record.Normals = {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}};
    record.Translations = {{1, 2, 3}, {4, 5, 6}, {7, 8, 9}};
    const auto definition = record.GetShapeDefinition();
    EXPECT_FALSE(definition->SupportsMeshGeneration());
    const auto circles = definition->GetCircles().ToVector();
    ASSERT_EQ(circles.size(), 3u);
    EXPECT_EQ(circles[1].Radius, 1.0);
    EXPECT_EQ(circles[2].Translation, math::Vector3D(7, 8, 9));
    EXPECT_NEAR(circles[1].Normal().Y, 1.0, 1e-9);
    EXPECT_EQ(definition->Translation(), math::Vector3D());

    // A damaged record whose lists differ in length gives only the circles all three describe.
    record.Radiuses.pop_back();
    EXPECT_EQ(record.GetShapeDefinition()->GetCircles().ToVector().size(), 2u);
    PGS::ProceduralDetectionCircles empty;
    EXPECT_TRUE(empty.GetShapeDefinition()->GetCircles().ToVector().empty());
}

// Streaming asks each definition for its quality by kind; the profile kinds take the rules of their
// profile's extent.
TEST(ProceduralProfileShapesTest, ProfileKindsGetTheirQualityRules) {
    using Q = ProceduralQualityCalculator;
    const std::vector<math::Vector2D> profile = {{0, 0.5}, {2, 0.5}};
    const math::RotationalSolidShapeDefinition revolved(0, 0, 6.28, profile, {}, {});
    EXPECT_EQ(Q::CalculateQuality(0.01, revolved), Q::CalculateCylinderQuality(0.01, 1.0));
    const math::ExtrudedSolidShapeDefinition extrusion(0, 0, 3, {{0, 0}, {1, 0}, {1, 2}}, {}, {});
    EXPECT_EQ(Q::CalculateQuality(0.01, extrusion), Q::CalculateBoxQuality(0.01, 1, 2, 3));
    const math::LineShapeDefinition line(0, {{0, 0, 0}, {1, 2, 3}}, {}, {});
    EXPECT_EQ(Q::CalculateQuality(0.01, line), Q::CalculateBoxQuality(0.01, 1, 2, 3));
}

}  // namespace
}  // namespace qzr::model
