// The spray mode's controller with the user tree: the GUI state's spray mode opens a new spraying object,
// painting and finishing keep the triangles in the spraying's container, which reads back into the same
// painting (and is refused for another model conversion); the container's JSON and colour texts.

#include <gtest/gtest.h>

#include <algorithm>

#include "attributes/changeable/ChangeableAttributeRepository.h"
#include "attributes/changeable/ElementAttributeStore.h"
#include "attributes/custom/CustomAttributeStore.h"
#include "core/jobs/ExecutionController.h"
#include "core/json/OrderedJson.h"
#include "core/services/InstanceLocator.h"
#include "core/state/GuiStateHandler.h"
#include "engine/scene/Scene.h"
#include "engine/scene/SceneObject.h"
#include "shared/containers/SerializationContainer.h"
#include "testing/core/FrameDriver.h"
#include "tools/spraying/SprayingController.h"
#include "tools/spraying/SprayingObject.h"
#include "tools/spraying/SprayingTestSupport.h"
#include "trees/TreeManager.h"

namespace qzr::tools::spraying {
namespace {

using math::types::Color32;
using math::types::Vector3;
using testing::LaserscanModel;

class SprayingControllerTest : public ::testing::Test {
protected:
    void SetUp() override {
        trees::RegisterBaseObjectTypes();
        SprayingObject::RegisterObjectType();
        core::InstanceLocator::RegisterInstance<trees::TreeManager>(&tree, false);
        model = std::make_unique<LaserscanModel>(
            std::vector<LaserscanModel::Part>{LaserscanModel::RandomPart(11, 800, 6.0F, 0.5F),
                                              LaserscanModel::RandomPart(12, 800, 6.0F, 0.5F)});
        SprayingController::Dependencies dependencies;
        dependencies.Services = model->Services();
        dependencies.Services.SprayingStorage = &sprayings;
        dependencies.AttributeRepository = std::make_shared<attributes::ChangeableAttributeRepository>(
            std::make_shared<attributes::CustomAttributeStore>(attributes::AttributeSource::Default));
        dependencies.SaveContext = [this] {
            SprayingSaveContext context;
            context.ConversionDate = conversion;
            return context;
        };
        dependencies.ShowError = [this](const std::string& text) { errors.push_back(text); };
        controller = engine::SceneObject::Create("SprayingController")
                         ->AddComponent<SprayingController>(std::move(dependencies));
        core::InstanceLocator::RegisterInstance<SprayingController>(controller, false);
    }
    void TearDown() override {
        SprayingObject::UnregisterObjectType();
        core::InstanceLocator::ClearAll();
    }
    std::shared_ptr<SprayingObject> Edited() const {
        return tree.FindObject<SprayingObject>([](const SprayingObject& o) { return o.CurrentlyEdited(); });
    }
    void Paint(const Vector3& point, float radius) {
        core::Routine routine = controller->Spraying()->AddRange(point, radius);
        while (routine.Step()) {
        }
    }

