#pragma once

#include <utility>

#include "core/messages/Event.h"

namespace qzr::core {

// The value of a toggle or slider with its two lists of change listeners: those bound with the control
// when its panel was made (OnValueChangedBound: the panel's own wiring, such as an internal toggle
// forwarding to its owner) and those added at run time (OnValueChanged: the handlers of the components
// that follow the control). Setting an equal value notifies nobody.
template <typename T>
class ControlValue {
public:
    using Changed = Event<const T&>;

    explicit ControlValue(T value = T{}) : _value(std::move(value)) {}

    const T& Value() const { return _value; }

    // Stores the value and notifies the bound listeners, then the run-time ones.
    void SetValue(T value) {
        if (value == _value) {
            return;
        }
        _value = std::move(value);
        const T current = _value;
        _bound.Invoke(current);
        _runtime.Invoke(current);
    }

    // Stores the value with the bound listeners switched off: only the run-time listeners hear it.
    void SetValueSilently(T value) {
        if (value == _value) {
            return;
        }
        _value = std::move(value);
        const T current = _value;
        _runtime.Invoke(current);
    }

    Changed& OnValueChangedBound() { return _bound; }
    Changed& OnValueChanged() { return _runtime; }

private:
    T _value;
    Changed _bound;
    Changed _runtime;
};

using ToggleValue = ControlValue<bool>;
using SliderValue = ControlValue<float>;

}  // namespace qzr::core
