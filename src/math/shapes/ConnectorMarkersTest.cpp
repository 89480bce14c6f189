#include "math/shapes/ConnectorMarkers.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <numbers>

#include "base/Errors.h"
#include "math/algebra/Helper.h"
#include "math/shapes/ShapeTestSupport.h"

namespace qzr::math {
namespace {

void Place(Body& body, double scale, const Vector3D& rotation, const Vector3D& translation) {
    body.GlobalScale = scale;
    body.TransformationMatrix = Helper::GetTransformationMatrix(rotation, translation);
    body.Name = "Marker";
    body.Path = "Project.Symbol.Geometry.Marker";
}

struct MarkerCase {
    const char* name;
    std::function<std::unique_ptr<ShapeDefinition>(const Body&)> make;
    ShapeType type;
    bool dummyConnector;
};

template <class T>
std::unique_ptr<ShapeDefinition> Make(const Body& body) {
    return std::make_unique<T>(body);
}

const MarkerCase kMarkers[] = {
    {"cable", Make<CableConnectorShapeDefinition>, ShapeType::CableConnector, true},
    {"cable tray", Make<CableTrayConnectorShapeDefinition>, ShapeType::CableTrayConnector, true},
    {"conduit", Make<ConduitConnectorShapeDefinition>, ShapeType::ConduitConnector, true},
    {"foundation", Make<FoundationConnectorShapeDefinition>, ShapeType::FoundationConnector, true},
    {"hanger", Make<HangerConnectorShapeDefinition>, ShapeType::HangerConnector, true},
    {"elbow", Make<ElbowPipingConnectorShapeDefinition>, ShapeType::ElbowPipingConnector, true},
    {"centre of gravity", Make<CentreOfGravityShapeDefinition>, ShapeType::CentreOfGravity, false},
    {"control point", Make<ControlPointShapeDefinition>, ShapeType::ControlPoint, false},
    {"point", Make<PointShapeDefinition>, ShapeType::Point, false},
    {"smart control point", Make<SmartControlPointShapeDefinition>, ShapeType::SmartControlPoint, false},
};

TEST(ConnectorMarkers, EachKindDrawsItsMarkerAtItsPlaceWhateverTheQuality) {
    const Vector3D at(1, 2, 3);
    for (const MarkerCase& c : kMarkers) {
        items::Box body;  // the item class does not matter to the marker
        Place(body, 1.0, Vector3D(), at);
        body.V = nullptr;
        const auto marker = c.make(body);
        EXPECT_EQ(marker->ShapeType(), c.type) << c.name;
        EXPECT_TRUE(marker->Visible) << c.name;
        EXPECT_EQ(marker->Path, body.Path) << c.name;
        const PseudoMesh mesh = marker->GetMesh(64);
        EXPECT_EQ(mesh.GetVertices(false).Count(), marker->GetMesh(2).GetVertices(false).Count()) << c.name;
        const auto bounds = mesh.GetBounds(false);
        ASSERT_TRUE(bounds.has_value()) << c.name;
        if (c.dummyConnector) {
            EXPECT_EQ(mesh.GetVertices(false).Count(), 104 + 3 * 98) << c.name;
            EXPECT_NEAR(bounds->Max().X, at.X + 2.0, 1e-9) << c.name;
            EXPECT_NEAR(bounds->Max().Y, at.Y + 1.0, 1e-9) << c.name;
            EXPECT_NEAR(bounds->Max().Z, at.Z + 0.5, 1e-9) << c.name;
        } else {
            // A ball of diameter 0.1 in 4 segments: 4 bands.
            EXPECT_EQ(mesh.GetVertices(false).Count(), 40) << c.name;
            EXPECT_EQ(mesh.Triangles.size(), 32u * 3) << c.name;
            EXPECT_NEAR(bounds->Center.X, at.X, 1e-9) << c.name;
            EXPECT_NEAR(bounds->Max().X, at.X + 0.05, 1e-9) << c.name;
        }
        EXPECT_THROW(marker->GetEdges().ToVector(), base::NotImplementedError) << c.name;
        EXPECT_THROW(marker->CommandString().ToVector(), base::NotImplementedError) << c.name;
    }
}

TEST(ConnectorMarkers, APointAndACentreOfGravityGiveTheSameBall) {
    items::Point body;
    Place(body, 2.0, Vector3D(0.3, 0.2, 0.1), Vector3D(5, 0, 0));
    const PseudoMesh point = PointShapeDefinition(body).GetMesh(16);
    const PseudoMesh centre = CentreOfGravityShapeDefinition(body).GetMesh(16);
    EXPECT_EQ(testing::Positions(point), testing::Positions(centre));
    EXPECT_EQ(testing::Normals(point), testing::Normals(centre));
    EXPECT_EQ(point.Triangles, centre.Triangles);
}

TEST(ConnectorMarkers, ADatumPointIsAPointedConeAlongX) {
    connectors::DatumPoint body;
    Place(body, 2.0, Vector3D(), Vector3D());
    const DatumPointShapeDefinition datum(body);
    EXPECT_EQ(datum.ShapeType(), ShapeType::DatumPoint);
    const auto p = testing::Positions(datum.GetMesh(4));
    ASSERT_EQ(p.size(), 4u * 12 + 2);
    const auto bounds = datum.GetMesh(4).GetBounds(false);
    ASSERT_TRUE(bounds.has_value());
    EXPECT_NEAR(bounds->Min().X, 0.0, 1e-12);
    EXPECT_NEAR(bounds->Max().X, 2.0, 1e-12);
    EXPECT_NEAR(bounds->Max().Y, 0.5, 1e-12);
    EXPECT_NEAR(bounds->Min().Z, -0.5, 1e-12);
    // The tip is the tiny top ring of the mesher, off the axis by the eccentricity.
    for (const Vector3D& q : p) {
        if (q.X > 1.999) {
            EXPECT_NEAR(q.Y, 0.0005, 0.0006);
            EXPECT_NEAR(q.Z, 0.0005, 0.0006);
        }
    }
}

TEST(ConnectorMarkers, ACircleHasNoPlacementAndNoMesh) {
    items::Circle body;
    Place(body, 1.0, Vector3D(0.5, 0, 0), Vector3D(1, 2, 3));
    body.Aspect = 16;
    const CircleShapeDefinition circle(body);
    EXPECT_EQ(circle.ShapeType(), ShapeType::Circle);
    EXPECT_EQ(circle.Aspect, 16);
    EXPECT_EQ(circle.Rotation(), Vector3D());
    EXPECT_EQ(circle.Translation(), Vector3D());
    EXPECT_FALSE(circle.SupportsMeshGeneration());
    EXPECT_THROW(circle.GetMesh(8), base::NotImplementedError);
}

}  // namespace
}  // namespace qzr::math
