/*
 * Derives the scene's lighting from two pieces of state, the simulated time and the model's
 * position. SetCurrentTime and UpdateGpsPosition store a change and call UpdateLight, which works
 * out the sun's place once and passes on to the night sky and the clouds. Update advances the time
 * each frame, while a new start time resets it. Awake finds the light and renderers before the
 * first update needs them, then hooks up the GPS controller and the interface state. The night sky
 * and the clouds share one property block, so each clears it before filling it.
 */
#include "model/render/DayNightCycle.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "base/Errors.h"
#include "core/logging/IDebugLogger.h"
#include "core/services/InitializationObserver.h"
#include "core/services/InstanceLocator.h"
#include "core/state/GuiStateHandler.h"
#include "core/time/Time.h"
#include "engine/render/Light.h"
#include "engine/render/Material.h"
#include "engine/render/RenderSettings.h"
#include "engine/render/Renderer.h"
#include "engine/render/Shader.h"
#include "engine/resources/ResourceLocator.h"
#include "engine/scene/SceneObject.h"
#include "math/algebra/Helper.h"
#include "math/astronomy/GreenwichMeanSiderealTime.h"
#include "math/astronomy/Sun.h"
#include "math/types/Matrix4x4.h"
#include "math/types/Quaternion.h"
#include "model/render/IGpsController.h"
#include "model/render/RenderController.h"

