#include "math/astronomy/GreenwichMeanSiderealTime.h"

#include <cmath>

#include "math/algebra/Helper.h"

namespace qzr::math {

namespace {

constexpr double MillisecondsPerHour = 3600000.0;

// The remainder kept in 0 ... 24: before the year 2000 the polynomial goes negative, and so does a
// local time west of Greenwich; a time of day is never negative.
double HoursOfDay(double hours) {
    double result = std::fmod(hours, 24.0);
    if (result < 0) {
        result += 24.0;
    }
    return result >= 24.0 ? 0.0 : result;
}

std::chrono::milliseconds FromHours(double hours) {
    return std::chrono::milliseconds(std::llround(hours * MillisecondsPerHour));
}

}  // namespace

GreenwichMeanSiderealTime::GreenwichMeanSiderealTime(double jd) {
    // Fraction of the day since midnight, and centuries from the epoch to that midnight.
    const double f = std::fmod(jd - 0.5, 1.0);
    const double t = (std::floor(jd - 0.5) + 0.5 - 2451545.0) / 36525;
    const double hours = 6.697374558 + 2400.051336 * t + 0.000025862 * t * t + 24 * f * 1.002737909;
    _value = FromHours(HoursOfDay(hours));
}

double GreenwichMeanSiderealTime::LocalHours(double longitude) const {
    const double greenwichHours = static_cast<double>(_value.count()) / MillisecondsPerHour;
    return HoursOfDay(greenwichHours + Helper::ToDeg(longitude) / 15);
}

std::chrono::milliseconds GreenwichMeanSiderealTime::ToLocalMeanSiderealTime(double longitude) const {
    return FromHours(LocalHours(longitude));
}

double GreenwichMeanSiderealTime::ToLocalMeanSiderealAngle(double longitude) const {
    return LocalHours(longitude) * Helper::ToRad(15);
}

}  // namespace qzr::math
