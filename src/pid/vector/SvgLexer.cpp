/*
 * Turns a sheet's attribute texts into values: lists, style items, numbers, rectangles, transforms
 * and colours. The free functions keep no state, and the SvgReader methods here use no member data
 * but PixelsPerInch. ReadNumber sits under ReadRectangle and ReadTransform, so units and percent
 * signs work in both. Failures differ by kind: an unreadable number becomes 0 in ReadNumber, while
 * RequireFloat throws, as do an unknown transform and an unknown colour.
 */
#include "pid/vector/SvgLexer.h"

#include <algorithm>
#include <iterator>

#include <cctype>
#include <iterator>

#include "base/Errors.h"
#include "pid/vector/SvgReader.h"

namespace qzr::pid::Lintava::svg {

namespace {

bool IsOneOf(char c, std::string_view separators) {
    for (const char s : separators) {
        if (c == s) {
            return true;
        }
    }
    return false;
}

// Bytes from 0x80 up count, so a UTF-8 letter does not end a word. The parameter is unsigned
// because std::isalnum is undefined for negative values other than EOF.
bool IsWordChar(unsigned char c) {
    return std::isalnum(c) || c == '_' || c == '-' || c >= 0x80;
}

Color ColorFromChannels(double red, double green, double blue) {
    return Color(red / 255.0, green / 255.0, blue / 255.0, 1.0);
}

}  // namespace

// The parts are views into text, which must outlive them. The loop runs one step past the last
// character to close a part with no separator after it.
std::vector<std::string_view> Split(std::string_view text, std::string_view separators) {
    std::vector<std::string_view> parts;
    std::size_t start = 0;
    for (std::size_t i = 0; i <= text.size(); ++i) {
        if (i == text.size() || IsOneOf(text[i], separators)) {
            if (i > start) {
                parts.push_back(text.substr(start, i - start));
            }
            start = i + 1;
        }
    }
    return parts;
}

// Throws also on a number too large for a float, such as 1e39.
float RequireFloat(std::string_view text) {
    const auto value = ParseFloat(text);
    if (!value) {
        throw base::FormatError("The input string '" + std::string(text) + "' was not in a correct format.");
    }
    return *value;
}

// Walks back from a colon over blanks and then word characters, so "a b:1" gives the key "b".
// Later colons stay in the value. Both outputs are untouched when it answers false.
bool MatchKeyValue(std::string_view item, std::string& key, std::string& value) {
    for (std::size_t colon = item.find(':'); colon != std::string_view::npos;
         colon = item.find(':', colon + 1)) {
        std::size_t end = colon;
        while (end > 0 && IsSpace(item[end - 1])) {
            --end;
        }
        std::size_t begin = end;
        while (begin > 0 && IsWordChar(static_cast<unsigned char>(item[begin - 1]))) {
            --begin;
        }
        if (begin == end) {
            continue;
        }
        std::size_t v = colon + 1;
        while (v < item.size() && IsSpace(item[v])) {
            ++v;
        }
        // The value ends at a line feed; blanks at its end are kept.
        std::size_t valueEnd = item.find('\n', v);
        if (valueEnd == std::string_view::npos) {
            valueEnd = item.size();
        }
        key = std::string(item.substr(begin, end - begin));
        value = std::string(item.substr(v, valueEnd - v));
        return true;
    }
    return false;
}

// Collects the positions of all digits, then gives each group a run of adjacent ones. Three digits
// are enough to succeed; with fewer, values is left alone.
bool MatchThreeNumbers(std::string_view text, double (&values)[3]) {
    std::vector<std::size_t> digits;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] >= '0' && text[i] <= '9') {
            digits.push_back(i);
        }
    }
    if (digits.size() < 3) {
        return false;
    }
    std::size_t next = 0;  // index into digits of the group's first digit
    for (int group = 0; group < 3; ++group) {
        const std::size_t first = digits[next];
        std::size_t last = next;
        // Greedy within the run, leaving enough digits for the groups still to come.
        const std::size_t needAfter = static_cast<std::size_t>(2 - group);
        // In "1234" the first group grows to 12, leaving two digits for two groups, but not to
        // 123; the result is 12, 3, 4. The bound on last is tested first so that the unsigned
        // subtraction cannot wrap.
        while (last + 1 < digits.size() && digits[last + 1] == digits[last] + 1 &&
               digits.size() - (last + 2) >= needAfter) {
            ++last;
        }
        double value = 0.0;
        for (std::size_t k = first; k <= digits[last]; ++k) {
            // Capping at every digit keeps a run of any length finite.
            value = std::min(value * 10.0 + (text[k] - '0'), 1e9);
        }
        values[group] = value;
        next = last + 1;
    }
    return true;
}

std::vector<std::string> CodePoints(const std::string& text) {
    std::vector<std::string> characters;
    for (std::size_t i = 0; i < text.size();) {
        const auto c = static_cast<unsigned char>(text[i]);
        // The first byte's leading bits give the length: 0xE2 >> 4 is 0xE, so three bytes. A stray
        // continuation byte counts as one, so the loop always advances.
        std::size_t length = c < 0x80           ? 1
                             : (c >> 5) == 0x6  ? 2
                             : (c >> 4) == 0xE  ? 3
                             : (c >> 3) == 0x1E ? 4
                                                : 1;
        length = std::min(length, text.size() - i);
        characters.push_back(text.substr(i, length));
        i += length;
    }
    return characters;
}

}  // namespace qzr::pid::Lintava::svg

