// The package volume box: shown at the edited condition's box and hidden without one, its drags written
// back into the condition step by step, and one manager per model.
#include "packages/PackageVolume.h"

#include <gtest/gtest.h>

#include <vector>

#include "core/services/InstanceLocator.h"
#include "engine/scene/Scene.h"
#include "engine/scene/SceneObject.h"
#include "math/conversions/CoordinateConversions.h"
#include "packages/PackageModel.h"
#include "testing/core/CapturingLogger.h"

namespace qzr::packages {
namespace {

class PackageVolumeTest : public ::testing::Test {
protected:
    // The box and its handles are worked directly through their components, so the tests do
    // without a camera.
    void SetUp() override {
        management = engine::SceneObject::Create("ManagementObject");
        InstallPackageVolume(*management, nullptr);
    }
    void TearDown() override {
        // The object goes first, so the manager can still unregister itself; clearing the locator
        // then keeps entries from reaching the next test.
        engine::DestroyImmediate(management);
        core::InstanceLocator::ClearAll();
    }
    static math::BoundsD Box(const math::Vector3D& min, const math::Vector3D& max) {
        math::BoundsD box;
        box.SetMinMax(min, max);
        return box;
    }

    engine::SceneObject* management = nullptr;
};

TEST_F(PackageVolumeTest, TheBoxStandsWhereTheConditionSaysAndDragsChangeTheCondition) {
    PackageVolumeManager* manager = core::InstanceLocator::Resolve<PackageVolumeManager>();
    ASSERT_NE(manager, nullptr);
    EXPECT_FALSE(manager->Visible()) << "it starts hidden";
    VolumeCondition condition(ConsolidationMode::Base, VolumeConditionMode::Includes,
                              Box({0, 0, 0}, {10, 10, 5}));
    std::vector<bool> steps;
    manager->Initialize(&condition, [&](bool finished) { steps.push_back(finished); });
    ASSERT_TRUE(manager->Visible());
    // The condition stores engineering coordinates and the manager answers in scene coordinates,
    // so the expected box is converted first. The comparisons allow a small tolerance because
    // scene values are floats.
    const math::types::Bounds expected = math::Extensions::ToSmallAppCoordinates(condition.Volume);
    EXPECT_NEAR((manager->SceneBounds().center - expected.center).magnitude(), 0.0F, 1e-4F);
    EXPECT_NEAR((manager->SceneBounds().size() - expected.size()).magnitude(), 0.0F, 1e-4F);
    EXPECT_EQ(manager->DraggableBox(), manager->Box()) << "the pointer may take its handles";

    // A corner dragged in two steps: each step reaches the condition, the end once more as finished.
    interaction::clipping::VolumePointBehaviour* corner = manager->Box()->Points().front();
    const math::types::Vector3 start = corner->Position();
    corner->BeginDrag();
    corner->Drag({-1, 0, 0});
    // Kept to show that the condition changes during the drag and not just at its end.
    const math::BoundsD afterOne = condition.Volume;
    corner->Drag({-1, 0, 0});
    corner->EndDrag();
    // Two Drag calls give two unfinished steps, and EndDrag adds the finished one.
    EXPECT_EQ(steps, (std::vector<bool>{false, false, true}));
    const math::types::Bounds now = manager->SceneBounds();
    // Each offset counts from the corner's last position: -1 twice moves it by -2 along x.
    EXPECT_NEAR(corner->Position().x, start.x - 2.0F, 1e-4F);
    // Converted back to scene coordinates, the stored box must match the shown one, so the last
    // step is not lost on the way to the condition.
    const math::types::Bounds stored = math::Extensions::ToSmallAppCoordinates(condition.Volume);
    EXPECT_NEAR((stored.center - now.center).magnitude(), 0.0F, 1e-3F);
    EXPECT_NEAR((stored.size() - now.size()).magnitude(), 0.0F, 1e-3F);
    EXPECT_NE(afterOne.Min().X, condition.Volume.Min().X) << "every step wrote the box";
    // Only the dragged side moves. Pulling it outwards by 2 makes the box 2 wider while the
    // opposite side stays.
    EXPECT_NEAR(stored.size().x, expected.size().x + 2.0F, 1e-3F);

    // None hides the box; a later drag would reach no condition.
    manager->Initialize(nullptr);
    EXPECT_FALSE(manager->Visible());
    EXPECT_EQ(manager->Condition(), nullptr);
    // With the box hidden, the manager offers the pointer nothing to drag, even though the box
    // component still exists.
    EXPECT_EQ(manager->DraggableBox(), nullptr);
}

TEST_F(PackageVolumeTest, ASecondManagerIsRefused) {
    // The capture must stand before the second manager is added, as the refusal is logged while
    // that manager awakes.
    testing::ScopedLogCapture log;
    PackageVolumeManager* first = core::InstanceLocator::Resolve<PackageVolumeManager>();
    engine::SceneObject* other = engine::SceneObject::Create("Other");
    other->AddComponent<PackageVolumeManager>(nullptr);
    EXPECT_TRUE(log->Contains("2nd instance of PackageVolumeManager not allowed!"));
    // The locator still answers with the first manager after the refused registration.
    EXPECT_EQ(core::InstanceLocator::Resolve<PackageVolumeManager>(), first);
    engine::DestroyImmediate(other);
    EXPECT_EQ(core::InstanceLocator::Resolve<PackageVolumeManager>(), first)
        << "the refused one unregisters nothing";
}

}  // namespace
}  // namespace qzr::packages
