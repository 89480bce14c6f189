#include "model/render/MeshController.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "base/Errors.h"
#include "core/jobs/ExecutionController.h"
#include "core/services/InstanceLocator.h"
#include "core/state/GuiStateHandler.h"
#include "engine/Application.h"
#include "engine/device/NullGraphicsDevice.h"
#include "engine/input/ScriptedInputProvider.h"
#include "engine/scene/Scene.h"
#include "engine/scene/SceneObject.h"
#include "model/files/OctreeRepository.h"
#include "model/meshes/LoadOrderController.h"
#include "model/render/DemoPlantTestSupport.h"
#include "model/render/ElementColorSources.h"
#include "model/render/IViewCamera.h"
#include "model/render/MeshCombiner.h"
#include "model/render/MeshWrapper.h"
#include "model/streaming/MeshGroup.h"
#include "model/streaming/MeshStorage.h"
#include "model/streaming/ModelStats.h"
#include "shared/io/ChunkedStream.h"

namespace qzr::model::render {
namespace {

using streaming::MeshIdentifier;
using streaming::MeshRequestResult;

// The demo plant's element tables, without anything loaded.
class MeshControllerTest : public ::testing::Test {
protected:
    void SetUp() override {
        MeshController::Dependencies dependencies;
        dependencies.ElementStorage = elements;
        dependencies.ColorServices = [this] { return sources; };
        controller =
            engine::SceneObject::Create("Mesh Controller")->AddComponent<MeshController>(dependencies);
        part = octree->Octree()->Items().front();
    }

    // Replaces the fixture's controller by one with a real load order, kept in `order`, that streams for
    // `camera`.
    MeshController* WithLoadOrder(IViewCamera* camera = nullptr) {
        engine::DestroyImmediate(&controller->sceneObject());
        MeshController::Dependencies dependencies;
        dependencies.OctreeRepository =
            std::shared_ptr<const OctreeRepository>(std::shared_ptr<void>(), octree);
        dependencies.ElementStorage = elements;
        dependencies.Camera = camera;
        dependencies.VrModeEnabled = [this] { return vr; };
        dependencies.CreateLoadOrderController = [this](auto repository, auto storage) {
            order = std::make_shared<meshes::LoadOrderController>(*repository, storage);
            return order;
        };
        return engine::SceneObject::Create("Mesh Controller")->AddComponent<MeshController>(dependencies);
    }

    // A controller beside the fixture's that hands its levels to a combiner, kept in `combiner`, on a
    // device that draws nothing.
    MeshController* WithCombiner() {
        engine::GraphicsDevice::setCurrent(std::make_shared<engine::NullGraphicsDevice>());
        combiner = engine::SceneObject::Create("Combiner")->AddComponent<MeshCombiner>(nullptr);
        MeshController::Dependencies dependencies;
        dependencies.ElementStorage = elements;
        dependencies.MeshCombiner = combiner;
        return engine::SceneObject::Create("Drawn")->AddComponent<MeshController>(dependencies);
    }
    void DropCombiner(MeshController* drawn) {
        engine::DestroyImmediate(drawn);
        engine::DestroyImmediate(&combiner->sceneObject());
        engine::GraphicsDevice::setCurrent(nullptr);
    }

    MeshRequestResult Level(std::int32_t lod) {
        auto mesh = streaming::MeshStorage::Mesh::Create(*storage);
        mesh->SetVertices(std::vector<math::types::Vector3>{{0, 0, 0}, {1, 0, 0}, {0, 1, 0}});
        mesh->SetIndices(std::vector<std::int32_t>{0, 1, 2});
        return {MeshIdentifier(part, lod), std::make_shared<streaming::MeshGroup>(std::vector{mesh}),
                nullptr};
    }