namespace qzr::pid::Lintava {

using namespace svg;

// At 96 pixels per inch "2.54cm" gives 96. "50%" gives 0.5, which Read multiplies by the view
// box's side. Blank or unreadable text gives 0.
double SvgReader::ReadNumber(std::string_view text) const {
    // A text that reads as a number as it stands has neither a unit nor a percent sign.
    if (double value = 0.0; TryParseInvariantNumber(text, value)) {
        return value;
    }
    text = Trim(text);
    if (text.empty()) {
        return 0.0;
    }
    double factor = 1.0;
    static constexpr std::string_view units[] = {"px", "pt", "em", "ex", "pc", "cm", "mm", "in"};
    // Most numbers are bare: a text without a letter holds no unit.
    const bool hasLetter =
        std::any_of(text.begin(), text.end(), [](char c) { return (c | 0x20) >= 'a' && (c | 0x20) <= 'z'; });
    const bool hasUnit =
        hasLetter && std::any_of(std::begin(units), std::end(units),
                                 [&](std::string_view u) { return text.find(u) != text.npos; });
    if (hasUnit) {
        // The units px, em and ex match no branch and keep the factor 1, so "12em" reads as 12.
        if (text.ends_with("in")) {
            factor = PixelsPerInch;
        } else if (text.ends_with("cm")) {
            factor = PixelsPerInch / 2.54;
        } else if (text.ends_with("mm")) {
            factor = PixelsPerInch / 25.4;
        } else if (text.ends_with("pt")) {
            factor = PixelsPerInch / 72.0;
        } else if (text.ends_with("pc")) {
            factor = PixelsPerInch / 6.0;
        }
        text.remove_suffix(std::min<std::size_t>(2, text.size()));
    } else if (text.find('%') != text.npos) {
        text.remove_suffix(1);
        factor = 0.01;
    }
    double value = 0.0;
    return TryParseInvariantNumber(text, value) ? factor * value : 0.0;
}

// Missing numbers stay 0 and those after the fourth are ignored.
Rect SvgReader::ReadRectangle(std::string_view text) const {
    const auto parts = Split(text, " \t\n\r");
    double v[4] = {0, 0, 0, 0};
    for (std::size_t i = 0; i < 4 && i < parts.size(); ++i) {
        v[i] = ReadNumber(parts[i]);
    }
    return {v[0], v[1], v[2], v[3]};
}

// A translate or scale without numbers is skipped; a rotate without any, a matrix without exactly
// six, or another name throws.
NTransform SvgReader::ReadTransform(std::string_view text) const {
    if (IsBlank(text)) {
        return NTransform::Identity();
    }
    NTransform result = NTransform::Identity();
    // Each part up to a ')' is a name and its numbers; no transform takes more than six, so only the first
    // six are kept, while all of them are counted.
    constexpr std::size_t kKept = 6;
    EachPart(Trim(text), ')', [&](std::string_view part) {
        std::string_view name;
        bool named = false;
        double n[kKept] = {};
        std::size_t count = 0;
        // Commas and blanks count too, so those between two transforms do not get into the next
        // name.
        const auto between = [](char c) {
            return c == '(' || c == ',' || c == ' ' || c == '\t' || c == '\r' || c == '\n';
        };
        EachPartBetween(part, between, [&](std::string_view word) {
            if (!named) {
                name = word;
                named = true;
            } else {
                if (count < kKept) {
                    n[count] = ReadNumber(word);
                }
                ++count;
            }
        });
        if (!named) {
            return true;
        }
        NTransform t;
        if (name == "matrix") {
            if (count != 6) {
                throw base::FormatError("Matrices are expected to have 6 elements, this one has " +
                                        std::to_string(count));
            }
            t = NTransform{n[0], n[1], n[2], n[3], n[4], n[5]};
        } else if (name == "translate") {
            if (count == 0) {
                return true;
            }
            t = NTransform::Translate(n[0], count > 1 ? n[1] : 0.0);
        } else if (name == "scale") {
            if (count == 0) {
                return true;
            }
            t = NTransform::Scale(n[0], count > 1 ? n[1] : n[0]);
        } else if (name == "rotate") {
            if (count == 0) {
                throw base::ArgumentOutOfRangeError("Index was outside the bounds of the array.");
            }
            t = NTransform::Rotate(n[0]);
            if (count >= 3) {
                // The rightmost factor acts first: the centre moves to the origin, the turn is
                // made, and the centre moves back, so the point (n[1], n[2]) stays in place.
                t = NTransform::Translate(n[1], n[2]) * t * NTransform::Translate(-n[1], -n[2]);
            }
        } else {
            throw base::FormatError("Can't transform " + std::string(name));
        }
        // Later transforms act on a point first: "translate(10) scale(2)" takes x = 1 to 2 and
        // then to 12.
        result = result * t;
        return true;
    });
    return result;
}

Color SvgReader::ReadColor(std::string_view text) const {
    if (IsBlank(text) || EqualsIgnoreCase(Trim(text), "none")) {
        return Colors::Clear;
    }
    text = Trim(text);
    // This form must come before the digit runs, which would read "#102030" as 1020, 3 and 0.
    if (text.size() == 7 && text[0] == '#') {
        return Color::FromBytes(ParseHexByte(text.substr(1, 2)), ParseHexByte(text.substr(3, 2)),
                                ParseHexByte(text.substr(5, 2)));
    }
    double channels[3];
    if (MatchThreeNumbers(text, channels)) {
        return ColorFromChannels(channels[0], channels[1], channels[2]);
    }
    Color named;
    // Names are tried last, and an unknown one throws instead of falling back to a default colour.
    if (Colors::TryParse(text, named)) {
        return named;
    }
    throw base::FormatError("Color " + std::string(text));
}

}  // namespace qzr::pid::Lintava
