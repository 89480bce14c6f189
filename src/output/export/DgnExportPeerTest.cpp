// Exports of shapes and meshes, read back by GDAL's DGN driver (ogrinfo from gdal-bin).

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <numbers>
#include <regex>
#include <string>

#include <unistd.h>

#include "math/shapes/BoxShapeDefinition.h"
#include "math/shapes/ColorShapeDefinition.h"
#include "math/shapes/CylinderShapeDefinition.h"
#include "math/shapes/PlyShapeDefinition.h"
#include "math/shapes/SphereShapeDefinition.h"
#include "math/shapes/TorusShapeDefinition.h"
#include "output/export/DGNExtended.h"
#include "testing/base/RunCommand.h"

namespace qzr::output::exporting {
namespace {

using math::Vector3D;
using ::testing::HasSubstr;

std::map<std::string, int> CountsOf(const std::string& text, const std::string& field) {
    std::map<std::string, int> counts;
    const std::regex re("  " + field + " \\(Integer\\) = (\\d+)\n");
    for (auto it = std::sregex_iterator(text.begin(), text.end(), re); it != std::sregex_iterator(); ++it) {
        ++counts[(*it)[1]];
    }
    return counts;
}

TEST(DgnExportPeerTest, ShapesMeshesLevelsAndColoursAreReadByGdal) {
    const auto dir =
        std::filesystem::temp_directory_path() / ("qzr_dgn_export_peer_" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir);
    const Vector3D none;
    // A mesh of two triangles at x = 10 .. 12.
    auto mesh = std::make_shared<const math::PseudoMesh>(
        std::vector<Vector3D>{{10, 0, 0}, {12, 0, 0}, {10, 3, 0}, {12, 3, 1}},
        std::vector<std::int32_t>{0, 1, 2, 1, 3, 2});
    const dgn::Linkage linkage{static_cast<std::int16_t>(0x8000), 21, 1, 0};
    const std::vector<DgnObject> objects = {
        {{std::make_shared<math::ColorShapeDefinition>(1, math::types::Color(1, 0, 0, 1)), {}},
         {std::make_shared<math::BoxShapeDefinition>(3, 2, 1, 1, none, none), linkage},
         {std::make_shared<math::CylinderShapeDefinition>(4, 1, 5, none, Vector3D(0, 5, 0)), linkage}},
        {{std::make_shared<math::ColorShapeDefinition>(1, math::types::Color(0.1F, 0.2F, 0.3F, 1)), {}},
         {std::make_shared<math::TorusShapeDefinition>(5, std::numbers::pi / 2, 0.5, 2, none,
                                                       Vector3D(-5, 0, 0)),
          {}},
         {std::make_shared<math::SphereShapeDefinition>(5, 2, none, Vector3D(0, -5, 0)), {}},
         {std::make_shared<math::PlyShapeDefinition>(0, mesh), {}}},
    };
    DGNExtended writer("", "");
    writer.AddShapes(objects);
    const std::string path = (dir / "plant.dgn").string();
    writer.SaveDgn(path);

    int status = 0;
    const std::string all = testing::RunCommand("ogrinfo -ro -al '" + path + "'", status);
    ASSERT_EQ(status, 0) << all;
    // GDAL gives a solid or surface as one feature of its rule lines and arcs, lists the triangles of the
    // mesh, and leaves out cones (it has no geometry for them) and cell headers.
    const std::map<std::string, int> types = {{"19", 2}, {"18", 1}, {"6", 2}};
    EXPECT_EQ(CountsOf(all, "Type"), types) << all;
    const std::map<std::string, int> levels = {{"3", 1}, {"5", 2}, {"1", 2}};
    EXPECT_EQ(CountsOf(all, "Level"), levels) << all;
    // Red is in our palette (index 3); the other colour takes the palette's top position (index 254).
    const std::map<std::string, int> colors = {{"3", 1}, {"254", 4}};
    EXPECT_EQ(CountsOf(all, "ColorIndex"), colors) << all;
    EXPECT_THAT(all, HasSubstr("c:#ff0000")) << all;
    EXPECT_THAT(all, HasSubstr("c:#1a334c")) << all;
    // The box runs 2 along X; its section is 1 × 1.
    EXPECT_THAT(all, HasSubstr("MULTILINESTRING Z ((0.0 0.5 0.5,2.0 0.5 0.5),(0.0 -0.5 0.5,2.0 -0.5 0.5),"
                               "(0.0 -0.5 -0.5,2.0 -0.5 -0.5),(0.0 0.5 -0.5,2.0 0.5 -0.5))"))
        << all;
    EXPECT_THAT(all, HasSubstr("POLYGON Z ((10 0 0,12 0 0,10 3 0,10 0 0))")) << all;
    EXPECT_THAT(all, HasSubstr("POLYGON Z ((12 0 0,12 3 1,10 3 0,12 0 0))")) << all;
    std::filesystem::remove_all(dir);
}

}  // namespace
}  // namespace qzr::output::exporting
