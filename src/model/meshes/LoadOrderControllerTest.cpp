/*
 * Checks how a controller spends its triangle budget, first on the bare split over the levels,
 * then on whole selections from a sample plant written to a temporary directory. Each plant
 * fixture writes the package, opens it through StreamingFixture and drains the lazy selection into
 * a list, which the tests compare with the octree's items for levels, uniqueness and order. The
 * triangle limit comes from a GuiStateHandler that a test creates locally, so a selection made
 * before one exists works with a limit of 0. The shared snapshots of clipped parts are covered on
 * their own, without a plant.
 */
#include "model/meshes/LoadOrderController.h"

#include <gtest/gtest.h>

#include "core/state/GuiStateHandler.h"
#include "math/geometry/Math3D.h"
#include "model/meshes/ClippedPartSet.h"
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
    // Shares are cut down to whole triangles: of 7, the 0.15 levels get 1.05 and the 0.2 levels
    // 1.4, so each level receives 1 and one triangle stays unassigned. Naming a single level gives
    // it the whole amount, and a level outside 0 to 5, such as 9, leaves every budget at 0 instead
    // of failing.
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

// The load order reads the clipping modes' parts at every camera move: it shares their snapshot, which
// a later change replaces rather than alters.
TEST(LoadOrderControllerTest, TheClippedPartsAreSharedSnapshotsThatLaterChangesLeaveAlone) {
    using Parts = ClippedPartSet::Parts;
    const auto part = [](std::int32_t id) {
        return streaming::PartIdentifier(elements::ElementIdentifier(id, elements::ElementSource::ThreeD), 0);
    };
    auto first = std::make_shared<ClippedPartSet>();
    auto second = std::make_shared<ClippedPartSet>();
    ClippedPartRegistry::Register(first);
    ClippedPartRegistry::Register(second);
    // The second set is registered but still empty here, which is what lets the registry hand out
    // the first set's own snapshot instead of building a union.
    first->Assign(Parts{part(1), part(2)});
    const auto shared = ClippedPartRegistry::Shared();
    EXPECT_EQ(shared, first->Snapshot()) << "one set with parts is shared, not copied";
    // Assign must put a new set in place: a reader still holding the earlier snapshot goes on
    // seeing parts 1 and 2 while new readers get part 3.
    first->Assign(Parts{part(3)});
    EXPECT_EQ(*shared, (Parts{part(1), part(2)})) << "a snapshot in use never changes";
    second->Assign(Parts{part(4)});
    // With parts in two sets no single snapshot will do, so the registry has to return the union
    // of both.
    EXPECT_EQ(*ClippedPartRegistry::Shared(), (Parts{part(3), part(4)}));
    EXPECT_EQ(ClippedPartRegistry::Copy(), (Parts{part(3), part(4)}));
    // The second set is released without being cleared, so its part 4 has to vanish with its
    // owner. After the first set is cleared as well, Shared still returns a set that can be
    // dereferenced, only an empty one.
    second.reset();
    first->Clear();
    EXPECT_TRUE(ClippedPartRegistry::Shared()->empty());
    EXPECT_TRUE(first->Empty());
}

// Member order matters: root is initialised before fixture, and its initialiser writes the package
// that fixture then opens. The process id in the directory name keeps test processes running side
// by side out of each other's files.
class LoadOrderControllerPlantTest : public ::testing::Test {
protected:
    ~LoadOrderControllerPlantTest() override { std::filesystem::remove_all(root); }

    // Returns the path it was given so that writing the package can be part of root's initialiser.
    static std::filesystem::path Written(std::filesystem::path root) {
        testing::SamplePackage::Write(testing::SamplePlant::Build(), root);
        return root;
    }

    std::vector<streaming::MeshIdentifier> Select(LoadOrderController& controller) {
        std::vector<streaming::MeshIdentifier> ids;
        // The selection is computed as the generator is advanced, so this loop is what makes it
        // run, here to its end.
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

// There is no GUI state store in this test, so the limit and with it every level budget is 0. A
// level fits such a budget only when it has no triangles, and the loop accepts nothing else; an
// empty selection passes too.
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
    // The limit is 2^40, which needs the 64-bit literal. With the default factor the frustum pass
    // gets half of it, and level 0 takes 15% of that, about 82 billion triangles, so no part is
    // pushed to a coarser level.
    gui.Set(core::ConfigKey::LodTrianglesLimit, core::Value(std::int64_t{1} << 40));
    LoadOrderController controller(*fixture.Octree, fixture.Elements);
    const auto ids = Select(controller);
    std::unordered_set<streaming::PartIdentifier> parts;
    for (const auto& id : ids) {
        EXPECT_TRUE(parts.insert(id.PartIdentifier).second);
        EXPECT_EQ(id.Lod, 0);
    }
    // Together with the uniqueness check in the loop, the equal count shows that no item was left
    // out.
    EXPECT_EQ(parts.size(), fixture.Octree->Octree()->Items().size());

    int forced = 0;
    controller.SetForceUpdate([&] { ++forced; });
    // Setting the same level a second time must not notify the owner, since each notice makes it
    // recompute the loaded meshes; hence one call for two settings.
    controller.SetOnlyLoadLodLevel(1);
    controller.SetOnlyLoadLodLevel(1);
    EXPECT_EQ(forced, 1);
    for (const auto& id : Select(controller)) {
        EXPECT_EQ(id.Lod, 1);
    }
}

// The demo plant with six levels per procedural part (the three it has, the coarsest repeated, never
// without triangles).
class SixLevelPlantTest : public ::testing::Test {
protected:
    ~SixLevelPlantTest() override { std::filesystem::remove_all(root); }

