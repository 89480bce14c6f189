#include "math/text/NumberFormatting.h"

#include <algorithm>
#include <cstddef>
#include <limits>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "math/text/NumberBuffer.h"

namespace qzr::math::detail {

namespace {

// Steps `src` over the literal that `ch`, the character before it, opens: a quoted text up to its closing
// quote, or the one character after a backslash.
void SkipLiteral(std::string_view format, char ch, std::size_t& src) {
    if (ch == '\\') {
        if (src < format.size()) {
            src++;
        }
        return;
    }
    while (src < format.size() && format[src++] != ch) {
    }
}

// Start of the section that applies: 0 positive, 1 negative, 2 zero. A missing or empty section
// falls back to the first one.
std::size_t FindSection(std::string_view format, int section) {
    if (section == 0) {
        return 0;
    }
    std::size_t src = 0;
    while (src < format.size()) {
        const char ch = format[src++];
        switch (ch) {
            case '\'':
            case '"':
            case '\\':
                SkipLiteral(format, ch, src);
                break;
            case ';':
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

bool IsPerMilleAt(std::string_view format, std::size_t index) {
    return format.substr(index, kPerMilleSymbol.size()) == kPerMilleSymbol;
}

// What one section of a custom format asks for, read before any digit is written.
struct CustomSection {
    // '#' and '0' placeholders, and how many of them stand before the decimal point.
    int digitCount = 0;
    int decimalPos = -1;
    // The first '0' placeholder and the one after the last, counted in placeholders.
    int firstDigit = std::numeric_limits<int>::max();
    int lastDigit = 0;
    bool scientific = false;
    bool thousandSeps = false;
    // Powers of ten the value is scaled by: '%' and '‰' up, commas before the decimal point down.
    int scaleAdjust = 0;
};

CustomSection ReadCustomSection(std::string_view format, std::size_t section) {
    CustomSection layout;
    int thousandPos = -1;
    int thousandCount = 0;
    std::size_t src = section;
    while (src < format.size() && format[src] != ';') {
        const char ch = format[src++];
        switch (ch) {
            case '#':
                layout.digitCount++;
                break;
            case '0':
                if (layout.firstDigit == std::numeric_limits<int>::max()) {
                    layout.firstDigit = layout.digitCount;
                }
                layout.digitCount++;
                layout.lastDigit = layout.digitCount;
                break;
            case '.':
                if (layout.decimalPos < 0) {
                    layout.decimalPos = layout.digitCount;
                }
                break;
            case ',':
                if (layout.digitCount > 0 && layout.decimalPos < 0) {
                    if (thousandPos >= 0) {
                        if (thousandPos == layout.digitCount) {
                            thousandCount++;
                            break;
                        }
                        layout.thousandSeps = true;
                    }
                    thousandPos = layout.digitCount;
                    thousandCount = 1;
                }
                break;
            case '%':
                layout.scaleAdjust += 2;
                break;
            case '\'':
            case '"':
            case '\\':
                SkipLiteral(format, ch, src);
                break;
            case 'E':
            case 'e':
                if ((src < format.size() && format[src] == '0') ||
                    (src + 1 < format.size() && (format[src] == '+' || format[src] == '-') &&
                     format[src + 1] == '0')) {
                    while (++src < format.size() && format[src] == '0') {
                    }
                    layout.scientific = true;
                }
                break;
            default:
                if (IsPerMilleAt(format, src - 1)) {
                    layout.scaleAdjust += 3;
                    src += kPerMilleSymbol.size() - 1;
                }
                break;
        }
    }
    if (layout.decimalPos < 0) {
        layout.decimalPos = layout.digitCount;
    }
    if (thousandPos >= 0) {
        if (thousandPos == layout.decimalPos) {
            layout.scaleAdjust -= thousandCount * 3;
        } else {
            layout.thousandSeps = true;
        }
    }
    return layout;
}

// Picks the section for the number's sign, scales and rounds the number to that section's places and,
// when it rounds to zero, moves on to the zero section if the format has one. Returns where the section
// starts.
std::size_t SelectCustomSection(NumberBuffer& number, std::string_view format, CustomSection& layout) {
    std::size_t section = FindSection(format, number.digits.empty() ? 2 : number.negative ? 1 : 0);
    while (true) {
        layout = ReadCustomSection(format, section);
        if (number.digits.empty()) {
            if (!number.floating) {
                number.negative = false;
            }
            number.scale = 0;
            return section;
        }
        number.scale += layout.scaleAdjust;
        const int pos =
            layout.scientific ? layout.digitCount : number.scale + layout.digitCount - layout.decimalPos;
        RoundNumber(number, pos, false);
        if (number.digits.empty()) {
            const std::size_t zeroSection = FindSection(format, 2);
            if (zeroSection != section) {
                section = zeroSection;
                continue;
            }
        }
        return section;
    }
}

// Writes the digits of a rounded number through the placeholders and literals of one section.
class CustomSectionWriter {
public:
    CustomSectionWriter(const NumberBuffer& number, std::string_view format, std::size_t section,
                        const CustomSection& layout)
        : _number(number), _format(format), _section(section), _layout(layout) {
        // From here on the first and last '0' count as places before (positive) or after (negative) the
        // decimal point.
        _layout.firstDigit =
            _layout.firstDigit < _layout.decimalPos ? _layout.decimalPos - _layout.firstDigit : 0;
        _layout.lastDigit =
            _layout.lastDigit > _layout.decimalPos ? _layout.decimalPos - _layout.lastDigit : 0;
        if (_layout.scientific) {
            _digPos = _layout.decimalPos;
            _adjust = 0;
        } else {
            _digPos = std::max(_number.scale, _layout.decimalPos);
            _adjust = _number.scale - _layout.decimalPos;
        }
        if (_layout.thousandSeps) {
            const int totalDigits = _digPos + (_adjust < 0 ? _adjust : 0);
            const int numDigits = std::max(_layout.firstDigit, totalDigits);
            for (int total = kGroupSize; numDigits > total; total += kGroupSize) {
                _separatorPositions.push_back(total);
            }
        }
        _separatorIndex = static_cast<int>(_separatorPositions.size()) - 1;
    }

    std::string Write() {
        if (_number.negative && _section == 0 && _number.scale != 0) {
            _out += kNegativeSign;
        }
        std::size_t src = _section;
        while (src < _format.size() && _format[src] != ';') {
            const char ch = _format[src++];
            if (_adjust > 0 && (ch == '#' || ch == '0' || ch == '.')) {
                WriteExcessIntegralDigits();
            }
            WriteFormatChar(ch, src);
        }
        if (_number.negative && _section == 0 && _number.scale == 0 && !_out.empty()) {
            return std::string(kNegativeSign) + _out;
        }
        return std::move(_out);
    }

private:
    void AppendDigit(char c) {
        _out.push_back(c);
        if (_layout.thousandSeps && _digPos > 1 && _separatorIndex >= 0 &&
            _digPos == _separatorPositions[static_cast<std::size_t>(_separatorIndex)] + 1) {
            _out.push_back(',');
            _separatorIndex--;
        }
    }

    // The integral part has more digits than the format has places: they all go before the first
    // placeholder.
    void WriteExcessIntegralDigits() {
        while (_adjust > 0) {
            const char c = _number.At(_cur);
            if (c != '\0') {
                ++_cur;
            }
            AppendDigit(c != '\0' ? c : '0');
            _digPos--;
            _adjust--;
        }
    }

    void WritePlaceholder() {
        char c = '\0';
        if (_adjust < 0) {
            _adjust++;
            c = _digPos <= _layout.firstDigit ? '0' : '\0';
        } else {
            c = _number.At(_cur);
            if (c != '\0') {
                ++_cur;
            } else {
                c = _digPos > _layout.lastDigit ? '0' : '\0';
            }
        }
        if (c != '\0') {
            AppendDigit(c);
        }
        _digPos--;
    }

    void WriteDecimalPoint() {
        if (_digPos != 0 || _decimalWritten) {
            return;
        }
        if (_layout.lastDigit < 0 || (_layout.decimalPos < _layout.digitCount && _number.At(_cur) != '\0')) {
            _out.push_back('.');
            _decimalWritten = true;
        }
    }

    // 'E' or 'e' at src - 1: the first exponent of a scientific section takes the exponent, any other is
    // copied with the sign and zeros that follow it.
    void WriteExponent(char ch, std::size_t& src) {
        if (!_layout.scientific) {
            _out.push_back(ch);
            if (src < _format.size()) {
                if (_format[src] == '+' || _format[src] == '-') {
                    _out.push_back(_format[src++]);
                }
                while (src < _format.size() && _format[src] == '0') {
                    _out.push_back(_format[src++]);
                }
            }
            return;
        }
        bool positiveSign = false;
        int minDigits = 0;
        if (src < _format.size() && _format[src] == '0') {
            minDigits++;
        } else if (src + 1 < _format.size() && _format[src] == '+' && _format[src + 1] == '0') {
            positiveSign = true;
        } else if (src + 1 < _format.size() && _format[src] == '-' && _format[src + 1] == '0') {
        } else {
            _out.push_back(ch);
            return;
        }
        while (++src < _format.size() && _format[src] == '0') {
            minDigits++;
        }
        minDigits = std::min(minDigits, 10);
        const int exponent = _number.digits.empty() ? 0 : _number.scale - _layout.decimalPos;
        FormatExponent(_out, exponent, ch, minDigits, positiveSign);
        _layout.scientific = false;
    }

    void WriteFormatChar(char ch, std::size_t& src) {
        switch (ch) {
            case '#':
            case '0':
                WritePlaceholder();
                break;
            case '.':
                WriteDecimalPoint();
                break;
            case '%':
                _out += kPercentSymbol;
                break;
            case ',':
                break;
            case '\'':
            case '"':
                while (src < _format.size() && _format[src] != ch) {
                    _out.push_back(_format[src++]);
                }
                if (src < _format.size()) {
                    src++;
                }
                break;
            case '\\':
                if (src < _format.size()) {
                    _out.push_back(_format[src++]);
                }
                break;
            case 'E':
            case 'e':
                WriteExponent(ch, src);
                break;
            default:
                if (IsPerMilleAt(_format, src - 1)) {
                    _out += kPerMilleSymbol;
                    src += kPerMilleSymbol.size() - 1;
                } else {
                    _out.push_back(ch);
                }
                break;
        }
    }

    const NumberBuffer& _number;
    std::string_view _format;
    std::size_t _section;
    CustomSection _layout;
    // Places left of the decimal point still to write, and integral digits beyond (positive) or short
    // of (negative) the format's places.
    int _digPos = 0;
    int _adjust = 0;
    // Positions (digits left of the decimal point) after which a group separator goes, largest last.
    std::vector<int> _separatorPositions;
    int _separatorIndex = -1;
    std::size_t _cur = 0;
    bool _decimalWritten = false;
    std::string _out;
};

}  // namespace

std::string NumberToStringFormat(NumberBuffer& number, std::string_view format) {
    CustomSection layout;
    const std::size_t section = SelectCustomSection(number, format, layout);
    return CustomSectionWriter(number, format, section, layout).Write();
}

}  // namespace qzr::math::detail
