/*
 * Checks the connector from port cells through profile to mesh. FillPort gives a body a complete
 * set of zero cells, and each test then overwrites the few it needs, so a value set earlier in a
 * test stays in force until it is replaced. Shapes read the cells when constructed, which is why a
 * new one is built after each change. The remaining cases call the dummy connector directly,
 * compare the smart connector with the plain one, and check the failures for absent values and
 * lacking features.
 */
#include "math/shapes/PipingConnectorShapeDefinition.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <numbers>
#include <string>
#include <vector>

#include "base/Errors.h"
#include "math/algebra/Helper.h"
#include "math/shapes/ConnectorMarkers.h"
#include "math/shapes/ShapeTestSupport.h"

namespace qzr::math {
namespace {

constexpr double kPi = std::numbers::pi;

void SetCell(TreeCell* cell, const std::string& value) {
    cell->SetNumericValue(value);
}

// A port body with every port cell set to "0".
void FillPort(Body& body) {
    for (TreeCell* cell :
         {body.TerminationClass, body.FlangeOrHubThickness, body.PipingInsideDiameter,
          body.FlangeProjectionOrSocketOffset, body.FlangeOrHubOutsideDiameter, body.PipingOutsideDiameter,
          body.RaisedFaceOrSocketDiameter, body.SeatingOrGrooveOrSocketDepth, body.L1}) {
        SetCell(cell, "0");
    }
    // The dummy connector is sized by this scale, so 1 gives it its nominal dimensions.
    body.GlobalScale = 1.0;
    body.TransformationMatrix = Helper::GetTransformationMatrix(Vector3D(), Vector3D());
}

void ExpectProfile(const std::vector<double>& actual, const std::vector<double>& expected) {
    // A failed ASSERT leaves this helper only, not the calling test; it keeps the loop from
    // indexing past a shorter result.
    ASSERT_EQ(actual.size(), expected.size());
    for (std::size_t i = 0; i < expected.size(); ++i) {
        EXPECT_NEAR(actual[i], expected[i], 1e-12) << "at " << i;
    }
}

TEST(PipingConnectorShapeDefinition, TheTerminationClassChoosesTheProfile) {
    connectors::PipingConnector body;
    FillPort(body);
    SetCell(body.TerminationClass, "10");
    SetCell(body.L1, "0.5");
    SetCell(body.PipingOutsideDiameter, "0.2");
    SetCell(body.PipingInsideDiameter, "0.18");
    // The diameters 0.2 and 0.18 appear as radii 0.1 and 0.09, and the length 0.5 as the far axial
    // position.
    ExpectProfile(PipingConnectorShapeDefinition(body).Profile(), {0, 0.1, 0.5, 0.1, 0.5, 0.09, 0, 0.09});

    SetCell(body.TerminationClass, "5");
    SetCell(body.FlangeProjectionOrSocketOffset, "0.01");
    SetCell(body.FlangeOrHubThickness, "0.03");
    SetCell(body.FlangeOrHubOutsideDiameter, "0.3");
    SetCell(body.PipingOutsideDiameter, "0.1");
    SetCell(body.L1, "0.2");
    // The disc spans 0.01 to 0.04 at radius 0.15 and the stub goes on to 0.24 at radius 0.05. The
    // inside diameter left over from class 10 has no effect here.
    const std::vector<double> flange{0.01, 0,    0.01, 0.15, 0.04, 0.15, 0.04,
                                     0,    0.04, 0.05, 0.24, 0.05, 0.24, 0};
    ExpectProfile(PipingConnectorShapeDefinition(body).Profile(), flange);
    SetCell(body.TerminationClass, "15");
    ExpectProfile(PipingConnectorShapeDefinition(body).Profile(), flange);

    // The groove takes no setback or width from the port, so it lies flat at x = 0.
    SetCell(body.TerminationClass, "100");
    // Even places hold axial positions and odd places hold radii, so the step of 2 skips the
    // radii.
    for (std::size_t i = 0; i < 12; i += 2) {
        EXPECT_EQ(PipingConnectorShapeDefinition(body).Profile()[i], 0.0);
    }
}

TEST(PipingConnectorShapeDefinition, TheFlangeProfileTurnsIntoASolidTowardsMinusX) {
    connectors::PipingConnector body;
    FillPort(body);
    SetCell(body.TerminationClass, "5");
    SetCell(body.FlangeOrHubThickness, "0.03");
    SetCell(body.FlangeOrHubOutsideDiameter, "0.3");
    SetCell(body.PipingOutsideDiameter, "0.1");
    SetCell(body.L1, "0.2");
    const PseudoMesh mesh = PipingConnectorShapeDefinition(body).GetMesh(16);
    const auto bounds = mesh.GetBounds(false);
    ASSERT_TRUE(bounds.has_value());
    // The positive profile positions come out on the negative side: 0.03 of disc and 0.2 of stub
    // reach x = -0.23.
    EXPECT_NEAR(bounds->Min().X, -0.23, 1e-9);
    EXPECT_NEAR(bounds->Max().X, 0.0, 1e-9);
    // The full radius is met exactly because 16 segments place a vertex at each quarter turn.
    EXPECT_NEAR(bounds->Max().Z, 0.15, 1e-9);
    // Flange disc plus stub: the volume of two cylinders, up to the 16-gon.
    const double polygon = 0.5 * 16 * std::sin(2 * kPi / 16);
    // The unit 16-gon has an area of about 3.0615 instead of π. Times 0.000675 + 0.0005 this gives
    // a volume near 0.003597. The absolute value leaves the winding direction out of the
    // comparison.
    EXPECT_NEAR(std::fabs(testing::SignedVolume(mesh)), polygon * (0.15 * 0.15 * 0.03 + 0.05 * 0.05 * 0.2),
                1e-9);
}

TEST(PipingConnectorShapeDefinition, OtherClassesDrawTheDummyConnectorWhateverTheQuality) {
    connectors::PipingConnector body;
    FillPort(body);
    body.Color = types::Color32(10, 20, 30, 40);
    // Text that does not parse must not make the constructor throw; it ends up among the classes
    // without a profile.
    for (const char* termination : {"0", "7", "20", "not a number"}) {
        SetCell(body.TerminationClass, termination);
        const PipingConnectorShapeDefinition connector(body);
        EXPECT_TRUE(connector.Profile().empty());
        const PseudoMesh mesh = connector.GetMesh(3);
        EXPECT_EQ(mesh.GetVertices(false).Count(), 104 + 3 * 98) << termination;
        // Qualities 3 and 32 give the same 398 vertices, since the segment counts of the parts are
        // fixed.
        EXPECT_EQ(mesh.GetVertices(false).Count(), connector.GetMesh(32).GetVertices(false).Count());
    }
}

TEST(PipingConnectorShapeDefinition, TheDummyConnectorKeepsItsPartsApart) {
    const types::Color32 color(1, 2, 3, 4);
    const PseudoMesh mesh = PipingConnectorShapeDefinition::PlaceDummyConnector(1.0, 0, 0, 0, 0, 0, 0, color);
    const auto p = testing::Positions(mesh);
    const auto n = testing::Normals(mesh);
    ASSERT_EQ(p.size(), 104u + 3 * 98);
    // Parts in order: the half ball on +X, then the rods along X (length 2), Y (1) and Z (0.5).
    const std::size_t ranges[5] = {0, 104, 202, 300, 398};
    // The farthest corner of each rod along its own axis at scale 1, in the order the parts are
    // merged. Reordering the parts breaks these expectations.
    const Vector3D reach[3] = {Vector3D(2, 0, 0), Vector3D(0, 1, 0), Vector3D(0, 0, 0.5)};
    for (int part = 0; part < 4; ++part) {
        // Starts below the coordinates in the mesh, so the first vertex replaces it.
        Vector3D most(-1e9, -1e9, -1e9);
        for (std::size_t i = ranges[part]; i < ranges[part + 1]; ++i) {
            most = Vector3D(std::max(most.X, p[i].X), std::max(most.Y, p[i].Y), std::max(most.Z, p[i].Z));
            // Exact equality relies on the zero rotation and translation: positions are placed,
            // whereas normals keep the unplaced position.
            EXPECT_EQ(n[i], p[i]);  // the normal is the position itself
            EXPECT_EQ(mesh.GetColors()[i], color);
            if (part == 0) {
                EXPECT_GE(p[i].X, -1e-12);
                EXPECT_LE(p[i].Magnitude(), 0.25 + 1e-12);
            }
        }
        if (part > 0) {
            // Across its own axis a rod reaches just its radius, 0.05. The rod along X therefore
            // peaks at (2, 0.05, 0.05).
            EXPECT_NEAR(most.X, std::max(reach[part - 1].X, 0.05), 1e-9);
            EXPECT_NEAR(most.Y, std::max(reach[part - 1].Y, 0.05), 1e-9);
            EXPECT_NEAR(most.Z, std::max(reach[part - 1].Z, 0.05), 1e-9);
        }
    }
    // Each triangle stays within one part.
    for (std::size_t t = 0; t + 2 < mesh.Triangles.size(); t += 3) {
        // Finds the part that owns a vertex by walking the range starts: index 150 is past 104 but
        // below 202, so it belongs to part 1, the rod along X.
        auto part = [&](int index) {
            int k = 0;
            while (static_cast<std::size_t>(index) >= ranges[k + 1]) {
                ++k;
            }
            return k;
        };
        EXPECT_EQ(part(mesh.Triangles[t]), part(mesh.Triangles[t + 1]));
        EXPECT_EQ(part(mesh.Triangles[t]), part(mesh.Triangles[t + 2]));
    }
    EXPECT_TRUE(testing::AllIndicesInRange(mesh));
}

TEST(PipingConnectorShapeDefinition, ANonFiniteScaleGivesAnEmptyMeshAndOneWarning) {
    // Created before the call so that it sees the warning.
    testing::TraceCapture trace;
    const PseudoMesh mesh = PipingConnectorShapeDefinition::PlaceDummyConnector(
        std::numeric_limits<double>::quiet_NaN(), 0, 0, 0, 0, 0, 0, types::Color32());
    EXPECT_EQ(mesh.GetVertices(false).Count(), 0);
    EXPECT_EQ(trace.Lines.size(), 1u);
}

TEST(PipingConnectorShapeDefinition, TheSmartConnectorIsTheSameShapeAndKind) {
    connectors::SmartPipingConnector body;
    FillPort(body);
    SetCell(body.TerminationClass, "10");
    SetCell(body.L1, "0.5");
    SetCell(body.PipingOutsideDiameter, "0.2");
    const SmartPipingConnectorShapeDefinition smart(body);
    const PipingConnectorShapeDefinition plain(body);
    EXPECT_EQ(smart.ShapeType(), ShapeType::PipingConnector);
    EXPECT_EQ(testing::Positions(smart.GetMesh(8)), testing::Positions(plain.GetMesh(8)));
    const auto clone = smart.Clone(Vector3D(), Vector3D(1, 2, 3));
    // Clone must keep the dynamic type. The copy inherited from the base would build a plain
    // PipingConnectorShapeDefinition, so the smart class overrides MemberwiseClone.
    EXPECT_NE(dynamic_cast<SmartPipingConnectorShapeDefinition*>(clone.get()), nullptr);
}

TEST(PipingConnectorShapeDefinition, AMissingPortValueFailsAndDetectionIsNotImplemented) {
    connectors::PipingConnector body;
    // The cells exist but hold no value yet, hence KeyNotFoundError rather than ArgumentNullError.
    // The braces matter: with parentheses the statement would declare a new variable called
    // `body`.
    EXPECT_THROW(PipingConnectorShapeDefinition{body}, base::KeyNotFoundError);
    FillPort(body);
    const PipingConnectorShapeDefinition connector(body);
    EXPECT_FALSE(connector.SupportsCircles() || connector.SupportsEdges() ||
                 connector.SupportsCornerPoints());
    EXPECT_TRUE(connector.SupportsMeshGeneration());
    // ToVector is needed to trigger the failure, because these sequences throw on enumeration. The
    // expected type is NotImplementedError, which markers use in place of the NotSupportedError of
    // other shapes.
    EXPECT_THROW(connector.GetCircles().ToVector(), base::NotImplementedError);
    EXPECT_THROW(connector.GetEdges().ToVector(), base::NotImplementedError);
    EXPECT_THROW(connector.GetCornerPoints().ToVector(), base::NotImplementedError);
    EXPECT_THROW(connector.CommandString().ToVector(), base::NotImplementedError);
}

}  // namespace
}  // namespace qzr::math
