#pragma once

// The value fields of the animation editor without widgets: the value of a row at the current time as a
// number with an optional unit, a truth value or an RRGGBBAA colour (ValueInput), and the duration field
// of the magic keyframe (ValueSlider). Numeric entries may be arithmetic expressions.

#include <string>

#include "core/messages/Event.h"
#include "tools/animation/AnimationTimeline.h"

namespace qzr::tools::animation {

// The value of an expression text ("2*3" gives "6"); a text that does not compute contains "Error:".
std::string EvaluateExpression(const std::string& text);

class ValueInput {
public:
    explicit ValueInput(ValueTypes type) : Type(type) {}

    ValueTypes Type;
    std::string Unit;
    AnimationParameter* Parameter = nullptr;
    // Whether the attribute stores radians (an Angle field then shows degrees).
    bool StoresRadians = false;
    // Raised whenever a value is set.
    core::Event<> OnValueChanged;
    // Raised whenever the shown text changes.
    core::Event<> TextChanged;

    double NumericValue() const { return _numericValue; }
    void SetNumericValue(double value);
    bool BoolValue() const { return _boolValue; }
    void SetBoolValue(bool value);
    const std::string& ColorValue() const { return _colorValue; }
    void SetColorValue(const std::string& value);

    // The value as shown ("0.00", with the unit) and as written into animations ("0.#####").
    std::string DisplayValue() const;
    void SetDisplayValue(const std::string& text);
    std::string AccurateValue() const;
    void SetAccurateValue(const std::string& text) { SetDisplayValue(text); }
    // What the field shows.
    const std::string& Text() const { return _text; }

    bool Highlighted() const { return _highlighted; }
    void SetHighlighted(bool value) { _highlighted = value && Type != ValueTypes::Placeholder; }
    bool Selected = false;

    // End of typing with Return or Enter: a numeric text is computed first (a failing expression keeps
    // the value).
    void Submitted(const std::string& text);
    // Toggles a highlighted truth value; true when it did.
    bool DoubleClicked();
    // The colour picker's colour "#RRGGBB" with alpha 0..1.
    void SetPickedColor(const std::string& htmlColor, float alpha);

private:
    void Refresh();

    double _numericValue = 0.0;
    bool _boolValue = false;
    std::string _colorValue;
    std::string _text;
    bool _highlighted = false;
};

// A duration text ("5 s", "2 min") with its seconds.
class ValueSlider {
public:
    const std::string& Value() const { return _value; }
    double Seconds() const { return _seconds; }
    // The typed text, accepted only with Return or Enter: the last number with its unit (seconds when
    // none), earlier separators read as thousands separators; a result of 0 or an error keeps the value.
    void OnSubmit(const std::string& text, bool returnPressed);
    // A horizontal drag of `pixels` steps the number in its own unit by pixels times the sensitivity of the
    // held keys (Control 0.001, none 0.01, Shift 0.1, both 1), to a thousandth; a result of 0 or below
    // keeps the value.
    void Drag(double pixels, bool control, bool shift);
    static double Sensitivity(bool control, bool shift);

private:
    std::string _value = "5 s";
    double _seconds = 5.0;
};

}  // namespace qzr::tools::animation
