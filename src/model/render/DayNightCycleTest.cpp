/*
 * Drives a DayNightCycle through a hand-stepped clock and checks what it leaves behind: the sun
 * light's direction and intensity, the ambient intensity, its own times and the values in the
 * settings store. The fixture builds a scene with a light set as the sun and a cycle on a separate
 * object, then runs one frame so that tests start from a settled state. Time passes only when a
 * test advances the clock and runs a frame. GPS calibrations reach the cycle through the service
 * locator and a change event. Expected sun angles are compared in degrees, while the cycle's
 * position and bearing are read in radians.
 */
#include "model/render/DayNightCycle.h"

#include <gtest/gtest.h>

#include <cmath>
#include <optional>

#include "core/services/InitializationObserver.h"
#include "core/services/InstanceLocator.h"
#include "core/state/GuiStateHandler.h"
#include "engine/Application.h"
#include "engine/render/Light.h"
#include "engine/render/RenderSettings.h"
#include "engine/scene/Scene.h"
#include "engine/scene/SceneObject.h"
#include "math/astronomy/Sun.h"
#include "model/render/IGpsController.h"
#include "testing/core/TestClock.h"

namespace qzr::model::render {
namespace {

using core::DateTime;
using core::DateTimeKind;

// Registered by a test when it needs a controller; until Calibrate is called it reports no
// calibration.
class FakeGps final : public IGpsController {
public:
    std::optional<GpsLocation> ModelCalibration() const override { return calibration; }
    core::Event<>& OnModelCalibrationChanged() override { return changed; }
    void Calibrate(GpsLocation location) {
        // Stored before the event is raised, so a listener that reads ModelCalibration from its
        // handler gets the new place.
        calibration = location;
        changed.Invoke();
    }

    std::optional<GpsLocation> calibration;
    core::Event<> changed;
};

// The GPS tools' controller is a component of a scene object of its own.
class GpsComponent final : public engine::Component, public IGpsController {
public:
    std::optional<GpsLocation> ModelCalibration() const override { return calibration; }
    core::Event<>& OnModelCalibrationChanged() override { return changed; }

    std::optional<GpsLocation> calibration;
    core::Event<> changed;
};

// Degrees per radian: multiplying turns the radians of the sun and GPS values into degrees.
constexpr double kDeg = 180.0 / 3.14159265358979323846;

class DayNightCycleTest : public ::testing::Test {
protected:
    void SetUp() override {
        engine::SceneObject* sun = engine::SceneObject::Create("MainLight");
        light = sun->AddComponent<engine::Light>();
        // The light is made the sun before the cycle is created, so the cycle's first frame
        // already finds it in the render settings.
        engine::RenderSettings::setSun(light);
        cycle = engine::SceneObject::Create("DayNight")->AddComponent<DayNightCycle>();
        engine::Application::Frame(nullptr);
    }
    void TearDown() override {
        // Runs for every test, including those that never registered the fake, and before the
        // fixture's members are destroyed, so the locator keeps no pointer to a dead controller.
        core::InstanceLocator::UnregisterInstance<IGpsController>(&gps);
        core::InitializationObserver::Clear();
    }
    // Runs frames of `step` real seconds until `seconds` have passed.
    void Run(double seconds, double step) {
        // The small tolerance keeps rounding in the summed steps from adding a frame: 10 s in
        // steps of 0.25 s gives exactly 40 frames.
        for (double t = 0.0; t < seconds - 1e-9; t += step) {
            // The clock moves first, so the frame that follows sees the whole step as elapsed
            // time.
            clock.Advance(step);
            engine::Application::Frame(nullptr);
        }
    }
    // Sun altitude in degrees, recovered from where the light points: a forward vector with y =
    // -0.5 shines downwards at 30 degrees, so the sun stands at +30. Below the horizon the result
    // is negative.
    double Altitude() const {
        const math::types::Vector3 f = light->transform().forward();
        return std::asin(-f.y) * kDeg;
    }

