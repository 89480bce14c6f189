/*
 * Pins down the exact text that the number formatters produce and the values that the parsers and
 * rounding functions return. Its larger tests are tables of input and expected result, run through
 * one loop that names the failing row. A round-trip test joins the two halves by formatting
 * pseudo-random values and parsing them back. Expected strings are compared character for
 * character, so a change in rounding, exponent width or sign of zero shows up here.
 */
#include "math/text/NumberText.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <random>

#include "base/Errors.h"

namespace qzr::math {
namespace {

// One row of the double table. The value comes first, so integer literals such as -60 convert to
// double in the braces.
struct DoubleCase {
    double value;
    const char* format;
    const char* expected;
};

// Standard and custom formats round differently, and the rows depend on it. The double nearest
// 2.675 lies slightly below it, so "F2" gives 2.67, while "0.00" first rounds to 15 digits, sees a
// tie and gives 2.68. True binary ties go to even under "F2": 0.125 becomes 0.12 and 0.375 becomes
// 0.38.
TEST(NumberTextTest, FormatsDoublesLikeTheInvariantCulture) {
    const double inf = std::numeric_limits<double>::infinity();
    // In the custom rows each comma after the last digit place divides by a thousand, so "#,##0,,"
    // turns 1234567890 into 1234.56789 and prints 1,235. A value that rounds to zero takes the
    // third section if there is one: -0.001 prints "zero" with three sections but "-0.00" with
    // two.
    const DoubleCase cases[] = {
        // shortest round trip
        {0.1, "", "0.1"},
        {123.456, "", "123.456"},
        {1e-5, "", "1E-05"},
        {0.0001, "", "0.0001"},
        {0.00012345, "R", "0.00012345"},
        {1e15, "", "1000000000000000"},
        {1e16, "", "10000000000000000"},
        {1e17, "", "1E+17"},
        {123456789012345680.0, "", "1.2345678901234568E+17"},
        {-60, "", "-60"},
        {-0.0, "", "-0"},
        {0.0, "", "0"},
        {1.0 / 3, "", "0.3333333333333333"},
        {100.00101000000001, "", "100.00101000000001"},
        {std::numeric_limits<double>::max(), "R", "1.7976931348623157E+308"},
        {5e-324, "", "5E-324"},
        {std::nan(""), "F2", "NaN"},
        {inf, "", "Infinity"},
        {-inf, "0.00", "-Infinity"},
        // general with precision
        {0.1, "G17", "0.10000000000000001"},
        {1e15, "G15", "1E+15"},
        {123456789012345.0, "G15", "123456789012345"},
        {0.00001, "G15", "1E-05"},
        {1.0 / 3, "G15", "0.333333333333333"},
        {M_PI, "G3", "3.14"},
        {-60, "G1", "-6E+01"},
        {12345.6789, "G7", "12345.68"},
        {123456789, "G7", "1.234568E+08"},
        {1.5, "g5", "1.5"},
        {1e-7, "g", "1e-07"},
        {M_PI, "G0", "3.141592653589793"},
        // fixed and number: correctly rounded from the binary value
        {12345.6789, "F", "12345.68"},
        {12345.6789, "F0", "12346"},
        {12345.6789, "F6", "12345.678900"},
        {2.675, "F2", "2.67"},
        {0.125, "F2", "0.12"},
        {0.375, "F2", "0.38"},
        {-0.001, "F2", "-0.00"},
        {1e23, "F0", "99999999999999991611392"},
        {0.5, "F0", "0"},
        {1.5, "F0", "2"},
        {12345.6789, "N", "12,345.68"},
        {123456789, "N4", "123,456,789.0000"},
        {-1234567.891, "N2", "-1,234,567.89"},
        {999.996, "N2", "1,000.00"},
        {0.5, "N0", "0"},
        // exponent
        {12345.6789, "E", "1.234568E+004"},
        {12345.6789, "E10", "1.2345678900E+004"},
        {12345.6789, "e4", "1.2346e+004"},
        {0.0, "E2", "0.00E+000"},
        {5, "E0", "5E+000"},
        {-0.000123, "E3", "-1.230E-004"},
        // percent: invariant puts a blank before the sign
        {0.5, "P", "50.00 %"},
        {0.12345, "P1", "12.3 %"},
        {-0.5, "P0", "-50 %"},
        // custom: 15 digits rounded half up on the format's last place
        {2.675, "0.00", "2.68"},
        {1.005, "0.00", "1.01"},
        {3.14159, "0.######", "3.14159"},
        {2.0, "0.######", "2"},
        {0.1 + 0.2, "0.######", "0.3"},
        {1234567.891, "#,##0.00", "1,234,567.89"},
        {0.5, "#,##0.00", "0.50"},
        {12.5, "0.0", "12.5"},
        {12.25, "0.0", "12.3"},
        {0.0, "0.0", "0.0"},
        {-0.04, "0.0", "-0.0"},
        {-12.34, "0.0", "-12.3"},
        {0.456, "0.0%", "45.6%"},
        {0.00456, "0.0\xE2\x80\xB0", "4.6\xE2\x80\xB0"},
        {12345.678, "0.00E+00", "1.23E+04"},
        {0.00012345, "0.00E+00", "1.23E-04"},
        {12345.678, "0.0e0", "1.2e4"},
        {12345.678, "0.0E-00", "1.2E04"},
        {1234567890, "#,##0,,", "1,235"},
        {1234567890, "0,,", "1235"},
        {123, "00000", "00123"},
        {123456, "00", "123456"},
        {123.456, "#", "123"},
        {0.4, "#", ""},
        {0.4, "#.##", ".4"},
        {5, "0' m'", "5 m"},
        {5, "\\#0", "#5"},
        {-5, "0;(0)", "(5)"},
        {5, "0;(0)", "5"},
        {0.0, "0;(0);'zero'", "zero"},
        {-0.001, "0.00;(0.00);'zero'", "zero"},
        {-0.001, "0.00;(0.00)", "-0.00"},
        {-5, "0;;'zero'", "-5"},
        {1234.5, "[0.0]", "[1234.5]"},
    };
    // EXPECT lets the remaining rows run after a failure, and the message carries the value and
    // the format to find the row by.
    for (const auto& c : cases) {
        EXPECT_EQ(FormatDouble(c.value, c.format), c.expected) << c.value << " \"" << c.format << "\"";
    }
}

TEST(NumberTextTest, LongPrecisionsGiveTheExactBinaryValue) {
    // All 55 significant digits of the double nearest to 0.1. The decimal expansion of a binary
    // fraction is finite, so every later place is a true zero.
    const std::string exact = "1000000000000000055511151231257827021181583404541015625";
    EXPECT_EQ(FormatDouble(0.1, "F20"), "0.10000000000000000555");
    // The 55 digits are followed by 95 zeros to fill 150 places.
    EXPECT_EQ(FormatDouble(0.1, "F150"), "0." + exact + std::string(150 - exact.size(), '0'));
    // One digit stands before the point, so 54 digits and 146 zeros make up the 200 places.
    EXPECT_EQ(FormatDouble(0.1, "E200"),
              "1." + exact.substr(1) + std::string(200 - exact.size() + 1, '0') + "E-001");
    // The general format drops trailing zeros, so asking for 99 digits adds no padding.
    EXPECT_EQ(FormatDouble(0.1, "G99"), "0." + exact);
    // Ten to the power 300 has 301 digits, all of them written out without an exponent.
    EXPECT_EQ(FormatDouble(1e300, "F0").size(), 301u);
    // The length is 1200 decimals plus the leading "0.".
    EXPECT_EQ(FormatDouble(5e-324, "F1200").size(), 1202u);
    // A precision this large is refused with an error instead of producing a billion digits.
    EXPECT_THROW(FormatDouble(1.0, "F1000000000"), base::FormatError);
}

// Floats must not be widened before the shortest digits are chosen: 0.1f would then print as
// 0.10000000149011612. An explicit precision does show the float's own binary value, as "F10" does
// here. Custom formats start from 7 digits, so a third gives 0.3333333 where the shortest form is
// 0.33333334.
TEST(NumberTextTest, FormatsFloatsFromTheirOwnDigits) {
    const struct {
        float value;
        const char* format;
        const char* expected;
    } cases[] = {
        {0.1f, "", "0.1"},
        {1.0f / 3, "", "0.33333334"},
        {1e7f, "", "10000000"},
        {1e9f, "", "1E+09"},
        {16777216.0f, "", "16777216"},
        {3.4028235e38f, "R", "3.4028235E+38"},
        {0.1f, "G9", "0.100000001"},
        {0.1f, "F10", "0.1000000015"},
        {1.0f / 3, "0.##########", "0.3333333"},
        {2.5f, "0", "3"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(FormatFloat(c.value, c.format), c.expected) << c.value << " \"" << c.format << "\"";
    }
}

// Integer ties round away from zero, unlike the binary ties of doubles: 12345 with "G4" becomes
// 1.235E+04. A negative value that scales down to nothing loses its sign, so -1 with "0,," prints
// "0". The minimum int64 is included because its magnitude does not fit in the signed type.
TEST(NumberTextTest, FormatsIntegers) {
    const struct {
        std::int64_t value;
        const char* format;
        const char* expected;
    } cases[] = {
        {12345, "", "12345"},
        {-12345, "G", "-12345"},
        {12345, "D8", "00012345"},
        {-42, "D5", "-00042"},
        {0x2c45e, "x", "2c45e"},
        {0x2c45e, "X8", "0002C45E"},
        {-1, "X", "FFFFFFFFFFFFFFFF"},
        {12345, "G3", "1.23E+04"},
        {12345, "G4", "1.235E+04"},
        {12345, "F2", "12345.00"},
        {1234567, "N0", "1,234,567"},
        {12345, "E2", "1.23E+004"},
        {1, "P0", "100 %"},
        {1234, "#,##0", "1,234"},
        {-1234, "0.0", "-1234.0"},
        {-1, "0,,", "0"},
        {0, "0;(0);-", "-"},
        {std::numeric_limits<std::int64_t>::min(), "", "-9223372036854775808"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(FormatInt(c.value, c.format), c.expected) << c.value << " \"" << c.format << "\"";
    }
    // The hex width follows the integer type: -1 takes 8 digits here and 16 through FormatInt.
    EXPECT_EQ(FormatInt32(-1, "X"), "FFFFFFFF");
    EXPECT_EQ(FormatInt32(255, "x4"), "00ff");
    // This is the largest uint64, beyond what FormatInt could accept.
    EXPECT_EQ(FormatUInt(18446744073709551615ull, "N0"), "18,446,744,073,709,551,615");
}

// A single letter, with or without digits, is read as a standard format, so one that does not suit
// the type throws. "D" and "X" are refused for doubles, "R" for integers, and unknown letters for
// both.
TEST(NumberTextTest, RejectsFormatsThatDoNotApply) {
    EXPECT_THROW(FormatDouble(1.5, "D"), base::FormatError);
    EXPECT_THROW(FormatDouble(1.5, "X2"), base::FormatError);
    EXPECT_THROW(FormatDouble(1.5, "Q"), base::FormatError);
    EXPECT_THROW(FormatInt(15, "R"), base::FormatError);
    EXPECT_THROW(FormatInt(15, "Z3"), base::FormatError);
    // A letter followed by anything but digits is a custom format: its letters are copied.
    EXPECT_EQ(FormatDouble(1.5, "F2x"), "F2x");
    EXPECT_EQ(FormatInt(7, "Nr 0"), "Nr 7");
}

TEST(NumberTextTest, ShortestFormReadsBackToTheSameValue) {
    // A fixed seed makes every run test the same values, so a failure can be repeated.
    std::mt19937_64 random(12345);
    for (int i = 0; i < 20000; ++i) {
        // Random bit patterns spread over all exponents, including subnormals, where random
        // decimal values would cluster. Patterns that are infinite or NaN are skipped.
        const std::uint64_t bits = random();
        double value = 0;
        std::memcpy(&value, &bits, sizeof value);
        if (!std::isfinite(value)) {
            continue;
        }
        const std::string text = ToInvariantString(value);
        const auto back = TryParseDouble(text);
        // ASSERT ends the test before an empty result could be dereferenced below.
        ASSERT_TRUE(back.has_value()) << text;
        // Comparing bytes is stricter than ==, which would accept 0.0 for -0.0.
        ASSERT_EQ(std::memcmp(&*back, &value, sizeof value), 0) << text;
        float single = static_cast<float>(value);
        // Doubles too large for a float become infinite in the conversion and are left out.
        if (std::isfinite(single)) {
            const auto singleBack = TryParseFloat(ToInvariantString(single));
            ASSERT_TRUE(singleBack.has_value());
            ASSERT_EQ(*singleBack, single) << ToInvariantString(single);
        }
    }
}

// Both functions scale first, so a tie is judged on the product and not on the exact input. Hence
// 2.675 gives 2.68 here, although FormatDouble with "F2" gives 2.67. For 1.45 with one decimal the
// product is 14.5, which goes to 14 or to 15. The row at 1e16 + 2 has no fraction left to round
// and must come back unchanged.
TEST(NumberTextTest, RoundsHalvesToEvenOrAwayFromZero) {
    const struct {
        double value;
        int decimals;
        double even;
        double away;
    } cases[] = {
        {2.5, 0, 2, 3},
        {3.5, 0, 4, 4},
        {-2.5, 0, -2, -3},
        {2.4999, 0, 2, 2},
        {0.125, 2, 0.12, 0.13},
        {2.675, 2, 2.68, 2.68},  // 2.675 * 100 is exactly 267.5 in binary
        {1.005, 2, 1.0, 1.0},    // 1.005 * 100 is just below 100.5
        {1.45, 1, 1.4, 1.5},
        {-1.45, 1, -1.4, -1.5},
        {180.00000000000003, 13, 180, 180},
        {1e16 + 2, 2, 1e16 + 2, 1e16 + 2},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(RoundHalfEven(c.value, c.decimals), c.even) << c.value << " @" << c.decimals;
        EXPECT_EQ(RoundHalfAwayFromZero(c.value, c.decimals), c.away) << c.value << " @" << c.decimals;
    }
    // Without a second argument the functions round to a whole number.
    EXPECT_EQ(RoundHalfEven(-3.5), -4);
    EXPECT_EQ(RoundHalfEven(0.5), 0);
    // Sixteen decimals and negative counts are out of range and throw; 13 decimals is accepted in
    // the table above.
    EXPECT_THROW(RoundHalfEven(1.0, 16), base::ArgumentOutOfRangeError);
    EXPECT_THROW(RoundHalfAwayFromZero(1.0, -1), base::ArgumentOutOfRangeError);
}

// The same text can pass or fail by style alone: "1,234" is refused with Float and read as 1234
// once AllowThousands is added. Values out of range are not failures; "1e400" gives infinity and
// "1e-400" gives zero. White space may surround the number but not separate a sign from its
// digits, so "- 3" fails.
TEST(NumberTextTest, ParsesDoublesWithTheChosenStyles) {
    const double inf = std::numeric_limits<double>::infinity();
    const struct {
        const char* text;
        NumberStyles styles;
        std::optional<double> expected;
    } cases[] = {
        {" 12.5 ", NumberStyles::Any, 12.5},
        {"1,234.5", NumberStyles::Any, 1234.5},
        {"12,5", NumberStyles::Any, 125},
        {"(3)", NumberStyles::Any, -3},
        {"3-", NumberStyles::Any, -3},
        {"+3", NumberStyles::Any, 3},
        {"1e-3", NumberStyles::Any, 0.001},
        {"1E+3", NumberStyles::Any, 1000},
        {".5", NumberStyles::Any, 0.5},
        {"5.", NumberStyles::Any, 5},
        {"\xC2\xA4"
         "12.5",
         NumberStyles::Any, 12.5},
        {"12.5\xC2\xA4", NumberStyles::Any, 12.5},
        {"0.1", NumberStyles::Float, 0.1},
        {"1e400", NumberStyles::Float, inf},
        {"-1e400", NumberStyles::Float, -inf},
        {"1e-400", NumberStyles::Float, 0.0},
        {"000123.4500", NumberStyles::Float, 123.45},
        {"Infinity", NumberStyles::Float, inf},
        {"-infinity", NumberStyles::Float, -inf},
        {" \xE2\x88\x9E ", NumberStyles::Float, inf},
        {"-\xE2\x88\x9E", NumberStyles::Float, -inf},
        {"abc", NumberStyles::Any, std::nullopt},
        {"", NumberStyles::Any, std::nullopt},
        {"   ", NumberStyles::Any, std::nullopt},
        {"- 3", NumberStyles::Any, std::nullopt},
        {",5", NumberStyles::Any, std::nullopt},
        {"1.2.3", NumberStyles::Any, std::nullopt},
        {"(3", NumberStyles::Any, std::nullopt},
        {"3)", NumberStyles::Any, std::nullopt},
        {"+-3", NumberStyles::Any, std::nullopt},
        {"1e", NumberStyles::Float, std::nullopt},
        {"1,234", NumberStyles::Float, std::nullopt},
        {"1,234", NumberStyles::Float | NumberStyles::AllowThousands, 1234},
        {" 5", NumberStyles::None, std::nullopt},
        {"1.5", NumberStyles::Integer, std::nullopt},
        {"12abc", NumberStyles::Any, std::nullopt},
        {"0x10", NumberStyles::Any, std::nullopt},
    };
    for (const auto& c : cases) {
        const auto actual = TryParseDouble(c.text, c.styles);
        EXPECT_EQ(actual, c.expected) << "\"" << c.text << "\"";
    }
    // NaN does not equal itself, so these cases cannot go into the table.
    EXPECT_TRUE(std::isnan(*TryParseDouble("NaN")));
    EXPECT_TRUE(std::isnan(*TryParseDouble("-nan")));
    // -0.0 == 0.0 holds, so only the sign bit shows that the minus survived.
    EXPECT_TRUE(std::signbit(*TryParseDouble("-0")));
    // The text is the exact value of the double 0.1 with a tiny excess at the end, so the nearest
    // double is still 0.1.
    EXPECT_EQ(*TryParseDouble("0.1000000000000000055511151231257827021181583404541015625000001"), 0.1);
    // 16777217 is 2^24 + 1, halfway between two floats, and the tie goes to the even one below.
    EXPECT_EQ(*TryParseFloat("16777217"), 16777216.0f);
    EXPECT_THROW(TryParseDouble("10", NumberStyles::AllowHexSpecifier), base::ArgumentError);
}

// What counts is the value and not the spelling, as long as the style admits the characters. "2.0"
// is 2 with Any but fails with Integer, which allows no decimal point, and "1e3" is 1000. Both
// ends of the int64 range are tested, along with the first value above the maximum. Hex text is
// limited to 16 significant digits, so the row with 17 fails.
TEST(NumberTextTest, ParsesIntegersOnlyWhenIntegral) {
    const struct {
        const char* text;
        NumberStyles styles;
        std::optional<std::int64_t> expected;
    } cases[] = {
        {"42", NumberStyles::Integer, 42},
        {" -42 ", NumberStyles::Integer, -42},
        {"2.0", NumberStyles::Integer, std::nullopt},
        {"2.0", NumberStyles::Any, 2},
        {"1e3", NumberStyles::Any, 1000},
        {"2.5", NumberStyles::Any, std::nullopt},
        {"1e-3", NumberStyles::Any, std::nullopt},
        {"0.0", NumberStyles::Any, 0},
        {"-0", NumberStyles::Integer, 0},
        {"(1,000)", NumberStyles::Any, -1000},
        {"9223372036854775807", NumberStyles::Integer, std::numeric_limits<std::int64_t>::max()},
        {"-9223372036854775808", NumberStyles::Integer, std::numeric_limits<std::int64_t>::min()},
        {"9223372036854775808", NumberStyles::Integer, std::nullopt},
        {"1e19", NumberStyles::Any, std::nullopt},
        {"99999999999999999999", NumberStyles::Integer, std::nullopt},
        {"ff", NumberStyles::AllowHexSpecifier, 255},
        {"FFFFFFFFFFFFFFFF", NumberStyles::AllowHexSpecifier, -1},
        {"1FFFFFFFFFFFFFFFF", NumberStyles::AllowHexSpecifier, std::nullopt},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(TryParseInt64(c.text, c.styles), c.expected) << "\"" << c.text << "\"";
    }
    // The 32-bit limits are tested from both ends: the maximum, one past it, and the minimum.
    EXPECT_EQ(TryParseInt32("2147483647"), 2147483647);
    EXPECT_EQ(TryParseInt32("2147483648"), std::nullopt);
    EXPECT_EQ(TryParseInt32("-2147483648"), std::numeric_limits<std::int32_t>::min());
    EXPECT_EQ(TryParseInt32("FFFFFFFF", NumberStyles::AllowHexSpecifier), -1);
}

}  // namespace
}  // namespace qzr::math
