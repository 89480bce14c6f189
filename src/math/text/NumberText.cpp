/*
 * Turns numbers into invariant text and back by way of NumberBuffer, a string of decimal digits
 * with a scale. On output, FormatFloating and FormatInteger read the format, fill a buffer with
 * digits from std::to_chars and hand it to NumberToString for a standard format or
 * NumberToStringFormat for a custom one. Both of these round the buffer in place, so a buffer
 * serves one call. On input, ParseNumber fills the same kind of buffer, and DigitsToFloating or
 * TryParseInt64 makes the value from it. Unusable text yields an empty optional, while an invalid
 * format specifier is thrown as an error. The rounding functions near the end work on doubles
 * directly, without the buffer.
 */
#include "math/text/NumberText.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>
#include <limits>
#include <system_error>
#include <vector>

#include "base/Ascii.h"
#include "base/Errors.h"

namespace qzr::math {

namespace {

constexpr const char* kBadFormatSpecifier = "Format specifier was invalid.";

// Invariant culture symbols.
constexpr std::string_view kNegativeSign = "-";
constexpr std::string_view kPositiveSign = "+";
constexpr std::string_view kPercentSymbol = "%";
// Three bytes in UTF-8, so the format scanners compare a substring and then step over the
// remaining bytes.
constexpr std::string_view kPerMilleSymbol = "\xE2\x80\xB0";  // U+2030
constexpr std::string_view kCurrencySymbol = "\xC2\xA4";      // U+00A4
constexpr std::string_view kNaNSymbol = "NaN";
constexpr std::string_view kPositiveInfinitySymbol = "Infinity";
constexpr std::string_view kNegativeInfinitySymbol = "-Infinity";
constexpr int kNumberDecimalDigits = 2;
constexpr int kGroupSize = 3;

// Custom formats of floating point values start from this many significant digits and round the
// rest half up, as the texts in existing files were made that way.
constexpr int kDoubleCustomFormatDigits = 15;
constexpr int kFloatCustomFormatDigits = 7;
// The shortest round-trip texts switch to exponent form once the integral part has more digits than
// both the text's own digits and the number of digits that always round-trip.
constexpr int kDoubleRoundTripDigits = 17;
constexpr int kFloatRoundTripDigits = 9;
// Decimals after the point; the one digit before it is added separately where 'E' is handled.
constexpr int kDefaultExponentialDigits = 6;
// A double's exact decimal expansion has at most 767 significant digits and 1074 fractional digits,
// so generating more than this only adds zeros that the formatters pad themselves.
constexpr int kMaxSignificantDigits = 800;
constexpr int kMaxFixedDecimals = 1100;
// Leaves room in an int for the small amounts added to a precision later, such as 1 for 'E', 2 for
// 'P' and the scale of the number.
constexpr int kMaxPrecision = 999'999'999;

// A decimal number as digits without leading or trailing zeros: value = 0.d1d2d3... x 10^scale.
// Zero has no digits and scale 0; floating point zero may still be negative.
struct NumberBuffer {
    // Characters '0' to '9', most significant first. 123.45 is held as "12345" with scale 3, and
    // 0.00123 as "123" with scale -2.
    std::string digits;
    int scale = 0;
    bool negative = false;
    // Set for values that came from a float or double. It lets a zero keep its minus sign, allows
    // the 'R' format and tells NumberToString that the digits are already rounded.
    bool floating = false;

