/*
 * Exercises DGNExtended, which turns objects made of colour, box and mesh shapes into DGN cells.
 * The helpers build one shape each, the tests pass them to AddShapes, and the outcome is read
 * either from the writer's in-memory File() or from files in a temporary directory. Expected
 * numbers follow from cell sizes and palette positions, so a change in cell layout or in the
 * seed's palette shifts them. Elements are cast to ElementCell without a check, which holds as
 * long as the shapes used come out as cells.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include <unistd.h>

#include "math/shapes/BoxShapeDefinition.h"
#include "math/shapes/ColorShapeDefinition.h"
#include "math/shapes/PlyShapeDefinition.h"
#include "output/dgn/DGNReader.h"
#include "output/dgn/DGNWriter.h"
#include "output/dgn/DgnResources.h"
#include "output/export/DGNExtended.h"

namespace qzr::output::exporting {
namespace {

using dgn::ExtendedShapeDefinition;
using dgn::Linkage;
using math::Vector3D;
using math::types::Color32;
using ::testing::ElementsAre;

// The cast is needed because 0x8000 does not fit a signed 16-bit value and braces refuse
// narrowing. The four values are stored low byte first, so the packing test expects 00 80, 21 0, 5
// 0 and 0 0.
const Linkage kLinkage{static_cast<std::int16_t>(0x8000), 21, 5, 0};

// A colour entry draws nothing itself; it sets the colour of the shapes after it in the object, so
// it carries an empty linkage.
ExtendedShapeDefinition ColorShape(float r, float g, float b) {
    return {std::make_shared<math::ColorShapeDefinition>(1, math::types::Color(r, g, b, 1)), {}};
}

ExtendedShapeDefinition Box(int aspect = 1) {
    return {std::make_shared<math::BoxShapeDefinition>(aspect, 1, 1, 1, Vector3D(), Vector3D()), kLinkage};
}

// A mesh of `count` separate triangles.
ExtendedShapeDefinition Mesh(int count) {
    // Triangle i owns vertices 3i to 3i + 2 and shares none: Mesh(2) has six vertices and the
    // indices 0 to 5. Triangle and vertex counts therefore stay in a fixed ratio of one to three.
    std::vector<Vector3D> vertices;
    std::vector<std::int32_t> indices;
    for (int i = 0; i < count; ++i) {
        vertices.insert(vertices.end(), {{double(i), 0, 0}, {double(i) + 1, 0, 0}, {double(i), 1, 0}});
        indices.insert(indices.end(), {3 * i, 3 * i + 1, 3 * i + 2});
    }
    return {std::make_shared<math::PlyShapeDefinition>(
                0, std::make_shared<const math::PseudoMesh>(std::move(vertices), std::move(indices))),
            kLinkage};
}

class DGNExtendedTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The process id and test name keep tests that run at the same time from using each
        // other's files.
        _dir = std::filesystem::temp_directory_path() /
               ("qzr_dgnx_" + std::to_string(::getpid()) + "_" +
                ::testing::UnitTest::GetInstance()->current_test_info()->name());
        std::filesystem::create_directories(_dir);
    }
    // GoogleTest also calls this after a failed ASSERT, so the directory goes away then too.
    void TearDown() override { std::filesystem::remove_all(_dir); }
    std::string Path(const char* name) const { return (_dir / name).string(); }
    std::filesystem::path _dir;
};

// Element indices are one less than the table position: black at position 9 gives 8, and the new
// colours at 255 and 254 give 254 and 253. Unknown colours fill the table downwards in the order
// they are met.
TEST_F(DGNExtendedTest, UsedColoursFindOrTakePalettePositionsFromTheTop) {
    DGNExtended writer("", "");
    // Position 9 of our palette is black; the other colour is not in it.
    writer.AddShapes({{ColorShape(0, 0, 0), Box()},
                      {ColorShape(1.0F / 255, 2.0F / 255, 3.0F / 255), Box()},
                      {ColorShape(4.0F / 255, 5.0F / 255, 6.0F / 255), Box()}});
    EXPECT_EQ(writer.File().ColorTable[255], Color32(1, 2, 3, 0));
    EXPECT_EQ(writer.File().ColorTable[254], Color32(4, 5, 6, 0));
    std::vector<int> colors;
    for (const auto& element : writer.File().Elements) {
        const auto& cell = static_cast<const dgn::ElementCell&>(*element);
        colors.push_back(cell.Children().front()->DispHeader.ColorIndex);
    }
    EXPECT_THAT(colors, ElementsAre(8, 254, 253));
}

TEST_F(DGNExtendedTest, ShapesBeforeTheFirstColourHaveColourIndexOne) {
    DGNExtended writer("", "");
    writer.AddShapes({{Box()}});
    EXPECT_EQ(static_cast<const dgn::ElementCell&>(*writer.File().Elements.at(0))
                  .Children()
                  .front()
                  ->DispHeader.ColorIndex,
              1);
}

TEST_F(DGNExtendedTest, MoreThan255ColoursAreRefused) {
    std::vector<DgnObject> objects(1);
    for (int i = 0; i < 256; ++i) {
        // The red steps of 1/255 make 256 distinct colours, one more than the limit.
        objects[0].push_back(ColorShape(float(i) / 255, 0.5F, 0));
    }
    DGNExtended writer("", "");
    try {
        writer.AddShapes(objects);
        // Reached only when AddShapes did not throw; without it the test would pass silently.
        ADD_FAILURE();
    } catch (const base::ArgumentError& error) {
        EXPECT_STREQ(error.what(), "DGN file can use only 255 colors!");
    }
}

TEST_F(DGNExtendedTest, EquallyNearColoursGoToTheLowerPosition) {
    // Our seed with positions 3 and 7 both at distance 4 from (50, 60, 70).
    const auto seed = dgn::Resources::DefaultSeed();
    std::vector<std::uint8_t> bytes(seed.begin(), seed.end());
    // Position p has its three colour bytes at triples + 3p, so position 3 starts at 1574 + 9 =
    // 1583 and position 7 at 1574 + 21 = 1595.
    const std::size_t triples = 1536 + 38;
    bytes[triples + 3 * 3] = 52, bytes[triples + 3 * 3 + 1] = 60, bytes[triples + 3 * 3 + 2] = 70;
    bytes[triples + 3 * 7] = 50, bytes[triples + 3 * 7 + 1] = 62, bytes[triples + 3 * 7 + 2] = 70;
    // The temporary stream is closed at the end of this statement, so the seed is complete on disk
    // before the writer opens it.
    std::ofstream(Path("seed.dgn"), std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
    const DGNExtended writer(Path("seed.dgn"), "");
    // Both candidates differ by 2 in one channel, a squared distance of 4. Position 3 wins and is
    // returned as index 2; with the last argument true a merely near colour gives no index.
    EXPECT_EQ(writer.GetColorIndexByUColor(Color32(50, 60, 70, 255), false), 2);
    EXPECT_EQ(writer.GetColorIndexByUColor(Color32(50, 60, 70, 255), true), std::nullopt);
}

TEST_F(DGNExtendedTest, ObjectsArePackedIntoCellsWithinTheLimitAndCarryTheirLinkage) {
    // Meshes of 9 triangles: cells of 132 + 9 × 94 = 978 bytes; 66 of them fit into one cell.
    DgnObject object;
    for (int i = 0; i < 100; ++i) {
        object.push_back(Mesh(9));
    }
    DGNExtended writer("", "");
    writer.AddShapes({object});
    const auto& elements = writer.File().Elements;
    ASSERT_EQ(elements.size(), 2U);
    std::vector<std::size_t> sizes;
    for (const auto& element : elements) {
        const auto& cell = static_cast<const dgn::ElementCell&>(*element);
        sizes.push_back(cell.Children().size());
        // The limit applies to the bytes of the children, not to the cell's own length. Here 66 ×
        // 978 = 64,548 bytes fit, and the remaining 34 meshes open a second cell.
        EXPECT_LE(cell.FullLength() - cell.Length(), DGNExtended::MaxCellBytes);
        // Every cell of the object carries its linkage.
        EXPECT_EQ(cell.AttributeData, std::vector<std::uint8_t>({0x00, 0x80, 21, 0, 5, 0, 0, 0}));
    }
    EXPECT_THAT(sizes, ElementsAre(66, 34));
}

TEST_F(DGNExtendedTest, AnElementLongerThanACellIsWrittenByItself) {
    DGNExtended writer("", "");
    writer.AddShapes({{Mesh(700)}});
    const auto& elements = writer.File().Elements;
    ASSERT_EQ(elements.size(), 2U);
    // The mesh's own cells of 695 and 5 triangles; the first is too long to go into another cell.
    EXPECT_EQ(static_cast<const dgn::ElementCell&>(*elements[0]).Children().size(), 695U);
    // The short remainder is wrapped like any other shape, hence one child that is itself a cell
    // of 5 triangles.
    const auto& last = static_cast<const dgn::ElementCell&>(*elements[1]);
    ASSERT_EQ(last.Children().size(), 1U);
    EXPECT_EQ(static_cast<const dgn::ElementCell&>(*last.Children()[0]).Children().size(), 5U);
}

TEST_F(DGNExtendedTest, SaveDgnWritesTheFileAndOptionallyTheShapes) {
    DGNExtended writer("", "");
    writer.AddShapes({{ColorShape(1, 0, 0), Box(4)}});
    EXPECT_THAT(writer.SaveDgn(Path("plant.dgn")), ElementsAre(Path("plant.dgn")));
    EXPECT_FALSE(std::filesystem::exists(Path("plant.qzrobj")));
    DGNExtended dumping("", "");
    // Set before AddShapes so that the shapes are recorded as they are added; the dump takes the
    // design file's name with its own extension.
    dumping.SaveRawData = true;
    dumping.AddShapes({{ColorShape(1, 0, 0), Box(4)}});
    dumping.SaveDgn(Path("dump.dgn"));
    std::ifstream dump(Path("dump.qzrobj"));
    const std::string json((std::istreambuf_iterator<char>(dump)), std::istreambuf_iterator<char>());
    EXPECT_THAT(json, ::testing::StartsWith("{\"_objects\":[{\"_subObjects\":[{\"_data\":[\""));
    EXPECT_THAT(json, ::testing::HasSubstr("PlaceBox"));
}

TEST_F(DGNExtendedTest, WithAnOutputNameThePartsAreWrittenAsElementsArrive) {
    // About 330,000 triangles fill a part of 31,000,000 bytes.
    DGNExtended writer("", Path("big.dgn"));
    writer.AddShapes({{Mesh(200000)}, {Mesh(200000)}});
    // SaveDgn is not called here: the parts are already complete when AddShapes returns.
    ASSERT_THAT(writer.OutputFiles(), ElementsAre(Path("big.dgn"), Path("big_1.dgn")));
    for (const std::string& name : writer.OutputFiles()) {
        EXPECT_LE(std::filesystem::file_size(name), std::uintmax_t(DGNExtended::MaxFileSize) + 2);
    }
    // The model keeps nothing once written.
    EXPECT_TRUE(writer.File().Elements.empty());
    std::size_t triangles = 0;
    for (const std::string& name : writer.OutputFiles()) {
        std::ifstream file(name, std::ios::binary);
        for (auto& element : dgn::DGNReader::ReadDGN(file)) {
            // Each triangle is read back as one element of type 6, so the total over both parts
            // shows that none is lost or doubled where the file splits.
            triangles += element->Header.Type == 6 ? 1 : 0;
        }
    }
    EXPECT_EQ(triangles, 400000U);
}

}  // namespace
}  // namespace qzr::output::exporting