namespace qzr::model::render {

namespace {

using math::types::Matrix4x4;
using math::types::Quaternion;

constexpr float kDegreesPerRadian = 57.29578F;
constexpr double kPi = 3.14159265358979323846;
// Munich, where the default start time means 13:00 local mean solar time.
constexpr double kDefaultLatitude = 0.8417092743975756;
// Kept in degrees, unlike the latitude above in radians, because UpdateGpsPosition also divides
// the longitude by 15 to get hours.
constexpr double kDefaultLongitudeDegrees = 11.6725;

// The OLE automation date has no days before the year 100; the sun is not asked for them.
const std::int64_t kFirstSunTicks = core::DateTime(100, 1, 1).Ticks();

void RequestRepaint() {
    RenderController::ForceScreenUpdate(RenderController::UpdateType::Responsive);
}

engine::Renderer* RendererOf(engine::SceneObject* object) {
    return object != nullptr ? object->GetComponent<engine::Renderer>() : nullptr;
}

}  // namespace

const core::DateTime DayNightCycle::_defaultStartTime(2000, 9, 22, 13, 0, 0, core::DateTimeKind::Utc);

void DayNightCycle::Awake() {
    if (engine::SceneObject* light = engine::SceneObject::Find("MainLight")) {
        _mainLight = light->GetComponent<engine::Light>();
    }
    auto& resources = engine::ResourceLocator::Instance();
    if (const auto sky = resources.Skybox.SkyboxGPSInstance()) {
        engine::RenderSettings::setSkybox(sky);
    }
    _nightSkyRenderer = RendererOf(resources.DayNightCycle.NightSky());
    _cloudsRenderer = RendererOf(resources.DayNightCycle.Clouds());
    // No controller is known yet, so this applies the default position and start time; the call in
    // the observer below replaces them with the calibration.
    UpdateGpsPosition();
    // SetStartTime returns early when the start is unchanged and then leaves the current time
    // alone; this call makes the two agree in that case too.
    SetCurrentTime(StartTime());
    core::InitializationObserver::Observe<IGpsController>(
        [this](IGpsController* gps) {
            _gpsController = gps;
            const auto* component = dynamic_cast<const engine::Component*>(gps);
            // A controller that is a component brings a token by which Gps() can tell that it was
            // destroyed; any other gets an empty token.
            _gpsAlive = component != nullptr ? component->lifetimeToken() : core::OwnerToken{};
            _calibrationToken = gps->OnModelCalibrationChanged().Subscribe([this] { UpdateGpsPosition(); });
            UpdateGpsPosition();
        },
        lifetimeToken());
    core::InitializationObserver::Observe<core::GuiStateHandler>(
        [this](core::GuiStateHandler* gui) {
            // The setters write to the interface state only if it exists when they run, so the
            // present values are handed over here.
            gui->Set(core::ConfigKey::DayNightCycleStartTime, core::Value(StartTime().ToString("o")));
            gui->Set(core::ConfigKey::DayNightCycleTimeMultiplier, core::Value(TimeMultiplier()));
        },
        lifetimeToken());
    core::InstanceLocator::RegisterInstance<DayNightCycle>(this, true);
}

IGpsController* DayNightCycle::Gps() const {
    return core::OwnerAlive(_gpsAlive) ? _gpsController : nullptr;
}

void DayNightCycle::OnDestroy() {
    // Asked through Gps(), because unsubscribing from a controller that was destroyed first would
    // use a dangling pointer. It must come before the pointer and token are cleared.
    if (IGpsController* gps = Gps()) {
        gps->OnModelCalibrationChanged().Unsubscribe(_calibrationToken);
    }
    _gpsController = nullptr;
    _gpsAlive.reset();
    core::InstanceLocator::UnregisterInstance<DayNightCycle>(this);
}

void DayNightCycle::UpdateGpsPosition() {
    double latitude = kDefaultLatitude;
    double longitude = kDefaultLongitudeDegrees;
    double bearing = 0.0;
    if (IGpsController* gps = Gps()) {
        // A calibration with a number that is no number is not used: the sun would be nowhere.
        const auto calibration = gps->ModelCalibration();
        // The calibration is taken whole or not at all: one number that is not finite leaves all
        // three at their defaults.
        if (calibration && std::isfinite(calibration->Latitude) && std::isfinite(calibration->Longitude) &&
            std::isfinite(calibration->Bearing)) {
            latitude = calibration->Latitude * kPi / 180.0;
            bearing = calibration->Bearing * kPi / 180.0;
            longitude = calibration->Longitude;
        }
    }
    _gpsBearing = bearing;
    _gpsPosition.Longitude = longitude * kPi / 180.0;
    _gpsPosition.Latitude = latitude;
    if (!_userDefinedStartTime) {
        try {
            // The sky turns 15 degrees an hour, so shifting by longitude keeps the start at 13:00
            // local mean solar time: 30 degrees east gives 11:00 UTC, 90 degrees west 19:00.
            // Passing false leaves the start free to follow a later calibration.
            SetStartTime(_defaultStartTime.AddHours(-(longitude / 15.0)), false);
        } catch (const base::ArgumentOutOfRangeError&) {
            // A longitude far beyond the earth's leaves the start where it was.
        }
    }
    // Needed even after SetStartTime: the start may be unchanged or set by the user, while the
    // light also depends on the position. The repaint is requested outright, since SetCurrentTime
    // asks for one only on larger time steps.
    UpdateLight();
    RequestRepaint();
}

void DayNightCycle::SetStartTime(const core::DateTime& value, bool isUserDefined) {
    // Set before the comparison, so choosing the very time already in use still stops the start
    // from following the longitude.
    if (isUserDefined) {
        _userDefinedStartTime = true;
    }
    if (value == _startTime) {
        return;
    }
    _startTime = value;
    SetCurrentTime(value);
    if (auto* gui = core::GuiStateHandler::Instance()) {
        gui->Set(core::ConfigKey::DayNightCycleStartTime, core::Value(value.ToString("o")));
    }
}

void DayNightCycle::SetTimeMultiplier(double value) {
    if (value == _timeMultiplier) {
        return;
    }
    _timeMultiplier = value;
    if (auto* gui = core::GuiStateHandler::Instance()) {
        gui->Set(core::ConfigKey::DayNightCycleTimeMultiplier, core::Value(value));
    }
}

void DayNightCycle::SetCurrentTime(const core::DateTime& value) {
    if (value == _currentTime) {
        return;
    }
    // _lastTime is the simulated time of the last repaint request made here, not of the last
    // change. Small steps therefore add up until they pass a minute, in either direction: at a
    // multiplier of 60 that is about one request per real second. The light itself is updated on
    // each change.
    if (std::llabs(value.Ticks() - _lastTime.Ticks()) > core::TimeSpan::TicksPerMinute) {
        RequestRepaint();
        _lastTime = value;
    }
    _currentTime = value;
    UpdateLight();
}

void DayNightCycle::Update() {
    if (_timeMultiplier == 0.0) {
        return;
    }
    try {
        SetCurrentTime(_currentTime.AddSeconds(_timeMultiplier * core::Time::DeltaTime()));
    } catch (const base::ArgumentOutOfRangeError&) {
        // The calendar ends here: the time stands still at its edge.
    }
}

void DayNightCycle::UpdateLight() {
    // Leaves the lighting as it was last set.
    if (_currentTime.Ticks() < kFirstSunTicks) {
        return;
    }
    const math::HorizontalCoordinates sun = math::Sun().SunPosition(_currentTime, _gpsPosition);
    // Degrees from here on; the limits below are degrees of solar altitude.
    const float altitude = static_cast<float>(sun.Altitude) * kDegreesPerRadian;
    const float yaw = static_cast<float>(sun.Azimuth - _gpsBearing) * kDegreesPerRadian + 180.0F;
    if (_mainLight != nullptr) {
        _mainLight->transform().setRotation(Quaternion::Euler(altitude, yaw, 0.0F));
        // Fades the light around the horizon: 0 at -2 degrees or lower, half strength (0.35) at 0,
        // and the full 0.7 from 2 degrees up.
        _mainLight->setIntensity(std::clamp(altitude + 2.0F, 0.0F, 4.0F) * 0.25F * _defaultLightIntensity);
    }
    // Full from 5 degrees up and never below 2/15, reached at -8 degrees, so the scene keeps some
    // light at night.
    const float ambient = std::clamp(altitude + 10.0F, 2.0F, 15.0F) / 15.0F;
    engine::RenderSettings::setAmbientIntensity(ambient);
    engine::RenderSettings::setReflectionIntensity(ambient);
    engine::Shader::SetGlobalFloat("_AmbientIntensity", ambient);
    // The same slope as the ambient value but without its floor: it reaches 0 at -10 degrees.
    const float exposure = std::clamp(altitude + 10.0F, 0.0F, 15.0F) / 15.0F;
    if (const auto sky = engine::ResourceLocator::Instance().Skybox.SkyboxGPSInstance()) {
        sky->SetFloat("_Exposure", exposure * _defaultSkyExposure);
        // Blends from the evening thickness at exposure 0 to the default at 1. With the sun on the
        // horizon the exposure is 2/3, which gives 1.0 - 0.5 * 2/3, about 0.67.
        sky->SetFloat("_AtmosphereThickness",
                      _eveningSkyThickness + (_defaultSkyThickness - _eveningSkyThickness) * exposure);
    }
    UpdateNightSky(altitude);
    UpdateClouds();
}

void DayNightCycle::UpdateNightSky(float altitude) {
    if (_nightSkyRenderer == nullptr) {
        return;
    }
    // The stars are fully shown at -20 degrees or lower, half at -12.5 and gone from -5 degrees
    // up.
    const float shown = std::clamp(altitude + 20.0F, 0.0F, 15.0F);
    const float alpha = 1.0F - shown / 15.0F;
    const math::GreenwichMeanSiderealTime sidereal(math::Helper::ToJulianDay(_currentTime));
    const double theta = sidereal.ToLocalMeanSiderealAngle(0.0);
    // Rotations do not commute, so the order of the factors matters: the middle one carries the
    // star time and the bearing, the last one the latitude.
    const Quaternion rotation =
        Quaternion::Euler(90.0F, 0.0F, 0.0F) *
        Quaternion::Euler(0.0F, 0.0F, 180.0F - static_cast<float>(theta - _gpsBearing) * kDegreesPerRadian) *
        Quaternion::Euler(static_cast<float>(_gpsPosition.Latitude * 180.0 / kPi), 0.0F, 0.0F);
    _propertyBlock.Clear();
    _propertyBlock.SetFloat("_Alpha", alpha);
    _propertyBlock.SetMatrix("_ProjectionMatrix", Matrix4x4::Rotate(rotation));
    _nightSkyRenderer->SetPropertyBlock(_propertyBlock);
    // By day the dome would cover the whole view only to let every pixel through: it is not drawn at all.
    _nightSkyRenderer->setEnabled(alpha > 0.0F);
}

void DayNightCycle::UpdateClouds() {
    if (_cloudsRenderer == nullptr) {
        return;
    }
    const double minutes = static_cast<double>(_currentTime.Ticks()) / core::TimeSpan::TicksPerMinute;
    // Five degrees per simulated minute, a full turn in 72 minutes. The remainder is taken in
    // double before narrowing: around the year 2000 the product is near 5 billion, where
    // neighbouring floats lie 512 apart and the motion would be lost.
    const float angle = static_cast<float>(std::fmod(minutes * 5.0, 360.0));
    // Without this the clouds would also receive the _Alpha left in the shared block by the night
    // sky.
    _propertyBlock.Clear();
    _propertyBlock.SetMatrix("_ProjectionMatrix", Matrix4x4::Rotate(Quaternion::Euler(angle, angle, angle)));
    _cloudsRenderer->SetPropertyBlock(_propertyBlock);
}

}  // namespace qzr::model::render