    static std::filesystem::path Written(std::filesystem::path root) {
        auto plant = testing::SamplePlant::Build();
        // One raster size for each of the six levels the parts are given below.
        plant.Model.RasterSizePerLod = {0.005F, 0.05F, 0.2F, 0.4F, 0.8F, 1.6F};
        for (auto& object : plant.Model.ObjectInfos) {
            for (auto& part : object.Parts) {
                // Parts of other kinds give null here and keep the levels they were built with.
                if (auto* procedural =
                        dynamic_cast<model::SerializationModel::ProceduralPartInfo*>(part.get())) {
                    auto& lods = procedural->LodInfos;
                    for (auto& lod : lods) {
                        // Raising zero counts to 1 comes before the resize, so the repeated
                        // coarsest level has triangles too. Otherwise a budget of 0 would still
                        // take such a level, and the test that expects an empty selection would
                        // fail.
                        lod.TrianglesCount = std::max(lod.TrianglesCount, 1);
                    }
                    // Levels a, b, c become a, b, c, c, c, c. The list must not be empty, because
                    // its last entry is the one repeated.
                    lods.resize(6, lods.back());
                }
            }
        }
        testing::SamplePackage::Write(plant, root);
        return root;
    }

    std::vector<streaming::MeshIdentifier> Select(LoadOrderController& controller,
                                                  const streaming::FrustumPlanes& planes = {}) {
        std::vector<streaming::MeshIdentifier> ids;
        for (const auto& id : controller.GetMeshesToLoad(Camera, planes)) {
            ids.push_back(id);
        }
        return ids;
    }

    std::int32_t MaxLod(const streaming::PartIdentifier& part) const {
        return fixture.Elements->GetElementProperties(part.ElementIdentifier)
            .GetPartInfo(part.PartId)
            .MaxLod();
    }

