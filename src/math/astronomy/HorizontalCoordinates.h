#pragma once

namespace qzr::math {

// A direction on the sky as seen from a place, in radians.
struct HorizontalCoordinates {
    // From north towards east, in -pi ... pi (west is -pi/2).
    double Azimuth = 0.0;
    // Above the horizon; negative below it.
    double Altitude = 0.0;
};

}  // namespace qzr::math
