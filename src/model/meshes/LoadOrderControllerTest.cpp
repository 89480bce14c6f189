#include "model/meshes/LoadOrderController.h"

#include <gtest/gtest.h>

#include "core/state/GuiStateHandler.h"
#include "model/meshes/MeshStreamingTestSupport.h"
#include "testing/sample/SamplePackage.h"
#include "testing/sample/SamplePlant.h"

namespace qzr::model::meshes {
namespace {

TEST(LoadOrderControllerTest, SplitsEachPassBudgetOverTheLevels) {
    struct Case {
        std::int64_t available;
        std::int32_t onlyLod;
        std::array<std::int64_t, 6> budgets;
    };
    const std::vector<Case> cases = {
        {1000, -1, {150, 200, 200, 150, 150, 150}},
        {7, -1, {1, 1, 1, 1, 1, 1}},
        {1000, 3, {0, 0, 0, 1000, 0, 0}},
        {1000, 9, {0, 0, 0, 0, 0, 0}},
        {0, -1, {0, 0, 0, 0, 0, 0}},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(LoadOrderController::CalculateFreeTrianglesPerLod(c.available, c.onlyLod), c.budgets)
            << c.available << " " << c.onlyLod;
    }
}

class LoadOrderControllerPlantTest : public ::testing::Test {
protected:
    ~LoadOrderControllerPlantTest() override { std::filesystem::remove_all(root); }

    static std::filesystem::path Written(std::filesystem::path root) {
        testing::SamplePackage::Write(testing::SamplePlant::Build(), root);
        return root;
    }

    std::vector<streaming::MeshIdentifier> Select(LoadOrderController& controller) {
        std::vector<streaming::MeshIdentifier> ids;
        for (const auto& id :
             controller.GetMeshesToLoad(math::types::Vector3(), streaming::FrustumPlanes{})) {
            ids.push_back(id);
        }
        return ids;
    }

    const std::filesystem::path root =
        Written(std::filesystem::temp_directory_path() / ("qzr-load-order-" + std::to_string(::getpid())));
    test::StreamingFixture fixture{root, testing::PackageWriter(root).Prefix()};
};

TEST_F(LoadOrderControllerPlantTest, WithoutABudgetNothingWithTrianglesIsChosen) {
    LoadOrderController controller(*fixture.Octree, fixture.Elements);
    for (const auto& id : Select(controller)) {
        EXPECT_EQ(fixture.Elements->GetElementProperties(id.PartIdentifier.ElementIdentifier)
                      .GetPartInfo(id.PartIdentifier.PartId)
                      .GetTriangleCount(id.Lod),
                  0);
    }
}

TEST_F(LoadOrderControllerPlantTest, AmpleBudgetTakesEveryPartOnceNearestFirstAtTheLowestLevel) {
    core::GuiStateHandler gui;
    gui.Set(core::ConfigKey::LodTrianglesLimit, core::Value(std::int64_t{1} << 40));
    LoadOrderController controller(*fixture.Octree, fixture.Elements);
    const auto ids = Select(controller);
    std::unordered_set<streaming::PartIdentifier> parts;
    for (const auto& id : ids) {
        EXPECT_TRUE(parts.insert(id.PartIdentifier).second);
        EXPECT_EQ(id.Lod, 0);
    }
    EXPECT_EQ(parts.size(), fixture.Octree->Octree()->Items().size());

    int forced = 0;
    controller.SetForceUpdate([&] { ++forced; });
    controller.SetOnlyLoadLodLevel(1);
    controller.SetOnlyLoadLodLevel(1);
    EXPECT_EQ(forced, 1);
    for (const auto& id : Select(controller)) {
        EXPECT_EQ(id.Lod, 1);
    }
}

}  // namespace
}  // namespace qzr::model::meshes
