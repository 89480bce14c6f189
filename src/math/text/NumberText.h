#pragma once

// Numbers as text in the invariant culture: "." as the decimal point, "," as the group separator,
// "E" exponents, and the .NET-compatible standard and custom numeric format strings that stored files,
// peers and displayed texts rely on. Rounding defaults to halves to the even neighbour.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace qzr::math {

// Rounds to the nearest integer, halves to the even neighbour (2.5 -> 2, 3.5 -> 4, -2.5 -> -2).
double RoundHalfEven(double value);
// Rounds to `decimals` decimal places (0..15), halves to the even neighbour, the way the numbers in
// stored files were rounded: the value is scaled by 10^decimals, rounded and scaled back, so a tie is
// decided on the scaled binary value (1.005 -> 1 at 2 places, because 1.005 * 100 is just below
// 100.5). Values of magnitude 1e16 and more are returned unchanged. Other `decimals` throw
// base::ArgumentOutOfRangeError.
double RoundHalfEven(double value, int decimals);
// Rounds to `decimals` decimal places (0..15), halves away from zero, scaled the same way.
double RoundHalfAwayFromZero(double value, int decimals = 0);

// Formats like double.ToString(format, InvariantCulture). An empty format is the shortest text that
// reads back to the same double ("R"). Standard formats: G/g[n], R/r, F/f[n], N/n[n], E/e[n], P/p[n],
// D/d and X/x (integral values only); everything else is a custom format ("0.######", "#,##0.00",
// "0.0E+00", sections separated by ';').
// Throws base::FormatError on an invalid format string (core/Errors.h is header-only and shared by
// every layer, math included).
std::string FormatDouble(double value, std::string_view format = {});
// Single precision: the shortest text that reads back to the same float for "" and "R".
std::string FormatFloat(float value, std::string_view format = {});
std::string FormatInt(std::int64_t value, std::string_view format = {});
// As FormatInt; "X" writes the 32-bit pattern of a negative value ("FFFFFFFF" for -1).
std::string FormatInt32(std::int32_t value, std::string_view format = {});
std::string FormatUInt(std::uint64_t value, std::string_view format = {});

// The shortest round-trip texts ("0.1", "1E-05", "1E+17", "-0", "NaN", "Infinity", "-Infinity"). The
// exponent form starts below 0.0001 and where the integral part has more digits than both the text's
// own digits and 17 (9 for float): 1e16 is "10000000000000000", 1e17 is "1E+17". Use "G15" for the
// at most 15 significant digits form ("1E+15").
inline std::string ToInvariantString(double value) {
    return FormatDouble(value);
}
inline std::string ToInvariantString(float value) {
    return FormatFloat(value);
}

// Which parts of a number text a parse accepts (the .NET NumberStyles flags).
enum class NumberStyles : std::uint32_t {
    None = 0,
    AllowLeadingWhite = 1,
    AllowTrailingWhite = 2,
    AllowLeadingSign = 4,
    AllowTrailingSign = 8,
    AllowParentheses = 16,
    AllowDecimalPoint = 32,
    AllowThousands = 64,
    AllowExponent = 128,
    AllowCurrencySymbol = 256,
    AllowHexSpecifier = 512,
    Integer = AllowLeadingWhite | AllowTrailingWhite | AllowLeadingSign,
    Float = AllowLeadingWhite | AllowTrailingWhite | AllowLeadingSign | AllowDecimalPoint | AllowExponent,
    Number = AllowLeadingWhite | AllowTrailingWhite | AllowLeadingSign | AllowTrailingSign |
             AllowDecimalPoint | AllowThousands,
    // Every permissive rule at once: white space, leading or trailing sign, parentheses, decimal point,
    // group separators, exponent and the invariant currency symbol.
    Any = AllowLeadingWhite | AllowTrailingWhite | AllowLeadingSign | AllowTrailingSign | AllowParentheses |
          AllowDecimalPoint | AllowThousands | AllowExponent | AllowCurrencySymbol,
};

constexpr NumberStyles operator|(NumberStyles a, NumberStyles b) {
    return static_cast<NumberStyles>(static_cast<std::uint32_t>(a) | static_cast<std::uint32_t>(b));
}
constexpr bool HasStyle(NumberStyles set, NumberStyles flag) {
    return (static_cast<std::uint32_t>(set) & static_cast<std::uint32_t>(flag)) != 0;
}

// Invariant-culture parsing. "NaN", "Infinity", "-Infinity" (and the symbols "∞", "-∞") are accepted
// for floating point. Out-of-range values give none for integers and ±infinity for doubles.
std::optional<double> TryParseDouble(std::string_view text,
                                     NumberStyles styles = NumberStyles::Float |
                                                           NumberStyles::AllowThousands);
std::optional<float> TryParseFloat(std::string_view text,
                                   NumberStyles styles = NumberStyles::Float | NumberStyles::AllowThousands);
// The value must be integral after the rules of `styles` ("2.0" and "1e3" parse with Any, "2.5" does not).
std::optional<std::int64_t> TryParseInt64(std::string_view text, NumberStyles styles = NumberStyles::Integer);
std::optional<std::int32_t> TryParseInt32(std::string_view text, NumberStyles styles = NumberStyles::Integer);

}  // namespace qzr::math
