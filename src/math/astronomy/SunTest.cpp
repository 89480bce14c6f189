#include "math/astronomy/Sun.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

#include "math/astronomy/EclipticalCoordinates.h"
#include "math/astronomy/EquatorialCoordinates.h"

namespace qzr::math {
namespace {

constexpr double Pi = std::numbers::pi;

double Deg(double radians) {
    return radians * 180 / Pi;
}

// A universal-time date for the tests.
struct UtcDate {
    int year;
    int month;
    int day;
    double hours = 0;

    // Days since 1899-12-30 (civil calendar arithmetic).
    double ToOADate() const {
        const auto daysFromCivil = [](int y, int m, int d) {
            y -= m <= 2 ? 1 : 0;
            const int era = (y >= 0 ? y : y - 399) / 400;
            const int yoe = y - era * 400;
            const int doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
            const int doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
            return era * 146097 + doe;
        };
        return daysFromCivil(year, month, day) - daysFromCivil(1899, 12, 30) + hours / 24;
    }
};

Wgs84Coordinates Place(double latitudeDegrees, double longitudeDegrees) {
    return {longitudeDegrees * Pi / 180, latitudeDegrees * Pi / 180, 0};
}

struct Culmination {
    double hours;
    HorizontalCoordinates position;
};

// The highest sun of the day, searched minute by minute and then second by second.
Culmination HighestSun(const UtcDate& date, const Wgs84Coordinates& place) {
    const Sun sun;
    Culmination best{0, {0, -10}};
    const auto search = [&](double from, double to, double step) {
        for (double hours = from; hours < to; hours += step) {
            UtcDate at = date;
            at.hours = hours;
            const HorizontalCoordinates position = sun.SunPosition(at, place);
            if (position.Altitude > best.position.Altitude) {
                best = {hours, position};
            }
        }
    };
    search(0, 24, 1 / 60.0);
    search(best.hours - 1 / 60.0, best.hours + 1 / 60.0, 1 / 3600.0);
    return best;
}

TEST(SunTest, OADatesOfTheTestCalendarAreRight) {
    EXPECT_EQ((UtcDate{1899, 12, 30}.ToOADate()), 0);
    EXPECT_EQ((UtcDate{2000, 1, 1, 12}.ToOADate()), 36526.5);
    EXPECT_DOUBLE_EQ(Helper::ToJulianDay((UtcDate{2000, 1, 1, 12})), 2451545.0);
}

// At culmination the altitude is 90° - |latitude - declination|; at the solstices the declination is
// the obliquity (23.436° in 2024) and barely moves during the day. The sun then stands due south of
// places north of it and due north of places south of it.
TEST(SunTest, CulminatesAtTheAltitudeOfTheSolstices) {
    const double obliquity = 23.436;
    const struct {
        const char* name;
        UtcDate date;
        double latitude;
        double longitude;
        double declination;
    } cases[] = {
        {"Greenwich, June", {2024, 6, 20}, 51.4769, 0.0, obliquity},
        {"Oslo, June", {2024, 6, 20}, 59.9139, 10.7522, obliquity},
        {"Sydney, December", {2024, 12, 21}, -33.8688, 151.2093, -obliquity},
        {"Greenwich, December", {2024, 12, 21}, 51.4769, 0.0, -obliquity},
        {"Tropic of Capricorn, December", {2024, 12, 21}, -23.436, -47.0, -obliquity},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const Culmination top = HighestSun(c.date, Place(c.latitude, c.longitude));
        EXPECT_NEAR(Deg(top.position.Altitude), 90 - std::fabs(c.latitude - c.declination), 0.05);
        if (c.latitude > c.declination + 1) {
            EXPECT_NEAR(std::fabs(Deg(top.position.Azimuth)), 180, 1.0);
        } else if (c.latitude < c.declination - 1) {
            EXPECT_NEAR(Deg(top.position.Azimuth), 0, 1.0);
        }
    }
}

// The sun crosses the Greenwich meridian at 12:00 UT minus the equation of time: about 11:43:36 on
// 3 November and 12:14:13 on 11 February (almanac values).
TEST(SunTest, CulminatesAtTheAlmanacTimeOfSolarNoon) {
    const Culmination november = HighestSun({2024, 11, 3}, Place(51.4769, 0.0));
    EXPECT_NEAR(november.hours, 11 + 43.6 / 60, 1.5 / 60);
    const Culmination february = HighestSun({2025, 2, 11}, Place(51.4769, 0.0));
    EXPECT_NEAR(february.hours, 12 + 14.2 / 60, 1.5 / 60);
}

TEST(SunTest, OnTheEquatorAtAnEquinoxTheSunRisesEastPassesTheZenithAndSetsWest) {
    const Sun sun;
    const Wgs84Coordinates place = Place(0, 0);
    const HorizontalCoordinates noon = sun.SunPosition(UtcDate{2025, 3, 20, 12}, place);
    EXPECT_GT(Deg(noon.Altitude), 87);

    const HorizontalCoordinates morning = sun.SunPosition(UtcDate{2025, 3, 20, 6.2}, place);
    EXPECT_NEAR(Deg(morning.Altitude), 0, 2);
    EXPECT_NEAR(Deg(morning.Azimuth), 90, 1);
    // West comes out as -90°, not 270°.
    const HorizontalCoordinates evening = sun.SunPosition(UtcDate{2025, 3, 20, 18.1}, place);
    EXPECT_NEAR(Deg(evening.Altitude), 0, 2);
    EXPECT_NEAR(Deg(evening.Azimuth), -90, 1);
    // At midnight it stands near the nadir.
    EXPECT_LT(Deg(sun.SunPosition(UtcDate{2025, 3, 20, 0}, place).Altitude), -85);
}

TEST(SunTest, EclipticToEquatorialUsesTheObliquityOfTheDate) {
    // At the epoch the ecliptic meets the equator at 23.439291666666666°.
    const EquatorialCoordinates solstice =
        EclipticalCoordinates{Pi / 2, 0}.ToEquatorialCoordinates(2451545.0);
    EXPECT_NEAR(Deg(solstice.Declination), 23.439291666666666, 1e-12);
    EXPECT_NEAR(solstice.RightAscension, Pi / 2, 1e-12);
    // A century later the obliquity has shrunk by 46.8".
    const EquatorialCoordinates later =
        EclipticalCoordinates{Pi / 2, 0}.ToEquatorialCoordinates(2451545.0 + 36525);
    EXPECT_NEAR(Deg(later.Declination), 23.439291666666666 - (46.815 + 0.0006 - 0.00181) / 3600, 1e-12);
    // Right ascensions past pi stay negative rather than being shifted into 0 ... 2 pi.
    const EquatorialCoordinates autumn =
        EclipticalCoordinates{Pi * 1.5, 0}.ToEquatorialCoordinates(2451545.0);
    EXPECT_NEAR(autumn.RightAscension, -Pi / 2, 1e-12);
    EXPECT_NEAR(Deg(autumn.Declination), -23.439291666666666, 1e-12);
}

TEST(SunTest, EquatorialToHorizontal) {
    // A star on the celestial equator culminating at latitude 40° north stands 50° high due south.
    const EquatorialCoordinates star{1.0, 0.0};
    const HorizontalCoordinates south = star.ToHorizontalCoordinates(40 * Pi / 180, 1.0);
    EXPECT_NEAR(Deg(south.Altitude), 50, 1e-9);
    EXPECT_NEAR(std::fabs(Deg(south.Azimuth)), 180, 1e-9);
    // Six sidereal hours earlier it rises due east.
    const HorizontalCoordinates east = star.ToHorizontalCoordinates(40 * Pi / 180, 1.0 - Pi / 2);
    EXPECT_NEAR(Deg(east.Altitude), 0, 1e-9);
    EXPECT_NEAR(Deg(east.Azimuth), 90, 1e-9);
}

}  // namespace
}  // namespace qzr::math
