#pragma once

namespace qzr::math {

struct HorizontalCoordinates;

// A direction on the sky relative to the celestial equator, in radians.
struct EquatorialCoordinates {
    double RightAscension = 0.0;
    double Declination = 0.0;

    // As seen from the geographic latitude when the local mean sidereal angle is lmst (radians).
    HorizontalCoordinates ToHorizontalCoordinates(double latitude, double lmst) const;
};

}  // namespace qzr::math
