#include "model/render/MeshController.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "engine/render/GpuTestSupport.h"
#include "engine/render/RenderTexture.h"
#include "engine/scene/Scene.h"
#include "engine/scene/SceneObject.h"
#include "model/render/DemoPlantTestSupport.h"
#include "model/render/GraphicsClipping.h"
#include "model/render/ShapeRenderer.h"
#include "model/streaming/MeshGroup.h"
#include "model/streaming/MeshStorage.h"
#include "testing/model/ShapeTestScene.h"

namespace qzr::model::render {
namespace {

using math::types::Color32;
using streaming::MeshIdentifier;
using streaming::MeshRequestResult;

// The demo plant's procedural parts drawn by a shape renderer on a device that passed its test.
class MeshControllerGpuTest : public ::testing::Test {
protected:
    void SetUp() override {
        QZR_REQUIRE_GPU();
        eye = std::make_unique<testing::OffscreenMainCamera>(
            math::types::Vector3(0, 1, -8), 60.0F, std::make_shared<engine::RenderTexture>(8, 8, 24));
        renderer = engine::SceneObject::Create("Shape Renderer")
                       ->AddComponent<ShapeRenderer>(&eye->View(), clipping);
        ASSERT_TRUE(renderer->IsSupported());
        MeshController::Dependencies dependencies;
        dependencies.OctreeRepository =
            std::shared_ptr<const OctreeRepository>(std::shared_ptr<void>(), octree);
        dependencies.ElementStorage = elements;
        dependencies.ShapeRenderer = renderer;
        controller =
            engine::SceneObject::Create("Mesh Controller")->AddComponent<MeshController>(dependencies);
        for (const streaming::PartIdentifier& item : octree->Octree()->Items()) {
            if (elements->GetElementProperties(item.ElementIdentifier).GetPartInfo(item.PartId).NodeType() ==
                streaming::NodeType::Procedural) {
                part = item;
                break;
            }
        }
        ASSERT_TRUE(part.has_value());
    }
    void TearDown() override {
        MeshController::SetUseBackgroundColor(false);
        eye.reset();
    }

    // A level of two shapes, each meshed as one triangle.
    MeshRequestResult Level(std::int32_t lod) {
        std::vector<std::shared_ptr<streaming::MeshStorage::Mesh>> meshes;
        for (int i = 0; i < 2; ++i) {
            auto mesh = streaming::MeshStorage::Mesh::Create(*storage);
            mesh->SetVertices(std::vector<math::types::Vector3>{{0, 0, 0}, {1, 0, 0}, {0, 1, 0}});
            mesh->SetIndices(std::vector<std::int32_t>{0, 1, 2});
            meshes.push_back(std::move(mesh));
        }
        return {MeshIdentifier(*part, lod), std::make_shared<streaming::MeshGroup>(std::move(meshes)),
                shapes};
    }
    const shapes::MeshInstanceData& Instance(ShapeRendererIdentifier id) const {
        return renderer->MeshSlots()[static_cast<std::size_t>(id.Index())].MeshInstance;
    }

    engine::Scene scene;
    GraphicsClipping clipping;
    std::unique_ptr<testing::OffscreenMainCamera> eye;
    test::DemoPlantTables tables;
    OctreeRepository* octree = &tables.Octree;
    std::shared_ptr<elements::ElementStorage> elements = tables.Elements;
    std::shared_ptr<streaming::MeshStorage> storage = std::make_shared<streaming::MeshStorage>();
    MeshRequestResult::Shapes shapes =
        streaming::ShapeList::Make(std::vector<streaming::ShapeWithTransform>(2));
    ShapeRenderer* renderer = nullptr;
    MeshController* controller = nullptr;
    std::optional<streaming::PartIdentifier> part;
};

// Each loaded level of a procedural part keeps the instances drawn of it: they take the distance bands
// of the loaded levels and the element's colour, a level created again replaces what the first record
// drew, and deleting a level takes its instances away.
TEST_F(MeshControllerGpuTest, AProceduralLevelsInstancesFollowItsRecordsThroughReplacementAndDeletion) {
    const MeshIdentifier fine(*part, 0);
    const MeshIdentifier coarse(*part, 2);
    controller->CreateMesh(Level(2));
    controller->CreateMesh(Level(0));
    ASSERT_EQ(controller->ShapeRendererMeshes(fine).size(), 2U);
    ASSERT_EQ(controller->ShapeRendererMeshes(coarse).size(), 2U);
    EXPECT_EQ(renderer->InstancesCount(), 4);
    // The finer level is drawn up to where the coarser one begins.
    const ShapeRendererIdentifier fineShape = controller->ShapeRendererMeshes(fine).front();
    const ShapeRendererIdentifier coarseShape = controller->ShapeRendererMeshes(coarse).front();
    EXPECT_EQ(Instance(fineShape).LodMinDistanceInclusive, 0.0F);
    EXPECT_GT(Instance(fineShape).LodMaxDistanceExclusive, 0.0F);
    EXPECT_EQ(Instance(coarseShape).LodMinDistanceInclusive, Instance(fineShape).LodMaxDistanceExclusive);

    // The level again: the first record's instances go, the new record's are drawn.
    controller->CreateMesh(Level(0));
    EXPECT_EQ(renderer->InstancesCount(), 4);
    EXPECT_EQ(controller->LoadedMeshParts().Drawn().at(*part).size(), 3U);
    ASSERT_EQ(controller->ShapeRendererMeshes(fine).size(), 2U);

    // Colours reach every instance of the part.
    const Color32 background(10, 200, 30, 255);
    MeshController::SetBackgroundColor(background);
    MeshController::SetUseBackgroundColor(true);
    controller->UpdateColors(part->ElementIdentifier);
    for (const MeshIdentifier& level : {fine, coarse}) {
        for (const ShapeRendererIdentifier id : controller->ShapeRendererMeshes(level)) {
            EXPECT_EQ(Instance(id).CurrentColor(), background) << level.Lod;
        }
    }

    // Deleting the level takes away what is drawn of it; the record left of it draws nothing.
    controller->DeleteMesh(fine);
    EXPECT_EQ(renderer->InstancesCount(), 2);
    EXPECT_TRUE(controller->ShapeRendererMeshes(fine).empty());
    EXPECT_EQ(controller->LoadedMeshParts().Drawn().at(*part).size(), 2U);
    controller->DeleteMesh(fine);
    EXPECT_EQ(controller->LoadedMeshParts().Drawn().at(*part).size(), 1U);
    // The coarse level alone is drawn from the eye on.
    EXPECT_EQ(Instance(controller->ShapeRendererMeshes(coarse).front()).LodMinDistanceInclusive, 0.0F);
    controller->DeleteMesh(coarse);
    EXPECT_EQ(renderer->InstancesCount(), 0);
    EXPECT_FALSE(controller->LoadedMeshParts().contains(*part));
}

}  // namespace
}  // namespace qzr::model::render
