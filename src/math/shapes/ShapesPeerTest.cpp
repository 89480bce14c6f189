#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <initializer_list>
#include <memory>
#include <numbers>
#include <regex>
#include <sstream>
#include <string>
#include <utility>

#include "math/algebra/Helper.h"
#include "math/mesh/PlyFileSaver.h"
#include "math/shapes/BoxShapeDefinition.h"
#include "math/shapes/ConeShapeDefinition.h"
#include "math/shapes/ConnectorMarkers.h"
#include "math/shapes/CylinderShapeDefinition.h"
#include "math/shapes/EccentricCircularConeShapeDefinition.h"
#include "math/shapes/ExtrudedTextShapeDefinition.h"
#include "math/shapes/HandleMarkers.h"
#include "math/shapes/HvacConnectorShapeDefinition.h"
#include "math/shapes/PipingConnectorShapeDefinition.h"
#include "math/shapes/RectangularTorusShapeDefinition.h"
#include "math/shapes/SphereShapeDefinition.h"
#include "math/shapes/SphericalSegmentShapeDefinition.h"
#include "math/shapes/TorusShapeDefinition.h"
#include "math/shapes/VesselEndShapeDefinition.h"
#include "testing/base/RunCommand.h"

// The asset importer's command line reads the PLY text of one mesh of each shape kind with its own parser
// and must find the vertices, faces and extent that we generated.