    // Past the end this gives '\0' rather than '0', so that callers can tell a digit that is
    // really there from one they may have to pad or leave out.
    char At(std::size_t i) const { return i < digits.size() ? digits[i] : '\0'; }
};

// The scale counts from the front, so dropping zeros at the back does not change it: "1200" with
// scale 4 becomes "12" with scale 4. When nothing is left the scale goes to 0, which gives zero a
// single form. The sign is left alone so that a parsed "-0" stays negative.
void StripTrailingZeros(NumberBuffer& number) {
    while (!number.digits.empty() && number.digits.back() == '0') {
        number.digits.pop_back();
    }
    if (number.digits.empty()) {
        number.scale = 0;
    }
}

// Reads "d.ddde+x" as printed by std::to_chars in scientific form.
void ReadScientific(std::string_view text, NumberBuffer& number) {
    const std::size_t e = text.find('e');
    for (std::size_t i = 0; i < e; ++i) {
        if (text[i] >= '0' && text[i] <= '9') {
            number.digits.push_back(text[i]);
        }
    }
    int exponent = 0;
    std::string_view exponentText = text.substr(e + 1);
    // std::from_chars does not accept a leading plus sign; left in place, it would make the call
    // fail and the exponent stay 0.
    if (!exponentText.empty() && exponentText.front() == '+') {
        exponentText.remove_prefix(1);
    }
    std::from_chars(exponentText.data(), exponentText.data() + exponentText.size(), exponent);
    // The text has one digit before the point, the buffer none, hence the 1 added. "1.25e+02"
    // becomes "125" with scale 3, that is 0.125 x 10^3.
    number.scale = exponent + 1;
    StripTrailingZeros(number);
}

// Reads "ddd.ddd" as printed by std::to_chars in fixed form.
void ReadFixed(std::string_view text, NumberBuffer& number) {
    const std::size_t point = text.find('.');
    const std::size_t integralLength = point == std::string_view::npos ? text.size() : point;
    // Without a point the whole text is integral. The "0" of "0.5" is counted here too and taken
    // off again below with the leading zeros.
    number.scale = static_cast<int>(integralLength);
    for (char c : text) {
        if (c >= '0' && c <= '9') {
            number.digits.push_back(c);
        }
    }
    std::size_t leading = 0;
    while (leading < number.digits.size() && number.digits[leading] == '0') {
        ++leading;
    }
    number.digits.erase(0, leading);
    // Each zero dropped at the front moves the first digit one place to the right. "0.0012" starts
    // with scale 1 and digits "00012"; dropping three zeros leaves "12" with scale -2.
    number.scale -= static_cast<int>(leading);
    StripTrailingZeros(number);
}

// Without a precision, std::to_chars prints the fewest digits that read back as the same T. The
// magnitude must therefore stay in its own type: 0.1f gives "1" as a float but a long tail of
// digits once widened to double.
template <class T>
NumberBuffer ShortestDigits(T magnitude) {
    NumberBuffer number;
    std::array<char, 64> buffer{};
    auto result =
        std::to_chars(buffer.data(), buffer.data() + buffer.size(), magnitude, std::chars_format::scientific);
    ReadScientific(std::string_view(buffer.data(), result.ptr - buffer.data()), number);
    return number;
}

// With a precision, std::to_chars rounds the exact binary value, so the digits need no further
// rounding at this length. Trailing zeros are stripped, so the result may hold fewer than `count`
// digits.
template <class T>
NumberBuffer SignificantDigits(T magnitude, int count) {
    NumberBuffer number;
    count = std::clamp(count, 1, kMaxSignificantDigits);
    // Command lines and cells format many short numbers: keep those off the heap.
    std::array<char, 128> small{};
    std::vector<char> large;
    char* first = small.data();
    char* last = first + small.size();
    // The 32 spare characters hold the point and the exponent, such as "e-308".
    if (static_cast<std::size_t>(count) + 32 > small.size()) {
        large.resize(static_cast<std::size_t>(count) + 32);
        first = large.data();
        last = first + large.size();
    }
    // The precision of the scientific form counts the digits after the point, so one is taken off
    // for the digit before it.
    auto result = std::to_chars(first, last, magnitude, std::chars_format::scientific, count - 1);
    ReadScientific(std::string_view(first, result.ptr - first), number);
    return number;
}

// Digits rounded at a fixed decimal place instead of at a count of significant digits. A magnitude
// that rounds away entirely, such as 0.001 with 2 decimals, comes back as an empty buffer with
// scale 0.
template <class T>
NumberBuffer FixedDigits(T magnitude, int decimals) {
    NumberBuffer number;
    // Decimals asked for beyond the limit are not lost: FormatFixed writes zeros for places the
    // buffer has no digit for.
    decimals = std::clamp(decimals, 0, kMaxFixedDecimals);
    // The integral part of a double has at most 309 digits.
    std::array<char, 512> small{};
    std::vector<char> large;
    char* first = small.data();
    char* last = first + small.size();
    // The extra 400 covers the integral digits and the point. Up to 112 decimals still fit the
    // array on the stack.
    if (static_cast<std::size_t>(decimals) + 400 > small.size()) {
        large.resize(static_cast<std::size_t>(decimals) + 400);
        first = large.data();
        last = first + large.size();
    }
    auto result = std::to_chars(first, last, magnitude, std::chars_format::fixed, decimals);
    ReadFixed(std::string_view(first, result.ptr - first), number);
    return number;
}

// Zero gives an empty buffer without a sign, whatever `negative` says. Other values have their
// length as scale before the zeros are stripped, so 1200 becomes "12" with scale 4.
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

// Keeps the first `pos` digits. Correctly rounded floating point digits are only cut; the others (and
// the 15 digits custom formats start from) round half up on the first digit dropped.
void RoundNumber(NumberBuffer& number, int pos, bool correctlyRounded) {
    // `i` stops at `pos` or at the end of the digits, whichever comes first. A negative `pos`,
    // which arises when the first digit lies well beyond the last place kept, leaves it at 0.
    std::size_t i = 0;
    while (static_cast<long long>(i) < pos && i < number.digits.size()) {
        ++i;
    }
    // Comparing `i` with `pos` rules out a negative `pos`: 0.006 to one decimal has scale -2 and
    // `pos` -1 and becomes zero. At `pos` 0 the first digit still counts, so 0.06 to one decimal
    // becomes 0.1. When no digit is dropped, At returns '\0', which is below '5'.
    const bool roundUp = static_cast<long long>(i) == pos && !correctlyRounded && number.At(i) >= '5';
    if (roundUp) {
        // The carry runs left through nines, which turn into zeros and are therefore cut. "1996"
        // kept to 3 digits goes back to the '1' and becomes "2" with the scale unchanged, that is
        // 2000.
        while (i > 0 && number.digits[i - 1] == '9') {
            --i;
        }
        if (i > 0) {
            number.digits[i - 1]++;
        } else {
            // Every kept digit was a nine, or none was kept. The value becomes the next power of
            // ten: "999" with scale 3, kept to 2 digits, becomes "1" with scale 4, that is 1000. A
            // first digit exists here, since rounding up needs a dropped digit of at least '5'.
            number.scale++;
            number.digits[0] = '1';
            i = 1;
        }
    } else {
        // Cutting can expose zeros at the end, as in "1002" kept to 3 digits. They must go too,
        // since the buffer holds no trailing zeros.
        while (i > 0 && number.digits[i - 1] == '0') {
            --i;
        }
    }
    number.digits.resize(i);
    if (i == 0) {
        // An integer rounded to nothing becomes plain zero, while a floating point value remains a
        // negative zero and is printed with its sign by the standard formats.
        if (!number.floating) {
            number.negative = false;
        }
        number.scale = 0;
    }
}

// `index` is the caller's read position and carries over from one call to the next, so the
// fraction goes on where the integral part stopped. Once the digits run out it stays put and zeros
// are written. A count of zero or less writes nothing.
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

void FormatExponent(std::string& out, int value, char expChar, int minDigits, bool positiveSign) {
    out.push_back(expChar);
    if (value < 0) {
        out += kNegativeSign;
        // The sign is written first and then removed from the value, so that the padding lands
        // between sign and digits: 5 with three digits and a plus sign gives "E+005".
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

// Writes no sign and does no rounding; the caller has to cut the digits to `decimals` places
// first. 1234.5 with 2 decimals and grouping has scale 4: a comma follows the digit at position 4,
// giving "1,234.50".
void FormatFixed(std::string& out, const NumberBuffer& number, int decimals, bool grouped) {
    int digPos = number.scale;
    std::size_t index = 0;
    if (digPos > 0) {
        for (int position = digPos; position > 0; --position) {
            const char c = number.At(index);
            if (c != '\0') {
                ++index;
            }
            // Integral places beyond the stored digits are the zeros that were stripped, so they
            // are written back.
            out.push_back(c != '\0' ? c : '0');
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
        // and 4 decimals writes two zeros and then "12", giving "0.0012". The minimum keeps the
        // zeros within the decimals asked for.
        if (digPos < 0) {
            const int zeros = std::min(-digPos, decimals);
            out.append(static_cast<std::size_t>(zeros), '0');
            decimals -= zeros;
        }
        AppendDigits(out, number, index, decimals);
    }
}

// `maxDigits` counts all digits of the mantissa including the one before the point, so 1 means no
// point at all. The exponent has at least three digits: 1234.5 with "E2" prints as "1.23E+003".
void FormatScientific(std::string& out, const NumberBuffer& number, int maxDigits, char expChar) {
    std::size_t index = 0;
    AppendDigits(out, number, index, 1);
    if (maxDigits != 1) {
        out.push_back('.');
    }
    AppendDigits(out, number, index, maxDigits - 1);
    // Undoes the shift made in ReadScientific. Zero has scale 0, which would otherwise print an
    // exponent of -1.
    const int exponent = number.digits.empty() ? 0 : number.scale - 1;
    FormatExponent(out, exponent, expChar, 3, true);
}

// Chooses between plain and exponent form by the scale. 0.0001 has scale -3 and stays plain,
// 0.00001 has scale -4 and prints as "1E-05". At the other end, exponent form starts once there
// are more integral places than `maxDigits`.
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
    // After an integral part `digPos` is 0, so no zeros are added and the point appears when
    // digits remain. For a value below 0.1 the negative `digPos` gives the number of zeros after
    // the point.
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
    // The digits of a floating point value were already rounded to the requested length when
    // generated, so rounding them again could change the result. Those of an integer are complete
    // and get rounded here.
    const bool correctlyRounded = number.floating;
    std::string out;
    switch (format) {
        case 'C':
        case 'c': {
            if (maxDigits < 0) {
                maxDigits = kNumberDecimalDigits;
            }
            // The position counts from the first digit, so the scale, which is the number of
            // integral places, is added to the decimals.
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
            // The precision of 'E' counts decimals, while RoundNumber and FormatScientific count
            // the leading digit as well.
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
            // Round-trip form exists for floating point values alone; after this check it is
            // handled like 'G', with the digit count chosen by FormatFloating.
            if (!number.floating) {
                throw base::FormatError(kBadFormatSpecifier);
            }
            [[fallthrough]];
        case 'G':
        case 'g': {
            if (maxDigits < 1) {
                maxDigits = static_cast<int>(number.digits.size());
            }
            // For an integer this is where "G2" takes effect: 1234 is cut to "12" with scale 4,
            // which is more than 2 places, and prints as "1.2E+03".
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
            // Raising the scale by 2 multiplies by 100 without any arithmetic on the digits. It
            // has to come before the rounding, so that the decimals are those of the percentage:
            // 0.125 with "P1" prints as "12.5 %".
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

// Start of the section that applies: 0 positive, 1 negative, 2 zero. A missing or empty section
// falls back to the first one.
std::size_t FindSection(std::string_view format, int section) {
    if (section == 0) {
        return 0;
    }
    // Quoted text and escaped characters are skipped as a whole, so a ';' inside them does not end
    // a section. A quote left open runs to the end of the format.
    std::size_t src = 0;
    while (src < format.size()) {
        const char ch = format[src++];
        switch (ch) {
            case '\'':
            case '"':
                while (src < format.size() && format[src++] != ch) {
                }
                break;
            case '\\':
                if (src < format.size()) {
                    src++;
                }
                break;
            case ';':
                // Counts down one for each separator passed. In "0.0;;zero" section 1 is empty and
                // gives 0, the start of the first section, while section 2 starts at index 5.
                if (--section != 0) {
                    break;
                }
                if (src < format.size() && format[src] != ';') {
                    return src;
                }
                return 0;
            default:
                break;
        }
    }
    return 0;
}

// `index` must not lie beyond the end of the format, or substr throws. The callers pass the
// position of the character they have just read.
bool IsPerMilleAt(std::string_view format, std::size_t index) {
    return format.substr(index, kPerMilleSymbol.size()) == kPerMilleSymbol;
}

// Custom numeric formats ("0.00", "#,##0.###", "0.0E+00", "0.0%", sections separated by ';').
std::string NumberToStringFormat(NumberBuffer& number, std::string_view format) {
    // Measurements of the chosen section, counted in placeholders. For "#,##0.0#" the first '0' is
    // at `firstDigit` 3, the point at `decimalPos` 4, the last '0' ends at `lastDigit` 5, and
    // `digitCount` is 6.
    int digitCount = 0;
    int decimalPos = -1;
    int firstDigit = std::numeric_limits<int>::max();
    int lastDigit = 0;
    bool scientific = false;
    int thousandPos = -1;
    int thousandCount = 0;
    bool thousandSeps = false;
    int scaleAdjust = 0;

    std::size_t section = FindSection(format, number.digits.empty() ? 2 : number.negative ? 1 : 0);
    // Measures the section and rounds the number to it. A second round is needed when the rounding
    // leaves zero and zero has a section of its own; the buffer is empty by then, so the loop ends
    // after it. `thousandCount` needs no reset, as it is set together with `thousandPos`.
    while (true) {
        digitCount = 0;
        decimalPos = -1;
        firstDigit = std::numeric_limits<int>::max();
        lastDigit = 0;
        scientific = false;
        thousandPos = -1;
        thousandSeps = false;
        scaleAdjust = 0;
        std::size_t src = section;
        while (src < format.size() && format[src] != ';') {
            const char ch = format[src++];
            switch (ch) {
                case '#':
                    digitCount++;
                    break;
                case '0':
                    if (firstDigit == std::numeric_limits<int>::max()) {
                        firstDigit = digitCount;
                    }
                    digitCount++;
                    lastDigit = digitCount;
                    break;
                case '.':
                    if (decimalPos < 0) {
                        decimalPos = digitCount;
                    }
                    break;
                case ',':
                    // A comma counts after a placeholder and before the point. What it means
                    // depends on what follows: between placeholders it asks for grouping, while
                    // directly before the point, or at the end of the placeholders, each comma
                    // divides by 1000.
                    if (digitCount > 0 && decimalPos < 0) {
                        if (thousandPos >= 0) {
                            if (thousandPos == digitCount) {
                                thousandCount++;
                                break;
                            }
                            // A comma at a new position shows that the previous one stood between
                            // placeholders, so grouping is certain.
                            thousandSeps = true;
                        }
                        thousandPos = digitCount;
                        thousandCount = 1;
                    }
                    break;
                case '%':
                    scaleAdjust += 2;
                    break;
                case '\'':
                case '"':
                    while (src < format.size() && format[src++] != ch) {
                    }
                    break;
                case '\\':
                    if (src < format.size()) {
                        src++;
                    }
                    break;
                case 'E':
                case 'e':
                    // 'E' starts an exponent if a '0' follows, directly or after a sign; otherwise
                    // it is ordinary text.
                    if ((src < format.size() && format[src] == '0') ||
                        (src + 1 < format.size() && (format[src] == '+' || format[src] == '-') &&
                         format[src + 1] == '0')) {
                        // Steps over the sign or first zero and the zeros after it, so that they
                        // are not counted as digit placeholders.
                        while (++src < format.size() && format[src] == '0') {
                        }
                        scientific = true;
                    }
                    break;
                default:
                    if (IsPerMilleAt(format, src - 1)) {
                        scaleAdjust += 3;
                        // `src` is already past the first byte of the symbol, so one less than its
                        // length is skipped.
                        src += kPerMilleSymbol.size() - 1;
                    }
                    break;
            }
        }
        if (decimalPos < 0) {
            // Without a point in the format, it is taken to stand behind the last placeholder.
            decimalPos = digitCount;
        }
        if (thousandPos >= 0) {
            // The last group of commas touches the point, so it scales: "0,," has two of them,
            // lowers the scale by 6 and prints 1234567 as "1".
            if (thousandPos == decimalPos) {
                scaleAdjust -= thousandCount * 3;
            } else {
                thousandSeps = true;
            }
        }
        if (!number.digits.empty()) {
            number.scale += scaleAdjust;
            // In exponent form all placeholders are filled with significant digits. Otherwise the
            // integral places of the number are kept plus one digit for each decimal placeholder:
            // 1234.567 with "0.0" gives 4 + 2 - 1 = 5 digits, that is 1234.6.
            const int pos = scientific ? digitCount : number.scale + digitCount - decimalPos;
            RoundNumber(number, pos, false);
            // The section was chosen by the value before rounding. With "0.0;-0.0;zero" the value
            // 0.01 starts in the first section, rounds to nothing and is then printed by the third
            // as "zero".
            if (number.digits.empty()) {
                const std::size_t zeroSection = FindSection(format, 2);
                if (zeroSection != section) {
                    section = zeroSection;
                    continue;
                }
            }
        } else {
            if (!number.floating) {
                number.negative = false;
            }
            number.scale = 0;
        }
        break;
    }

    // From here on both are places relative to the point: `firstDigit` is the number of integral
    // places that must show a zero, `lastDigit` minus the number of such decimals. "00.0#" gives 2
    // and -1.
    firstDigit = firstDigit < decimalPos ? decimalPos - firstDigit : 0;
    lastDigit = lastDigit > decimalPos ? decimalPos - lastDigit : 0;
    int digPos = 0;
    int adjust = 0;
    if (scientific) {
        digPos = decimalPos;
        adjust = 0;
    } else {
        // `digPos` is the place being written: above 0 left of the point, 0 for the first decimal.
        // A positive `adjust` counts digits with no placeholder, a negative one placeholders ahead
        // of the first digit. 1234 with "0.0" starts at place 4 with `adjust` 3; 5 with "000"
        // starts at place 3 with `adjust` -2.
        digPos = std::max(number.scale, decimalPos);
        adjust = number.scale - decimalPos;
    }

    // Positions (digits left of the decimal point) after which a group separator goes, largest last.
    std::vector<int> separatorPositions;
    if (thousandSeps) {
        // Leading '#' placeholders without a digit print nothing, so they are taken off before
        // counting the integral digits. Forced zeros do count. 1234567 has 7 and gets separators
        // at 3 and 6.
        const int totalDigits = digPos + (adjust < 0 ? adjust : 0);
        const int numDigits = std::max(firstDigit, totalDigits);
        for (int total = kGroupSize; numDigits > total; total += kGroupSize) {
            separatorPositions.push_back(total);
        }
    }
    int separatorIndex = static_cast<int>(separatorPositions.size()) - 1;

    std::string out;
    // The minus sign is added for the first section; a separate negative section has to contain
    // its own. Numbers with scale 0 are left to the end of the function, where the sign depends on
    // whether anything was written.
    if (number.negative && section == 0 && number.scale != 0) {
        out += kNegativeSign;
    }
    bool decimalWritten = false;
    std::size_t cur = 0;

    // Must be called before `digPos` is lowered for the digit. With separators at 3 and 6, the
    // digit at place 7 is followed by a comma, then the one at place 4; the index moves from the
    // largest position down.
    auto appendDigit = [&](char c) {
        out.push_back(c);
        if (thousandSeps && digPos > 1 && separatorIndex >= 0 &&
            digPos == separatorPositions[static_cast<std::size_t>(separatorIndex)] + 1) {
            out.push_back(',');
            separatorIndex--;
        }
    };

    std::size_t src = section;
    while (src < format.size() && format[src] != ';') {
        const char ch = format[src++];
        if (adjust > 0 && (ch == '#' || ch == '0' || ch == '.')) {
            // The integral part has more digits than the format has places: they all go before the
            // first placeholder.
            while (adjust > 0) {
                // Leading text in the format has already been written at this point, so it stays
                // in front of the number. Zeros replace trailing zeros the buffer does not hold.
                const char c = number.At(cur);
                if (c != '\0') {
                    ++cur;
                }
                appendDigit(c != '\0' ? c : '0');
                digPos--;
                adjust--;
            }
        }
        switch (ch) {
            case '#':
            case '0': {
                char c = '\0';
                if (adjust < 0) {
                    adjust++;
                    // This place lies ahead of the first stored digit. To the left of the point a
                    // zero appears if a '0' placeholder demands it. Every decimal place satisfies
                    // the test, since `digPos` is then 0 or less, so 0.05 with "#.##" prints as
                    // ".05" and not ".5".
                    c = digPos <= firstDigit ? '0' : '\0';
                } else {
                    c = number.At(cur);
                    if (c != '\0') {
                        ++cur;
                    } else {
                        // The digits have run out. Integral places and decimals up to the last '0'
                        // placeholder get a zero, later ones nothing: 1.5 prints as "1.5" with
                        // "0.0#" and as "1.50" with "0.00".
                        c = digPos > lastDigit ? '0' : '\0';
                    }
                }
                if (c != '\0') {
                    appendDigit(c);
                }
                digPos--;
                break;
            }
            case '.':
                // The point is written once, and when all integral places are done; further points
                // in the section print nothing.
                if (digPos != 0 || decimalWritten) {
                    break;
                }
                // The point needs something after it, either forced decimals or digits still to
                // come. 5 with "0.##" prints as "5".
                if (lastDigit < 0 || (decimalPos < digitCount && number.At(cur) != '\0')) {
                    out.push_back('.');
                    decimalWritten = true;
                }
                break;
            case '%':
                out += kPercentSymbol;
                break;
            // Commas were fully dealt with while measuring, as separator positions or as scaling.
            case ',':
                break;
            case '\'':
            case '"':
                // The quotes themselves are not printed. An unclosed quote takes the rest of the
                // format as text, including any ';'.
                while (src < format.size() && format[src] != ch) {
                    out.push_back(format[src++]);
                }
                if (src < format.size()) {
                    src++;
                }
                break;
            case '\\':
                if (src < format.size()) {
                    out.push_back(format[src++]);
                }
                break;
            case 'E':
            case 'e': {
                bool positiveSign = false;
                int minDigits = 0;
                if (scientific) {
                    if (src < format.size() && format[src] == '0') {
                        minDigits++;
                    } else if (src + 1 < format.size() && format[src] == '+' && format[src + 1] == '0') {
                        positiveSign = true;
                    } else if (src + 1 < format.size() && format[src] == '-' && format[src + 1] == '0') {
                    } else {
                        // The section has an exponent elsewhere, but this letter does not begin
                        // one, so it is printed as it is.
                        out.push_back(ch);
                        break;
                    }
                    // The loop moves on before it looks. Without a sign the first zero is under
                    // `src` and was counted above; after a sign the count starts from the zeros
                    // that follow.
                    while (++src < format.size() && format[src] == '0') {
                        minDigits++;
                    }
                    minDigits = std::min(minDigits, 10);
                    // `decimalPos` digits stand before the point, so the exponent is lower by that
                    // many. 12345 with "00.0E+0" keeps "123" and prints as "12.3E+3".
                    const int exponent = number.digits.empty() ? 0 : number.scale - decimalPos;
                    FormatExponent(out, exponent, ch, minDigits, positiveSign);
                    // One exponent is printed for the number; a later 'E' in the same section is
                    // treated as text.
                    scientific = false;
                } else {
                    out.push_back(ch);
                    if (src < format.size()) {
                        if (format[src] == '+' || format[src] == '-') {
                            out.push_back(format[src++]);
                        }
                        while (src < format.size() && format[src] == '0') {
                            out.push_back(format[src++]);
                        }
                    }
                }
                break;
            }
            default:
                if (IsPerMilleAt(format, src - 1)) {
                    out += kPerMilleSymbol;
                    src += kPerMilleSymbol.size() - 1;
                } else {
                    out.push_back(ch);
                }
                break;
        }
    }
    // Completes the sign for numbers with scale 0, such as -0.5, which prints as "-0.5" with
    // "0.0". If the format produced nothing, as "#" does for -0.3, the result stays empty instead
    // of being a lone minus sign.
    if (number.negative && section == 0 && number.scale == 0 && !out.empty()) {
        out.insert(0, kNegativeSign);
    }
    return out;
}

// Splits a format into its standard specifier letter and precision (-1 when absent). Returns '\0'
// for a custom format and 'G' for an empty one.
char ParseFormatSpecifier(std::string_view format, int& precision) {
    precision = -1;
    if (format.empty()) {
        return 'G';
    }
    const char c = format[0];
    if (!((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'))) {
        return '\0';
    }
    long long n = 0;
    std::size_t i = 1;
    while (i < format.size() && format[i] >= '0' && format[i] <= '9') {
        n = n * 10 + (format[i++] - '0');
        // Checked on every digit, so `n` cannot overflow however long the text is.
        if (n > kMaxPrecision) {
            throw base::FormatError(kBadFormatSpecifier);
        }
    }
    // Anything after the digits makes it a custom format: "F2" is a specifier with precision 2,
    // "F2x" is custom. A letter on its own is returned without checking that it is known; the
    // formatters reject it.
    if (i != format.size()) {
        return '\0';
    }
    if (format.size() > 1) {
        precision = static_cast<int>(n);
    }
    return c;
}

// Asks for exactly as many digits as the format shows, so that a standard format is rounded once,
// from the exact binary value. The double 2.675 lies slightly below its text, so "F2" gives
// "2.67". The custom format "0.00" starts from 15 digits, "2.67500000000000", and rounds half up
// to "2.68".
template <class T>
std::string FormatFloating(T value, std::string_view format, int customDigits, int roundTripDigits) {
    if (std::isnan(value)) {
        return std::string(kNaNSymbol);
    }
    if (std::isinf(value)) {
        return std::string(value < 0 ? kNegativeInfinitySymbol : kPositiveInfinitySymbol);
    }
    int precision = -1;
    const char fmt = ParseFormatSpecifier(format, precision);
    const T magnitude = std::fabs(value);
    // Unlike a comparison with 0, the sign bit also detects negative zero.
    const bool negative = std::signbit(value);

    auto generate = [&](bool significant, int count) {
        NumberBuffer number;
        // Zero keeps the empty buffer that the formatters expect; just its sign and the floating
        // mark are set. A negative count asks for the shortest round-trip digits.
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

    // Keeps the precision as given, because NumberToString applies the adjustments for 'E' and 'P'
    // itself. The changes to `precision` below affect how many digits are generated.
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
            // "G0" means the same as "G": the shortest digits that round-trip.
            if (precision == 0) {
                precision = -1;
            }
            break;
        case 'P':
        case 'p':
            if (precision == -1) {
                precision = kNumberDecimalDigits;
            }
            // A percentage shows two further places of the original value. "P1" needs 3 decimals
            // of 0.1256, which round to 0.126 and print as "12.6 %".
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
    if (precision == -1) {
        // The limit for exponent form, not a number of digits to print. The double 1e16 has scale
        // 17 and prints in full; 1e17 has scale 18, above the limit of 17, and prints as "1E+17".
        maxDigits = std::max(static_cast<int>(number.digits.size()), roundTripDigits);
    }
    return NumberToString(number, fmt, maxDigits);
}

// `bits` is the two's complement pattern and is used by 'X'; the other formats work from the
// magnitude and the sign. The caller decides the width of the pattern.
std::string FormatInteger(std::uint64_t magnitude, bool negative, std::uint64_t bits,
                          std::string_view format) {
    int precision = -1;
    const char fmt = ParseFormatSpecifier(format, precision);
    // Clears the ASCII bit that separates lower case from upper case; '\0', the mark of a custom
    // format, stays as it is.
    const char upper = static_cast<char>(fmt & ~0x20);
    // These forms show every digit, so they skip the buffer and its rounding.
    if ((upper == 'G' && precision < 1) || upper == 'D') {
        std::string digits = std::to_string(magnitude);
        std::string out;
        if (negative) {
            out += kNegativeSign;
        }
        // The precision counts digits and not the sign: -42 with "D5" prints as "-00042". An
        // absent precision is -1 and adds nothing.
        if (static_cast<int>(digits.size()) < precision) {
            out.append(static_cast<std::size_t>(precision) - digits.size(), '0');
        }
        return out + digits;
    }
    if (upper == 'X') {
        std::array<char, 20> buffer{};
        auto result = std::to_chars(buffer.data(), buffer.data() + buffer.size(), bits, 16);
        std::string digits(buffer.data(), result.ptr);
        // std::to_chars writes hexadecimal letters in lower case, which already suits 'x'.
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

// ---- parsing ----------------------------------------------------------------------------------

bool MatchAt(std::string_view text, std::size_t pos, std::string_view token) {
    return text.substr(pos, token.size()) == token;
}

struct ParsedNumber {
    NumberBuffer number;
    bool decimalSeen = false;
};

// The permissive invariant number grammar. Succeeds only when the whole text is consumed.
std::optional<ParsedNumber> ParseNumber(std::string_view text, NumberStyles styles) {
    // Bits of `state`. The first phase reads signs and currency, the second the digits, then comes
    // an optional exponent, and the last phase takes what may follow. Each phase stops at the
    // first character it does not accept and leaves it to the next.
    constexpr int kStateSign = 1;
    constexpr int kStateParens = 2;
    constexpr int kStateDigits = 4;
    constexpr int kStateNonZero = 8;
    constexpr int kStateDecimal = 16;
    constexpr int kStateCurrency = 32;

    ParsedNumber parsed;
    NumberBuffer& number = parsed.number;
    int state = 0;
    bool currencyAllowed = HasStyle(styles, NumberStyles::AllowCurrencySymbol);
    std::size_t p = 0;
    auto at = [&](std::size_t i) { return i < text.size() ? text[i] : '\0'; };

    while (p < text.size()) {
        const char ch = text[p];
        // White space is allowed before a sign but not between the sign and the digits.
        if (!base::Ascii::IsSpace(ch) || !HasStyle(styles, NumberStyles::AllowLeadingWhite) ||
            ((state & kStateSign) != 0 && (state & kStateCurrency) == 0)) {
            if (HasStyle(styles, NumberStyles::AllowLeadingSign) && (state & kStateSign) == 0 &&
                (ch == '+' || ch == '-')) {
                state |= kStateSign;
                number.negative = ch == '-';
            } else if (ch == '(' && HasStyle(styles, NumberStyles::AllowParentheses) &&
                       (state & kStateSign) == 0) {
                // A parenthesis takes the place of a sign, so "(-5)" fails: the minus finds a sign
                // already set. The second bit stays set until the closing parenthesis arrives.
                state |= kStateSign | kStateParens;
                number.negative = true;
            } else if (currencyAllowed && MatchAt(text, p, kCurrencySymbol)) {
                state |= kStateCurrency;
                currencyAllowed = false;
                // The increment at the end of the loop covers the last byte of the symbol.
                p += kCurrencySymbol.size() - 1;
            } else {
                break;
            }
        }
        ++p;
    }

    // Builds digits and scale in one pass. "0.0012" ignores the zero before the point, lowers the
    // scale to -2 for the two zeros after it and then stores "12". Group separators are skipped
    // after the first digit without checking their distance, so "1,2,3" reads as 123.
    while (p < text.size()) {
        const char ch = text[p];
        if (base::Ascii::IsDigit(ch)) {
            state |= kStateDigits;
            // Zeros before the first nonzero digit are not stored, so the buffer begins with a
            // significant digit; later zeros are.
            if (ch != '0' || (state & kStateNonZero) != 0) {
                number.digits.push_back(ch);
                if ((state & kStateDecimal) == 0) {
                    number.scale++;
                }
                state |= kStateNonZero;
            } else if ((state & kStateDecimal) != 0) {
                number.scale--;
            }
        } else if (HasStyle(styles, NumberStyles::AllowDecimalPoint) && (state & kStateDecimal) == 0 &&
                   ch == '.') {
            state |= kStateDecimal;
            parsed.decimalSeen = true;
        } else if (HasStyle(styles, NumberStyles::AllowThousands) && (state & kStateDigits) != 0 &&
                   (state & kStateDecimal) == 0 && ch == ',') {
        } else {
            break;
        }
        ++p;
    }

    if ((state & kStateDigits) == 0) {
        return std::nullopt;
    }
    if ((at(p) == 'E' || at(p) == 'e') && HasStyle(styles, NumberStyles::AllowExponent)) {
        // If no digit follows the mark and its sign, reading goes back to the letter. The last
        // phase does not accept it, so a text such as "1e" fails as a whole.
        const std::size_t mark = p;
        ++p;
        bool negativeExponent = false;
        if (at(p) == '+') {
            ++p;
        } else if (at(p) == '-') {
            ++p;
            negativeExponent = true;
        }
        if (base::Ascii::IsDigit(at(p))) {
            long long exponent = 0;
            while (base::Ascii::IsDigit(at(p))) {
                // Beyond this the value is zero or infinite anyway; keep reading the digits.
                if (exponent < 100'000'000) {
                    exponent = exponent * 10 + (at(p) - '0');
                }
                ++p;
            }
            const long long scale = number.scale + (negativeExponent ? -exponent : exponent);
            // Keeps the scale within an int even for huge exponents. The consumers treat such a
            // scale as out of range; for zero it is reset when the zeros are stripped.
            number.scale = static_cast<int>(std::clamp<long long>(scale, -1'000'000'000, 1'000'000'000));
        } else {
            p = mark;
        }
    }

    while (p < text.size()) {
        const char ch = text[p];
        if (!base::Ascii::IsSpace(ch) || !HasStyle(styles, NumberStyles::AllowTrailingWhite)) {
            if (HasStyle(styles, NumberStyles::AllowTrailingSign) && (state & kStateSign) == 0 &&
                (ch == '+' || ch == '-')) {
                state |= kStateSign;
                number.negative = ch == '-';
            } else if (ch == ')' && (state & kStateParens) != 0) {
                state &= ~kStateParens;
            } else if (currencyAllowed && MatchAt(text, p, kCurrencySymbol)) {
                // One currency symbol is accepted in the whole text, before or after the number.
                currencyAllowed = false;
                p += kCurrencySymbol.size() - 1;
            } else {
                break;
            }
        }
        ++p;
    }
    // Text left over or a parenthesis still open makes the parse fail; there is no partial result.
    if ((state & kStateParens) != 0 || p != text.size()) {
        return std::nullopt;
    }
    // "1", "1.000" and "100e-2" now give the same buffer, and TryParseInt64 relies on that to
    // recognise whole numbers.
    StripTrailingZeros(number);
    return parsed;
}

// Serves the symbol and hexadecimal parsers, which need the bare text; ParseNumber deals with
// white space itself.
std::string_view TrimWhite(std::string_view text, NumberStyles styles) {
    if (HasStyle(styles, NumberStyles::AllowLeadingWhite)) {
        while (!text.empty() && base::Ascii::IsSpace(text.front())) {
            text.remove_prefix(1);
        }
    }
    if (HasStyle(styles, NumberStyles::AllowTrailingWhite)) {
        while (!text.empty() && base::Ascii::IsSpace(text.back())) {
            text.remove_suffix(1);
        }
    }
    return text;
}

// The named values: "NaN", "Infinity", "-Infinity", "+Infinity", "-NaN", "+NaN" ignoring case, and the
// infinity symbols.
template <class T>
std::optional<T> ParseSymbol(std::string_view text, NumberStyles styles) {
    text = TrimWhite(text, styles);
    constexpr std::string_view kInfinitySign = "\xE2\x88\x9E";  // U+221E
    bool negative = false;
    if (!text.empty() && (text.front() == '+' || text.front() == '-')) {
        negative = text.front() == '-';
        text.remove_prefix(1);
    }
    // A sign before NaN is accepted but has no effect on the result.
    if (base::Ascii::EqualsIgnoreCase(text, kNaNSymbol)) {
        return std::numeric_limits<T>::quiet_NaN();
    }
    if (base::Ascii::EqualsIgnoreCase(text, kPositiveInfinitySymbol) || text == kInfinitySign) {
        return negative ? -std::numeric_limits<T>::infinity() : std::numeric_limits<T>::infinity();
    }
    return std::nullopt;
}

template <class T>
T DigitsToFloating(const NumberBuffer& number) {
    T result = 0;
    if (!number.digits.empty()) {
        // Far outside the range of T on either side, so the result is known without converting.
        if (number.scale > 400) {
            result = std::numeric_limits<T>::infinity();
        } else if (number.scale < -400) {
            result = 0;
        } else {
            // Spells the buffer out as its definition: "12345" with scale 3 becomes "0.12345e3".
            // std::from_chars ignores the locale and rounds once, directly to T, so a float does
            // not pass through double.
            std::string text = "0." + number.digits + "e" + std::to_string(number.scale);
            auto [ptr, ec] = std::from_chars(text.data(), text.data() + text.size(), result);
            // The same error reports values too large and too small and leaves `result` unchanged.
            // The sign of the scale tells which: as a float, 1e39 becomes infinity and 1e-60
            // becomes zero.
            if (ec == std::errc::result_out_of_range) {
                result = number.scale > 0 ? std::numeric_limits<T>::infinity() : T(0);
            }
        }
    }
    // Negating also applies to zero, so "-0" reads as negative zero.
    return number.negative ? -result : result;
}

// A hexadecimal style is a mistake of the caller and throws, whereas text that is no number gives
// an empty result. Named values are tried last, after the number grammar has failed.
template <class T>
std::optional<T> TryParseFloating(std::string_view text, NumberStyles styles) {
    if (HasStyle(styles, NumberStyles::AllowHexSpecifier)) {
        throw base::ArgumentError(
            "The number style AllowHexSpecifier is not supported on floating point data types.");
    }
    if (auto parsed = ParseNumber(text, styles)) {
        return DigitsToFloating<T>(parsed->number);
    }
    return ParseSymbol<T>(text, styles);
}

// The bit pattern of a hexadecimal text of at most `bits` bits (leading zeros do not count).
std::optional<std::uint64_t> ParseHex(std::string_view text, NumberStyles styles, int bits) {
    text = TrimWhite(text, styles);
    // The last zero is kept, so that "0" and "000" still have a digit to read.
    while (text.size() > 1 && text.front() == '0') {
        text.remove_prefix(1);
    }
    // Each digit stands for 4 bits, so 32 bits allow 8 digits and 64 bits allow 16.
    if (text.empty() || text.size() > static_cast<std::size_t>(bits / 4)) {
        return std::nullopt;
    }
    std::uint64_t value = 0;
    auto [ptr, ec] = std::from_chars(text.data(), text.data() + text.size(), value, 16);
    // Both checks are needed: std::from_chars succeeds on "12G" but stops at the 'G'.
    if (ec != std::errc() || ptr != text.data() + text.size()) {
        return std::nullopt;
    }
    return value;
}

}  // namespace

// std::nearbyint follows the current rounding mode of the thread. In the default mode ties go to
// the even neighbour, so 2.5 gives 2 and 3.5 gives 4.
double RoundHalfEven(double value) {
    return std::nearbyint(value);
}

namespace {
// Indexed by the number of decimals, so its 16 entries have to match the range that
// CheckRoundingDigits admits. Each of these powers is exact as a double.
constexpr std::array<double, 16> kPowersOfTen = {1e0, 1e1, 1e2,  1e3,  1e4,  1e5,  1e6,  1e7,
                                                 1e8, 1e9, 1e10, 1e11, 1e12, 1e13, 1e14, 1e15};
// Values at or above this have no fractional digits to round.
constexpr double kRoundLimit = 1e16;

void CheckRoundingDigits(int decimals) {
    if (decimals < 0 || decimals > 15) {
        throw base::ArgumentOutOfRangeError("Rounding digits must be between 0 and 15, inclusive.");
    }
}
}  // namespace

double RoundHalfEven(double value, int decimals) {
    CheckRoundingDigits(decimals);
    // NaN and infinity fail this comparison as well and are returned unchanged.
    if (std::fabs(value) < kRoundLimit) {
        const double power = kPowersOfTen[static_cast<std::size_t>(decimals)];
        // Whether a value is a tie is decided on the scaled product: 0.125 with 2 decimals gives
        // 12.5, which goes to 12 and so to 0.12.
        value = std::nearbyint(value * power) / power;
    }
    return value;
}

double RoundHalfAwayFromZero(double value, int decimals) {
    CheckRoundingDigits(decimals);
    if (std::fabs(value) < kRoundLimit) {
        const double power = kPowersOfTen[static_cast<std::size_t>(decimals)];
        double integral = 0;
        // std::modf cuts toward zero and gives the fraction the sign of the value. -2.5 with 0
        // decimals splits into -2 and -0.5, and copying the sign moves it to -3.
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
    // The smallest value has no positive counterpart in 64 bits, so it is raised by 1 before
    // negating and the 1 is added back as unsigned.
    const std::uint64_t magnitude =
        negative ? static_cast<std::uint64_t>(-(value + 1)) + 1 : static_cast<std::uint64_t>(value);
    return FormatInteger(magnitude, negative, static_cast<std::uint64_t>(value), format);
}

std::string FormatInt32(std::int32_t value, std::string_view format) {
    const bool negative = value < 0;
    // Widening to 64 bits first makes negation valid for the smallest 32-bit value too.
    const std::uint64_t magnitude = negative ? static_cast<std::uint64_t>(-static_cast<std::int64_t>(value))
                                             : static_cast<std::uint64_t>(value);
    // Going through the 32-bit unsigned type keeps the hexadecimal pattern at 8 digits: -1 with
    // "X" prints as "FFFFFFFF".
    return FormatInteger(magnitude, negative, static_cast<std::uint32_t>(value), format);
}

std::string FormatUInt(std::uint64_t value, std::string_view format) {
    return FormatInteger(value, false, value, format);
}

std::optional<double> TryParseDouble(std::string_view text, NumberStyles styles) {
    return TryParseFloating<double>(text, styles);
}

std::optional<float> TryParseFloat(std::string_view text, NumberStyles styles) {
    return TryParseFloating<float>(text, styles);
}

std::optional<std::int64_t> TryParseInt64(std::string_view text, NumberStyles styles) {
    if (HasStyle(styles, NumberStyles::AllowHexSpecifier)) {
        if (auto bits = ParseHex(text, styles, 64)) {
            // Hexadecimal text gives the bit pattern, not a magnitude, so sixteen F's read as -1.
            return static_cast<std::int64_t>(*bits);
        }
        return std::nullopt;
    }
    auto parsed = ParseNumber(text, styles);
    if (!parsed) {
        return std::nullopt;
    }
    const NumberBuffer& number = parsed->number;
    // Zero has no digits, and its sign is dropped here.
    if (number.digits.empty()) {
        return 0;
    }
    // Digits after the decimal point must all be zeros, which the buffer does not hold.
    if (number.scale > 19 || number.scale < static_cast<int>(number.digits.size())) {
        // The largest 64-bit signed value has 19 digits. A scale below the digit count means a
        // fraction remains: "1.5" has two digits and scale 1 and fails, while "1.5e1" has scale 2
        // and reads as 15.
        return std::nullopt;
    }
    std::uint64_t magnitude = 0;
    // Runs over the scale rather than the stored digits, so the stripped trailing zeros are
    // multiplied back in: "1e3" is "1" with scale 4 and reads as 1000.
    for (int i = 0; i < number.scale; ++i) {
        const std::uint64_t digit =
            static_cast<std::uint64_t>(number.At(static_cast<std::size_t>(i)) == '\0'
                                           ? 0
                                           : number.digits[static_cast<std::size_t>(i)] - '0');
        // Tests the next step before taking it, since an unsigned value that wrapped around could
        // no longer be recognised.
        if (magnitude > (std::numeric_limits<std::uint64_t>::max() - digit) / 10) {
            return std::nullopt;
        }
        magnitude = magnitude * 10 + digit;
    }
    constexpr std::uint64_t kMaxPositive =
        static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max());
    if (number.negative) {
        if (magnitude > kMaxPositive + 1) {
            return std::nullopt;
        }
        // The smallest value is one larger in magnitude than the largest. It is returned by name,
        // because that magnitude does not fit the signed type that would have to be negated.
        return magnitude == kMaxPositive + 1 ? std::numeric_limits<std::int64_t>::min()
                                             : -static_cast<std::int64_t>(magnitude);
    }
    if (magnitude > kMaxPositive) {
        return std::nullopt;
    }
    return static_cast<std::int64_t>(magnitude);
}

std::optional<std::int32_t> TryParseInt32(std::string_view text, NumberStyles styles) {
    if (HasStyle(styles, NumberStyles::AllowHexSpecifier)) {
        if (auto bits = ParseHex(text, styles, 32)) {
            // The pattern is read as 32 bits and then reinterpreted, so "FFFFFFFF" gives -1. Going
            // through the range check below would reject it.
            return static_cast<std::int32_t>(static_cast<std::uint32_t>(*bits));
        }
        return std::nullopt;
    }
    // Decimal text follows the 64-bit rules, including whole numbers written with a fraction or an
    // exponent, and is then held to the 32-bit range.
    auto value = TryParseInt64(text, styles);
    if (!value || *value < std::numeric_limits<std::int32_t>::min() ||
        *value > std::numeric_limits<std::int32_t>::max()) {
        return std::nullopt;
    }
    return static_cast<std::int32_t>(*value);
}

}  // namespace qzr::math
