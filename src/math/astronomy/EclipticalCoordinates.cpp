#include "math/astronomy/EclipticalCoordinates.h"

#include <cmath>
#include <numbers>

#include "math/algebra/Helper.h"
#include "math/astronomy/EquatorialCoordinates.h"

namespace qzr::math {

EquatorialCoordinates EclipticalCoordinates::ToEquatorialCoordinates(double tdt) const {
    const double t = (tdt - 2451545.0) / 36525;
    const double obliquity =
        Helper::ToRad(23.439291666666666 + (0.00181 * t * t * t - 0.0006 * t * t - 46.815 * t) / 3600);
    const double cosE = std::cos(obliquity);
    const double sinE = std::sin(obliquity);
    EquatorialCoordinates result;
    result.RightAscension =
        std::fmod(std::atan2(cosE * std::sin(Longitude) - sinE * std::tan(Latitude), std::cos(Longitude)),
                  2 * std::numbers::pi);
    result.Declination =
        std::asin(cosE * std::sin(Latitude) + std::sin(Longitude) * sinE * std::cos(Latitude));
    return result;
}

}  // namespace qzr::math