namespace qzr::math {
namespace {

constexpr double kPi = std::numbers::pi;

using qzr::testing::CommandOutput;

std::string Field(const std::string& info, const std::string& name) {
    const std::regex pattern(name + R"(:?\s+([^\n]+))");
    std::smatch match;
    return std::regex_search(info, match, pattern) ? match[1].str() : std::string();
}

// "(x y z)" as the importer prints a point.
Vector3D Point(const std::string& text) {
    std::istringstream in(text.substr(text.find('(') + 1));
    Vector3D p;
    in >> p.X >> p.Y >> p.Z;
    return p;
}

struct PeerCase {
    const char* name;
    std::function<std::unique_ptr<ShapeDefinition>()> make;
    int quality;
};

void PrintTo(const PeerCase& c, std::ostream* os) {
    *os << c.name;
}

class ShapesPeerTest : public ::testing::TestWithParam<PeerCase> {};

TEST_P(ShapesPeerTest, AssetImporterReadsTheMesh) {
    if (CommandOutput("command -v assimp").empty()) {
        FAIL() << "assimp is not installed (scripts/setup installs it)";
    }
    auto shape = GetParam().make();
    shape->Color = types::Color32(40, 120, 200, 255);
    const PseudoMesh mesh = shape->GetMesh(GetParam().quality);
    ASSERT_GT(mesh.Triangles.size(), 0u);

    const auto directory = std::filesystem::temp_directory_path() /
                           ("qzr-shapes-peer-" + std::to_string(getpid()) + "-" + GetParam().name);
    std::filesystem::create_directories(directory);
    const auto file = directory / "shape.ply";
    {
        std::ofstream out(file);
        for (const std::string& line : PlyFileSaver::PlyString(mesh)) {
            out << line << '\n';
        }
    }
    const std::string info = CommandOutput("assimp info '" + file.string() + "' -r 2>&1");
    std::filesystem::remove_all(directory);

    ASSERT_NE(info.find("Importing file"), std::string::npos) << info;
    EXPECT_EQ(Field(info, "Vertices"), std::to_string(mesh.GetVertices(false).Count())) << info;
    EXPECT_EQ(Field(info, "Faces"), std::to_string(mesh.Triangles.size() / 3)) << info;
    EXPECT_EQ(Field(info, "Primitive Types"), "triangles") << info;
    const auto bounds = mesh.GetBounds(false);
    ASSERT_TRUE(bounds.has_value());
    const Vector3D min = Point(Field(info, "Minimum point"));
    const Vector3D max = Point(Field(info, "Maximum point"));
    EXPECT_NEAR(min.X, bounds->Min().X, 2e-6) << info;
    EXPECT_NEAR(min.Y, bounds->Min().Y, 2e-6) << info;
    EXPECT_NEAR(min.Z, bounds->Min().Z, 2e-6) << info;
    EXPECT_NEAR(max.X, bounds->Max().X, 2e-6) << info;
    EXPECT_NEAR(max.Y, bounds->Max().Y, 2e-6) << info;
    EXPECT_NEAR(max.Z, bounds->Max().Z, 2e-6) << info;
}

const Vector3D kTurn(0.2, -0.4, 1.1);
const Vector3D kPlace(10.5, -3.25, 2);

// A symbol item placed at kPlace, turned by kTurn, with the given cell values.
template <class Item, class Shape>
std::unique_ptr<ShapeDefinition> FromItem(
    std::initializer_list<std::pair<TreeCell * Body::*, const char*>> cells) {
    Item body;
    body.GlobalScale = 0.5;
    body.V = nullptr;
    body.TransformationMatrix = Helper::GetTransformationMatrix(kTurn, kPlace);
    for (const auto& [cell, value] : cells) {
        (body.*cell)->SetNumericValue(value);
    }
    return std::make_unique<Shape>(body);
}

INSTANTIATE_TEST_SUITE_P(
    Kinds, ShapesPeerTest,
    ::testing::Values(
        PeerCase{"Box", [] { return std::make_unique<BoxShapeDefinition>(0, 2, 1, 0.5, kTurn, kPlace); }, 8},
        PeerCase{"Cylinder",
                 [] { return std::make_unique<CylinderShapeDefinition>(0, 0.3, 2, kTurn, kPlace); }, 16},
        PeerCase{"Cone", [] { return std::make_unique<ConeShapeDefinition>(0, 0.4, 0.2, 1, kTurn, kPlace); },
                 24},
        PeerCase{"EccentricCircularCone",
                 [] {
                     return std::make_unique<EccentricCircularConeShapeDefinition>(
                         0, 0.2, -0.1, 0.4, 0.25, 1.2, 1, 0.8, 0, 0.05, kTurn, kPlace);
                 },
                 12},
        PeerCase{"Sphere", [] { return std::make_unique<SphereShapeDefinition>(0, 0.6, kTurn, kPlace); }, 16},
        PeerCase{"SphericalSegment",
                 [] {
                     return std::make_unique<SphericalSegmentShapeDefinition>(0, 0, kPi / 2, 2 * kPi, 1.2,
                                                                              0.3, kTurn, kPlace);
                 },
                 24},
        PeerCase{"Torus",
                 [] { return std::make_unique<TorusShapeDefinition>(0, kPi / 2, 0.2, 0.5, kTurn, kPlace); },
                 16},
        PeerCase{"RectangularTorus",
                 [] {
                     return std::make_unique<RectangularTorusShapeDefinition>(0, kPi / 3, 0.3, 0.1, 0.6,
                                                                              kTurn, kPlace);
                 },
                 8},
        PeerCase{"ExtrudedText",
                 [] {
                     return FromItem<items::ExtrudedText, ExtrudedTextShapeDefinition>(
                         {{&Body::T1, "'Pump P-101 \xC3\x84"}, {&Body::L1, "0.02"}, {&Body::L2, "0.2"}});
                 },
                 0},
        PeerCase{"PipingConnector",
                 [] {
                     return FromItem<connectors::PipingConnector, PipingConnectorShapeDefinition>(
                         {{&Body::TerminationClass, "5"},
                          {&Body::FlangeOrHubThickness, "0.03"},
                          {&Body::PipingInsideDiameter, "0.09"},
                          {&Body::FlangeProjectionOrSocketOffset, "0.01"},
                          {&Body::FlangeOrHubOutsideDiameter, "0.3"},
                          {&Body::PipingOutsideDiameter, "0.1"},
                          {&Body::RaisedFaceOrSocketDiameter, "0"},
                          {&Body::SeatingOrGrooveOrSocketDepth, "0"},
                          {&Body::L1, "0.2"}});
                 },
                 16},
        PeerCase{"DummyConnector",
                 [] { return FromItem<connectors::CableConnector, CableConnectorShapeDefinition>({}); }, 0},
        PeerCase{"HvacConnector",
                 [] {
                     return FromItem<connectors::HvacConnector, HvacConnectorShapeDefinition>(
                         {{&Body::CornerRadius, "0.05"},
                          {&Body::CrossSectionShape, "1"},
                          {&Body::Depth, "0.3"},
                          {&Body::DimensionBaseOuter, "0"},
                          {&Body::EndPrep, "0"},
                          {&Body::FlangeWidth, "0.03"},
                          {&Body::FlowDirection, "0"},
                          {&Body::L1, "0.15"},
                          {&Body::PortDepth, "0"},
                          {&Body::PortIndex, "1"},
                          {&Body::PortStatus, "0"},
                          {&Body::SymbolDefinition, "0"},
                          {&Body::Thickness, "0.01"},
                          {&Body::Width, "0.5"}});
                 },
                 0},
        PeerCase{"DatumPoint", [] { return FromItem<connectors::DatumPoint, DatumPointShapeDefinition>({}); },
                 0},
        PeerCase{"Operator", [] { return FromItem<connectors::OperatorC, OperatorShapeDefinition>({}); }, 0},
        PeerCase{"LinearHandle",
                 [] {
                     return FromItem<items::LinearHandle, LinearHandleShapeDefinition>(
                         {{&Body::L1Min, "0.1"}, {&Body::L1Max, "1.5"}, {&Body::UsesParameter, "0.8"}});
                 },
                 0},
        PeerCase{"AngularHandle",
                 [] {
                     return FromItem<items::AngularHandle, AngularHandleShapeDefinition>(
                         {{&Body::A1Min, "0"}, {&Body::A1Max, "3"}, {&Body::UsesParameter, "1.2"}});
                 },
                 0},
        PeerCase{"VesselEnd",
                 [] {
                     return FromItem<items::VesselEnd, VesselEndShapeDefinition>(
                         {{&Body::EndType, "0"}, {&Body::D1, "2"}, {&Body::L1, "0.01"}});
                 },
                 24}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace qzr::math
