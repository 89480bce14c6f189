// The spray mode's controller with the user tree: the GUI state's spray mode opens a new spraying object,
// painting and finishing keep the triangles in the spraying's container, which reads back into the same
// painting (and is refused for another model conversion); the container's JSON and colour texts.

#include <gtest/gtest.h>

#include <algorithm>
#include <optional>

#include "attributes/changeable/ChangeableAttributeRepository.h"
#include "attributes/changeable/ElementAttributeStore.h"
#include "attributes/custom/CustomAttributeStore.h"
#include "core/jobs/ExecutionController.h"
#include "core/json/OrderedJson.h"
#include "core/services/InstanceLocator.h"
#include "core/state/GuiStateHandler.h"
#include "engine/scene/Scene.h"
#include "engine/scene/SceneObject.h"
#include "model/files/QzrcExport.h"
#include "model/schema/MeshSerializer.h"
#include "platform/ExternalFrameworkHandler.h"
#include "shared/containers/SerializationContainer.h"
#include "testing/core/FrameDriver.h"
#include "testing/model/ShapeExportRecording.h"
#include "tools/spraying/SprayingController.h"
#include "tools/spraying/SprayingExport.h"
#include "tools/spraying/SprayingObject.h"
#include "tools/spraying/SprayingTestSupport.h"
#include "trees/ObjectTypeRegistry.h"
#include "trees/TreeManager.h"

namespace qzr::tools::spraying {
namespace {

using math::types::Color32;
using math::types::Vector3;
using testing::LaserscanModel;

// Runs the controller with a real user tree, GUI state and frame driver over a small laser-scan
// model. The lambdas in held read the controller pointer when they are called, so held can be
// built with the fixture, before SetUp makes the controller.
class SprayingControllerTest : public ::testing::Test {
protected:
    // The kinds the test's trees are made of; first, so that it outlives them.
    trees::ObjectTypeRegistry kinds;
    void SetUp() override {
        trees::RegisterBaseObjectTypes(kinds);
        SprayingObject::RegisterObjectType(kinds, *held);
        core::InstanceLocator::RegisterInstance<trees::TreeManager>(&tree, false);
        // Each part has 800 triangles, so a spray that covers the whole model gives 2 * 800 =
        // 1600.
        model = std::make_unique<LaserscanModel>(
            std::vector<LaserscanModel::Part>{LaserscanModel::RandomPart(11, 800, 6.0F, 0.5F),
                                              LaserscanModel::RandomPart(12, 800, 6.0F, 0.5F)});
        SprayingController::Dependencies dependencies;
        dependencies.Tree = [this] { return &tree; };
        // Replaces the whole services struct, so the storage and the loading callbacks have to be
        // set after it.
        dependencies.Services = model->Services();
        dependencies.Services.SprayingStorage = &sprayings;
        dependencies.AttributeRepository = std::make_shared<attributes::ChangeableAttributeRepository>(
            std::make_shared<attributes::CustomAttributeStore>(attributes::AttributeSource::Default));
        // Reads the date at the time of the call. A test can therefore change the model's
        // conversion between saving and reading without building a new controller.
        dependencies.SaveContext = [this] {
            SprayingSaveContext context;
            context.ConversionDate = conversion;
            return context;
        };
        dependencies.ShowError = [this](const std::string& text) { errors.push_back(text); };
        dependencies.Services.ShowLoading = [this](const std::string& text) {
            loading.push_back("show " + text);
        };
        // Recorded with std::to_string, so the tests build the expected text the same way instead
        // of writing out the decimals.
        dependencies.Services.LoadingProgress = [this](float f) { loading.push_back(std::to_string(f)); };
        dependencies.Services.HideLoading = [this] { loading.push_back("hide"); };
        controller = engine::SceneObject::Create("SprayingController")
                         ->AddComponent<SprayingController>(std::move(dependencies));
        core::InstanceLocator::RegisterInstance<SprayingController>(controller, false);
    }
    void TearDown() override {
        SprayingObject::UnregisterObjectType(kinds);
        // The locator holds plain pointers to the fixture's tree and controller; they are dropped
        // before the members go.
        core::InstanceLocator::ClearAll();
    }
    // Null when no spraying is being edited, which the tests also use to see that the mode has
    // been left.
    std::shared_ptr<SprayingObject> Edited() const {
        return tree.FindObject<SprayingObject>([](const SprayingObject& o) { return o.CurrentlyEdited(); });
    }
    // Steps the routine to its end by hand. AddRange pauses while meshes load, so a single step
    // might return before the triangles are added.
    void Paint(const Vector3& point, float radius) {
        core::Routine routine = controller->Spraying()->AddRange(point, radius);
        while (routine.Step()) {
        }
    }

