#pragma once

// The device's location service and compass as the input back-end offers them. A desktop machine has
// neither: its location service is not enabled by the user and stays stopped, its compass reads 0.

namespace qzr::engine {

enum class LocationServiceStatus { Stopped = 0, Initializing = 1, Running = 2, Failed = 3 };

// One fix, in degrees, metres and the device's seconds.
struct LocationInfo {
    float latitude = 0.0F;
    float longitude = 0.0F;
    float altitude = 0.0F;
    float horizontalAccuracy = 0.0F;
    float verticalAccuracy = 0.0F;
    double timestamp = 0.0;
};

class LocationService {
public:
    virtual ~LocationService() = default;
    // The user allows this program to read the location.
    virtual bool isEnabledByUser() const { return false; }
    virtual LocationServiceStatus status() const { return _status; }
    virtual LocationInfo lastData() const { return {}; }
    // Without a service the start fails at once.
    virtual void Start(float /*desiredAccuracyInMeters*/, float /*updateDistanceInMeters*/) {
        _status = isEnabledByUser() ? LocationServiceStatus::Running : LocationServiceStatus::Failed;
    }
    virtual void Stop() { _status = LocationServiceStatus::Stopped; }

private:
    LocationServiceStatus _status = LocationServiceStatus::Stopped;
};

class Compass {
public:
    virtual ~Compass() = default;
    bool enabled() const { return _enabled; }
    void setEnabled(bool value) { _enabled = value; }
    // Degrees clockwise from geographic north.
    virtual float trueHeading() const { return 0.0F; }
    virtual float magneticHeading() const { return 0.0F; }

private:
    bool _enabled = false;
};

}  // namespace qzr::engine