    test::DemoPlantTables tables;
    OctreeRepository* octree = &tables.Octree;
    std::shared_ptr<elements::ElementStorage> elements = tables.Elements;
    std::shared_ptr<streaming::MeshStorage> storage = std::make_shared<streaming::MeshStorage>();
    // The VR switch the controllers made by WithLoadOrder ask.
    bool vr = false;
    engine::Scene scene;
    MeshController* controller = nullptr;
    // The colour services the fixture's controller finds (none at first).
    MeshController::ColorSources sources;
    std::shared_ptr<meshes::LoadOrderController> order;
    MeshCombiner* combiner = nullptr;
    streaming::PartIdentifier part;
};

TEST_F(MeshControllerTest, LevelsAreKeptInAscendingOrderAndTheElementIsAnnouncedOnce) {
    std::vector<elements::ElementIdentifier> created;
    std::vector<elements::ElementIdentifier> deleted;
    const auto a = MeshController::OnSceneObjectCreated().Subscribe([&](auto id) { created.push_back(id); });
    const auto b = MeshController::OnSceneObjectDeleted().Subscribe([&](auto id) { deleted.push_back(id); });

    controller->CreateMesh(Level(2));
    controller->CreateMesh(Level(0));
    auto second = Level(2);
    controller->CreateMesh(second);
    const auto& levels = controller->LoadedMeshParts().Drawn().at(part);
    ASSERT_EQ(levels.size(), 3U);
    EXPECT_EQ(levels[0].MeshIdentifier.Lod, 0);
    EXPECT_EQ(levels[1].MeshIdentifier.Lod, 2);
    EXPECT_EQ(levels[2].MeshGroup, second.MeshGroup);  // an equal level goes after the existing one
    EXPECT_EQ(created, std::vector{part.ElementIdentifier});
    EXPECT_TRUE(elements->GetElementProperties(part.ElementIdentifier).IsInScene());
    EXPECT_EQ(controller->GetMeshData(part)->MeshIdentifier.Lod, 0);

    // Replacing levels never announces anything; the last one going does, once.
    controller->DeleteMesh(MeshIdentifier(part, 0));
    controller->DeleteMesh(MeshIdentifier(part, 2));
    EXPECT_TRUE(deleted.empty());
    controller->DeleteMesh(MeshIdentifier(part, 2));
    EXPECT_EQ(deleted, std::vector{part.ElementIdentifier});
    EXPECT_FALSE(controller->LoadedMeshParts().contains(part));
    EXPECT_EQ(controller->CalculateBaseElementColor(part.ElementIdentifier),
              math::types::Color32(0, 0, 0, 0));
    EXPECT_FALSE(controller->GetMeshData(part).has_value());

    // Deleting what is not loaded is an error that changes nothing.
    EXPECT_THROW(controller->DeleteMesh(MeshIdentifier(part, 1)), base::KeyNotFoundError);
    controller->CreateMesh(Level(1));
    EXPECT_THROW(controller->DeleteMesh(MeshIdentifier(part, 3)), base::KeyNotFoundError);
    EXPECT_EQ(controller->LoadedMeshParts().Drawn().at(part).size(), 1U);
    MeshController::OnSceneObjectCreated().Unsubscribe(a);
    MeshController::OnSceneObjectDeleted().Unsubscribe(b);
}

// The book keeps each level's record as it came: the repository finds a procedural part's shapes there (the
// very list the record carries, for every level) until its last level goes.
TEST_F(MeshControllerTest, AProceduralPartsShapesAreThoseOfItsLoadedRecordUntilItsLastLevelGoes) {
    EXPECT_EQ(controller->GetShapeDefinitions(part), nullptr);
    auto shapes = streaming::ShapeList::Make(std::vector<streaming::ShapeWithTransform>(2));
    auto procedural = [&](std::int32_t lod) {
        MeshRequestResult level = Level(lod);
        return MeshRequestResult(level.MeshIdentifier, level.MeshGroup, shapes);
    };
    const MeshRequestResult fine = procedural(0);
    controller->CreateMesh(fine);
    controller->CreateMesh(procedural(2));
    const auto& levels = controller->LoadedMeshParts().Drawn().at(part);
    ASSERT_EQ(levels.size(), 2U);
    EXPECT_EQ(levels[0].MeshGroup, fine.MeshGroup);
    EXPECT_EQ(levels[0].ShapeDefinitions, shapes);  // shared, not copied
    EXPECT_EQ(levels[1].ShapeDefinitions, shapes);
    EXPECT_EQ(controller->GetShapeDefinitions(part), shapes);

    controller->DeleteMesh(MeshIdentifier(part, 0));
    EXPECT_EQ(controller->GetShapeDefinitions(part)->size(), 2U);
    controller->DeleteMesh(MeshIdentifier(part, 2));
    EXPECT_EQ(controller->GetShapeDefinitions(part), nullptr);

    // A mesh-node level has no shapes to give.
    controller->CreateMesh(Level(1));
    EXPECT_EQ(controller->GetShapeDefinitions(part), nullptr);
}

// A procedural level whose shapes are all too small to be meshed at its raster size draws nothing: it is
// booked as loaded, but without its shapes or its group of absent meshes, which go with the record.
TEST_F(MeshControllerTest, AProceduralLevelThatDrawsNothingIsBookedWithoutItsShapesAndMeshes) {
    auto shapes = streaming::ShapeList::Make(std::vector<streaming::ShapeWithTransform>(2));
    auto absent = std::make_shared<streaming::MeshGroup>(std::vector<streaming::MeshGroup::MeshPointer>(2));
    const std::weak_ptr<const streaming::ShapeList> shapesBooked = shapes;
    const std::weak_ptr<streaming::MeshGroup> groupBooked = absent;
    controller->CreateMesh(MeshRequestResult(MeshIdentifier(part, 5), std::move(absent), shapes));
    shapes.reset();
    EXPECT_TRUE(shapesBooked.expired());
    EXPECT_TRUE(groupBooked.expired());
    EXPECT_TRUE(elements->GetElementProperties(part.ElementIdentifier).IsInScene());
    EXPECT_TRUE(controller->LoadedMeshParts().contains(part));
    EXPECT_FALSE(controller->LoadedMeshParts().Drawn().contains(part));
    EXPECT_TRUE(controller->LoadedMeshParts().NothingDrawn().Contains(part, 5));
    EXPECT_EQ(controller->GetMeshData(part)->MeshIdentifier, MeshIdentifier(part, 5));
    const auto booked = controller->GetMeshData(MeshIdentifier(part, 5));
    ASSERT_TRUE(booked.has_value());
    EXPECT_EQ(booked->NodeType, streaming::NodeType::Procedural);
    EXPECT_EQ(booked->MeshGroup, nullptr);
    EXPECT_EQ(controller->GetShapeDefinitions(part), nullptr);

    // A finer level that draws keeps its record whole, beside the one that draws nothing.
    auto drawnShapes = streaming::ShapeList::Make(std::vector<streaming::ShapeWithTransform>(1));
    const MeshRequestResult fine(MeshIdentifier(part, 0), Level(0).MeshGroup, drawnShapes);
    controller->CreateMesh(fine);
    EXPECT_EQ(controller->GetShapeDefinitions(part), drawnShapes);
    EXPECT_EQ(controller->GetMeshData(part)->MeshGroup, fine.MeshGroup);

    // The same level booked again is kept as a record of its own: each booking goes by itself.
    controller->CreateMesh(MeshRequestResult(
        MeshIdentifier(part, 5),
        std::make_shared<streaming::MeshGroup>(std::vector<streaming::MeshGroup::MeshPointer>(1)),
        drawnShapes));
    ASSERT_EQ(controller->LoadedMeshParts().Drawn().at(part).size(), 2U);
    EXPECT_EQ(controller->LoadedMeshParts().Drawn().at(part)[1].ShapeDefinitions, nullptr);

    // Each goes as any level does; the element leaves the scene with the last.
    std::vector<elements::ElementIdentifier> deleted;
    const auto token =
        MeshController::OnSceneObjectDeleted().Subscribe([&](auto id) { deleted.push_back(id); });
    controller->DeleteMesh(MeshIdentifier(part, 0));
    EXPECT_EQ(controller->GetShapeDefinitions(part), nullptr);
    controller->DeleteMesh(MeshIdentifier(part, 5));
    EXPECT_TRUE(deleted.empty());
    EXPECT_TRUE(controller->LoadedMeshParts().contains(part));
    controller->DeleteMesh(MeshIdentifier(part, 5));
    EXPECT_EQ(deleted, std::vector{part.ElementIdentifier});
    EXPECT_FALSE(controller->LoadedMeshParts().contains(part));
    EXPECT_THROW(controller->DeleteMesh(MeshIdentifier(part, 5)), base::KeyNotFoundError);
    MeshController::OnSceneObjectDeleted().Unsubscribe(token);
}

// The services that colour elements, each one switched on or off by the test.
struct ColorServices final : ICustomAttributeEditing,
                             ILineTrackingColors,
                             ICenterOfGravityColors,
                             ICustomAttributeDefaultColors {
    bool IsInEditingMode() const override { return editing; }
    bool IsMarked(const elements::ElementIdentifier&) const override { return marked; }
    bool IsAffected(const elements::ElementIdentifier&) const override { return onTrackedLine; }
    math::types::Color32 LineHighlightColor() const override { return {255, 255, 0, 255}; }
    bool ShowCOG() const override { return showCog; }
    math::types::Color GetCenterOfGravityColor(const elements::ElementIdentifier&) const override {
        return {0, 0.5F, 1, 1};
    }
    bool IsEnabled() const override { return defaultColors; }
    std::optional<math::types::Color> GetColor(const elements::ElementIdentifier&) const override {
        return hasDefaultColor ? std::optional<math::types::Color>({1, 0, 0, 1}) : std::nullopt;
    }

    bool editing = false, marked = false, onTrackedLine = false, showCog = false, defaultColors = false,
         hasDefaultColor = false;
};

TEST_F(MeshControllerTest, BaseColoursTakeTheFirstRuleThatAppliesAndSkipMissingServices) {
    using math::types::Color32;
    const elements::ElementIdentifier element = part.ElementIdentifier;
    EXPECT_EQ(controller->CalculateBaseElementColor(element), Color32(0, 0, 0, 0));  // not loaded
    controller->CreateMesh(Level(0));
    const Color32 background(10, 20, 30, 255);
    MeshController::SetBackgroundColor(background);

    // Without any of the services only the background mode decides.
    EXPECT_FALSE(controller->CalculateBaseElementColor(element).has_value());
    MeshController::SetUseBackgroundColor(true);
    EXPECT_EQ(controller->CalculateBaseElementColor(element), background);
    MeshController::SetBackgroundColorAffected(
        [&](const elements::ElementIdentifier& id) { return id == element; });
    EXPECT_FALSE(controller->CalculateBaseElementColor(element).has_value());

    ColorServices services;
    sources = {&services, &services, &services, &services};
    struct Case {
        const char* what;
        void (*set)(ColorServices&);
        std::optional<Color32> expected;
    } cases[] = {
        {"highlighted, default colours off", [](ColorServices&) {}, std::nullopt},
        {"default colours without a value", [](ColorServices& c) { c.defaultColors = true; }, background},
        {"default colours with a value", [](ColorServices& c) { c.hasDefaultColor = true; },
         Color32(255, 0, 0, 255)},
        {"centres of gravity", [](ColorServices& c) { c.showCog = true; }, Color32(0, 128, 255, 255)},
        {"a traced line", [](ColorServices& c) { c.onTrackedLine = true; }, Color32(255, 255, 0, 255)},
        {"editing, marked", [](ColorServices& c) { c.editing = c.marked = true; }, Color32(255, 255, 0, 255)},
        {"editing, not marked", [](ColorServices& c) { c.marked = false; }, background},
    };
    for (const Case& c : cases) {
        c.set(services);
        EXPECT_EQ(controller->CalculateBaseElementColor(element), c.expected) << c.what;
    }
    sources = {};
    EXPECT_FALSE(controller->CalculateBaseElementColor(element).has_value());
    MeshController::SetUseBackgroundColor(false);
    MeshController::SetBackgroundColorAffected({});
}

TEST_F(MeshControllerTest, TheDeveloperSwitchStepsTheOnlyLevelLoadedWithShiftAndCapsLockHeld) {
    WithLoadOrder();
    engine::ScriptedInputProvider input;
    engine::Application::Frame(nullptr);
    ASSERT_NE(order, nullptr);
    auto press = [&] {
        input.PressButton(MeshController::OnlyLoadLodLevelButton);
        engine::Application::Frame(nullptr);
        return order->OnlyLoadLodLevel();
    };
    EXPECT_EQ(press(), -1);  // without the keys held
    input.PressKey(engine::KeyCode::LeftShift);
    EXPECT_EQ(press(), -1);
    input.PressKey(engine::KeyCode::CapsLock);
    for (std::int32_t level : {0, 1, 2, 3, 4, 5, -1, 0}) {
        EXPECT_EQ(press(), level);
    }
}

// In VR the view turns all the time: the load order spends nothing on the frustum while VR is on, and its
// factor comes back when VR ends.
TEST_F(MeshControllerTest, TheLoadOrderFollowsTheVrMode) {
    WithLoadOrder();
    engine::Application::Frame(nullptr);
    ASSERT_NE(order, nullptr);
    order->SetLodFrustumTrianglesFactor(0.75);
    vr = true;
    engine::Application::Frame(nullptr);
    EXPECT_EQ(order->LodFrustumTrianglesFactor(), 0.0);
    vr = false;
    engine::Application::Frame(nullptr);
    EXPECT_EQ(order->LodFrustumTrianglesFactor(), 0.75);
}

// The books of loaded parts are made for the whole plant when the controller starts: loading every part
// never makes them grow (a large plant's growth rehashed up to a million entries in one frame).
TEST_F(MeshControllerTest, TheBooksTakeEveryPartOfThePlantWithoutGrowing) {
    MeshController* streaming = WithLoadOrder();
    engine::Application::Frame(nullptr);
    const auto& items = octree->Octree()->Items();
    // The first level booked takes the books made for the plant.
    part = items.front();
    streaming->CreateMesh(Level(0));
    const std::size_t partBuckets = streaming->LoadedMeshParts().Drawn().bucket_count();
    for (const streaming::PartIdentifier& item : items) {
        part = item;
        streaming->CreateMesh(Level(0));
    }
    EXPECT_EQ(streaming->LoadedMeshParts().Drawn().size(), items.size());
    EXPECT_EQ(streaming->LoadedMeshParts().Drawn().bucket_count(), partBuckets);
}

// The books for the whole plant are made beside the frames, not within the frame that starts the
// controller: after it the books are still the empty ones, and the first level booked finds them made for
// every part.
TEST_F(MeshControllerTest, TheBooksForThePlantAreMadeBesideTheFrameThatStartsTheController) {
    MeshController* streaming = WithLoadOrder();
    engine::Application::Frame(nullptr);
    const auto& items = octree->Octree()->Items();
    ASSERT_GT(items.size(), 100u);
    EXPECT_LT(streaming->LoadedMeshParts().Drawn().bucket_count(), items.size());
    part = items.front();
    streaming->CreateMesh(Level(0));
    EXPECT_EQ(streaming->LoadedMeshParts().Drawn().size(), 1u);
    EXPECT_GE(streaming->LoadedMeshParts().Drawn().bucket_count(), items.size());
}

// With a triangle budget smaller than the plant, the books are made for as many parts as the budget has
// triangles; without one, or with one the plant fits in, for every part.
TEST_F(MeshControllerTest, TheBooksAreMadeForThePartsTheTriangleBudgetCanTake) {
    const std::size_t items = octree->Octree()->Items().size();
    ASSERT_GE(items, std::size_t{40});
    const auto bucketsFor = [](std::size_t entries) {
        streaming::LoadedMeshParts reference;
        reference.reserve(entries);
        return reference.Drawn().bucket_count();
    };
    struct Case {
        std::optional<std::int64_t> budget;
        std::size_t entries;
    };
    for (const Case& c :
         {Case{std::nullopt, items}, Case{static_cast<std::int64_t>(items / 4), items / 4},
          Case{static_cast<std::int64_t>(items), items}, Case{static_cast<std::int64_t>(items) + 1, items},
          Case{std::int64_t{1} << 40, items}}) {
        std::optional<core::GuiStateHandler> gui;
        if (c.budget) {
            gui.emplace();
            gui->Set(core::ConfigKey::LodTrianglesLimit, core::Value(*c.budget));
        }
        // The one made before goes as this one is made.
        controller = WithLoadOrder();
        engine::Application::Frame(nullptr);
        // The books are taken up with the first level booked.
        part = octree->Octree()->Items().front();
        controller->CreateMesh(Level(0));
        EXPECT_EQ(controller->LoadedMeshParts().Drawn().bucket_count(), bucketsFor(c.entries))
            << (c.budget ? *c.budget : -1);
    }
}

// A camera at rest that never moves.
class RestingCamera final : public IViewCamera {
public:
    engine::Camera* CameraComponent() const override { return nullptr; }
    bool CameraIsIdle() const override { return true; }
    bool CameraMoved() const override { return false; }
    math::types::Vector3 Position() const override { return {}; }
};

// With the camera at rest and nothing else changing, a changed load-order setting alone starts the next
// streaming pass; setting the value it already has starts none.
TEST_F(MeshControllerTest, AChangedLoadOrderSettingAloneStartsTheNextPass) {
    core::ExecutionController executor;
    RestingCamera camera;
    auto* meshes = WithLoadOrder(&camera);
    // A pass sets the load percentage as it starts: a frame ran one when the mark it found is gone.
    constexpr float Mark = 42.0F;
    auto framesRunAPass = [&] {
        for (int i = 0; i < 10000 && executor.RoutineCount() > 0; ++i) {
            engine::Application::Frame(executor);
        }
        EXPECT_EQ(executor.RoutineCount(), 0U);
        streaming::ModelStats::LoadPercent = Mark;
        for (int i = 0; i < 3; ++i) {
            engine::Application::Frame(executor);
        }
        return streaming::ModelStats::LoadPercent != Mark;
    };
    engine::Application::Frame(executor);  // the first pass, for the new load order
    ASSERT_NE(order, nullptr);
    EXPECT_FALSE(framesRunAPass());

    const std::vector<std::pair<const char*, std::function<void()>>> changes = {
        {"level-of-detail factor", [&] { order->SetLodFrustumTrianglesFactor(0.25); }},
        {"always the highest level", [&] { order->SetAlwaysLoadHighestLod(true); }},
        {"only one level", [&] { order->SetOnlyLoadLodLevel(2); }},
    };
    for (const auto& [name, change] : changes) {
        change();
        EXPECT_TRUE(framesRunAPass()) << name;
        change();
        EXPECT_FALSE(framesRunAPass()) << name << " set again";
    }
    engine::DestroyImmediate(&meshes->sceneObject());
    streaming::ModelStats::LoadPercent = 100.0F;
}

// A controller that goes while a streaming pass waits to run takes the pass with it: the pass works on the
// controller's members and must never step again.
TEST_F(MeshControllerTest, AControllerThatGoesEndsItsStreamingPasses) {
    core::ExecutionController executor;
    streaming::ModelStats::SetMeshControllerWorking(true);  // another pass runs: this one waits
    int finished = 0;
    controller->ManualUpdateLoadedMeshes(std::make_shared<core::CancellationToken>(), [&] { ++finished; });
    const std::size_t waiting = executor.RoutineCount();
    engine::DestroyImmediate(controller);
    const std::size_t left = executor.RoutineCount();
    const bool stillWorking = streaming::ModelStats::MeshControllerWorking();
    streaming::ModelStats::SetMeshControllerWorking(false);
    EXPECT_EQ(waiting, 1U);
    EXPECT_EQ(left, 0U);
    // Who waits for the pass (a screenshot) hears that it ended; the other pass keeps the working state.
    EXPECT_EQ(finished, 1);
    EXPECT_TRUE(stillWorking);
}

// A level created again replaces what the combiner draws of it: the first meshes do not stay behind.
TEST_F(MeshControllerTest, ALevelCreatedAgainTakesTheFirstMeshesOutOfTheCombiner) {
    auto* drawn = WithCombiner();
    drawn->CreateMesh(Level(2));
    drawn->CreateMesh(Level(2));
    combiner->ApplyChanges();
    std::int32_t vertices = 0;
    for (const MeshWrapper* wrapper : combiner->Wrappers()) {
        vertices += wrapper->UsedVertices();
    }
    EXPECT_EQ(vertices, 3);
    drawn->DeleteMesh(MeshIdentifier(part, 2));
    drawn->DeleteMesh(MeshIdentifier(part, 2));
    combiner->ApplyChanges();
    for (const MeshWrapper* wrapper : combiner->Wrappers()) {
        EXPECT_EQ(wrapper->UsedVertices(), 0);
    }
    DropCombiner(drawn);
}

// Colours reach what the combiner draws of every loaded part of an element, for the element alone and for
// all of them at once; an element is booked by its source too.
TEST_F(MeshControllerTest, ColoursReachEveryLoadedPartOfAnElement) {
    std::optional<streaming::PartIdentifier> second;
    for (const streaming::PartIdentifier& item : octree->Octree()->Items()) {
        if (elements->GetElementProperties(item.ElementIdentifier).PartsCount() > 1) {
            part = streaming::PartIdentifier(item.ElementIdentifier, 0);
            second = streaming::PartIdentifier(item.ElementIdentifier, 1);
            break;
        }
    }
    ASSERT_TRUE(second.has_value());
    auto* drawn = WithCombiner();
    const streaming::PartIdentifier first = part;
    drawn->CreateMesh(Level(0));
    drawn->CreateMesh(Level(2));
    part = *second;
    drawn->CreateMesh(Level(1));
    const auto colours = [&] {
        combiner->ApplyChanges();
        std::vector<math::types::Color32> found;
        for (const MeshWrapper* wrapper : combiner->Wrappers()) {
            for (const CombinedMeshIdentifier id : wrapper->GetMeshes()) {
                streaming::MeshWithTransform data;
                math::types::Color32 colour;
                wrapper->GetMeshData(id, data, colour);
                found.push_back(colour);
            }
        }
        return found;
    };
    ASSERT_EQ(colours().size(), 3U);
    const math::types::Color32 green(10, 200, 30, 255);
    const math::types::Color32 blue(10, 30, 200, 255);
    MeshController::SetBackgroundColor(green);
    MeshController::SetUseBackgroundColor(true);
    drawn->UpdateColors(first.ElementIdentifier);
    EXPECT_EQ(colours(), std::vector<math::types::Color32>(3, green));
    MeshController::SetBackgroundColor(blue);
    drawn->UpdateColors();
    EXPECT_EQ(colours(), std::vector<math::types::Color32>(3, blue));
    MeshController::SetUseBackgroundColor(false);
    EXPECT_EQ(drawn->CalculateBaseElementColor(first.ElementIdentifier), std::nullopt);
    EXPECT_EQ(drawn->CalculateBaseElementColor(
                  elements::ElementIdentifier(first.ElementIdentifier.Id(), elements::ElementSource::Sketch)),
              math::types::Color32(0, 0, 0, 0));
    // The element stays booked while a level of one of its parts is.
    drawn->DeleteMesh(MeshIdentifier(first, 0));
    drawn->DeleteMesh(MeshIdentifier(first, 2));
    EXPECT_EQ(drawn->CalculateBaseElementColor(first.ElementIdentifier), std::nullopt);
    drawn->DeleteMesh(MeshIdentifier(*second, 1));
    EXPECT_EQ(drawn->CalculateBaseElementColor(first.ElementIdentifier), math::types::Color32(0, 0, 0, 0));
    DropCombiner(drawn);
}

}  // namespace
}  // namespace qzr::model::render
