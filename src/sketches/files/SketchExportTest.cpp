/*
 * Tests the collecting of sketch objects together with the exporter that sends them. Items are
 * built in a real scene, while a recording host keeps the bytes sent and a recording message box
 * keeps the texts shown, so no outside framework is needed. The first test follows items through
 * to the encoded message, the next two cover the host's answer and a host that isn't available,
 * and the last checks the DGN objects directly.
 */
#include "sketches/files/SketchExport.h"

#include <gtest/gtest.h>

#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "base/Errors.h"
#include "engine/scene/Scene.h"
#include "engine/scene/SceneObject.h"
#include "model/meshes/MeshCache.h"
#include "model/schema/MeshSerializer.h"
#include "platform/ExternalFrameworkHandler.h"
#include "platform/access/IMessageBoxService.h"
#include "sketches/items/SketchItemContainer.h"
#include "sketches/items/SketchItemKit.h"
#include "sketches/items/SketchItemsController.h"
#include "sketches/properties/SketchProperties.h"
#include "testing/base/RunCommand.h"
#include "testing/core/TempFolder.h"
#include "testing/model/ShapeExportRecording.h"

namespace qzr::sketches::files {
namespace {

namespace EF = model::SerializationModel::ExternalFramework;
using math::types::Color;

using RecordingHost = qzr::testing::RecordingShapeExportHost;
using RecordingBoxes = qzr::testing::RecordingMessageBoxes;

// Members are constructed in the order they are declared, and several use earlier ones: the cache
// takes the storage, the kit the cache and the controller, the exporter the host and the boxes.
// Reordering them would hand out members that don't exist yet.
class SketchExportTest : public ::testing::Test {
protected:
    engine::Scene scene;
    std::shared_ptr<model::streaming::MeshStorage> storage =
        std::make_shared<model::streaming::MeshStorage>();
    model::meshes::MeshCache cache{storage};
    engine::SceneObject* view = scene.CreateObject("View");
    items::SketchItemsController* controller = view->AddComponent<items::SketchItemsController>();
    items::SketchItemKit kit{items::SketchRenderServices{&cache, nullptr}, controller};
    RecordingBoxes boxes;
    std::shared_ptr<RecordingHost> host = std::make_shared<RecordingHost>();
    QzrcExporter exporter{host, &boxes};
};

TEST_F(SketchExportTest, TheHostGetsEveryItemButContainersAndProtocReadsTheMessage) {
    auto* cube = kit.CreateBox(view, items::SketchItemType::Cube, {1, 2, 3}, {{4, 0, 0}, {0, 0, 0}},
                               Color(1, 0, 0, 1));
    auto* group = kit.CreateContainer(view, "Group");
    auto* sphere = kit.CreateSphere(view, 2, {{0, 5, 0}, {0, 0, 0}}, Color(0, 0, 1, 1));
    // The sphere is both a child of the group and an entry of the list below, so it must come out
    // once, from its own entry.
    group->Add(*sphere);
    // The two identifiers must differ, since the lookup below tells the items apart by them.
    cube->ElementId = model::elements::ElementIdentifier(1, model::elements::ElementSource::Sketch);
    sphere->ElementId = model::elements::ElementIdentifier(2, model::elements::ElementSource::Sketch);
    // The cube's attributes go with it, the hidden one left out.
    auto* set = cube->sceneObject().AddComponent<properties::SketchDefaultProperties>();
    set->Attributes().CreateAttribute("Tag").SetValue(std::string("P-101"));
    // Placed between two visible attributes, so that leaving it out must bring "Tag" and "Service"
    // together in the message.
    set->Attributes().CreateAttribute("Internal").SetValue(std::string("x"));
    set->Attributes().Find("Internal")->SetHidden(true);
    set->Attributes().CreateAttribute("Service").SetValue(std::string("Cooling water"));
    const core::Guid cubeUid = core::Guid::Parse("aaaaaaaa-0000-4000-8000-000000000001");
    const core::Guid sphereUid = core::Guid::Parse("bbbbbbbb-0000-4000-8000-000000000002");
    const auto objects =
        CollectSketchObjects({cube, group, sphere}, [&](const model::elements::ElementIdentifier& id) {
            return id == cube->ElementId ? cubeUid : sphereUid;
        });
    ASSERT_EQ(objects.size(), 2U) << "the container is not exported";
    // The path goes in as a file URL and is expected in the message as the plain path
    // "/tmp/out/plant.qzrc"; the https address further down is expected unchanged.
    exporter.ExportQzrc("file:///tmp/out/plant.qzrc", QzrcExportType::Sketch, objects);
    EXPECT_EQ(host->type, "QzrcShapeDefintionExport");

    qzr::testing::TempFolder folder("qzr-qzrc-export-");
    const auto file = folder / "message.bin";
    // The stream is a temporary and closes at the end of this statement, so the bytes are on disk
    // before protoc reads them. Binary mode keeps them from being altered.
    std::ofstream(file, std::ios::binary)
        .write(reinterpret_cast<const char*>(host->bytes.data()),
               static_cast<std::streamsize>(host->bytes.size()));
    // Stops here when the tool is missing, as the checks that follow would otherwise fail on empty
    // output.
    ASSERT_FALSE(qzr::testing::CommandOutput("command -v protoc").empty()) << "protoc is not installed";
    // Raw decoding needs no schema and prints field numbers, which lets an independent reader
    // check the encoding.
    const auto decoded = qzr::testing::CommandOutput("protoc --decode_raw < '" + file.string() + "'");
    // The message is the subtype field of the host's schema around the four fields.
    EXPECT_EQ(decoded.substr(0, 5), "33 {\n") << decoded;
    // Repeated entries of field 1 must follow one another as GUID, colour line, shape line. The
    // text ends inside the shape line, so whatever follows the box's three sizes is left open.
    EXPECT_NE(decoded.find("  1: \"{aaaaaaaa-0000-4000-8000-000000000001}\"\n  1: \"1 SetDiffuseColor 1 0 0 "
                           "1\"\n  1: \"0 PlaceBox 1 2 3"),
              std::string::npos)
        << decoded;
    EXPECT_NE(decoded.find("  1: \"{bbbbbbbb-0000-4000-8000-000000000002}\"\n  1: \"1 SetDiffuseColor 0 0 1 "
                           "1\"\n  1: \"1 PlaceSphere 2"),
              std::string::npos)
        << decoded;
    // Field 2 has the GUID as a heading and then key and value parted by a tab, which protoc
    // prints as an escape. The text runs on into the sphere's GUID, which proves that nothing
    // stands between "Service" and the next object and that an item without a property set still
    // has its heading.
    EXPECT_NE(decoded.find("  2: \"{aaaaaaaa-0000-4000-8000-000000000001}\"\n  2: \"Tag\\tP-101\"\n"
                           "  2: \"Service\\tCooling water\"\n  2: \"{bbbbbbbb"),
              std::string::npos)
        << decoded;
    EXPECT_NE(decoded.find("  3: \"/tmp/out/plant.qzrc\"\n  4: \"Sketch\"\n}"), std::string::npos) << decoded;

    // A sketch without items still sends a message, with empty lists.
    exporter.ExportQzrc("https://host/x.qzrc", QzrcExportType::Sketch, {});
    // Read back through the message base, so the cast below also checks that the concrete type
    // survived.
    const auto empty = model::MeshSerializer::DeserializeAbstract<EF::MessageBase>(host->bytes);
    const auto* message = dynamic_cast<EF::QzrcExport::QzrcShapeDefintionExport*>(empty.get());
    ASSERT_NE(message, nullptr);
    EXPECT_TRUE(message->Shapes.empty());
    EXPECT_EQ(message->OutputFile, "https://host/x.qzrc");
}

TEST_F(SketchExportTest, TheHostsAnswerIsShownWhenItCountsErrorsOrIsUnexpected) {
    EF::QzrcExport::QzrcExportStatistics statistics;
    // Each row gives the error count, whether the host answers with statistics, and the boxes
    // expected. No errors shows nothing and 3 errors show one box; in the last row the count plays
    // no part, because a different message type is sent.
    const struct {
        std::int32_t errors;
        bool statisticsAnswer;
        std::vector<std::string> shown;
    } cases[] = {
        {0, true, {}},
        {3, true, {"Export result: Qzrc-Export encountered 3 errors."}},
        {0,
         false,
         {"Export result: result did not return expected type: "
          "qzr::model::SerializationModel::ExternalFramework::AvailabilityTest::TestResult"}},
    };
    for (const auto& c : cases) {
        // The boxes are shared by all rows, so texts from the row before must go first.
        boxes.shown.clear();
        statistics.Errors = c.errors;
        host->answer = c.statisticsAnswer
                           ? model::MeshSerializer::SerializeToBytes<EF::MessageBase>(statistics)
                           : model::MeshSerializer::SerializeToBytes<EF::MessageBase>(
                                 EF::AvailabilityTest::TestResult{});
        exporter.ExportQzrc("a.qzrc", QzrcExportType::Sketch, {});
        EXPECT_EQ(boxes.shown, c.shown) << c.errors;
    }
}

TEST_F(SketchExportTest, WithoutAHostFrameworkTheExportSaysSo) {
    platform::ExternalFrameworkHandler::Configure({});
    // The fixture's exporter talks to the recording host, so this test needs one of its own with
    // the real host.
    QzrcExporter real(std::make_shared<ExternalFrameworkShapeExportHost>(), &boxes);
    try {
        real.ExportQzrc("a.qzrc", QzrcExportType::Sketch, {});
        // Reached when nothing is thrown; an exception of another type isn't caught here and fails
        // the test as well.
        FAIL();
    } catch (const base::NotSupportedError& e) {
        EXPECT_STREQ(e.what(), "ExternalFramework is not available on this platform.");
    }
}

// Seven entries go in and four objects come out, for cyan, red, hidden and blue: the group, the
// null entry and the deactivated sphere give none.
TEST_F(SketchExportTest, DgnObjectsTakeAColourEntryWhereTheColourChangesAndTheShapesOfShownItems) {
    auto* cyan = kit.CreateBox(view, items::SketchItemType::Cube, {1, 1, 1}, {}, Color(0, 1, 1, 1));
    auto* red = kit.CreateBox(view, items::SketchItemType::Cube, {1, 2, 3}, {{4, 0, 0}, {0, 0, 0}},
                              Color(1, 0, 0, 1));
    auto* hidden = kit.CreateBox(view, items::SketchItemType::Cube, {1, 1, 1}, {}, Color(1, 0, 0, 1));
    auto* group = kit.CreateContainer(view, "Group");
    auto* blue = kit.CreateSphere(view, 2, {{0, 5, 0}, {0, 0, 0}}, Color(0, 0, 1, 1));
    auto* deactivated = kit.CreateSphere(view, 2, {}, Color(0, 1, 0, 1));
    group->Add(*blue);
    // Two ways of taking an item out of view, with different results: an inactive scene object
    // keeps its place in the list without shapes, whereas a deactivated item is dropped
    // altogether.
    hidden->sceneObject().SetActive(false);
    deactivated->SetState(false);
    const auto objects = CollectSketchDgnObjects({cyan, red, hidden, group, nullptr, blue, deactivated});
    // Reduces an object to the kinds of its shapes, so the checks can compare order and count
    // without geometry.
    const auto types = [](const shell::IDgnShapeWriter::Object& object) {
        std::vector<math::ShapeType> kinds;
        for (const auto& shape : object) {
            kinds.push_back(shape->ShapeType());
        }
        return kinds;
    };
    // Must stop the test on a wrong count, since the checks below index up to 3.
    ASSERT_EQ(objects.size(), 4U);
    // The first item has the colour the export starts with: no colour entry.
    EXPECT_FALSE(types(objects[0]).empty());
    EXPECT_NE(types(objects[0]).front(), math::ShapeType::Color);
    // Red differs from the cyan before it, so the colour entry comes first and at least one shape
    // follows.
    EXPECT_EQ(types(objects[1]).front(), math::ShapeType::Color);
    EXPECT_GT(types(objects[1]).size(), 1U);
    // A hidden item keeps its object, which holds at most the colour entry of the colour it reports.
    EXPECT_LE(objects[2].size(), 1U);
    for (const auto kind : types(objects[2])) {
        EXPECT_EQ(kind, math::ShapeType::Color);
    }
    // An exact match: the group and the null entry just before the sphere add nothing to its
    // object.
    EXPECT_EQ(types(objects[3]),
              (std::vector<math::ShapeType>{math::ShapeType::Color, math::ShapeType::Sphere}));
    EXPECT_FALSE(IsEligibleSketchItem(*hidden));
    // Collecting drops this item before it asks about eligibility, so the answer is checked here
    // on its own.
    EXPECT_FALSE(IsEligibleSketchItem(*deactivated));
    EXPECT_TRUE(IsEligibleSketchItem(*red));
}

}  // namespace
}  // namespace qzr::sketches::files
