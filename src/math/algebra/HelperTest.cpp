#include "math/algebra/Helper.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

#include "math/algebra/BoundsD.h"

namespace qzr::math {
namespace {

TEST(HelperTest, ParsesNumbersAndTruthValuesPermissively) {
    const struct {
        const char* text;
        double value;
        std::int32_t integer;
        bool numeric;
    } cases[] = {
        {"TRUE", -1, -1, false},        {"true", -1, -1, false},
        {"False", 0, 0, false},         {" 12.5 ", 12.5, 0, true},
        {"1,234.5", 1234.5, 0, true},   {"(3)", -3, -3, true},
        {"1e-3", 0.001, 0, true},       {"1e3", 1000, 1000, true},
        {"abc", 0, 0, false},           {"12,5", 125, 125, true},
        {"2.5", 2.5, 0, true},          {"2.0", 2, 2, true},
        {"-7", -7, -7, true},           {"", 0, 0, false},
        {"yes", 0, 0, false},           {"3000000000", 3e9, 0, true},
        {"NaN", std::nan(""), 0, true},
    };
    for (const auto& c : cases) {
        const double value = Helper::DoubleParseInvariant(std::string_view(c.text));
        if (std::isnan(c.value)) {
            EXPECT_TRUE(std::isnan(value)) << c.text;
        } else {
            EXPECT_EQ(value, c.value) << c.text;
            EXPECT_EQ(Helper::FloatParseInvariant(c.text), static_cast<float>(c.value)) << c.text;
        }
        EXPECT_EQ(Helper::IntParseInvariant(c.text), c.integer) << c.text;
        EXPECT_EQ(Helper::IsNumeric(c.text), c.numeric) << c.text;
    }
    const char* absent = nullptr;
    EXPECT_EQ(Helper::DoubleParseInvariant(absent), 0.0);
    EXPECT_EQ(Helper::FloatParseInvariant(absent), 0.0f);
    EXPECT_EQ(Helper::IntParseInvariant(absent), 0);
    EXPECT_FALSE(Helper::IsNumeric(absent));
}

TEST(HelperTest, ConvertsAnglesWithFixedRounding) {
    EXPECT_EQ(Helper::ToDeg(std::numbers::pi), 180.0);
    EXPECT_EQ(Helper::ToDeg(std::numbers::pi / 2), 90.0);
    EXPECT_EQ(Helper::ToDeg(Helper::ToRad(33.3)), 33.3);
    EXPECT_EQ(Helper::ToRad(180.0), 180.0 * 0.017453292519943295);

    EXPECT_EQ(Helper::AngleTo(Vector3D(1, 0, 0), Vector3D(0, 0, 0)), 0.0);
    EXPECT_EQ(Helper::AngleTo(Vector3D(1e-4, 0, 0), Vector3D(0, 1e-4, 0)), 0.0);  // product 1e-8
    EXPECT_EQ(Helper::AngleTo(Vector3D(1, 0, 0), Vector3D(-1, 0, 0)), std::numbers::pi);
    EXPECT_EQ(Helper::AngleTo(Vector3D(1, 0, 0), Vector3D(1, 1e-5, 0)), 0.0);
    EXPECT_DOUBLE_EQ(Helper::AngleTo(Vector3D(1, 0, 0), Vector3D(0, 2, 0)), std::numbers::pi / 2);
}

struct FakeDate {
    double oaDate;
    double ToOADate() const { return oaDate; }
};

TEST(HelperTest, GivesJulianDaysAndSwapsAxes) {
    // 1 January 2000, 12:00 is 36526.5 days after 30 December 1899.
    EXPECT_EQ(Helper::ToJulianDay(FakeDate{36526.5}), 2451545.0);
    EXPECT_EQ(Helper::ToJulianDay(FakeDate{0.0}), 2415018.5);

    const Vector3D swapped = Helper::SwapYWithZ(Vector3D(1, 2, 3));
    EXPECT_TRUE(swapped.Equals(Vector3D(1, 3, 2)));
    const BoundsD box = Helper::SwapYWithZ(BoundsD(Vector3D(1, 2, 3), Vector3D(4, 6, 8)));
    EXPECT_TRUE(box.Center.Equals(Vector3D(1, 3, 2)));
    EXPECT_TRUE(box.Size().Equals(Vector3D(4, 8, 6)));
}

}  // namespace
}  // namespace qzr::math
