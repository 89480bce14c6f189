#pragma once

namespace qzr::math {

// A geographic position; longitude and latitude in radians, east and north positive.
struct Wgs84Coordinates {
    double Longitude = 0.0;
    double Latitude = 0.0;
    // Not used by the sun position.
    double Height = 0.0;
};

}  // namespace qzr::math
