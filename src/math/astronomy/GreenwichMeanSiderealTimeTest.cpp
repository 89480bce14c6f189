#include "math/astronomy/GreenwichMeanSiderealTime.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <numbers>

#include "math/algebra/Helper.h"

namespace qzr::math {
namespace {

double Hours(std::chrono::milliseconds value) {
    return static_cast<double>(value.count()) / 3600000.0;
}

double Hms(double h, double m, double s) {
    return h + m / 60 + s / 3600;
}

// Published almanac values of the mean sidereal time at Greenwich; the model agrees to well under a
// second for dates within decades of 2000.
TEST(GreenwichMeanSiderealTimeTest, MatchesAlmanacValues) {
    const struct {
        double jd;
        double hours;
    } cases[] = {
        {2451545.0, Hms(18, 41, 50.548)},     // 2000-01-01 12:00 UT
        {2451544.5, Hms(6, 39, 52.271)},      // 2000-01-01 00:00 UT
        {2446895.5, Hms(13, 10, 46.367)},     // 1987-04-10 00:00 UT
        {2446896.30625, Hms(8, 34, 57.090)},  // 1987-04-10 19:21 UT
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.jd);
        const GreenwichMeanSiderealTime gmst(c.jd);
        EXPECT_NEAR(Hours(gmst.Value()), c.hours, 0.5 / 3600);
        EXPECT_NEAR(Hours(gmst.ToLocalMeanSiderealTime(0)), c.hours, 0.5 / 3600);
    }
    // Kept to the millisecond: 18.697374558 h is 67 310 548.4 ms.
    EXPECT_EQ(GreenwichMeanSiderealTime(2451545.0).Value().count(), 67310548);
}

TEST(GreenwichMeanSiderealTimeTest, LocalTimeAddsTheLongitudeAndStaysWithinTheDay) {
    const GreenwichMeanSiderealTime gmst(2451545.0);  // 18.697 h
    const double greenwich = Hours(gmst.Value());
    // 90° east is six hours later, past midnight; 75° west five hours earlier.
    EXPECT_NEAR(Hours(gmst.ToLocalMeanSiderealTime(Helper::ToRad(90))), greenwich + 6 - 24, 1e-6);
    EXPECT_NEAR(Hours(gmst.ToLocalMeanSiderealTime(Helper::ToRad(-75))), greenwich - 5, 1e-6);
    EXPECT_NEAR(gmst.ToLocalMeanSiderealAngle(0), greenwich * 15 * std::numbers::pi / 180, 1e-9);

    // Before 2000 and west of Greenwich the times are still times of day.
    const GreenwichMeanSiderealTime midnight(2451544.5);  // 6.66 h
    EXPECT_NEAR(Hours(midnight.ToLocalMeanSiderealTime(Helper::ToRad(-120))),
                Hours(midnight.Value()) - 8 + 24, 1e-6);
    const GreenwichMeanSiderealTime early(2446895.5);  // 13.18 h
    for (double longitude = -std::numbers::pi; longitude <= std::numbers::pi; longitude += 0.3) {
        const double angle = early.ToLocalMeanSiderealAngle(longitude);
        EXPECT_GE(angle, 0);
        EXPECT_LT(angle, 2 * std::numbers::pi);
        const double hours = Hours(early.ToLocalMeanSiderealTime(longitude));
        EXPECT_GE(hours, 0);
        EXPECT_LT(hours, 24);
    }
}

}  // namespace
}  // namespace qzr::math
