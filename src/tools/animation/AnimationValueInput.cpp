/*
 * Turns typed texts, double clicks, picked colours and drags into the values held by a value field
 * and a duration slider. In ValueInput a typed number passes through formula evaluation and is
 * split into number and unit; the setters then store it, raise the change and rebuild the shown
 * text from the stored value. ValueSlider keeps a text such as "2 min" beside its length in
 * seconds. Both are changed together or not at all, because a drag derives the unit from their
 * ratio.
 */
#include "tools/animation/AnimationValueInput.h"

#include <cctype>
#include <cmath>
#include <cstdio>
#include <regex>

#include "base/Ascii.h"
#include "math/algebra/Helper.h"
#include "math/expressions/Equation.h"
#include "math/text/NumberText.h"

namespace qzr::tools::animation {

namespace {

std::string Trimmed(const std::string& text) {
    const auto first = text.find_first_not_of(" \t\r\n");
    // A blank text has no first character to cut from, and substr would throw on npos.
    if (first == std::string::npos) {
        return {};
    }
    const auto last = text.find_last_not_of(" \t\r\n");
    return text.substr(first, last - first + 1);
}

// The formula language reads tokens between blanks: "2*3" becomes "2 * 3" ("1e-5" and a leading sign
// stay whole).
std::string Spaced(const std::string& text) {
    std::string spaced;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        bool split = c == '*' || c == '/' || c == '^' || c == '(' || c == ')';
        if (c == '+' || c == '-') {
            const char before = i > 0 ? text[i - 1] : ' ';
            // In "1e-5" the sign follows an e that follows a digit, so it belongs to the number.
            // The test for i > 1 keeps text[i - 2] inside the string.
            const bool exponent = (before == 'e' || before == 'E') && i > 1 &&
                                  std::isdigit(static_cast<unsigned char>(text[i - 2]));
            // A sign is an operator only after a digit or a closing bracket: "2-3" becomes "2 -
            // 3", but in "2*-3" the minus stays with the 3.
            split = !exponent && (std::isdigit(static_cast<unsigned char>(before)) || before == ')');
        }
        if (split) {
            spaced += ' ';
            spaced += c;
            spaced += ' ';
        } else {
            spaced += c;
        }
    }
    return spaced;
}

}  // namespace

// Failure is reported in the returned text, which then contains "Error:"; callers must look for it
// before using the result. No names are known here, so a formula can hold numbers only.
std::string EvaluateExpression(const std::string& text) {
    const math::Equation::CalculateExpression names =
        [](const std::string& name, math::Equation::TreeCellList*) -> std::optional<std::string> {
        return "Error: Couldn't find " + name;
    };
    const bool quoted = text.find('"') != std::string::npos || text.find('\'') != std::string::npos;
    std::string result = math::Equation(quoted ? text : Spaced(text), names, nullptr).Evaluate();
    if (result.find("Error:") != std::string::npos) {
        // A number followed by its unit word is a value as it is.
        const std::string trimmed = Trimmed(text);
        const auto blank = trimmed.find(' ');
        // Exactly two words pass, the first of them a number: "2.5 m" comes back as typed, while
        // "2 m 3" keeps the error.
        if (blank != std::string::npos && math::TryParseDouble(trimmed.substr(0, blank)) &&
            trimmed.find(' ', blank + 1) == std::string::npos) {
            return trimmed;
        }
    }
    return result;
}

void ValueInput::SetNumericValue(double value) {
    _numericValue = value;
    // Handlers run before Refresh, so they see the new value but still the old text. There is no
    // comparison with the old value: setting the same one raises the event again. The two setters
    // below work alike.
    OnValueChanged.Invoke();
    Refresh();
}

void ValueInput::SetBoolValue(bool value) {
    _boolValue = value;
    OnValueChanged.Invoke();
    Refresh();
}

void ValueInput::SetColorValue(const std::string& value) {
    _colorValue = value;
    OnValueChanged.Invoke();
    Refresh();
}

void ValueInput::Refresh() {
    _text = DisplayValue();
    TextChanged.Invoke();
}

std::string ValueInput::DisplayValue() const {
    if (Type == ValueTypes::Boolean) {
        return _boolValue ? "True" : "False";
    }
    if (Type == ValueTypes::Color) {
        return _colorValue;
    }
    if (!Unit.empty()) {
        return math::FormatDouble(_numericValue, "0.00") + " " + Unit;
    }
    const double shown =
        Type == ValueTypes::Angle && StoresRadians ? math::Helper::ToDeg(_numericValue) : _numericValue;
    return math::FormatDouble(shown, "0.00");
}

std::string ValueInput::AccurateValue() const {
    if (Type == ValueTypes::Boolean || Type == ValueTypes::Color) {
        return DisplayValue();
    }
    // No conversion to degrees here, unlike DisplayValue: this is the stored number with up to
    // five decimals.
    const std::string number = math::FormatDouble(_numericValue, "0.#####");
    return Unit.empty() ? number : number + " " + Unit;
}

