#pragma once

namespace qzr::math {

struct EquatorialCoordinates;

// A direction on the sky relative to the ecliptic, in radians.
struct EclipticalCoordinates {
    double Longitude = 0.0;
    double Latitude = 0.0;

    // At the Julian date tdt in terrestrial time, with the mean obliquity of that date. The right
    // ascension lies in -pi ... pi.
    EquatorialCoordinates ToEquatorialCoordinates(double tdt) const;
};

}  // namespace qzr::math
