#include "math/shapes/HvacConnectorShapeDefinition.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "base/Errors.h"
#include "math/algebra/Helper.h"
#include "math/shapes/ShapeTestSupport.h"
#include "math/text/NumberText.h"

namespace qzr::math {
namespace {

struct Duct {
    int shape = 1;
    double width = 0.4;
    double depth = 0.2;
    double corner = 0.0;
    double flange = 0.03;
    double length = 0.1;
    double thickness = 0.01;
};

HvacConnectorShapeDefinition Connector(const Duct& duct) {
    connectors::HvacConnector body;
    for (TreeCell* cell : {body.DimensionBaseOuter, body.EndPrep, body.FlowDirection, body.PortDepth,
                           body.PortIndex, body.PortStatus, body.SymbolDefinition}) {
        cell->SetNumericValue("0");
    }
    auto set = [](TreeCell* cell, double value) { cell->SetNumericValue(ToInvariantString(value)); };
    set(body.CrossSectionShape, duct.shape);
    set(body.Width, duct.width);
    set(body.Depth, duct.depth);
    set(body.CornerRadius, duct.corner);
    set(body.FlangeWidth, duct.flange);
    set(body.L1, duct.length);
    set(body.Thickness, duct.thickness);
    body.GlobalScale = 1.0;
    body.TransformationMatrix = Helper::GetTransformationMatrix(Vector3D(), Vector3D());
    return HvacConnectorShapeDefinition(body);
}

void ExpectPoints(const std::vector<double>& actual, std::vector<double> expected, std::size_t count) {
    ASSERT_GE(actual.size(), count);
    for (std::size_t i = 0; i < count; ++i) {
        EXPECT_NEAR(actual[i], expected[i], 1e-12) << "at " << i;
    }
}

TEST(HvacConnectorShapeDefinition, ASharpRectangleHasFourPointsPerOutline) {
    std::vector<double> duct, flange;
    Connector({}).Outlines(duct, flange);
    ASSERT_EQ(duct.size(), 8u);
    ExpectPoints(duct, {-0.1, -0.2, 0.1, -0.2, 0.1, 0.2, -0.1, 0.2}, 8);
    ExpectPoints(flange, {-0.13, -0.23, 0.13, -0.23, 0.13, 0.23, -0.13, 0.23}, 8);
}

TEST(HvacConnectorShapeDefinition, RoundedSectionsHaveFortyPointsAroundTheirArcCentres) {
    std::vector<double> duct, flange;
    Duct rounded;
    rounded.corner = 0.05;
    Connector(rounded).Outlines(duct, flange);
    ASSERT_EQ(duct.size(), 80u);
    ExpectPoints(duct, {0.1, 0.05 - 0.2, 0.1, 0.2 - 0.05}, 4);

    Duct round;
    round.shape = 4;
    round.depth = 0.3;
    Connector(round).Outlines(duct, flange);
    ASSERT_EQ(duct.size(), 80u);
    for (std::size_t i = 0; i < duct.size(); i += 2) {
        EXPECT_NEAR(std::hypot(duct[i], duct[i + 1]), 0.15, 1e-12);
        EXPECT_NEAR(std::hypot(flange[i], flange[i + 1]), 0.18, 1e-12);
    }

    Duct oval;
    oval.shape = 3;
    oval.width = 0.5;
    Connector(oval).Outlines(duct, flange);
    for (std::size_t i = 0; i < duct.size(); i += 2) {
        EXPECT_LE(std::fabs(duct[i]), 0.1 + 1e-12);
        const double centre = duct[i + 1] > 0 ? 0.15 : -0.15;
        if (std::fabs(duct[i + 1]) >= 0.15) {
            EXPECT_NEAR(std::hypot(duct[i], duct[i + 1] - centre), 0.1, 1e-12);
        } else {
            EXPECT_NEAR(std::fabs(duct[i]), 0.1, 1e-12);  // the straight sides
        }
    }
}

TEST(HvacConnectorShapeDefinition, ANegativeCornerRadiusIsRaisedNotRefused) {
    std::vector<double> duct, flange;
    Duct d;
    d.corner = -0.2;
    Connector(d).Outlines(duct, flange);
    EXPECT_EQ(duct.size(), 80u);
    EXPECT_GT(Connector(d).GetMesh(0).Triangles.size(), 0u);
}

TEST(HvacConnectorShapeDefinition, TheFlangeFillsUpToThePortFaceAndTheDuctGoesBehindIt) {
    const PseudoMesh mesh = Connector({}).GetMesh(16);
    const auto bounds = mesh.GetBounds(false);
    ASSERT_TRUE(bounds.has_value());
    EXPECT_NEAR(bounds->Min().X, -0.1, 1e-12);
    EXPECT_NEAR(bounds->Max().X, 0.0, 1e-12);
    EXPECT_NEAR(bounds->Max().Y, 0.13, 1e-12);
    EXPECT_NEAR(bounds->Max().Z, 0.23, 1e-12);
    EXPECT_NEAR(testing::SignedVolume(mesh), 0.26 * 0.46 * 0.01 + 0.2 * 0.4 * 0.09, 1e-12);
    EXPECT_EQ(testing::TrianglesFacingAgainstNormals(mesh), 0);
    EXPECT_TRUE(testing::AllIndicesInRange(mesh));
}

TEST(HvacConnectorShapeDefinition, OtherSectionsDrawTheDummyConnectorAndNonFiniteSizesNothing) {
    for (int shape : {0, 2, 5}) {
        Duct d;
        d.shape = shape;
        EXPECT_EQ(Connector(d).GetMesh(8).GetVertices(false).Count(), 104 + 3 * 98);
    }
    testing::TraceCapture trace;
    Duct bad;
    bad.width = std::numeric_limits<double>::infinity();
    EXPECT_EQ(Connector(bad).GetMesh(8).GetVertices(false).Count(), 0);
    EXPECT_EQ(trace.Lines.size(), 1u);
    EXPECT_THROW(Connector({}).GetCircles().ToVector(), base::NotImplementedError);
}

}  // namespace
}  // namespace qzr::math
