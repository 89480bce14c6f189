/*
 * Checks the controller through the engine's global getters while the screen density and the
 * device class are faked. The constructor already applies the settings, so a test prepares its
 * fakes, calls Make and can compare at once. The globals and the static events outlive a single
 * test, which is why TearDown resets the former and the tests unsubscribe from the latter.
 */
#include "model/render/QualityController.h"

#include <gtest/gtest.h>

#include <memory>

#include "core/services/DeviceSpecificSettingsController.h"
#include "core/state/GuiStateHandler.h"
#include "engine/Application.h"
#include "engine/render/QualitySettings.h"
#include "engine/render/Screen.h"
#include "engine/scene/Scene.h"
#include "engine/scene/SceneObject.h"

namespace qzr::model::render {
namespace {

using Level = QualityController::QualityLevel;

// A 10.4-inch tablet screen: 1600 × 1000 pixels at 180 dpi.
class TabletDisplay final : public core::IDeviceDisplayInfo {
public:
    int ScreenWidth() const override { return 1600; }
    int ScreenHeight() const override { return 1000; }
    float ScreenDpi() const override { return 180.0F; }
    bool MousePresent() const override { return false; }
};

class QualityControllerTest : public ::testing::Test {
protected:
    // 96 dpi lies below the 150 dpi limit, so a test without a fake tablet starts from 8 samples.
    void SetUp() override { engine::Screen::setDpi(96.0F); }
    void TearDown() override {
        // A fake display or density left behind would change the sample count in whichever test
        // runs next.
        core::DeviceSpecificSettingsController::SetDisplayInfo(nullptr);
        engine::Screen::setDpi(0.0F);
        engine::Application::setTargetFrameRate(-1);
    }

    QualityController* Make() {
        return engine::SceneObject::Create("Quality")->AddComponent<QualityController>();
    }

    engine::Scene scene;
};

TEST_F(QualityControllerTest, MultisamplingFollowsTheScreenDensityAndTheDeviceClass) {
    struct Case {
        float dpi;
        bool tablet;
        int samples;
    };
    // 149 and 160 lie on either side of the 150 dpi limit. The last case keeps the engine's screen
    // at 96 dpi and changes the device class instead.
    for (const Case c :
         {Case{96.0F, false, 8}, Case{149.0F, false, 8}, Case{160.0F, false, 0}, Case{96.0F, true, 0}}) {
        engine::Screen::setDpi(c.dpi);
        // Has to happen before Make, because the constructor reads the display information.
        core::DeviceSpecificSettingsController::SetDisplayInfo(c.tablet ? std::make_shared<TabletDisplay>()
                                                                        : nullptr);
        QualityController* quality = Make();
        EXPECT_EQ(engine::QualitySettings::antiAliasing(), c.samples) << c.dpi << " " << c.tablet;
        EXPECT_EQ(engine::QualitySettings::vSyncCount(), 0);
        // The controller asks not to be destroyed on load, so each round removes its own before
        // the next one is made.
        engine::DestroyImmediate(&quality->sceneObject());
    }
}

TEST_F(QualityControllerTest, LevelsSetFrameRateAndShadowsAndVrOverridesThem) {
    QualityController* quality = Make();
    EXPECT_EQ(quality->QualityMode(), Level::Low);
    EXPECT_EQ(engine::Application::targetFrameRate(), 30);
    quality->SetQualityMode(Level::High);
    EXPECT_EQ(engine::Application::targetFrameRate(), 60);
    EXPECT_EQ(engine::QualitySettings::shadows(), engine::ShadowQuality::All);
    quality->SetQualityMode(Level::Medium);
    EXPECT_EQ(engine::QualitySettings::shadows(), engine::ShadowQuality::Disable);

    // VR on a tablet with Low quality: the platform's frame rate and at least 2 samples.
    core::DeviceSpecificSettingsController::SetDisplayInfo(std::make_shared<TabletDisplay>());
    // Installing the fake display applies nothing by itself. The step from Medium to Low is a real
    // change, so it recomputes the settings and brings the samples to 0, which VR then raises to
    // 2.
    quality->SetQualityMode(Level::Low);
    quality->SetVrModeEnabled(true);
    EXPECT_EQ(engine::Application::targetFrameRate(), -1);
    EXPECT_EQ(engine::QualitySettings::antiAliasing(), 2);
    // Suspension does not slow VR down.
    quality->SetSuspendRenderingEnabled(true);
    EXPECT_EQ(engine::Application::targetFrameRate(), -1);
}

TEST_F(QualityControllerTest, SuspensionSlowsTheFrameRateWithoutNotifying) {
    QualityController* quality = Make();
    quality->SetQualityMode(Level::High);
    int notified = 0;
    // Subscribed after the switch to High, whose notification would otherwise be counted.
    const auto token = QualityController::OnQualitySettingsChanged().Subscribe([&] { ++notified; });
    quality->SetSuspendRenderingEnabled(true);
    EXPECT_EQ(engine::Application::targetFrameRate(), 5);
    // Resuming works the rate out again from the stored level, so High gives 60 without the old
    // rate having been saved.
    quality->SetSuspendRenderingEnabled(false);
    EXPECT_EQ(engine::Application::targetFrameRate(), 60);
    EXPECT_EQ(notified, 0);
    // Shows that the subscription works, so the zero count above really means silence.
    quality->SetVrModeEnabled(true);
    EXPECT_EQ(notified, 1);
    QualityController::OnQualitySettingsChanged().Unsubscribe(token);
}

TEST_F(QualityControllerTest, TheChosenLevelIsMirroredIntoTheGuiStateOnlyWhenItChanges) {
    // Created before the controller, so the initial level is already in the store when Make
    // returns.
    core::GuiStateHandler store;
    QualityController* quality = Make();
    EXPECT_EQ(store.GetValue<Level>(core::ConfigKey::RenderQualityLevel), Level::Low);
    int changes = 0;
    const auto token = core::GuiStateHandler::OnGuiStateChanged().Subscribe(
        [&](core::GuiStateHandler&, const core::GuiStateChangedEventArgs& e) {
            // The event reports changes of other keys too, so only this key is counted.
            changes += e.Key == core::ConfigKey::RenderQualityLevel ? 1 : 0;
        });
    int notified = 0;
    const auto quality_token = QualityController::OnQualitySettingsChanged().Subscribe([&] { ++notified; });
    quality->SetQualityMode(Level::Low);  // the same value: nothing happens
    EXPECT_EQ(changes, 0);
    EXPECT_EQ(notified, 0);
    quality->SetQualityMode(Level::High);
    EXPECT_EQ(changes, 1);
    EXPECT_EQ(notified, 1);
    EXPECT_EQ(store.GetValue<Level>(core::ConfigKey::RenderQualityLevel), Level::High);
    // Both lambdas hold references to local counters and must be gone before the test returns.
    core::GuiStateHandler::OnGuiStateChanged().Unsubscribe(token);
    QualityController::OnQualitySettingsChanged().Unsubscribe(quality_token);
}

}  // namespace
}  // namespace qzr::model::render
