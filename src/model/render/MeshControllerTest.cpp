#include "model/render/MeshController.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "base/Errors.h"
#include "engine/scene/Scene.h"
#include "engine/scene/SceneObject.h"
#include "model/files/OctreeRepository.h"
#include "model/render/DemoPlantTestSupport.h"
#include "model/streaming/MeshGroup.h"
#include "model/streaming/MeshStorage.h"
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
        controller =
            engine::SceneObject::Create("Mesh Controller")->AddComponent<MeshController>(dependencies);
        part = octree->Octree()->Items().front();
    }

    MeshRequestResult Level(std::int32_t lod) {
        auto mesh = streaming::MeshStorage::Mesh::Create(*storage);
        mesh->SetVertices(std::vector<math::types::Vector3>{{0, 0, 0}, {1, 0, 0}, {0, 1, 0}});
        mesh->SetIndices(std::vector<std::int32_t>{0, 1, 2});
        return {MeshIdentifier(part, lod), std::make_shared<streaming::MeshGroup>(std::vector{mesh}),
                std::nullopt};
    }

    test::DemoPlantTables tables;
    OctreeRepository* octree = &tables.Octree;
    std::shared_ptr<elements::ElementStorage> elements = tables.Elements;
    std::shared_ptr<streaming::MeshStorage> storage = std::make_shared<streaming::MeshStorage>();
    engine::Scene scene;
    MeshController* controller = nullptr;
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
    const auto& levels = controller->LoadedMeshParts().at(part);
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
    EXPECT_FALSE(controller->LoadedElements().contains(part.ElementIdentifier));
    EXPECT_FALSE(controller->GetMeshData(part).has_value());

    // Deleting what is not loaded is an error that changes nothing.
    EXPECT_THROW(controller->DeleteMesh(MeshIdentifier(part, 1)), base::KeyNotFoundError);
    controller->CreateMesh(Level(1));
    EXPECT_THROW(controller->DeleteMesh(MeshIdentifier(part, 3)), base::KeyNotFoundError);
    EXPECT_EQ(controller->LoadedMeshParts().at(part).size(), 1U);
    MeshController::OnSceneObjectCreated().Unsubscribe(a);
    MeshController::OnSceneObjectDeleted().Unsubscribe(b);
}

TEST_F(MeshControllerTest, BaseColoursFollowTheBackgroundMode) {
    const elements::ElementIdentifier element = part.ElementIdentifier;
    EXPECT_EQ(controller->CalculateBaseElementColor(element),
              math::types::Color32(0, 0, 0, 0));  // not loaded
    controller->CreateMesh(Level(0));
    EXPECT_FALSE(controller->CalculateBaseElementColor(element).has_value());
    MeshController::SetBackgroundColor(MeshController::DefaultBackgroundColor);
    MeshController::SetUseBackgroundColor(true);
    EXPECT_EQ(controller->CalculateBaseElementColor(element), MeshController::DefaultBackgroundColor);
    MeshController::SetBackgroundColorAffected(
        [&](const elements::ElementIdentifier& id) { return id == element; });
    EXPECT_FALSE(controller->CalculateBaseElementColor(element).has_value());
    MeshController::SetUseBackgroundColor(false);
    MeshController::SetBackgroundColorAffected({});
}

}  // namespace
}  // namespace qzr::model::render