    // Far enough from the plant that no node is split into its parts.
    const math::types::Vector3 Camera{-200.0F, 5.0F, 5.0F};
    const std::filesystem::path root = Written(std::filesystem::temp_directory_path() /
                                               ("qzr-load-order-six-" + std::to_string(::getpid())));
    test::StreamingFixture fixture{root, testing::PackageWriter(root).Prefix()};
};

TEST_F(SixLevelPlantTest, HighestLevelPassLoadsEveryRemainingPartAtLevelFiveWithoutABudget) {
    LoadOrderController controller(*fixture.Octree, fixture.Elements);
    // No GUI state: every budget is 0 and nothing has zero triangles, so only the third pass chooses.
    EXPECT_TRUE(Select(controller).empty());
    // This turns on the third pass, which ignores the budgets: the limit is still 0, yet each part
    // not chosen before is now loaded at its coarsest level.
    controller.SetAlwaysLoadHighestLod(true);
    const auto ids = Select(controller);
    std::unordered_set<streaming::PartIdentifier> parts;
    for (const auto& id : ids) {
        EXPECT_TRUE(parts.insert(id.PartIdentifier).second);
        EXPECT_EQ(id.Lod, 5);
    }
    // Every part has six levels, the tank's mesh part too (the sample writer writes its coarse meshes): each
    // is chosen once, at level 5.
    for (const auto& part : fixture.Octree->Octree()->Items()) {
        EXPECT_EQ(MaxLod(part), 5);
        EXPECT_TRUE(parts.contains(part));
    }
    EXPECT_EQ(ids.size(), fixture.Octree->Octree()->Items().size());

    // With an ample budget the first two passes take every part at level 0: the third adds nothing.
    core::GuiStateHandler gui;
    // The store is created only at this point, so the selections above ran with a limit of 0. The
    // controller reads the limit anew for each selection and needs no rebuilding.
    gui.Set(core::ConfigKey::LodTrianglesLimit, core::Value(std::int64_t{1} << 40));
    const auto ample = Select(controller);
    EXPECT_EQ(ample.size(), fixture.Octree->Octree()->Items().size());
    for (const auto& id : ample) {
        EXPECT_EQ(id.Lod, 0);
    }
}

TEST_F(SixLevelPlantTest, FrustumPassComesFirstWithItsShareAndVrModeSpendsEverythingByDistance) {
    using Plane = math::types::ScenePlane;
    using math::types::Vector3;
    // A box of view over the east end of the plant, far from the camera: scene x from 40 m.
    const streaming::FrustumPlanes planes = {
        Plane(Vector3(1, 0, 0), Vector3(40, 0, 0)),   Plane(Vector3(-1, 0, 0), Vector3(500, 0, 0)),
        Plane(Vector3(0, 1, 0), Vector3(0, -500, 0)), Plane(Vector3(0, -1, 0), Vector3(0, 500, 0)),
        Plane(Vector3(0, 0, 1), Vector3(0, 0, -500)), Plane(Vector3(0, 0, -1), Vector3(0, 0, 500))};
    // The signs depend on the planes alone, so they are worked out once and reused for every
    // node's box.
    std::array<Vector3, 6> signs{};
    math::Math3D::CalculateFrustumPlaneSigns(planes, signs);
    // What the frustum pass may take: the items of nodes whose loose box meets the view.
    std::unordered_set<streaming::PartIdentifier> inView;
    std::int64_t allTriangles = 0;
    const auto& octree = *fixture.Octree->Octree();
    for (const auto& node : octree.Nodes()) {
        for (int i = 0; i < node._itemsCount; ++i) {
            const auto& part = octree.Items()[static_cast<std::size_t>(node._firstItemIndex + i)];
            // Summing level 0 over the items of every node gives the exact cost of loading the
            // whole plant at its finest level, which becomes the limit below.
            allTriangles += fixture.Elements->GetElementProperties(part.ElementIdentifier)
                                .GetPartInfo(part.PartId)
                                .GetTriangleCount(0);
            // The test is made on the node's box, not on the part, so a part outside the view
            // still counts as in view when its node's loose box reaches into it.
            if (math::Math3D::IntersectsFrustum(node._looseBoundarys, planes, signs)) {
                inView.insert(part);
            }
        }
    }
    // These bounds keep the order checks meaningful: with hardly any parts in view, or nearly all
    // of them, a selection by distance alone could look much like one that starts with the view.
    ASSERT_GT(inView.size(), 10U);
    ASSERT_LT(inView.size(), octree.Items().size() * 3 / 4);

    core::GuiStateHandler gui;
    // Enough for every part at level 0 when one level gets the whole budget.
    gui.Set(core::ConfigKey::LodTrianglesLimit, core::Value(allTriangles));
    LoadOrderController controller(*fixture.Octree, fixture.Elements);
    controller.SetOnlyLoadLodLevel(0);
    struct Case {
        const char* name;
        std::function<void()> set;
        bool viewFirst;
    };
    // The cases run in this order on one controller and build on each other. The second sets the
    // factor to 1.0, VR mode has to put that value aside, and leaving VR mode has to bring it
    // back, which the check after the loop relies on.
    const std::vector<Case> cases = {
        {"half the budget in view", [&] { controller.SetLodFrustumTrianglesFactor(0.5); }, true},
        {"all of it in view", [&] { controller.SetLodFrustumTrianglesFactor(1.0); }, true},
        {"VR mode", [&] { controller.UpdateVrMode(true); }, false},
        {"after VR mode", [&] { controller.UpdateVrMode(false); }, true},
    };
    for (const auto& c : cases) {
        c.set();
        const auto ids = Select(controller, planes);
        // Every part once at level 0: what the frustum pass leaves goes to the distance pass.
        ASSERT_EQ(ids.size(), octree.Items().size()) << c.name;
        // Counts the parts in view before the first one that is not. With 12 parts in view, a
        // selection that starts with all of them gives 12, while a single outside part at the
        // front gives 0. VR mode must give 0, because the camera stands at x = -200 and the view
        // begins at x = 40, so nearer parts lie outside it.
        std::size_t leadingInView = 0;
        while (leadingInView < ids.size() && inView.contains(ids[leadingInView].PartIdentifier)) {
            ++leadingInView;
        }
        if (c.viewFirst) {
            EXPECT_EQ(leadingInView, inView.size()) << c.name;
        } else {
            EXPECT_EQ(leadingInView, 0U) << c.name << ": nearest first, in view or not";
        }
    }
    EXPECT_EQ(controller.LodFrustumTrianglesFactor(), 1.0) << "leaving VR mode restores the factor";
}

}  // namespace
}  // namespace qzr::model::meshes