    testing::TestClock clock;
    FakeGps gps;  // outlives the scene, whose cycle unsubscribes from it
    engine::Scene scene;
    engine::Light* light = nullptr;
    DayNightCycle* cycle = nullptr;
};

TEST_F(DayNightCycleTest, WithoutCalibrationTheDayStartsAtOnePmMeanSolarTimeAtTheDefaultPlace) {
    EXPECT_EQ(core::InstanceLocator::Resolve<DayNightCycle>(), cycle);
    // Mean solar time runs 4 minutes ahead of UTC per degree east. 13:00 less 12:13:18.6 is 46 min
    // 41.4 s, which puts the default place at about 11.67 degrees east.
    EXPECT_EQ(cycle->StartTime(), DateTime(2000, 9, 22, 12, 13, 18, 600, DateTimeKind::Utc));
    EXPECT_EQ(cycle->CurrentTime(), cycle->StartTime());
    const math::HorizontalCoordinates sun =
        math::Sun().SunPosition(cycle->CurrentTime(), cycle->GpsPosition());
    // The sun is past its highest point at 13:00 solar time, so it stands a little west of south:
    // -157.9 degrees counted from north towards east. The light's yaw is then about 22 degrees,
    // pointing north-north-east.
    EXPECT_NEAR(sun.Altitude * kDeg, 39.7, 0.1);
    EXPECT_NEAR(sun.Azimuth * kDeg, -157.9, 0.1);
    // The light shines from the sun into the scene: yaw = azimuth + 180 from +z towards +x.
    const math::types::Vector3 f = light->transform().forward();
    const double a = sun.Altitude;
    const double yaw = sun.Azimuth + 3.14159265358979323846;
    EXPECT_NEAR(f.x, std::sin(yaw) * std::cos(a), 1e-4);
    EXPECT_NEAR(f.y, -std::sin(a), 1e-4);
    EXPECT_NEAR(f.z, std::cos(yaw) * std::cos(a), 1e-4);
    EXPECT_NEAR(light->intensity(), 0.7F, 1e-6);
    EXPECT_NEAR(engine::RenderSettings::ambientIntensity(), 1.0F, 1e-6);
}

// Light, ambient and sky against the sun's altitude, read back at times chosen for each altitude.
TEST_F(DayNightCycleTest, LightAndAmbientFollowTheSunsAltitude) {
    cycle->SetStartTime(DateTime(2000, 9, 22, 0, 0, 0, DateTimeKind::Utc));
    // Walk the day in five-minute steps and check the ramps wherever the sun is.
    for (int step = 0; step < 24 * 12; ++step) {
        // No frame runs inside this loop, so setting the time must itself update the light and the
        // ambient before the next lines read them.
        cycle->SetCurrentTime(DateTime(2000, 9, 22, 0, 0, 0, DateTimeKind::Utc).AddMinutes(5.0 * step));
        const double alpha = Altitude();
        // The light ramps from 0 at -2 degrees to its full 0.7 at +2. On the horizon that is 2 *
        // 0.25 * 0.7 = 0.35.
        const double intensity = std::clamp(alpha + 2.0, 0.0, 4.0) * 0.25 * 0.7;
        ASSERT_NEAR(light->intensity(), intensity, 1e-3) << "at altitude " << alpha;
        // Ambient ramps over a wider band: 2/15 at -8 degrees and below, 10/15 on the horizon, 1
        // from +5 upwards. It never reaches zero, unlike the light.
        ASSERT_NEAR(engine::RenderSettings::ambientIntensity(), std::clamp(alpha + 10.0, 2.0, 15.0) / 15.0,
                    1e-3)
            << "at altitude " << alpha;
        if (alpha < -2.0) {
            // Compared exactly: below the ramp the clamp must give a true zero, not a small
            // remainder.
            ASSERT_EQ(light->intensity(), 0.0F);
        }
        if (alpha < -12.0) {
            ASSERT_NEAR(engine::RenderSettings::ambientIntensity(), 2.0F / 15.0F, 1e-6);
        }
    }
}

TEST_F(DayNightCycleTest, ACalibrationMovesTheDefaultStartUntilAStartTimeIsSetFromOutside) {
    core::InstanceLocator::RegisterInstance<IGpsController>(&gps, true);
    // Registering a controller that has no calibration yet leaves the default start in place.
    EXPECT_EQ(cycle->StartTime(), DateTime(2000, 9, 22, 12, 13, 18, 600, DateTimeKind::Utc));
    gps.Calibrate({.Latitude = 0.0, .Longitude = -30.0, .Bearing = 90.0});
    // 30 degrees west is two hours behind UTC, so 13:00 mean solar time falls at 15:00 UTC.
    EXPECT_EQ(cycle->StartTime(), DateTime(2000, 9, 22, 15, 0, 0, DateTimeKind::Utc));
    EXPECT_NEAR(cycle->GpsPosition().Longitude * kDeg, -30.0, 1e-9);
    EXPECT_NEAR(cycle->GpsBearing() * kDeg, 90.0, 1e-9);

    // A calibration that is no place leaves the position and start as they are.
    gps.Calibrate({.Latitude = std::nan(""), .Longitude = 10.0, .Bearing = 0.0});
    // The 15:00 of the earlier calibration is not kept: the start is again that of the default
    // place.
    EXPECT_EQ(cycle->StartTime(), DateTime(2000, 9, 22, 12, 13, 18, 600, DateTimeKind::Utc));
    // This longitude is finite, so a check for NaN alone would let it through; it has to be
    // rejected by its range.
    gps.Calibrate({.Latitude = 0.0, .Longitude = 1e300, .Bearing = 0.0});
    EXPECT_EQ(cycle->StartTime(), DateTime(2000, 9, 22, 12, 13, 18, 600, DateTimeKind::Utc));
    // Back to 15:00 first, so that the pinned start below differs from the default one.
    gps.Calibrate({.Latitude = 0.0, .Longitude = -30.0, .Bearing = 90.0});
    EXPECT_EQ(cycle->StartTime(), DateTime(2000, 9, 22, 15, 0, 0, DateTimeKind::Utc));

    // Writing the current value from outside still pins it.
    cycle->SetStartTime(cycle->StartTime());
    // At 15 degrees east an unpinned start would move to 12:00 UTC. Only the start is pinned; the
    // position still follows the calibration.
    gps.Calibrate({.Latitude = 0.0, .Longitude = 15.0, .Bearing = 0.0});
    EXPECT_EQ(cycle->StartTime(), DateTime(2000, 9, 22, 15, 0, 0, DateTimeKind::Utc));
    EXPECT_NEAR(cycle->GpsPosition().Longitude * kDeg, 15.0, 1e-9);
}

TEST_F(DayNightCycleTest, TheTimeRunsAtItsSpeedAndTheStoreHearsOfEveryChange) {
    core::GuiStateHandler store;
    const DateTime start = cycle->CurrentTime();
    Run(5.0, 0.25);
    EXPECT_EQ(cycle->CurrentTime(), start);  // speed 0

    cycle->SetTimeMultiplier(60.0);
    EXPECT_EQ(store.GetValue<double>(core::ConfigKey::DayNightCycleTimeMultiplier), 60.0);
    Run(10.0, 0.25);
    // 40 frames of 0.25 s at speed 60 add 15 s each, 600 s in all.
    EXPECT_EQ(cycle->CurrentTime(), start.AddMinutes(10.0));

    cycle->SetTimeMultiplier(-3600.0);
    Run(2.0, 0.5);
    // A negative speed runs the time backwards: 4 frames of 0.5 s take off 1800 s each.
    EXPECT_EQ(cycle->CurrentTime(), start.AddMinutes(10.0).AddHours(-2.0));

    // Steps that round to under a millisecond do not move the time.
    cycle->SetTimeMultiplier(0.001);
    const DateTime now = cycle->CurrentTime();
    // Each frame is worth 0.25 ms of model time. The four together make a full millisecond, yet
    // the time must not move, so the fractions are not carried from frame to frame.
    Run(1.0, 0.25);
    EXPECT_EQ(cycle->CurrentTime(), now);

    const DateTime morning(2001, 6, 21, 6, 0, 0, DateTimeKind::Utc);
    // Setting the start also moves the current time there, whatever time had been reached.
    cycle->SetStartTime(morning);
    EXPECT_EQ(cycle->CurrentTime(), morning);
    EXPECT_EQ(DateTime::TryParse(store.GetValue<std::string>(core::ConfigKey::DayNightCycleStartTime)),
              morning);
    // Writing the same values again writes nothing.
    store.Set(core::ConfigKey::DayNightCycleStartTime, core::Value());
    // Both keys are emptied so that a write by either setter below would show as a value that is
    // no longer none.
    store.Set(core::ConfigKey::DayNightCycleTimeMultiplier, core::Value());
    cycle->SetStartTime(morning);
    cycle->SetTimeMultiplier(0.001);
    EXPECT_TRUE(store.Get(core::ConfigKey::DayNightCycleStartTime).IsNone());
    EXPECT_TRUE(store.Get(core::ConfigKey::DayNightCycleTimeMultiplier).IsNone());
}

// The scene frees its objects one after the other: the controller may go first, and the cycle then
// neither reads it nor unsubscribes from it.
TEST_F(DayNightCycleTest, AGpsControllerDestroyedBeforeTheCycleIsNoLongerRead) {
    engine::SceneObject* tools = engine::SceneObject::Create("Gps");
    auto* controller = tools->AddComponent<GpsComponent>();
    controller->calibration = GpsLocation{.Latitude = 0.0, .Longitude = -30.0, .Bearing = 90.0};
    core::InstanceLocator::RegisterInstance<IGpsController>(controller, true);
    // The calibration was there before the registration and no change event was raised, so
    // registering alone must make the cycle read it.
    EXPECT_NEAR(cycle->GpsPosition().Longitude * kDeg, -30.0, 1e-9);
    core::InstanceLocator::UnregisterInstance<IGpsController>(controller);
    engine::Scene::current().DestroyImmediate(tools);

    // With no controller registered, the update falls back to the default place and a bearing of
    // zero instead of keeping the last calibration.
    cycle->UpdateGpsPosition();
    EXPECT_EQ(cycle->StartTime(), DateTime(2000, 9, 22, 12, 13, 18, 600, DateTimeKind::Utc));
    EXPECT_NEAR(cycle->GpsBearing(), 0.0, 1e-12);
    // Nothing is asserted after this: the cycle's destruction must simply not touch the event of
    // the controller that is already gone.
    engine::Scene::current().DestroyImmediate(&cycle->sceneObject());
}

TEST_F(DayNightCycleTest, TheTimeStandsStillAtTheEndOfTheCalendar) {
    cycle->SetStartTime(DateTime::MaxValue.AddSeconds(-1.0));
    cycle->SetTimeMultiplier(10.0);
    Run(1.0, 0.5);
    // A frame is worth 5 s here but only 1 s of calendar is left. The step is dropped whole; the
    // time is not moved up to MaxValue.
    EXPECT_EQ(cycle->CurrentTime(), DateTime::MaxValue.AddSeconds(-1.0));
}

}  // namespace
}  // namespace qzr::model::render
