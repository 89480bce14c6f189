/*
 * Turns doubles, floats and integers into invariant-culture text and holds the numeric rounding
 * helpers. A public Format call reaches FormatFloating or FormatInteger, which splits the format
 * string and then, unless plain integer or hex text will do, fills a NumberBuffer with decimal
 * digits, a scale and a sign. NumberToString lays that buffer out for the standard formats, while
 * NumberToStringFormat takes the custom ones. The buffer reads as 0.ddd times ten to the power of
 * scale, so 1500 is digits "15" with scale 4, and an empty digit string is zero. Rounding has to
 * come before layout, because the layout functions round nothing themselves.
 */
#include "math/text/NumberText.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>
#include <limits>
#include <system_error>
#include <vector>

#include "base/Errors.h"
#include "math/text/NumberBuffer.h"
#include "math/text/NumberFormatting.h"

namespace qzr::math {

namespace detail {

// Cuts the digits down to the first `pos`, counted from the first significant digit and not from
// the decimal point. With `correctlyRounded` set the tail is simply dropped, since std::to_chars
// has already rounded and a second rounding could push the value up twice. Otherwise the digit at
// `pos` decides, half up. A negative `pos` leaves no digits, which means zero.
void RoundNumber(NumberBuffer& number, int pos, bool correctlyRounded) {
    std::size_t i = 0;
    while (static_cast<long long>(i) < pos && i < number.digits.size()) {
        ++i;
    }
    const bool roundUp = static_cast<long long>(i) == pos && !correctlyRounded && number.At(i) >= '5';
    if (roundUp) {
        // A carry passes through trailing nines and drops them, as they would become zeros: "1299"
        // kept to 3 digits goes to "129", then "13".
        while (i > 0 && number.digits[i - 1] == '9') {
            --i;
        }
        if (i > 0) {
            number.digits[i - 1]++;
        } else {
            // All kept digits were nines, or none were kept, so the value grows by one place: 9.96
            // to two digits is "996" with scale 1, which becomes "1" with scale 2, that is 10.
            // Writing digits[0] is valid because a round-up needs a digit of at least '5' at
            // `pos`.
            number.scale++;
            number.digits[0] = '1';
            i = 1;
        }
    } else {
        while (i > 0 && number.digits[i - 1] == '0') {
            --i;
        }
    }
    number.digits.resize(i);
    if (i == 0) {
        // A floating value rounded to zero keeps its minus sign, so -0.001 with "F2" gives
        // "-0.00"; other numbers lose it.
        if (!number.floating) {
            number.negative = false;
        }
        number.scale = 0;
    }
}

// Writes the exponent mark, the sign and at least `minDigits` digits, padded on the left with
// zeros: 5 becomes "E+005" with three digits and "E+05" with two.
void FormatExponent(std::string& out, int value, char expChar, int minDigits, bool positiveSign) {
    out.push_back(expChar);
    if (value < 0) {
        out += kNegativeSign;
        value = -value;
    } else if (positiveSign) {
        out += kPositiveSign;
    }
    std::string digits = std::to_string(value);
    if (static_cast<int>(digits.size()) < minDigits) {
        out.append(static_cast<std::size_t>(minDigits) - digits.size(), '0');
    }
    out += digits;
}

}  // namespace detail

using namespace detail;

namespace {

constexpr const char* kBadFormatSpecifier = "Format specifier was invalid.";

// Decimals used by C, F, N and P when the format gives no precision.
constexpr int kNumberDecimalDigits = 2;

// Custom formats of floating point values start from this many significant digits and round the
// rest half up, as the texts in existing files were made that way.
constexpr int kDoubleCustomFormatDigits = 15;
constexpr int kFloatCustomFormatDigits = 7;
// The shortest round-trip texts switch to exponent form once the integral part has more digits than
// both the text's own digits and the number of digits that always round-trip.
constexpr int kDoubleRoundTripDigits = 17;
constexpr int kFloatRoundTripDigits = 9;
// Digits after the point for E without a precision; the digit before the point comes on top,
// making seven significant digits.
constexpr int kDefaultExponentialDigits = 6;
// A double's exact decimal expansion has at most 767 significant digits and 1074 fractional digits,
// so generating more than this only adds zeros that the formatters pad themselves.
constexpr int kMaxSignificantDigits = 800;
constexpr int kMaxFixedDecimals = 1100;
// Leaves headroom in an int, so that adding 1 or 2 to a precision, or adding the scale, does not
// overflow.
constexpr int kMaxPrecision = 999'999'999;

// Reads "d.ddde+x" as printed by std::to_chars in scientific form.
void ReadScientific(std::string_view text, NumberBuffer& number) {
    // The text must contain an 'e', as the scientific form has. Zero is not passed in here:
    // FormatFloating leaves the buffer empty for it.
    const std::size_t e = text.find('e');
    for (std::size_t i = 0; i < e; ++i) {
        if (text[i] >= '0' && text[i] <= '9') {
            number.digits.push_back(text[i]);
        }
    }
    int exponent = 0;
    std::string_view exponentText = text.substr(e + 1);
    // std::from_chars accepts a leading '-' but not a '+', so "+03" has to lose its sign first or
    // the exponent would stay 0.
    if (!exponentText.empty() && exponentText.front() == '+') {
        exponentText.remove_prefix(1);
    }
    std::from_chars(exponentText.data(), exponentText.data() + exponentText.size(), exponent);
    // The printed form has one digit before the point while the buffer has none, hence the extra
    // one: "1.5e+03" gives digits "15" and scale 4.
    number.scale = exponent + 1;
    StripTrailingZeros(number);
}

// Reads "ddd.ddd" as printed by std::to_chars in fixed form.
void ReadFixed(std::string_view text, NumberBuffer& number) {
    const std::size_t point = text.find('.');
    const std::size_t integralLength = point == std::string_view::npos ? text.size() : point;
    number.scale = static_cast<int>(integralLength);
    for (char c : text) {
        if (c >= '0' && c <= '9') {
            number.digits.push_back(c);
        }
    }
    // Leading zeros are not significant, and each one removed lowers the scale: "0.0012" starts as
    // "00012" with scale 1 and ends as "12" with scale -2. When all digits are zero the string
    // ends up empty, and RoundNumber later resets the leftover scale.
    std::size_t leading = 0;
    while (leading < number.digits.size() && number.digits[leading] == '0') {
        ++leading;
    }
    number.digits.erase(0, leading);
    number.scale -= static_cast<int>(leading);
    StripTrailingZeros(number);
}

// Without a precision std::to_chars prints the fewest digits that read back to the same T, so the
// type matters: 0.1f yields "1" only while it is still a float.
template <class T>
NumberBuffer ShortestDigits(T magnitude) {
    NumberBuffer number;
    std::array<char, 64> buffer{};
    auto result =
        std::to_chars(buffer.data(), buffer.data() + buffer.size(), magnitude, std::chars_format::scientific);
    ReadScientific(std::string_view(buffer.data(), result.ptr - buffer.data()), number);
    return number;
}

// Prints the magnitude with std::to_chars into `small`, or into `large` grown to `needed` characters when
// `small` is shorter; returns the printed text.
template <std::size_t N, class T>
std::string_view PrintChars(std::array<char, N>& small, std::vector<char>& large, std::size_t needed,
                            T magnitude, std::chars_format format, int precision) {
    // The returned view points into `small` or `large`, so both must outlive its use; the callers
    // read it within the same expression.
    char* first = small.data();
    char* last = first + small.size();
    if (needed > small.size()) {
        large.resize(needed);
        first = large.data();
        last = first + large.size();
    }
    const auto result = std::to_chars(first, last, magnitude, format, precision);
    return std::string_view(first, result.ptr - first);
}

// Yields at most `count` significant digits, rounded by std::to_chars from the exact binary value.
// The precision passed on is `count - 1` because the scientific form counts only the digits after
// the point.
template <class T>
NumberBuffer SignificantDigits(T magnitude, int count) {
    NumberBuffer number;
    count = std::clamp(count, 1, kMaxSignificantDigits);
    // Command lines and cells format many short numbers: keep those off the heap.
    std::array<char, 128> small{};
    std::vector<char> large;
    // The extra 32 characters hold the point and the exponent. Counts up to 96 therefore fit in
    // `small`, and larger ones use the vector.
    const std::size_t needed = static_cast<std::size_t>(count) + 32;
    ReadScientific(PrintChars(small, large, needed, magnitude, std::chars_format::scientific, count - 1),
                   number);
    return number;
}

// Rounds at a fixed number of decimals, so the count of significant digits depends on the
// magnitude. Room for 400 characters besides the decimals covers the integral part and the point;
// up to 112 decimals stay in `small`.
template <class T>
NumberBuffer FixedDigits(T magnitude, int decimals) {
    decimals = std::clamp(decimals, 0, kMaxFixedDecimals);
    // The integral part of a double has at most 309 digits.
    std::array<char, 512> small{};
    std::vector<char> large;
    NumberBuffer number;
    ReadFixed(PrintChars(small, large, static_cast<std::size_t>(decimals) + 400, magnitude,
                         std::chars_format::fixed, decimals),
              number);
    return number;
}

// Zero leaves the buffer empty and without a sign. For other values the scale is taken from the
// full length before trailing zeros are stripped, so 1200 still counts four integral digits.
NumberBuffer IntegerDigits(std::uint64_t magnitude, bool negative) {
    NumberBuffer number;
    std::array<char, 24> buffer{};
    auto result = std::to_chars(buffer.data(), buffer.data() + buffer.size(), magnitude);
    if (magnitude != 0) {
        number.digits.assign(buffer.data(), result.ptr);
        number.scale = static_cast<int>(number.digits.size());
        number.negative = negative;
        StripTrailingZeros(number);
    }
    return number;
}

// Copies `count` digits from `index` on and writes '0' once the digits run out. `index` is shared
// between calls, so a later call goes on where the integral part stopped.
void AppendDigits(std::string& out, const NumberBuffer& number, std::size_t& index, int count) {
    for (int k = 0; k < count; ++k) {
        const char c = number.At(index);
        if (c != '\0') {
            ++index;
            out.push_back(c);
        } else {
            out.push_back('0');
        }
    }
}

// Expects a number already rounded to `decimals`. Digits missing from the buffer are written as
// zeros, both before and after the point, so "12" with scale 4 and two decimals prints as
// "1200.00".
void FormatFixed(std::string& out, const NumberBuffer& number, int decimals, bool grouped) {
    int digPos = number.scale;
    std::size_t index = 0;
    if (digPos > 0) {
        for (int position = digPos; position > 0; --position) {
            const char c = number.At(index);
            if (c != '\0') {
                ++index;
            }
            out.push_back(c != '\0' ? c : '0');
            // `position` counts the integral digits left, this one included, so the separator goes
            // where the digits still to come form whole groups. With a group size of 3, 1234567
            // gets one after the 1 and one after the 4, and none after the last digit.
            if (grouped && position > 1 && (position - 1) % kGroupSize == 0) {
                out.push_back(',');
            }
        }
    } else {
        out.push_back('0');
    }
    if (decimals > 0) {
        out.push_back('.');
        // A negative scale means zeros between the point and the first digit. "12" with scale -2
        // and four decimals writes "00" and then "12", giving "0.0012"; the zeros use up part of
        // `decimals`.
        if (digPos < 0) {
            const int zeros = std::min(-digPos, decimals);
            out.append(static_cast<std::size_t>(zeros), '0');
            decimals -= zeros;
        }
        AppendDigits(out, number, index, decimals);
    }
}

// `maxDigits` includes the digit before the point, so 1 means no point at all. 1500 with 3 gives
// "1.50E+003".
void FormatScientific(std::string& out, const NumberBuffer& number, int maxDigits, char expChar) {
    std::size_t index = 0;
    AppendDigits(out, number, index, 1);
    if (maxDigits != 1) {
        out.push_back('.');
    }
    AppendDigits(out, number, index, maxDigits - 1);
    // Zero has scale 0, which would print as exponent -1 without this case.
    const int exponent = number.digits.empty() ? 0 : number.scale - 1;
    FormatExponent(out, exponent, expChar, 3, true);
}

// Writes only the digits present, with no padding after the point. Both limits are tested on the
// scale: 0.0001 has scale -3 and stays in plain form, while 0.00001 has scale -4 and becomes
// "1E-05".
void FormatGeneral(std::string& out, const NumberBuffer& number, int maxDigits, char expChar) {
    int digPos = number.scale;
    bool scientific = false;
    if (digPos > maxDigits || digPos < -3) {
        digPos = 1;
        scientific = true;
    }
    std::size_t index = 0;
    if (digPos > 0) {
        AppendDigits(out, number, index, digPos);
        digPos = 0;
    } else {
        out.push_back('0');
    }
    // After an integral part `digPos` is 0 and no zeros are inserted; below 0.1 it is still
    // negative and gives the number of zeros that follow the point.
    if (index < number.digits.size() || digPos < 0) {
        out.push_back('.');
        out.append(static_cast<std::size_t>(-digPos), '0');
        out.append(number.digits, index);
    }
    if (scientific) {
        FormatExponent(out, number.scale - 1, expChar, 2, true);
    }
}

// The standard formats. `maxDigits` is the precision as given (-1 when absent) or, for the shortest
// round-trip form, the digit count at which exponent form begins.
std::string NumberToString(NumberBuffer& number, char format, int maxDigits) {
    // Floating digits were rounded when they were generated, so RoundNumber may only cut them.
    const bool correctlyRounded = number.floating;
    std::string out;
    switch (format) {
        case 'C':
        case 'c': {
            if (maxDigits < 0) {
                maxDigits = kNumberDecimalDigits;
            }
            RoundNumber(number, number.scale + maxDigits, correctlyRounded);
            if (number.negative) {
                out += "(";
            }
            out += kCurrencySymbol;
            FormatFixed(out, number, maxDigits, true);
            if (number.negative) {
                out += ")";
            }
            return out;
        }
        case 'F':
        case 'f':
        case 'N':
        case 'n': {
            if (maxDigits < 0) {
                maxDigits = kNumberDecimalDigits;
            }
            // Decimals become a digit position by adding the scale: 12.345 has scale 2, so one
            // decimal keeps three digits. The sign is tested afterwards because rounding to zero
            // may clear it.
            RoundNumber(number, number.scale + maxDigits, correctlyRounded);
            if (number.negative) {
                out += kNegativeSign;
            }
            FormatFixed(out, number, maxDigits, format == 'N' || format == 'n');
            return out;
        }
        case 'E':
        case 'e': {
            if (maxDigits < 0) {
                maxDigits = kDefaultExponentialDigits;
            }
            maxDigits++;
            RoundNumber(number, maxDigits, correctlyRounded);
            if (number.negative) {
                out += kNegativeSign;
            }
            FormatScientific(out, number, maxDigits, format);
            return out;
        }
        case 'R':
        case 'r':
            if (!number.floating) {
                throw base::FormatError(kBadFormatSpecifier);
            }
            [[fallthrough]];
        case 'G':
        case 'g': {
            if (maxDigits < 1) {
                maxDigits = static_cast<int>(number.digits.size());
            }
            RoundNumber(number, maxDigits, correctlyRounded);
            if (number.negative) {
                out += kNegativeSign;
            }
            const bool upper = format == 'G' || format == 'R';
            FormatGeneral(out, number, maxDigits, upper ? 'E' : 'e');
            return out;
        }
        case 'P':
        case 'p': {
            if (maxDigits < 0) {
                maxDigits = kNumberDecimalDigits;
            }
            // Multiplies by 100 by moving the scale alone, so no binary error creeps in: 0.125 has
            // scale 0, becomes scale 2 and prints as 12.50 before the symbol.
            number.scale += 2;
            RoundNumber(number, number.scale + maxDigits, correctlyRounded);
            if (number.negative) {
                out += kNegativeSign;
            }
            FormatFixed(out, number, maxDigits, true);
            out += " ";
            out += kPercentSymbol;
            return out;
        }
        default:
            throw base::FormatError(kBadFormatSpecifier);
    }
}

// Splits a format into its standard specifier letter and precision (-1 when absent). Returns '\0'
// for a custom format and 'G' for an empty one.
char ParseFormatSpecifier(std::string_view format, int& precision) {
    precision = -1;
    if (format.empty()) {
        return 'G';
    }
    const char c = format[0];
    // Standard formats start with a letter, so "0.00" and "#,##0" are custom at once. A letter
    // followed by anything but digits, as in "F2x", is custom too.
    if (!((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'))) {
        return '\0';
    }
    long long n = 0;
    std::size_t i = 1;
    while (i < format.size() && format[i] >= '0' && format[i] <= '9') {
        n = n * 10 + (format[i++] - '0');
        // Tested after each digit, so `n` cannot overflow however long the digit run is.
        if (n > kMaxPrecision) {
            throw base::FormatError(kBadFormatSpecifier);
        }
    }
    if (i != format.size()) {
        return '\0';
    }
    if (format.size() > 1) {
        precision = static_cast<int>(n);
    }
    return c;
}

template <class T>
std::string FormatFloating(T value, std::string_view format, int customDigits, int roundTripDigits) {
    // NaN and the infinities return before the format is parsed, so even an invalid format does
    // not throw for them.
    if (std::isnan(value)) {
        return std::string(kNaNSymbol);
    }
    if (std::isinf(value)) {
        return std::string(value < 0 ? kNegativeInfinitySymbol : kPositiveInfinitySymbol);
    }
    int precision = -1;
    const char fmt = ParseFormatSpecifier(format, precision);
    const T magnitude = std::fabs(value);
    // signbit also sees the sign of -0.0, which a comparison with zero would miss.
    const bool negative = std::signbit(value);

    // Fills the buffer in one of three ways: fixed decimals, shortest round-trip for a negative
    // `count`, or `count` significant digits. Sign and floating flag are set last because the
    // generators return a fresh buffer.
    auto generate = [&](bool significant, int count) {
        NumberBuffer number;
        if (value != 0) {
            if (!significant) {
                number = FixedDigits(magnitude, count);
            } else if (count < 0) {
                number = ShortestDigits(magnitude);
            } else {
                number = SignificantDigits(magnitude, count);
            }
        }
        number.negative = negative;
        number.floating = true;
        return number;
    };

    if (fmt == '\0') {
        NumberBuffer number = generate(true, customDigits);
        return NumberToStringFormat(number, format);
    }

    // `maxDigits` keeps the precision as written for NumberToString, which applies its own
    // defaults. `precision` is turned into the count to generate, so the defaults in both places
    // must agree.
    int maxDigits = precision;
    bool significant = true;
    switch (fmt) {
        case 'C':
        case 'c':
        case 'F':
        case 'f':
        case 'N':
        case 'n':
            if (precision == -1) {
                precision = kNumberDecimalDigits;
            }
            significant = false;
            break;
        case 'E':
        case 'e':
            if (precision == -1) {
                precision = kDefaultExponentialDigits;
            }
            precision++;
            break;
        case 'G':
        case 'g':
            if (precision == 0) {
                precision = -1;
            }
            break;
        case 'P':
        case 'p':
            if (precision == -1) {
                precision = kNumberDecimalDigits;
            }
            // The later shift by 100 uses up two decimals, so two more are generated: "P1" needs
            // three decimals of the unscaled value.
            precision += 2;
            significant = false;
            break;
        case 'R':
        case 'r':
            precision = -1;
            break;
        default:
            throw base::FormatError(kBadFormatSpecifier);
    }
    NumberBuffer number = generate(significant, precision);
    // Still -1 only for R, whose written precision is ignored, and for G without a positive one.
    // The round-trip digit count then sets the switch to exponent form: 1e16 has one digit but
    // scale 17, which does not exceed 17, so it is written out in full.
    if (precision == -1) {
        maxDigits = std::max(static_cast<int>(number.digits.size()), roundTripDigits);
    }
    return NumberToString(number, fmt, maxDigits);
}

// `magnitude` and `negative` serve the decimal formats and `bits` serves hex, because the width of
// a negative pattern depends on the caller's type.
std::string FormatInteger(std::uint64_t magnitude, bool negative, std::uint64_t bits,
                          std::string_view format) {
    int precision = -1;
    const char fmt = ParseFormatSpecifier(format, precision);
    // Clearing bit 0x20 folds lower-case letters to upper case and leaves the '\0' of a custom
    // format as it is.
    const char upper = static_cast<char>(fmt & ~0x20);
    if ((upper == 'G' && precision < 1) || upper == 'D') {
        std::string digits = std::to_string(magnitude);
        std::string out;
        if (negative) {
            out += kNegativeSign;
        }
        // The precision is a minimum digit count that leaves out the sign: -42 with "D5" gives
        // "-00042".
        if (static_cast<int>(digits.size()) < precision) {
            out.append(static_cast<std::size_t>(precision) - digits.size(), '0');
        }
        return out + digits;
    }
    if (upper == 'X') {
        std::array<char, 20> buffer{};
        auto result = std::to_chars(buffer.data(), buffer.data() + buffer.size(), bits, 16);
        std::string digits(buffer.data(), result.ptr);
        if (fmt == 'X') {
            std::transform(digits.begin(), digits.end(), digits.begin(),
                           [](char c) { return c >= 'a' && c <= 'f' ? static_cast<char>(c - 32) : c; });
        }
        std::string out;
        if (static_cast<int>(digits.size()) < precision) {
            out.append(static_cast<std::size_t>(precision) - digits.size(), '0');
        }
        return out + digits;
    }
    NumberBuffer number = IntegerDigits(magnitude, negative);
    if (fmt == '\0') {
        return NumberToStringFormat(number, format);
    }
    return NumberToString(number, fmt, precision);
}

}  // namespace

// std::nearbyint follows the current floating-point rounding mode; ties go to even because that is
// the default mode.
double RoundHalfEven(double value) {
    return std::nearbyint(value);
}

namespace {
// The index is the number of decimals, 0 to 15, and each entry is exact as a double. Dividing by
// it when scaling back avoids inexact factors such as 0.01.
constexpr std::array<double, 16> kPowersOfTen = {1e0, 1e1, 1e2,  1e3,  1e4,  1e5,  1e6,  1e7,
                                                 1e8, 1e9, 1e10, 1e11, 1e12, 1e13, 1e14, 1e15};
// Values at or above this have no fractional digits to round.
constexpr double kRoundLimit = 1e16;

// Has to run before the table lookup, since it is what keeps the index in range. It throws for bad
// digits whatever the value is.
void CheckRoundingDigits(int decimals) {
    if (decimals < 0 || decimals > 15) {
        throw base::ArgumentOutOfRangeError("Rounding digits must be between 0 and 15, inclusive.");
    }
}
}  // namespace

double RoundHalfEven(double value, int decimals) {
    CheckRoundingDigits(decimals);
    // The comparison is false for NaN and the infinities, so they come back unchanged as well.
    if (std::fabs(value) < kRoundLimit) {
        const double power = kPowersOfTen[static_cast<std::size_t>(decimals)];
        value = std::nearbyint(value * power) / power;
    }
    return value;
}

double RoundHalfAwayFromZero(double value, int decimals) {
    CheckRoundingDigits(decimals);
    if (std::fabs(value) < kRoundLimit) {
        const double power = kPowersOfTen[static_cast<std::size_t>(decimals)];
        double integral = 0;
        // std::modf cuts toward zero and gives both parts the sign of the value, so adding a
        // signed 1 moves away from zero: -2.5 splits into -2 and -0.5 and ends as -3.
        const double fraction = std::modf(value * power, &integral);
        if (std::fabs(fraction) >= 0.5) {
            integral += std::copysign(1.0, fraction);
        }
        value = integral / power;
    }
    return value;
}

std::string FormatDouble(double value, std::string_view format) {
    return FormatFloating(value, format, kDoubleCustomFormatDigits, kDoubleRoundTripDigits);
}

std::string FormatFloat(float value, std::string_view format) {
    return FormatFloating(value, format, kFloatCustomFormatDigits, kFloatRoundTripDigits);
}

std::string FormatInt(std::int64_t value, std::string_view format) {
    const bool negative = value < 0;
    // Negating the smallest int64 directly would overflow. Adding 1 first gives 2^63 - 1 after
    // negation, and the last 1 is added in unsigned arithmetic to reach 2^63.
    const std::uint64_t magnitude =
        negative ? static_cast<std::uint64_t>(-(value + 1)) + 1 : static_cast<std::uint64_t>(value);
    return FormatInteger(magnitude, negative, static_cast<std::uint64_t>(value), format);
}

std::string FormatInt32(std::int32_t value, std::string_view format) {
    const bool negative = value < 0;
    // Widening to 64 bits first makes the negation valid for the smallest int32 too.
    const std::uint64_t magnitude = negative ? static_cast<std::uint64_t>(-static_cast<std::int64_t>(value))
                                             : static_cast<std::uint64_t>(value);
    // The cast to uint32 keeps the pattern at 32 bits; a direct cast to uint64 would extend the
    // sign and print sixteen F digits for -1.
    return FormatInteger(magnitude, negative, static_cast<std::uint32_t>(value), format);
}

std::string FormatUInt(std::uint64_t value, std::string_view format) {
    return FormatInteger(value, false, value, format);
}

}  // namespace qzr::math
