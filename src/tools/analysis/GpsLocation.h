#pragma once

// A geographic location: a fix of the device, the user's position with the compass heading, or the model's
// calibration (which model point stands where on earth, and how the model's north is turned against
// geographic north), with its dictionary form and the geographic formulas of the GPS alignment.

#include <optional>
#include <string>
#include <string_view>

#include "core/json/OrderedJsonFwd.h"
#include "engine/input/DeviceSensors.h"
#include "math/types/Vector3.h"

namespace qzr::tools {

class GpsLocation {
public:
    double Latitude = 0.0;
    double HorizontalAccuracy = 0.0;
    double Longitude = 0.0;
    double VerticalAccuracy = 0.0;
    double Altitude = 0.0;
    // Degrees clockwise from geographic north.
    double Bearing = 0.0;
    double Timestamp = 0.0;
    // The calibration point in the scene; set only for a calibration read from a dictionary.
    std::optional<math::types::Vector3> SceneLocation;

    GpsLocation() = default;
    GpsLocation(double latitude, double longitude, double altitude, double bearing);
    explicit GpsLocation(const engine::LocationInfo& fix);

    // None without a dictionary, and (logged as an error) when "ModelLocation" is missing or not an object
    // or a value does not read as a number.
    static std::optional<GpsLocation> FromDict(const core::OrderedJson* dictionary);
    core::OrderedJson ToDictionary() const;
    // "lat lon alt bearing" separated by single blanks; none for an empty text; anything else is a
    // base::FormatError "GpsLocation parsing error at [{0}]".
    static std::optional<GpsLocation> Parse(std::string_view locationString);
    // "la:{0} lo:{1} alt:{2} bear:{3}".
    std::string ToString() const;
    std::string BuildGoogleMapsUrl() const;

    // The rhumb-line bearing from source to target, degrees in [0, 360).
    static double AngularDistance(const GpsLocation& source, const GpsLocation& target);
    static double DegreeBearing(double lat1, double lon1, double lat2, double lon2);
    // The great-circle distance in metres (a minute of arc is 1853.159616 m).
    static double GetDistance(const GpsLocation& source, const GpsLocation& target);
    static double ToRad(double degrees);
    static double ToDegrees(double radians);
    static double ToBearing(double radians);
};

}  // namespace qzr::tools
