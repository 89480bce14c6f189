#include "math/astronomy/Sun.h"

#include <cmath>
#include <numbers>

#include "math/astronomy/EclipticalCoordinates.h"
#include "math/astronomy/EquatorialCoordinates.h"
#include "math/astronomy/GreenwichMeanSiderealTime.h"

namespace qzr::math {

namespace {

// Terrestrial time runs about 65 s ahead of universal time.
constexpr double TerrestrialTimeOffset = 0.0007523148148148148;
// The sun's mean longitude at the 1990 epoch, the longitude of its perigee, and the tropical year.
constexpr double EpochLongitude = 279.403303;
constexpr double PerigeeLongitude = 282.768422;
constexpr double Epoch1990 = 2447891.5;
constexpr double TropicalYear = 365.242191;
// Twice the eccentricity of the earth's orbit: the equation of the centre to first order.
constexpr double TwiceEccentricity = 0.033426;

}  // namespace

HorizontalCoordinates Sun::SunPositionAtOADate(double oleAutomationDate,
                                               const Wgs84Coordinates& wgs84Coordinates) const {
    constexpr double twoPi = 2 * std::numbers::pi;
    const double jd = oleAutomationDate + 2415018.5;
    const double tdt = jd + TerrestrialTimeOffset;

    const double meanAnomaly = Helper::ToRad(EpochLongitude) + twoPi * (tdt - Epoch1990) / TropicalYear -
                               Helper::ToRad(PerigeeLongitude);
    EclipticalCoordinates ecliptical;
    ecliptical.Longitude = std::fmod(
        Helper::ToRad(PerigeeLongitude) + meanAnomaly + TwiceEccentricity * std::sin(meanAnomaly), twoPi);
    ecliptical.Latitude = 0.0;

    const EquatorialCoordinates equatorial = ecliptical.ToEquatorialCoordinates(tdt);
    const double lmst = GreenwichMeanSiderealTime(jd).ToLocalMeanSiderealAngle(wgs84Coordinates.Longitude);
    return equatorial.ToHorizontalCoordinates(wgs84Coordinates.Latitude, lmst);
}

}  // namespace qzr::math
