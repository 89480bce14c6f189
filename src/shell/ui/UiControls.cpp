/*
 * Keeps a Qt widget and a program value in step in both directions. User input arrives through the
 * widget's signal and sets the value; code sets the value and ShowValue then moves the widget with
 * its signals blocked, so the change does not come back as input.
 */
#include "shell/ui/UiControls.h"

#include <QAbstractButton>
#include <QSignalBlocker>
#include <QSlider>

#include <algorithm>
#include <cmath>

namespace qzr::shell {

UiToggle::UiToggle(QAbstractButton* button) : QObject(button), _button(button), _value(button->isChecked()) {
    button->setCheckable(true);
    QObject::connect(button, &QAbstractButton::toggled, this, [this](bool checked) {
        // Only a real difference is passed on, so listeners are not told twice of one state.
        if (checked != _value.Value()) {
            _value.SetValue(checked);
            ShowValue();
        }
    });
}

void UiToggle::SetIsOn(bool on) {
    _value.SetValue(on);
    ShowValue();
}

void UiToggle::SetValueSilently(bool on) {
    _value.SetValueSilently(on);
    ShowValue();
}

bool UiToggle::Interactable() const {
    return _button && _button->isEnabled();
}

void UiToggle::SetInteractable(bool value) {
    if (_button) {
        _button->setEnabled(value);
    }
}

void UiToggle::ShowValue() {
    if (_button && _button->isChecked() != _value.Value()) {
        const QSignalBlocker block(_button.data());
        _button->setChecked(_value.Value());
    }
}

UiSlider::UiSlider(QSlider* slider, float minValue, float maxValue, int steps)
    : QObject(slider),
      _slider(slider),
      _min(minValue),
      _max(maxValue),
      _steps(std::max(1, steps)),
      _value(minValue) {
    slider->setRange(0, _steps);
    ShowValue();
    QObject::connect(slider, &QSlider::valueChanged, this, [this](int position) {
        // With a range of 0 to 2 and 1000 steps, position 250 gives 0.5.
        const float value = _min + (_max - _min) * static_cast<float>(position) / static_cast<float>(_steps);
        _value.SetValue(Clamp(value));
    });
}

float UiSlider::Clamp(float value) const {
    // std::clamp needs its bounds in order; sorting them allows a range that runs downwards, such
    // as 10 to 0.
    return std::clamp(value, std::min(_min, _max), std::max(_min, _max));
}

void UiSlider::SetValue(float value) {
    _value.SetValue(Clamp(value));
    ShowValue();
}

void UiSlider::SetValueSilently(float value) {
    _value.SetValueSilently(Clamp(value));
    ShowValue();
}

void UiSlider::ShowValue() {
    // An empty range would divide by zero below.
    if (!_slider || _max == _min) {
        return;
    }
    const int position =
        static_cast<int>(std::lround((_value.Value() - _min) / (_max - _min) * static_cast<float>(_steps)));
    if (_slider->value() != position) {
        // A value of 0.5004 in that range shows at position 250. Without the block the signal
        // would overwrite it with the rounded 0.5.
        const QSignalBlocker block(_slider.data());
        _slider->setValue(position);
    }
}

}  // namespace qzr::shell
