// The shapes that only symbols bring (vessel heads, lettering, piping and duct ends, the markers of
// connectors, points, operators and handles) build their meshes as every shape does: the local geometry
// placed by the shape's rotation and translation, the normals turned with it, one colour per vertex
// (red for operators and handles whatever the item's colour) and no texture coordinates.

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <memory>
#include <string>

#include "math/algebra/Helper.h"
#include "math/shapes/Body.h"
#include "math/shapes/ConnectorMarkers.h"
#include "math/shapes/ExtrudedTextShapeDefinition.h"
#include "math/shapes/HandleMarkers.h"
#include "math/shapes/HvacConnectorShapeDefinition.h"
#include "math/shapes/PipingConnectorShapeDefinition.h"
#include "math/shapes/ShapeTestSupport.h"
#include "math/shapes/VesselEndShapeDefinition.h"

namespace qzr::math {
namespace {

// A body with every cell a symbol shape reads set to `value`, of the symbol's colour blue.
void Fill(Body& body, const char* value) {
    for (TreeCell* cell : {body.TerminationClass,
                           body.FlangeOrHubThickness,
                           body.PipingInsideDiameter,
                           body.FlangeProjectionOrSocketOffset,
                           body.FlangeOrHubOutsideDiameter,
                           body.PipingOutsideDiameter,
                           body.RaisedFaceOrSocketDiameter,
                           body.SeatingOrGrooveOrSocketDepth,
                           body.L1,
                           body.L2,
                           body.D1,
                           body.EndType,
                           body.Width,
                           body.Depth,
                           body.CornerRadius,
                           body.FlangeWidth,
                           body.Thickness,
                           body.CrossSectionShape,
                           body.DimensionBaseOuter,
                           body.EndPrep,
                           body.FlowDirection,
                           body.PortDepth,
                           body.PortIndex,
                           body.PortStatus,
                           body.SymbolDefinition,
                           body.V,
                           body.A1Max,
                           body.A1Min,
                           body.L1Max,
                           body.L1Min,
                           body.UsesParameter}) {
        cell->SetNumericValue(value);
    }
    body.GlobalScale = 0.5;
    body.SetColor(0, 0, 255, 255);
}

struct Case {
    const char* name;
    // Sets the cells that choose the kind's form, then builds it.
    std::function<std::unique_ptr<ShapeDefinition>(Body&)> make;
    bool red = false;
    bool closed = false;  // a closed surface, wound counter-clockwise about its outward normals
};

template <class Shape>
std::function<std::unique_ptr<ShapeDefinition>(Body&)> Plain() {
    return [](Body& body) { return std::make_unique<Shape>(body); };
}

const Case kCases[] = {
    {"vessel end",
     [](Body& body) {
         body.EndType->SetNumericValue("0");
         body.D1->SetNumericValue("1");
         body.L1->SetNumericValue("0");
         return std::make_unique<VesselEndShapeDefinition>(body);
     }},
    {"lettering",
     [](Body& body) {
         body.T1->SetNumericValue("Ä=1");
         return std::make_unique<ExtrudedTextShapeDefinition>(body);
     },
     false, true},
    {"flanged piping end",
     [](Body& body) {
         body.TerminationClass->SetNumericValue("5");
         body.PipingInsideDiameter->SetNumericValue("0.1");
         return std::make_unique<PipingConnectorShapeDefinition>(body);
     }},
    {"smart piping end",
     [](Body& body) {
         body.TerminationClass->SetNumericValue("10");
         return std::make_unique<SmartPipingConnectorShapeDefinition>(body);
     }},
    {"round duct end",
     [](Body& body) {
         body.CrossSectionShape->SetNumericValue("4");
         return std::make_unique<HvacConnectorShapeDefinition>(body);
     }},
    {"rectangular duct end",
     [](Body& body) {
         body.CrossSectionShape->SetNumericValue("1");
         body.Width->SetNumericValue("0.4");
         return std::make_unique<HvacConnectorShapeDefinition>(body);
     }},
    {"cable connector", Plain<CableConnectorShapeDefinition>()},
    {"cable tray connector", Plain<CableTrayConnectorShapeDefinition>()},
    {"conduit connector", Plain<ConduitConnectorShapeDefinition>()},
    {"foundation connector", Plain<FoundationConnectorShapeDefinition>()},
    {"hanger connector", Plain<HangerConnectorShapeDefinition>()},
    {"elbow connector", Plain<ElbowPipingConnectorShapeDefinition>()},
    {"centre of gravity", Plain<CentreOfGravityShapeDefinition>()},
    {"control point", Plain<ControlPointShapeDefinition>()},
    {"point", Plain<PointShapeDefinition>()},
    {"smart control point", Plain<SmartControlPointShapeDefinition>()},
    {"datum point", Plain<DatumPointShapeDefinition>()},
    {"operator", Plain<OperatorShapeDefinition>(), true},
    {"angular handle", Plain<AngularHandleShapeDefinition>(), true},
    {"linear handle", Plain<LinearHandleShapeDefinition>(), true},
};

TEST(SymbolShapePlacement, EachKindPlacesItsLocalMeshTurnsItsNormalsAndColoursEveryVertex) {
    const Vector3D rotation(0.3, -0.7, 1.1);
    const Vector3D translation(5, -2, 3);
    const Matrix4D m = Helper::GetTransformationMatrix(rotation, translation);
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.name);
        Body body;
        Fill(body, "0.2");
        body.TransformationMatrix = Helper::GetTransformationMatrix(Vector3D(), Vector3D());
        const auto local = c.make(body);
        ASSERT_TRUE(local->SupportsMeshGeneration());
        const PseudoMesh at = local->GetMesh(12);
        const auto placed = local->Clone(rotation, translation);
        const PseudoMesh mesh = placed->GetMesh(12);

        const auto localPositions = testing::Positions(at);
        const auto positions = testing::Positions(mesh);
        const auto localNormals = testing::Normals(at);
        const auto normals = testing::Normals(mesh);
        ASSERT_GT(positions.size(), 3U);
        ASSERT_EQ(positions.size(), localPositions.size());
        ASSERT_EQ(normals.size(), positions.size());
        EXPECT_EQ(mesh.Triangles, at.Triangles);
        ASSERT_EQ(mesh.Triangles.size() % 3, 0U);
        EXPECT_GT(mesh.Triangles.size(), 0U);
        for (std::int32_t index : mesh.Triangles) {
            ASSERT_GE(index, 0);
            ASSERT_LT(static_cast<std::size_t>(index), positions.size());
        }
        for (std::size_t i = 0; i < positions.size(); ++i) {
            ASSERT_TRUE(testing::Near(positions[i], m.Transform(localPositions[i]), 1e-9)) << "vertex " << i;
            ASSERT_TRUE(testing::Near(normals[i], m.Rotate(localNormals[i]), 1e-9)) << "normal " << i;
        }
        ASSERT_EQ(mesh.GetColors().size(), positions.size());
        const types::Color32 expected =
            c.red ? types::Color32(255, 0, 0, 255) : types::Color32(0, 0, 255, 255);
        for (const types::Color32& colour : mesh.GetColors()) {
            ASSERT_EQ(colour, expected);
        }
        EXPECT_TRUE(mesh.GetUvs().empty());
        if (c.closed) {
            EXPECT_GT(testing::SignedVolume(mesh), 0.0);
        }
    }
}

}  // namespace
}  // namespace qzr::math
