#pragma once

#include <chrono>

namespace qzr::math {

// The mean sidereal time at Greenwich for a moment, which turns the night sky.
class GreenwichMeanSiderealTime {
public:
    // jd: a Julian date in universal time.
    explicit GreenwichMeanSiderealTime(double jd);

    // The sidereal time of day at Greenwich, 0 h ... 24 h, to the millisecond.
    std::chrono::milliseconds Value() const { return _value; }
    // The sidereal time of day at the longitude (radians, east positive), 0 h ... 24 h.
    std::chrono::milliseconds ToLocalMeanSiderealTime(double longitude) const;
    // The local sidereal time as an angle, 0 ... 2 pi.
    double ToLocalMeanSiderealAngle(double longitude) const;

private:
    double LocalHours(double longitude) const;

    std::chrono::milliseconds _value;
};

}  // namespace qzr::math