    core::GuiStateHandler state;
    engine::Scene scene;
    core::ExecutionController executor;
    ::qzr::testing::FrameDriver frames{executor, 0.0};
    trees::TreeManager tree{"Plant"};
    model::elements::SprayingElementStorage sprayings;
    std::unique_ptr<LaserscanModel> model;
    core::DateTime conversion = core::DateTime(2026, 1, 12, 10, 15, 0, core::DateTimeKind::Utc);
    std::vector<std::string> errors;
    SprayingController* controller = nullptr;
};

TEST_F(SprayingControllerTest, TheSprayModeOpensANewSprayingAndFinishingKeepsItsTrianglesForTheNextOpening) {
    state.Set(core::ConfigKey::SprayMode, true);
    const auto object = Edited();
    ASSERT_NE(object, nullptr) << "a new spraying in the tree, being edited";
    EXPECT_EQ(object->Parent(), tree.DocumentRoot());
    ASSERT_TRUE(frames.RunUntil([&] { return controller->Active(); }, 100));
    SprayedElement* element = object->Element();
    EXPECT_EQ(controller->Spraying()->ActiveElement(), element);
    EXPECT_TRUE(controller->Can()->IsActive());
    Paint({3, 3, 3}, 1.0F);
    const std::size_t painted = element->TriangleCount();
    ASSERT_GT(painted, 0U);
    const auto before = element->GetIdentifiers();

    state.Set(core::ConfigKey::SprayMode, false);
    EXPECT_EQ(Edited(), nullptr);
    EXPECT_FALSE(controller->Active());
    ASSERT_TRUE(element->Descriptor().has_value());
    std::size_t saved = 0;
    for (const auto& bundle : element->Descriptor()->BundledData) {
        saved += bundle.Indices.size();
    }
    EXPECT_EQ(saved, painted);

    // Copied through its container: the copy paints the same triangles once it is opened.
    const trees::ObjectPtr copy = object->CreateCopy();
    auto* copied = dynamic_cast<SprayingObject*>(copy.get());
    ASSERT_NE(copied, nullptr);
    EXPECT_EQ(copied->Element()->Uid(), element->Uid());
    EXPECT_NE(copied->Element()->Id, element->Id);
    EXPECT_EQ(copied->Element()->Serialize(model->Elements.get()).BundledData.size(),
              element->Descriptor()->BundledData.size())
        << "a spraying never opened keeps its saved triangles";
    tree.EditObject(copy);
    ASSERT_TRUE(frames.RunUntil([&] { return controller->Active(); }, 100));
    EXPECT_EQ(copied->Element()->GetIdentifiers(), before);
    EXPECT_TRUE(state.Is(core::ConfigKey::SprayMode));
    EXPECT_TRUE(errors.empty());
}

TEST_F(SprayingControllerTest, AContainerOfAnotherConversionTypeOrVersionIsRefusedWithItsMessage) {
    state.Set(core::ConfigKey::SprayMode, true);
    const auto object = Edited();
    ASSERT_NE(object, nullptr);
    const auto container = controller->ToContainer(*object->Element());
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
                ADD_FAILURE() << "read";
            } catch (const base::ArgumentError& error) {
                EXPECT_STREQ(error.what(), c.message);
            }
        }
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
    EXPECT_EQ(keys, (std::vector<std::string>{"Name", "LaserscanClippingMode"}))
        << "the count is never saved";
    const auto json = core::OrderedJson::parse(*controller->ToContainer(*object->Element())->Content);
    EXPECT_EQ(json["Descriptors"][0]["Color"], "#00FFFFFF");
    EXPECT_EQ(json["Descriptors"][0]["Name"], object->Name());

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
    EXPECT_EQ(object->Element()->AttributeStore()->Attributes().at("Name")->Value(),
              std::optional<std::string>("Scan patch"));
}

TEST_F(SprayingControllerTest, SavedTrianglesTheModelLacksAreSkippedOnOpeningButKeptForTheNextSave) {
    state.Set(core::ConfigKey::SprayMode, true);
    const auto object = Edited();
    ASSERT_NE(object, nullptr);
    SprayedElement* element = object->Element();
    const core::Guid first = model->Elements->GetUid(0);
    SprayingDescriptor descriptor = element->Serialize(model->Elements.get());
    // Part 0 of the first element at two levels (level 1 the model does not have), an element the model
    // lacks, and indices that are no triangle of the mesh or no multiple of 3.
    descriptor.BundledData = {{first, 0, 0, {0, 3, 6}},
                              {first, 1, 0, {0}},
                              {core::Guid::NewGuid(), 0, 0, {0, 3}},
                              {first, 0, 0, {4, 3 * 800, -3}}};
    element->SetDescriptor(descriptor);
    for (int opening = 0; opening < 2; ++opening) {
        bool done = false;
        bool ok = false;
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
        bundles +=
            bundle.Uid == first && bundle.Lod == 0 && bundle.Indices == std::vector<std::int32_t>{0, 3, 6};
        for (const std::int32_t index : bundle.Indices) {
            kept.push_back(index);
        }
    }
    EXPECT_EQ(bundles, 1U);
    std::sort(kept.begin(), kept.end());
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
    second.BundledData.resize(1);
    persisted.Descriptors.push_back(second);
    container->Content = persisted.ToJson();

    const trees::ObjectPtr one = SprayingObject::FromFile(*controller->ToContainer(*object->Element()));
    EXPECT_NE(dynamic_cast<SprayingObject*>(one.get()), nullptr) << "one spraying: the spraying itself";
    const trees::ObjectPtr read = SprayingObject::FromFile(*container);
    ASSERT_EQ(read->Type(), trees::ObjectTypes::Folder);
    ASSERT_EQ(read->Children().size(), 2U);
    auto* a = dynamic_cast<SprayingObject*>(read->Children()[0].get());
    auto* b = dynamic_cast<SprayingObject*>(read->Children()[1].get());
    ASSERT_TRUE(a != nullptr && b != nullptr);
    EXPECT_EQ(b->Name(), "Second");
    EXPECT_EQ(b->Element()->DisplayName(), "Second");
    EXPECT_NE(a->Element()->Version(), b->Element()->Version());
    EXPECT_EQ(b->Element()->Descriptor()->BundledData, second.BundledData);
}

}  // namespace
}  // namespace qzr::tools::spraying
