#include "math/astronomy/EquatorialCoordinates.h"

#include <cmath>
#include <numbers>

#include "math/astronomy/HorizontalCoordinates.h"

namespace qzr::math {

HorizontalCoordinates EquatorialCoordinates::ToHorizontalCoordinates(double latitude, double lmst) const {
    const double hourAngle = lmst - RightAscension;
    const double cosH = std::cos(hourAngle);
    const double cosD = std::cos(Declination);
    const double sinD = std::sin(Declination);
    const double cosP = std::cos(latitude);
    const double sinP = std::sin(latitude);
    HorizontalCoordinates result;
    result.Azimuth = std::fmod(std::atan2(-cosD * std::sin(hourAngle), sinD * cosP - cosD * cosH * sinP),
                               2 * std::numbers::pi);
    result.Altitude = std::asin(cosD * cosH * cosP + sinD * sinP);
    return result;
}

}  // namespace qzr::math
