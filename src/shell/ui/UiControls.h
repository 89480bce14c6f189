#pragma once

// A toggle and a slider: the Qt widget and the value the program reads, with the two listener lists of
// core::ControlValue. The user's changes go through SetValue; code that only shows a value uses
// SetValueSilently, which the panel's own wiring does not hear.

#include <QAbstractButton>
#include <QObject>
#include <QPointer>
#include <QSlider>

#include "core/state/ControlValue.h"

namespace qzr::shell {

// A check box's state as the program's boolean: true exactly for Checked, so a partly checked box counts
// as not checked.
inline bool ToBool(Qt::CheckState state) {
    return state == Qt::Checked;
}

inline Qt::CheckState ToCheckState(bool value) {
    return value ? Qt::Checked : Qt::Unchecked;
}

class UiToggle : public QObject {
    Q_OBJECT

public:
    // `button` is made checkable; the toggle lives as long as it.
    explicit UiToggle(QAbstractButton* button);

    QAbstractButton* button() const { return _button.data(); }
    bool IsOn() const { return _value.Value(); }
    void SetIsOn(bool on);
    void SetValueSilently(bool on);
    bool Interactable() const;
    void SetInteractable(bool value);

    core::ToggleValue::Changed& OnValueChanged() { return _value.OnValueChanged(); }
    core::ToggleValue::Changed& OnValueChangedBound() { return _value.OnValueChangedBound(); }

private:
    void ShowValue();

    QPointer<QAbstractButton> _button;
    core::ToggleValue _value;
};

// A slider over a float range, `steps` positions from MinValue to MaxValue.
class UiSlider : public QObject {
    Q_OBJECT

public:
    UiSlider(QSlider* slider, float minValue, float maxValue, int steps = 1000);

    QSlider* slider() const { return _slider.data(); }
    float Value() const { return _value.Value(); }
    // Clamped to the range.
    void SetValue(float value);
    void SetValueSilently(float value);
    float MinValue() const { return _min; }
    float MaxValue() const { return _max; }

    core::SliderValue::Changed& OnValueChanged() { return _value.OnValueChanged(); }
    core::SliderValue::Changed& OnValueChangedBound() { return _value.OnValueChangedBound(); }

private:
    float Clamp(float value) const;
    void ShowValue();

    QPointer<QSlider> _slider;
    float _min;
    float _max;
    int _steps;
    core::SliderValue _value;
};

}  // namespace qzr::shell
