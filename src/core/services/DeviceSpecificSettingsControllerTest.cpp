#include "core/services/DeviceSpecificSettingsController.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <thread>
#include <vector>

#include "core/jobs/CustomThreadPool.h"
#include "core/state/ConfigKey.h"
#include "core/state/GuiStateHandler.h"

namespace qzr::core {
namespace {

class FakeDisplay final : public IDeviceDisplayInfo {
public:
    int ScreenWidth() const override { return width; }
    int ScreenHeight() const override { return height; }
    float ScreenDpi() const override { return dpi; }
    bool MousePresent() const override { return mouse; }

    int width = 1920;
    int height = 1080;
    float dpi = 96.0F;
    bool mouse = true;
};

class DeviceSpecificSettingsControllerTest : public ::testing::Test {
protected:
    DeviceSpecificSettingsControllerTest() { DeviceSpecificSettingsController::SetDisplayInfo(display); }
    ~DeviceSpecificSettingsControllerTest() override {
        DeviceSpecificSettingsController::SetForcedUIScalingFactor(0.0F);
        DeviceSpecificSettingsController::SetForceTouchInput(false);
        DeviceSpecificSettingsController::SetDisplayInfo(nullptr);
    }

    // A zero-height strip of the given diagonal at 100 dpi.
    void SetDiagonal(double inches) {
        display->width = static_cast<int>(std::lround(inches * 100.0));
        display->height = 0;
        display->dpi = 100.0F;
        DeviceSpecificSettingsController::NotifyResolutionChanged();
    }

    std::shared_ptr<FakeDisplay> display = std::make_shared<FakeDisplay>();
};

TEST_F(DeviceSpecificSettingsControllerTest, ClassifiesByDiagonalAtTheBoundaries) {
    using C = DeviceSpecificSettingsController;
    struct Case {
        double inches;
        int deviceClass;  // 0 smartphone .. 4 very large
        float scale;
    };
    const Case cases[] = {{5, 0, 0.6F},    {8.98, 0, 0.6F},  {9.0, 1, 0.9F},  {13.99, 1, 0.9F},
                          {14.0, 2, 1.0F}, {31.99, 2, 1.0F}, {32.0, 3, 1.5F}, {39.99, 3, 1.5F},
                          {40.0, 4, 2.0F}, {85.0, 4, 2.0F}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.inches);
        SetDiagonal(c.inches);
        const bool classes[] = {C::IsSmartphone(), C::IsTablet(), C::IsDesktop(), C::IsLargeDisplay(),
                                C::IsVeryLargeDisplay()};
        for (int i = 0; i < 5; ++i) {
            EXPECT_EQ(classes[i], i == c.deviceClass) << "class " << i;
        }
        EXPECT_FLOAT_EQ(C::GetUIScalingFactor(), c.scale);
    }
}

TEST_F(DeviceSpecificSettingsControllerTest,
       UnknownDpiCountsAs96AndTheDiagonalIsKeptUntilTheResolutionChanges) {
    display->width = 1920;
    display->height = 1080;
    display->dpi = 0.0F;
    DeviceSpecificSettingsController::NotifyResolutionChanged();
    EXPECT_NEAR(DeviceSpecificSettingsController::ScreenDiagonalInches(), std::hypot(1920.0, 1080.0) / 96.0,
                1e-9);

    display->width = 640;  // not announced yet
    display->height = 360;
    EXPECT_TRUE(DeviceSpecificSettingsController::IsDesktop());
    DeviceSpecificSettingsController::NotifyResolutionChanged();
    EXPECT_TRUE(DeviceSpecificSettingsController::IsSmartphone());
}

TEST_F(DeviceSpecificSettingsControllerTest, ForcedAndConfiguredScalesWinAndChangesAreAnnounced) {
    using C = DeviceSpecificSettingsController;
    SetDiagonal(20.0);
    std::vector<float> announced;
    const auto token = C::OnUIScalingChanged().Subscribe([&](float f) { announced.push_back(f); });

    EXPECT_FLOAT_EQ(C::GetUIScalingFactor(), 1.0F);
    {
        GuiStateHandler store;
        store.Set(ConfigKey::UIScale, 1.25F);
        EXPECT_FLOAT_EQ(C::GetUIScalingFactor(), 1.25F);
        C::SetForcedUIScalingFactor(0.8F);
        EXPECT_FLOAT_EQ(C::GetUIScalingFactor(), 0.8F);
        C::SetForcedUIScalingFactor(0.8F);  // unchanged: no event
        C::SetForcedUIScalingFactor(0.0F);
    }
    C::RefreshUIScaling();
    SetDiagonal(50.0);
    C::OnUIScalingChanged().Unsubscribe(token);
    EXPECT_EQ(announced, (std::vector<float>{1.25F, 0.8F, 1.25F, 1.0F, 2.0F}));
}

TEST_F(DeviceSpecificSettingsControllerTest, TouchModeFollowsTheMouseOrTheForcedSetting) {
    using C = DeviceSpecificSettingsController;
    EXPECT_FALSE(C::TouchInputMode());
    EXPECT_FALSE(C::MobileDisplayMode());
    C::SetForceTouchInput(true);
    EXPECT_TRUE(C::TouchInputMode());
    EXPECT_FALSE(C::MobileDisplayMode());
    C::SetForceTouchInput(false);
    display->mouse = false;
    EXPECT_TRUE(C::TouchInputMode());
    EXPECT_TRUE(C::MobileDisplayMode());
}

TEST_F(DeviceSpecificSettingsControllerTest, TheWorkerPoolIsSizedByTheDeviceClassHandedToIt) {
    using C = DeviceSpecificSettingsController;
    const auto cores = static_cast<std::int32_t>(std::thread::hardware_concurrency());
    SetDiagonal(10.0);  // a tablet
    C::ApplyDeviceClassToThreadPool();
    EXPECT_EQ(CustomThreadPool::ThreadLimitForThisDevice(),
              CustomThreadPool::ComputeThreadLimit(cores, true));
    SetDiagonal(24.0);  // a desktop monitor
    C::ApplyDeviceClassToThreadPool();
    EXPECT_EQ(CustomThreadPool::ThreadLimitForThisDevice(),
              CustomThreadPool::ComputeThreadLimit(cores, false));
    CustomThreadPool::SetHandheldProbe({});
}

}  // namespace
}  // namespace qzr::core
