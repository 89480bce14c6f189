#pragma once

// The model's geographic calibration, as the GPS tools provide it: where on earth the plant stands and
// how its north is turned against the scene.

#include <optional>

#include "core/messages/Event.h"

namespace qzr::model::render {

struct GpsLocation {
    // Degrees.
    double Latitude = 0.0;
    double Longitude = 0.0;
    double Bearing = 0.0;
};

class IGpsController {
public:
    virtual ~IGpsController() = default;
    // None while the model is not calibrated.
    virtual std::optional<GpsLocation> ModelCalibration() const = 0;
    virtual core::Event<>& OnModelCalibrationChanged() = 0;
};

}  // namespace qzr::model::render