void ValueInput::SetDisplayValue(const std::string& text) {
    if (Type == ValueTypes::Boolean) {
        SetBoolValue(base::Ascii::EqualsIgnoreCase(Trimmed(text), "true"));
        return;
    }
    if (Type == ValueTypes::Color) {
        SetColorValue(text);
        return;
    }
    const std::string trimmed = Trimmed(text);
    std::vector<std::string> parts;
    std::size_t start = 0;
    while (start <= trimmed.size()) {
        const auto blank = trimmed.find(' ', start);
        const auto part =
            trimmed.substr(start, blank == std::string::npos ? std::string::npos : blank - start);
        // Several blanks in a row give empty parts, which must not be taken for the unit.
        if (!part.empty()) {
            parts.push_back(part);
        }
        if (blank == std::string::npos) {
            break;
        }
        start = blank + 1;
    }
    // The unit has to be set before SetNumericValue, which rebuilds the text with it. A text
    // without a unit keeps the earlier one: "3" after "2.5 m" shows "3.00 m".
    if (parts.size() >= 2) {
        Unit = parts[1];
    }
    SetNumericValue(parts.empty() ? 0.0 : math::Helper::FloatParseInvariant(parts[0]));
}

void ValueInput::Submitted(const std::string& text) {
    if (Type == ValueTypes::Numeric || Type == ValueTypes::Angle) {
        std::string result = EvaluateExpression(text);
        if (result.find("Error:") != std::string::npos) {
            result = DisplayValue();
        }
        SetDisplayValue(result);
        return;
    }
    SetDisplayValue(text);
}

bool ValueInput::DoubleClicked() {
    if (!_highlighted || Type != ValueTypes::Boolean) {
        return false;
    }
    SetBoolValue(!_boolValue);
    return true;
}

void ValueInput::SetPickedColor(const std::string& htmlColor, float alpha) {
    if (htmlColor.size() < 2 || htmlColor[0] != '#') {
        return;
    }
    // Clamping keeps the byte in 0..255 and so at two hex digits.
    const int alphaByte = static_cast<int>(std::clamp(alpha, 0.0F, 1.0F) * 255.0F);
    SetColorValue(htmlColor.substr(1) + math::FormatInt(alphaByte, "X2"));
}

void ValueSlider::OnSubmit(const std::string& text, bool returnPressed) {
    if (!returnPressed) {
        return;
    }
    static const std::regex pattern(R"(((\d+[\.|\,|\s])*)?((\d+([\.|\,]))?\d+)\s?(s|min|h|d|a)?)");
    std::smatch match;
    if (!std::regex_search(text, match, pattern)) {
        return;
    }
    std::string candidate = match[3].str() + (match[6].str().empty() ? " s" : " " + match[6].str());
    const std::string leading = match[1].str();
    if (!leading.empty()) {
        std::string digits;
        // The last separator before the final digits becomes the decimal point and earlier ones
        // are dropped: for "1.234,5" the leading part is "1.234,", which leaves 1234, and the
        // candidate becomes 1234.5.
        for (const char c : leading.substr(0, leading.size() - 1)) {
            if (c != ',' && c != '.' && c != ' ') {
                digits += c;
            }
        }
        candidate = digits + "." + candidate;
    }
    // The unit word makes the number a duration in seconds.
    const std::string number = candidate.substr(0, candidate.find(' '));
    const std::string unit = candidate.substr(candidate.find(' ') + 1);
    const std::string result = EvaluateExpression(number);
    if (result.find("Error:") != std::string::npos) {
        return;
    }
    double seconds = math::Helper::DoubleParseInvariant(result);
    if (unit == "min") {
        seconds *= 60.0;
    } else if (unit == "h") {
        seconds *= 3600.0;
    } else if (unit == "d") {
        seconds *= 86400.0;
    } else if (unit == "a") {
        seconds *= 365.0 * 86400.0;
    }
    // Zero is refused because Drag divides by the number.
    if (seconds == 0.0) {
        return;
    }
    _seconds = seconds;
    _value = candidate;
}

double ValueSlider::Sensitivity(bool control, bool shift) {
    // Both keys must be tested first, or the shift case below would take them.
    if (control && shift) {
        return 1.0;
    }
    if (shift) {
        return 0.1;
    }
    return control ? 0.001 : 0.01;
}

void ValueSlider::Drag(double pixels, bool control, bool shift) {
    const auto space = _value.find(' ');
    const std::string unit = space == std::string::npos ? "s" : _value.substr(space + 1);
    const double number = math::Helper::DoubleParseInvariant(_value.substr(0, space));
    if (!(number > 0.0) || !std::isfinite(pixels)) {
        return;
    }
    // Rounded to the three decimals that are printed, so the text and the seconds agree. The
    // negated test after it also catches NaN.
    const double stepped = std::round((number + pixels * Sensitivity(control, shift)) * 1000.0) / 1000.0;
    if (!(stepped > 0.0) || !std::isfinite(stepped)) {
        return;
    }
    char text[64];
    std::snprintf(text, sizeof text, "%.3f", stepped);
    std::string shown = text;
    // The dot stops the erasing, so "10.000" becomes "10." and then "10", not "1".
    shown.erase(shown.find_last_not_of('0') + 1);
    if (shown.back() == '.') {
        shown.pop_back();
    }
    // Seconds divided by the old number is the unit's length: for 2 min, 120 / 2 = 60, and 2.5
    // gives 150 s.
    _seconds = _seconds / number * stepped;
    _value = shown + " " + unit;
}

}  // namespace qzr::tools::animation