    core::GuiStateHandler state;
    engine::Scene scene;
    core::ExecutionController executor;
    ::qzr::testing::FrameDriver frames{executor, 0.0};
    trees::TreeManager tree{"Plant", kinds};
    model::elements::SprayingElementStorage sprayings;
    std::unique_ptr<LaserscanModel> model;
    // Saving and reading both use this date; moving it makes the model look like one from another
    // conversion.
    core::DateTime conversion = core::DateTime(2026, 1, 12, 10, 15, 0, core::DateTimeKind::Utc);
    std::vector<std::string> errors;
    std::vector<std::string> loading;
    SprayingController* controller = nullptr;
    // The spraying objects work with this test's controller, GUI state and tree.
    const SprayingObject::ServicesPtr held =
        std::make_shared<const SprayingObject::Services>(SprayingObject::Services{
            [this] { return controller; }, [this] { return &state; }, [this] { return &tree; }});
};

TEST_F(SprayingControllerTest, TheSprayModeOpensANewSprayingAndFinishingKeepsItsTrianglesForTheNextOpening) {
    state.Set(core::ConfigKey::SprayMode, true);
    const auto object = Edited();
    ASSERT_NE(object, nullptr) << "a new spraying in the tree, being edited";
    EXPECT_EQ(object->Parent(), tree.DocumentRoot());
    // The tree object is there at once, but its element becomes active in the callback of the
    // rebuild routine. Frames are run until that has happened, 100 at most.
    ASSERT_TRUE(frames.RunUntil([&] { return controller->Active(); }, 100));
    SprayedElement* element = object->Element();
    EXPECT_EQ(controller->Spraying()->ActiveElement(), element);
    EXPECT_TRUE(controller->Can()->IsActive());
    Paint({3, 3, 3}, 1.0F);
    const std::size_t painted = element->TriangleCount();
    ASSERT_GT(painted, 0U);
    // Kept from the first painting, to be compared with the triangles of the copy once that has
    // been opened.
    const auto before = element->GetIdentifiers();

    state.Set(core::ConfigKey::SprayMode, false);
    EXPECT_EQ(Edited(), nullptr);
    EXPECT_FALSE(controller->Active());
    ASSERT_TRUE(element->Descriptor().has_value());
    std::size_t saved = 0;
    // Indices has one entry per triangle, so the sizes summed over the bundles must give the
    // painted count.
    for (const auto& bundle : element->Descriptor()->BundledData) {
        saved += bundle.Indices.size();
    }
    EXPECT_EQ(saved, painted);

    // Copied through its container: the copy paints the same triangles once it is opened.
    const trees::ObjectPtr copy = object->CreateCopy();
    auto* copied = dynamic_cast<SprayingObject*>(copy.get());
    ASSERT_NE(copied, nullptr);
    // The copy is the same spraying read back, hence the equal Uid, but it is registered in the
    // storage as an element of its own and gets another Id.
    EXPECT_EQ(copied->Element()->Uid(), element->Uid());
    EXPECT_NE(copied->Element()->Id, element->Id);
    // Asked before the copy is opened. With no spray mesh built, the bundles can come from nowhere
    // but its descriptor.
    EXPECT_EQ(copied->Element()->Serialize(model->Elements.get()).BundledData.size(),
              element->Descriptor()->BundledData.size())
        << "a spraying never opened keeps its saved triangles";
    tree.EditObject(copy);
    ASSERT_TRUE(frames.RunUntil([&] { return controller->Active(); }, 100));
    EXPECT_EQ(copied->Element()->GetIdentifiers(), before);
    // The mode was switched off above and not set again by the test; editing the object turned it
    // back on.
    EXPECT_TRUE(state.Is(core::ConfigKey::SprayMode));
    EXPECT_TRUE(errors.empty());
}

TEST_F(SprayingControllerTest, AContainerOfAnotherConversionTypeOrVersionIsRefusedWithItsMessage) {
    state.Set(core::ConfigKey::SprayMode, true);
    const auto object = Edited();
    ASSERT_NE(object, nullptr);
    const auto container = controller->ToContainer(*object->Element());
    // A null message means the container must be read. A higher minor version is accepted, while
    // another major version is refused. The last case leaves the container alone and moves the
    // model's date by one second, which is enough for a refusal.
    const struct {
        const char* name;
        std::function<void(shared::SerializationContainer&)> change;
        const char* message;
    } cases[] = {
        {"major 1, minor 7", [](shared::SerializationContainer& c) { c.Info->MinorVersion = 7; }, nullptr},
        {"major 2",
         [](shared::SerializationContainer& c) { c.Info->MajorVersion = 2, c.Info->MinorVersion = 3; },
         "Unsupported version: 2.3"},
        {"a markup",
         [](shared::SerializationContainer& c) { c.Info->FeatureType = shared::FeatureTypes::Markup; },
         "Invalid FeatureType: Markup"},
        {"another conversion",
         [this](shared::SerializationContainer&) { conversion = conversion.AddSeconds(1); },
         "Current ModelVersion is different from saved one"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        shared::SerializationContainer changed = *container;
        const core::DateTime kept = conversion;
        c.change(changed);
        if (c.message == nullptr) {
            EXPECT_NO_THROW(controller->ParseContainer(changed, nullptr));
        } else {
            try {
                controller->ParseContainer(changed, nullptr);
                // Reached when nothing was thrown. An exception of another type is not caught here
                // and fails the test as well.
                ADD_FAILURE() << "read";
            } catch (const base::ArgumentError& error) {
                EXPECT_STREQ(error.what(), c.message);
            }
        }
        // The last case changes the fixture's date instead of its container, so the date is put
        // back after each round.
        conversion = kept;
    }
}

TEST_F(SprayingControllerTest, AnUnpaintedSprayingSavesNameAndClippingModeAndItsColourAsHexText) {
    state.Set(core::ConfigKey::SprayMode, true);
    const auto object = Edited();
    ASSERT_NE(object, nullptr);
    const SprayingDescriptor descriptor = object->Element()->Serialize(model->Elements.get());
    EXPECT_TRUE(descriptor.BundledData.empty());
    std::vector<std::string> keys;
    for (const auto& [key, value] : descriptor.Attributes) {
        keys.push_back(key);
    }
    // The comparison is exact and ordered, so another saved attribute or a different order fails
    // here.
    EXPECT_EQ(keys, (std::vector<std::string>{"Name", "LaserscanClippingMode"}))
        << "the count is never saved";
    const auto json = core::OrderedJson::parse(*controller->ToContainer(*object->Element())->Content);
    // The default colour {0, 255, 255, 255} written as two hex digits per channel, alpha last: 00,
    // FF, FF, FF.
    EXPECT_EQ(json["Descriptors"][0]["Color"], "#00FFFFFF");
    EXPECT_EQ(json["Descriptors"][0]["Name"], object->Name());

    // The leading # is optional, small letters are read too, and a text without alpha is opaque.
    // 80 in hex is 128, the alpha of the third case. Five digits or letters outside the hex range
    // give opaque black instead of an error.
    const struct {
        const char* text;
        Color32 colour;
    } colours[] = {{"#00FFFFFF", {0, 255, 255, 255}}, {"00ffff", {0, 255, 255, 255}},
                   {"#FF000080", {255, 0, 0, 128}},   {"0ffff", {0, 0, 0, 255}},
                   {"#GG0000", {0, 0, 0, 255}},       {"", {0, 0, 0, 255}}};
    for (const auto& c : colours) {
        EXPECT_EQ(SprayingPersistenceManager::ColorFromText(c.text), c.colour) << c.text;
    }
    EXPECT_EQ(SprayingPersistenceManager::ColorToText({255, 0, 0, 128}), "#FF000080");

    // Renaming through the tree renames the element; blanks rename nothing.
    object->Rename("Scan patch");
    object->Rename("   ");
    EXPECT_EQ(object->Element()->DisplayName(), "Scan patch");
    // The attribute is checked beside the display name because it is the attribute that gets saved
    // with the spraying.
    EXPECT_EQ(object->Element()->AttributeStore()->Attributes().at("Name")->Value(),
              std::optional<std::string>("Scan patch"));
}

TEST_F(SprayingControllerTest, SavedTrianglesTheModelLacksAreSkippedOnOpeningButKeptForTheNextSave) {
    state.Set(core::ConfigKey::SprayMode, true);
    const auto object = Edited();
    ASSERT_NE(object, nullptr);
    SprayedElement* element = object->Element();
    const core::Guid first = model->Elements->GetUid(0);
    // Starts from the descriptor of the unpainted element, so that the bundles below are the only
    // thing made up.
    SprayingDescriptor descriptor = element->Serialize(model->Elements.get());
    // Part 0 of the first element at two levels (level 1 the model does not have), an element the model
    // lacks, and indices that are no triangle of the mesh or no multiple of 3.
    descriptor.BundledData = {{first, 0, 0, {0, 3, 6}},
                              {first, 1, 0, {0}},
                              {core::Guid::NewGuid(), 0, 0, {0, 3}},
                              {first, 0, 0, {4, 3 * 800, -3}}};
    element->SetDescriptor(descriptor);
    // The second round rebuilds an element that already has its meshes. They must be replaced:
    // adding to them would give 6 triangles in 2 wrappers.
    for (int opening = 0; opening < 2; ++opening) {
        bool done = false;
        bool ok = false;
        // Called directly, without a parent object or a material, since the test looks at the
        // triangles and not at the picture. The element is not made active either.
        core::Routine rebuild =
            element->Deserialize(nullptr, nullptr, controller->Services(), [&](bool success) {
                done = true;
                ok = success;
            });
        while (rebuild.Step()) {
        }
        ASSERT_TRUE(done && ok);
        EXPECT_EQ(element->TriangleCount(), 3U) << "opened twice, one set of spray meshes";
        EXPECT_EQ(element->MeshWrappers().size(), 1U);
    }
    std::vector<BundledSprayingData> saved = element->Serialize(model->Elements.get()).BundledData;
    std::vector<std::int32_t> kept;
    std::size_t bundles = 0;
    for (const auto& bundle : saved) {
        // Adds 1 for a bundle that equals the first saved one exactly. The sum must be 1, so two
        // openings have neither lost that bundle, split it nor written it twice.
        bundles +=
            bundle.Uid == first && bundle.Lod == 0 && bundle.Indices == std::vector<std::int32_t>{0, 3, 6};
        for (const std::int32_t index : bundle.Indices) {
            kept.push_back(index);
        }
    }
    EXPECT_EQ(bundles, 1U);
    // Sorted because the order of the bundles is not part of what is checked.
    std::sort(kept.begin(), kept.end());
    // The nine indices are 0, 3, 6 from the first bundle, 0 from the second, 0, 3 from the third
    // and 4, 2400, -3 from the last. Those that could not be painted are still in the save, so
    // opening a spraying on a model that lacks some parts loses nothing.
    EXPECT_EQ(kept, (std::vector<std::int32_t>{-3, 0, 0, 0, 3, 3, 4, 6, 3 * 800}))
        << "every saved triangle is written again";
}

TEST_F(SprayingControllerTest, AFileOfSeveralSprayingsGivesAFolderWithEachOfThem) {
    state.Set(core::ConfigKey::SprayMode, true);
    const auto object = Edited();
    ASSERT_NE(object, nullptr);
    Paint({3, 3, 3}, 1.0F);
    state.Set(core::ConfigKey::SprayMode, false);
    auto container = controller->ToContainer(*object->Element());
    PersistedSpraying persisted = controller->ReadContainer(*container);
    ASSERT_EQ(persisted.Descriptors.size(), 1U);
    SprayingDescriptor second = persisted.Descriptors.front();
    second.Name = "Second";
    // Leaves exactly one bundle, the data expected again in the second child at the end.
    second.BundledData.resize(1);
    persisted.Descriptors.push_back(second);
    // Only the content is replaced. The container's info stays as saved and so still passes the
    // checks of type, version and conversion.
    container->Content = persisted.ToJson();

    const trees::ObjectPtr one = SprayingObject::FromFile(*controller->ToContainer(*object->Element()), held);
    EXPECT_NE(dynamic_cast<SprayingObject*>(one.get()), nullptr) << "one spraying: the spraying itself";
    const trees::ObjectPtr read = SprayingObject::FromFile(*container, held);
    ASSERT_EQ(read->Type(), trees::ObjectTypes::Folder);
    ASSERT_EQ(read->Children().size(), 2U);
    auto* a = dynamic_cast<SprayingObject*>(read->Children()[0].get());
    auto* b = dynamic_cast<SprayingObject*>(read->Children()[1].get());
    ASSERT_TRUE(a != nullptr && b != nullptr);
    EXPECT_EQ(b->Name(), "Second");
    EXPECT_EQ(b->Element()->DisplayName(), "Second");
    // The second descriptor is a copy of the first and carries the same version. The elements can
    // differ only because each one read from a file of several gets a new version.
    EXPECT_NE(a->Element()->Version(), b->Element()->Version());
    EXPECT_EQ(b->Element()->Descriptor()->BundledData, second.BundledData);
}

namespace EF = model::SerializationModel::ExternalFramework;

// Only makes the routine; the caller steps it and so sees what it throws. The target is given as a
// file URI, while the message is expected to hold the plain path.
core::Routine Export(SprayingController* controller, std::shared_ptr<model::files::IShapeExportHost> host,
                     platform::IMessageBoxService& boxes, SprayingExportType type) {
    return ExportSprayings(controller, std::make_shared<model::files::QzrcExporter>(std::move(host), &boxes),
                           "file:///tmp/out/sprayings.qzrc", type);
}

TEST_F(SprayingControllerTest, ExportingSendsOneObjectPerPaintedModelElementWithEveryAttributeOfItsSpraying) {
    state.Set(core::ConfigKey::SprayMode, true);
    ASSERT_TRUE(frames.RunUntil([&] { return controller->Active(); }, 100));
    SprayedElement* element = Edited()->Element();
    // The radius is large enough to take in both parts whole, which makes the counts below exact.
    Paint({3, 3, 3}, 20.0F);
    ASSERT_EQ(element->TriangleCount(), 1600U) << "both laser-scan parts, whole";
    // A hidden attribute must be exported like the others, so one is added to look for among the
    // properties.
    auto& hidden = element->AttributeStore()->CreateAttribute("Inspector");
    hidden.SetValue("kept");
    hidden.SetHidden(true);
    // Has to stay alive during the export: it is registered in the storage, where exporting all
    // sprayings comes across it.
    const auto unpainted = controller->CreateElement("Unpainted");
    ::qzr::testing::RecordingMessageBoxes boxes;
    const auto host = std::make_shared<::qzr::testing::RecordingShapeExportHost>();
    // With a single painted spraying, which is also the open one, both kinds of export must send
    // the same message.
    for (const SprayingExportType type : {SprayingExportType::Single, SprayingExportType::All}) {
        SCOPED_TRACE(static_cast<int>(type));
        // Opening the spraying and the previous round may have left entries, and the comparison
        // below is exact.
        loading.clear();
        core::Routine routine = Export(controller, host, boxes, type);
        while (routine.Step()) {
        }
        EXPECT_EQ(loading, (std::vector<std::string>{"show Exporting...", std::to_string(1.0F), "hide"}))
            << "the unpainted spraying is left out";
        ASSERT_EQ(host->type, "QzrcShapeDefintionExport");
        const auto decoded = model::MeshSerializer::DeserializeAbstract<EF::MessageBase>(host->bytes);
        const auto* message = dynamic_cast<const EF::QzrcExport::QzrcShapeDefintionExport*>(decoded.get());
        ASSERT_NE(message, nullptr);
        EXPECT_EQ(message->AspectName, "Spraying");
        EXPECT_EQ(message->OutputFile, "/tmp/out/sprayings.qzrc");
        // Shapes: per object its header, "1 PlacePly" and the PLY text of its triangles.
        std::vector<std::string> headers;
        std::vector<std::string> vertexCounts;
        for (std::size_t i = 0; i < message->Shapes.size(); ++i) {
            const std::string& line = message->Shapes[i];
            if (line.starts_with("{")) {
                headers.push_back(line);
                // Guards the access to the following line; a header at the very end would
                // otherwise read past the list.
                ASSERT_LT(i + 1, message->Shapes.size());
                EXPECT_EQ(message->Shapes[i + 1], "1 PlacePly");
            } else if (line.starts_with("element vertex ")) {
                vertexCounts.push_back(line);
            }
        }
        ASSERT_EQ(headers.size(), 2U) << "one object per painted model element";
        // The properties below repeat these headers to say which object they belong to, so two
        // objects must not share one.
        EXPECT_NE(headers[0], headers[1]);
        // Each part has 800 triangles and no vertex is shared between them: 800 * 3 = 2400.
        EXPECT_EQ(vertexCounts, (std::vector<std::string>{"element vertex 2400", "element vertex 2400"}))
            << "three vertices of its own per triangle";
        // Properties: the same headers, the laser scan's and the spraying's GUIDs, then every attribute.
        const std::string elementUid = "ElementUid\t" + element->Uid().ToString("D");
        std::vector<std::string> expected;
        for (std::size_t part = 0; part < 2; ++part) {
            // TriangleCount is that of the whole spraying, 1600, in both objects, not the 800
            // triangles of the object's own part.
            expected.insert(expected.end(),
                            {headers[part], "LaserscanUid\t" + model->Elements->GetUid(part).ToString("D"),
                             elementUid, "TriangleCount\t1600", "Name\t" + element->DisplayName()});
            const auto& mode = *element->AttributeStore()->Attributes().find("LaserscanClippingMode")->second;
            // The mode is taken from the element instead of being written out, so the test does
            // not depend on its default. An attribute without a value would leave nothing after
            // the tab.
            expected.push_back("LaserscanClippingMode\t" + mode.Value().value_or(""));
            expected.push_back("Inspector\tkept");
        }
        EXPECT_EQ(message->Properties, expected);
    }
    EXPECT_TRUE(boxes.shown.empty());
}

TEST_F(SprayingControllerTest, ExportingAllRebuildsASprayingNeverOpenedAndLeavesItClosed) {
    state.Set(core::ConfigKey::SprayMode, true);
    ASSERT_TRUE(frames.RunUntil([&] { return controller->Active(); }, 100));
    SprayedElement* element = Edited()->Element();
    Paint({3, 3, 3}, 20.0F);
    ASSERT_EQ(element->TriangleCount(), 1600U);
    // Saved and read back as from a project: the descriptor holds the triangles, no spray mesh is built.
    const SprayingDescriptor saved = element->Serialize(model->Elements.get());
    // The descriptor had to be taken before this, while the spray meshes still held the triangles.
    // Setting it afterwards gives the state of a spraying that was read but not opened.
    element->DropRebuiltMeshes();
    element->SetDescriptor(saved);
    controller->ChangeActiveSpraying(nullptr);
    // Without this the export could use meshes left from painting, and the test would show nothing
    // about the rebuild.
    ASSERT_TRUE(element->IsEmpty());
    ::qzr::testing::RecordingMessageBoxes boxes;
    const auto host = std::make_shared<::qzr::testing::RecordingShapeExportHost>();
    loading.clear();
    core::Routine routine = Export(controller, host, boxes, SprayingExportType::All);
    while (routine.Step()) {
    }
    EXPECT_TRUE(boxes.shown.empty());
    EXPECT_EQ(loading, (std::vector<std::string>{"show Exporting...", std::to_string(1.0F), "hide"}))
        << "no loading screen of its own over the export's";
    ASSERT_EQ(host->type, "QzrcShapeDefintionExport");
    const auto decoded = model::MeshSerializer::DeserializeAbstract<EF::MessageBase>(host->bytes);
    const auto* message = dynamic_cast<const EF::QzrcExport::QzrcShapeDefintionExport*>(decoded.get());
    ASSERT_NE(message, nullptr);
    std::vector<std::string> vertexCounts;
    for (const std::string& line : message->Shapes) {
        if (line.starts_with("element vertex ")) {
            vertexCounts.push_back(line);
        }
    }
    // The same 800 * 3 vertices per part as for an open spraying, so the rebuild for the export
    // was complete.
    EXPECT_EQ(vertexCounts, (std::vector<std::string>{"element vertex 2400", "element vertex 2400"}));
    EXPECT_TRUE(element->IsEmpty()) << "it stays closed";
    std::size_t kept = 0;
    // The element is empty again, so these indices come from its descriptor; the export must not
    // have cleared or replaced it.
    for (const auto& bundle : element->Serialize(model->Elements.get()).BundledData) {
        kept += bundle.Indices.size();
    }
    EXPECT_EQ(kept, 1600U) << "a later save still writes every triangle";
}

TEST_F(SprayingControllerTest, AnExportWithNothingToSendOrAFailingHostEndsWithTheLoadingScreenHidden) {
    ::qzr::testing::RecordingMessageBoxes boxes;
    const auto recorder = std::make_shared<::qzr::testing::RecordingShapeExportHost>();
    // Configured with nothing, so the host of the last case finds no framework and throws.
    platform::ExternalFrameworkHandler::Configure({});
    // The first two cases end normally and tell the user in a message box; the last one throws out
    // of the routine and shows no box. It also has to stay last, because its painting is not
    // undone and would give the other cases something to export.
    const struct {
        const char* name;
        bool painted;
        SprayingExportType type;
        std::shared_ptr<model::files::IShapeExportHost> host;
        std::vector<std::string> shown;
        const char* error;
    } cases[] = {
        {"nothing painted, all",
         false,
         SprayingExportType::All,
         recorder,
         {"Error: no valid entries"},
         nullptr},
        {"no open spraying",
         false,
         SprayingExportType::Single,
         recorder,
         {"Error: no valid entries"},
         nullptr},
        {"no host framework",
         true,
         SprayingExportType::All,
         std::make_shared<model::files::ExternalFrameworkShapeExportHost>(),
         {},
         "ExternalFramework is not available on this platform."},
    };
    // Kept registered for the whole test, so that exporting all finds an element and must leave it
    // out for having no triangles.
    const auto unpainted = controller->CreateElement("Unpainted");
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        if (c.painted) {
            state.Set(core::ConfigKey::SprayMode, true);
            ASSERT_TRUE(frames.RunUntil([&] { return controller->Active(); }, 100));
            Paint({3, 3, 3}, 2.0F);
        }
        boxes.shown.clear();
        loading.clear();
        core::Routine routine = Export(controller, c.host, boxes, c.type);
        try {
            while (routine.Step()) {
            }
            // Reached only when the routine ended without throwing, which is right only if no
            // error was expected.
            EXPECT_EQ(c.error, nullptr);
        } catch (const base::Error& error) {
            // With a null expected text this comparison fails, so an unexpected error does not
            // slip through.
            EXPECT_STREQ(error.what(), c.error);
        }
        EXPECT_EQ(boxes.shown, c.shown);
        ASSERT_FALSE(loading.empty());
        EXPECT_EQ(loading.front(), "show Exporting...");
        // Holds after an exception too: the loading screen must be hidden however the export ends.
        EXPECT_EQ(loading.back(), "hide");
    }
    // The recording host served the two cases without triangles, and nothing may have been sent to
    // it.
    EXPECT_TRUE(recorder->messages.empty());
}

TEST_F(SprayingControllerTest, SavingASprayingAsksForAnExchangeFileAndOnlyAQzrcPathExportsEverySpraying) {
    state.Set(core::ConfigKey::SprayMode, true);
    ASSERT_TRUE(frames.RunUntil([&] { return controller->Active(); }, 100));
    const auto object = Edited();
    Paint({3, 3, 3}, 2.0F);
    // The spraying is finished first, so the save below works on one that is no longer open.
    state.Set(core::ConfigKey::SprayMode, false);
    ASSERT_TRUE(object->Element()->TriangleCount() > 0);
    EXPECT_NE(
        std::find(object->QuickActions().begin(), object->QuickActions().end(), trees::ActionTypes::Save),
        object->QuickActions().end());

    ::qzr::testing::RecordingMessageBoxes boxes;
    const auto recorder = std::make_shared<::qzr::testing::RecordingShapeExportHost>();
    std::vector<std::string> filters;
    std::optional<std::string> answer;
    // Stands in for the window's file chooser. The callback for a remote client is ignored, so the
    // test covers the local path.
    controller->MutableDependencies().ChooseSavePath = [&](const std::string& extensions,
                                                           std::function<void(const std::string&)> chosen,
                                                           const std::function<void(SprayingClientTarget)>&) {
        // Recorded before the answer is looked at, so a cancelled save also shows that the user
        // was asked.
        filters.push_back(extensions);
        if (answer) {
            chosen(*answer);
        }
    };
    platform::ExternalFrameworkHandler::Configure({});
    // Paths that write nothing come first: an export they started would show up in the later cases.
    const struct {
        std::optional<std::string> path;  // none: the user cancels
        bool realHost;
        const char* shown;  // the end of the message box the export shows, or none
    } cases[] = {
        {std::nullopt, false, nullptr},
        {"/tmp/out/plant.dgn", false, nullptr},
        {"/tmp/out/plant", false, nullptr},
        {"/tmp/out/plant.QzRc", false, nullptr},
        {"/tmp/out/plant.qzrc", true, "\nExternalFramework is not available on this platform."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.path.value_or("cancelled"));
        filters.clear();
        answer = c.path;
        // The exporter is exchanged for each case, while the list of shown message boxes stays the
        // same throughout.
        controller->MutableDependencies().Exporter = std::make_shared<model::files::QzrcExporter>(
            c.realHost ? std::shared_ptr<model::files::IShapeExportHost>(
                             std::make_shared<model::files::ExternalFrameworkShapeExportHost>())
                       : recorder,
            &boxes);
        tree.SaveObject(object);
        EXPECT_EQ(filters, std::vector<std::string>{"qzrc"});
        // True for the last two cases only. The first three have the recording host and do not end
        // in .QzRc, so there is no export to wait for.
        if (c.path && c.path->ends_with(c.realHost ? ".qzrc" : ".QzRc")) {
            // An earlier export has left a "hide" at the end, which would end the wait below at
            // once.
            loading.clear();
            ASSERT_TRUE(frames.RunUntil([&] { return !loading.empty() && loading.back() == "hide"; }, 100));
        }
        // The boxes are not cleared between cases. That works because the one case that shows a
        // box comes last, so the count is 0 until then and 1 after it.
        if (c.shown == nullptr) {
            EXPECT_TRUE(boxes.shown.empty());
        } else {
            ASSERT_EQ(boxes.shown.size(), 1U);
            // Only the end is compared, as the box puts text of its own before the error.
            EXPECT_TRUE(boxes.shown[0].ends_with(c.shown)) << boxes.shown[0];
        }
    }
    ASSERT_EQ(recorder->messages.size(), 1U) << "only the .QzRc path went to the host";
    const auto decoded = model::MeshSerializer::DeserializeAbstract<EF::MessageBase>(recorder->bytes);
    const auto* message = dynamic_cast<const EF::QzrcExport::QzrcShapeDefintionExport*>(decoded.get());
    ASSERT_NE(message, nullptr);
    // The path reaches the host as the user chose it, with the case of its extension unchanged.
    EXPECT_EQ(message->OutputFile, "/tmp/out/plant.QzRc");
    EXPECT_EQ(message->AspectName, "Spraying");
}

}  // namespace
}  // namespace qzr::tools::spraying
