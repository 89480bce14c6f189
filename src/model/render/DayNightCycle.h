#pragma once

// Lights the 3D scene like the sky above the plant: from a simulated date and time and the model's
// geographic position it turns the main light to the sun, sets the light's strength, the ambient and
// reflection strength and the sky's exposure and atmosphere thickness, fades the night-sky dome in and
// turns it with the stars, and slowly turns the cloud layer. The simulated time runs at an adjustable
// speed (simulated seconds per real second; 0 keeps it still).

#include "core/messages/Event.h"
#include "core/messages/Lifetime.h"
#include "core/time/DateTime.h"
#include "engine/render/MaterialPropertyBlock.h"
#include "engine/scene/Component.h"
#include "engine/scene/Ref.h"
#include "math/astronomy/Wgs84Coordinates.h"

namespace qzr::engine {
class Light;
class Renderer;
}  // namespace qzr::engine

namespace qzr::model::render {

class IGpsController;

class DayNightCycle : public engine::Component {
public:
    static constexpr float _defaultLightIntensity = 0.7F;
    static constexpr float _defaultSkyExposure = 1.2F;
    static constexpr float _defaultSkyThickness = 0.5F;
    static constexpr float _eveningSkyThickness = 1.0F;
    // 22 September 2000, 13:00:00 UTC.
    static const core::DateTime _defaultStartTime;

    const core::DateTime& StartTime() const { return _startTime; }
    // From outside: the start time no longer follows the model's longitude.
    void SetStartTime(const core::DateTime& value) { SetStartTime(value, true); }
    void SetStartTime(const core::DateTime& value, bool isUserDefined);
    const core::DateTime& CurrentTime() const { return _currentTime; }
    void SetCurrentTime(const core::DateTime& value);
    double TimeMultiplier() const { return _timeMultiplier; }
    void SetTimeMultiplier(double value);

    // Radians; the bearing turns the model's north against the scene.
    const math::Wgs84Coordinates& GpsPosition() const { return _gpsPosition; }
    double GpsBearing() const { return _gpsBearing; }

    void UpdateGpsPosition();
    void UpdateLight();

protected:
    void Awake() override;
    void Update() override;
    void OnDestroy() override;

private:
    void UpdateNightSky(float altitude);
    void UpdateClouds();

    engine::Light* _mainLight = nullptr;
    engine::Renderer* _nightSkyRenderer = nullptr;
    engine::Renderer* _cloudsRenderer = nullptr;
    // The calibration's source, while it lives: a controller that is a component of another scene object
    // may be destroyed before this one.
    IGpsController* Gps() const;
    IGpsController* _gpsController = nullptr;
    core::OwnerToken _gpsAlive;
    core::Event<>::Token _calibrationToken = 0;
    math::Wgs84Coordinates _gpsPosition;
    double _gpsBearing = 0.0;
    core::DateTime _currentTime;
    core::DateTime _lastTime;
    core::DateTime _startTime = _defaultStartTime;
    engine::MaterialPropertyBlock _propertyBlock;
    double _timeMultiplier = 0.0;
    bool _userDefinedStartTime = false;
};

}  // namespace qzr::model::render
