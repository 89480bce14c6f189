#include "math/astronomy/Sun.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <cstdio>
#include <memory>
#include <numbers>
#include <sstream>
#include <string>

#include "math/astronomy/GreenwichMeanSiderealTime.h"
#include "testing/base/RunCommand.h"

// PyEphem computes the sun's apparent place from a full planetary theory, independently of our
// low-precision model; over 1990 ... 2040 the two agree to a few hundredths of a degree.

namespace qzr::math {
namespace {

constexpr double Pi = std::numbers::pi;

using qzr::testing::CommandOutput;

// For a spread of moments and places: the OLE Automation date, latitude and longitude (radians), and
// the sun's altitude and azimuth without refraction, and the apparent sidereal time at Greenwich (radians).
constexpr const char* Script = R"(
import ephem, math
for i in range(240):
    oa = 32874.0 + i * 76.113 + (i * 7 % 24) / 24.0
    lat = math.radians(-66 + (i * 37) % 133)
    lon = math.radians(-180 + (i * 53) % 360)
    o = ephem.Observer()
    o.lat, o.lon, o.elevation, o.pressure = lat, lon, 0, 0
    o.date = ephem.Date(oa - 1.5)
    s = ephem.Sun(o)
    g = ephem.Observer()
    g.lon, g.date = 0, o.date
    print(repr(oa), repr(lat), repr(lon), repr(float(s.alt)), repr(float(s.az)), repr(float(g.sidereal_time())))
)";

double AngleDifference(double a, double b) {
    double d = std::fmod(a - b, 2 * Pi);
    if (d > Pi) {
        d -= 2 * Pi;
    }
    if (d < -Pi) {
        d += 2 * Pi;
    }
    return std::fabs(d);
}

TEST(SunPeerTest, AgreesWithPyEphem) {
    const std::string out = CommandOutput("/usr/bin/python3 -c '" + std::string(Script) + "' 2>&1");
    std::istringstream lines(out);
    const Sun sun;
    int count = 0;
    double oa, latitude, longitude, altitude, azimuth, sidereal;
    double worstAltitude = 0, worstAzimuth = 0, worstSidereal = 0;
    while (lines >> oa >> latitude >> longitude >> altitude >> azimuth >> sidereal) {
        SCOPED_TRACE(oa);
        const HorizontalCoordinates ours = sun.SunPositionAtOADate(oa, {longitude, latitude, 0});
        const double altitudeError = std::fabs(ours.Altitude - altitude) * 180 / Pi;
        EXPECT_LT(altitudeError, 0.075);
        worstAltitude = std::max(worstAltitude, altitudeError);
        // Near the zenith the azimuth is ill-defined.
        if (std::fabs(altitude) < 80 * Pi / 180) {
            const double azimuthError =
                AngleDifference(ours.Azimuth, azimuth) * 180 / Pi * std::cos(altitude);
            EXPECT_LT(azimuthError, 0.075);
            worstAzimuth = std::max(worstAzimuth, azimuthError);
        }
        EXPECT_GE(ours.Azimuth, -Pi);
        EXPECT_LE(ours.Azimuth, Pi);
        // The apparent and the mean sidereal time differ by at most about a second.
        const double lmst = GreenwichMeanSiderealTime(oa + 2415018.5).ToLocalMeanSiderealAngle(0);
        const double siderealSeconds = AngleDifference(lmst, sidereal) / (2 * Pi) * 86400;
        EXPECT_LT(siderealSeconds, 1.5);
        worstSidereal = std::max(worstSidereal, siderealSeconds);
        ++count;
    }
    EXPECT_EQ(count, 240) << out;
    std::printf("worst: altitude %.4f deg, azimuth %.4f deg, sidereal time %.3f s\n", worstAltitude,
                worstAzimuth, worstSidereal);
}

}  // namespace
}  // namespace qzr::math
