/*
 * Checks how streamed part results become DGN objects and how those objects reach disk. Small
 * builders make a result holding either shapes or a mesh, and a fixture supplies the
 * part-to-element map and the attributes. Results go one by one through a ShapeCollector, which
 * gives each object its linkage; the mappings are taken once the results are in and are written
 * with the objects by WriteFiles. The last test skips the collector and reads the written drawing
 * back to look at its colours.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include <unistd.h>

#include "math/shapes/BoxShapeDefinition.h"
#include "math/shapes/ColorShapeDefinition.h"
#include "math/shapes/PlyShapeDefinition.h"
#include "model/streaming/MeshStorage.h"
#include "output/dgn/DGNReader.h"
#include "output/export/DgnExport.h"

namespace qzr::output::exporting {
namespace {

using model::elements::ElementIdentifier;
using model::elements::ElementSource;
using model::streaming::MeshIdentifier;
using model::streaming::MeshRequestResult;
using model::streaming::PartIdentifier;
using ::testing::ElementsAre;

// The last 0 is the mesh level, so two identifiers made here differ only by element or part.
MeshIdentifier Part(std::int32_t element, std::int32_t part) {
    return {PartIdentifier(ElementIdentifier(element, ElementSource::ThreeD), part), 0};
}

// The mesh pointer is null and the shape list is filled, the reverse of MeshResult, so tests can
// send either kind of result through the collector.
MeshRequestResult ShapeResult(const MeshIdentifier& id) {
    std::vector<model::streaming::ShapeWithTransform> shapes;
    shapes.push_back(
        {std::make_shared<math::BoxShapeDefinition>(1, 1, 1, 1, math::Vector3D(), math::Vector3D()), {}});
    return {id, nullptr, model::streaming::ShapeList::Make(std::move(shapes))};
}

MeshRequestResult MeshResult(const MeshIdentifier& id) {
    auto storage = std::make_shared<model::streaming::MeshStorage>();
    auto mesh = model::streaming::MeshStorage::Mesh::Create(*storage);
    // The third vertex lies 2 along y while the second lies 1 along x, so an exchange of axes
    // shows in the coordinates.
    const math::types::Vector3 vertices[] = {{0, 0, 0}, {1, 0, 0}, {0, 2, 0}};
    const std::int32_t indices[] = {0, 1, 2};
    mesh->SetVertices(vertices);
    mesh->SetIndices(indices);
    return {id, mesh};
}

// Maps three parts to two elements: 4/0 and 4/1 belong to element 4, and 2/0 to element 2. Both
// maps are returned by value, so a test keeps them in locals while its collector is in use.
class DgnExportTest : public ::testing::Test {
protected:
    std::unordered_map<MeshIdentifier, ElementIdentifier> Mapping() const {
        return {{Part(4, 0), ElementIdentifier(4, ElementSource::ThreeD)},
                {Part(4, 1), ElementIdentifier(4, ElementSource::ThreeD)},
                {Part(2, 0), ElementIdentifier(2, ElementSource::ThreeD)}};
    }
    std::unordered_map<ElementIdentifier, DgnAttributes> Attributes() const {
        return {{ElementIdentifier(4, ElementSource::ThreeD), {{"Name", "P-4"}}},
                {ElementIdentifier(2, ElementSource::ThreeD), {{"Name", "P-2"}}}};
    }
};

// Part 4/1 comes first, so element 4 gets number 1; element 2 follows with number 2; part 4/0 then
// reuses number 1. Neither the element id nor the part id decides the number.
TEST_F(DgnExportTest, EveryElementGetsOneLinkageNumberInArrivalOrder) {
    const auto mapping = Mapping();
    const auto attributes = Attributes();
    DGNExporter::ShapeCollector collector(mapping, &attributes, true, false);
    const DgnObject first = collector.Add(MeshResult(Part(4, 1)));
    const DgnObject second = collector.Add(ShapeResult(Part(2, 0)));
    const DgnObject third = collector.Add(ShapeResult(Part(4, 0)));
    // The third value is the element's number, counted from 1. The cast is needed because 0x8000
    // is 32768, one past the largest int16, and braces do not allow a narrowing conversion.
    const dgn::Linkage four{static_cast<std::int16_t>(0x8000), 21, 1, 0};
    const dgn::Linkage two{static_cast<std::int16_t>(0x8000), 21, 2, 0};
    ASSERT_EQ(first.size(), 1U);
    EXPECT_EQ(first[0].Shape->ShapeType(), math::ShapeType::Ply);
    EXPECT_EQ(first[0].Linkage, four);
    EXPECT_EQ(second[0].Linkage, two);
    EXPECT_EQ(third[0].Linkage, four);
    const auto mappings = collector.TakeMappings();
    ASSERT_EQ(mappings.size(), 2U);
    EXPECT_EQ(mappings[0].Linkage, four);
    // Three results give two mappings; the one for element 4 gathers the shapes of both its parts.
    EXPECT_EQ(mappings[0].Shapes.size(), 2U);
    EXPECT_THAT(mappings[0].Attributes, ElementsAre(std::pair<std::string, std::string>("Name", "P-4")));
    EXPECT_EQ(mappings[1].Linkage, two);
}

TEST_F(DgnExportTest, WithoutAttributesEveryLinkageIsZero) {
    const auto mapping = Mapping();
    DGNExporter::ShapeCollector collector(mapping, nullptr, false, false);
    EXPECT_EQ(collector.Add(MeshResult(Part(4, 1)))[0].Linkage, dgn::Linkage{});
    // Scene axes become engineering axes: Y and Z exchanged.
    const auto mesh = std::static_pointer_cast<const math::PlyShapeDefinition>(
        collector.Add(MeshResult(Part(2, 0)))[0].Shape);
    // The mesh's third vertex, (0, 2, 0) in the scene, must come out as (0, 0, 2).
    EXPECT_EQ(mesh->TriangleMesh->GetVertices(false)[2], math::Vector3D(0, 0, 2));
    EXPECT_TRUE(collector.TakeMappings().empty());
}

TEST_F(DgnExportTest, MoreElementsThanLinkageNumbersAreRefusedBeforeAnythingIsWritten) {
    std::unordered_map<MeshIdentifier, ElementIdentifier> mapping;
    // The bound is inclusive, so one element more than the limit is mapped. The last Add therefore
    // fails for want of a number and not because its part is unknown.
    for (std::int32_t i = 0; i <= DGNExporter::MaxLinkedElements; ++i) {
        mapping.emplace(Part(i, 0), ElementIdentifier(i, ElementSource::ThreeD));
    }
    DGNExporter::ShapeCollector collector(mapping, nullptr, true, false);
    // Uses up every number without a throw, which shows that the limit itself is still allowed.
    for (std::int32_t i = 0; i < DGNExporter::MaxLinkedElements; ++i) {
        collector.Add(ShapeResult(Part(i, 0)));
    }
    EXPECT_THROW(collector.Add(ShapeResult(Part(DGNExporter::MaxLinkedElements, 0))), base::ArgumentError);
}

TEST_F(DgnExportTest, AttributeFilesAreWrittenBesideTheDesignFile) {
    // The process id in the folder name keeps test processes that run at the same time apart.
    const auto dir =
        std::filesystem::temp_directory_path() / ("qzr_dgn_export_" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir);
    const auto mapping = Mapping();
    const auto attributes = Attributes();
    DGNExporter::ShapeCollector collector(mapping, &attributes, true, false);
    const std::vector<DgnObject> objects = {collector.Add(ShapeResult(Part(2, 0)))};
    const std::string path = (dir / "plant.dgn").string();
    const auto files = DGNExporter::WriteFiles(objects, collector.TakeMappings(), path, {});
    // The returned order is fixed: the drawing, then the .drv file, then the .dri file.
    EXPECT_THAT(files, ElementsAre(path, (dir / "plant.drv").string(), (dir / "plant.dri").string()));
    std::ifstream dri(dir / "plant.dri");
    const std::string text((std::istreambuf_iterator<char>(dri)), std::istreambuf_iterator<char>());
    // The .dri text names the other two files without their folder.
    EXPECT_EQ(text, "DesignReview_Control {\ndgn{ name {plant.dgn} label{plant.drv} }\n}\n");
    // With no mappings only the drawing is reported as written.
    EXPECT_THAT(DGNExporter::WriteFiles(objects, std::nullopt, path, {}), ElementsAre(path));
    std::filesystem::remove_all(dir);
}

TEST_F(DgnExportTest, TheShapeWriterWritesObjectsOfShapesWithTheirColours) {
    const auto dir =
        std::filesystem::temp_directory_path() / ("qzr_dgn_shapes_" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir);
    const std::string path = (dir / "sketch.dgn").string();
    // The colour shape stands before the box it colours. The second object is empty and must add
    // no element to the file.
    const std::vector<shell::IDgnShapeWriter::Object> objects = {
        {std::make_shared<math::ColorShapeDefinition>(1, math::types::Color(1, 0, 0, 1)),
         std::make_shared<math::BoxShapeDefinition>(1, 1, 1, 1, math::Vector3D(), math::Vector3D())},
        {}};
    EXPECT_EQ(DgnShapeWriter().WriteDgn(path, objects), std::vector<std::string>{path});
    std::ifstream file(path, std::ios::binary);
    std::vector<int> colours;
    for (auto& element : dgn::DGNReader::ReadDGN(file)) {
        // The box's faces; the solid header itself is read back as raw bytes.
        if (const auto* face = dynamic_cast<const dgn::ElementMultiPoint*>(element.get())) {
            colours.push_back(face->DispHeader.ColorIndex);
        }
    }
    // Red is colour index 3 of our palette.
    EXPECT_EQ(colours, (std::vector<int>{3, 3}));
    std::filesystem::remove_all(dir);
}

}  // namespace
}  // namespace qzr::output::exporting
