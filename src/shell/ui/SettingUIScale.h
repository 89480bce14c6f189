#pragma once

// The interface scale's slider. The GUI state UIScale holds a forced factor, 0 when the factor follows
// the device class. The slider shows the factor in force and, beside it in ScaleInfo, as a number; a
// factor forced elsewhere moves it without being written back; the user's move of the slider switches
// its binding to UIScale on, so that the moved value is forced and kept in the user's file. ResetScale
// sets UIScale to 0 and then shows the device class's factor.

#include <QLabel>
#include <QObject>
#include <QPointer>
#include <QSlider>

#include <functional>

#include "core/messages/Lifetime.h"
#include "core/state/GuiStateHandler.h"

namespace qzr::shell {

class SettingUIScale : public QObject {
public:
    // `slider` (owner of this) shows tenths of the factor; `scaleInfo` may be none. `factorInForce` answers
    // the UI scaling factor in force (the device settings'); `write` writes the user's value of UIScale (into
    // force and into the user's file).
    SettingUIScale(QSlider* slider, QLabel* scaleInfo, std::function<float()> factorInForce,
                   std::function<void(float factor)> write);
    ~SettingUIScale() override;

    QSlider* Slider() const { return _slider; }
    QLabel* ScaleInfo() const { return _scaleInfo; }
    // Whether the slider's moves go to UIScale (the binding of the slider to the GUI state).
    // A forced factor arriving switches it off again: the next move switches it on.
    bool SliderConfigKeyEnabled() const { return _bindingOn; }
    // While the slider is set by the program (a reset waiting for its frame), its moves are not written.
    bool ChangesSilently() const { return _changeSilently; }

    // Shows `factor` on the slider without raising its change, and as text.
    void UpdateSlider(float factor);
    // Back to the device class's factor: UIScale 0, the binding off, and a frame later the factor then
    // in force on the slider.
    void ResetScale();

private:
    void OnSliderChanged(int value);

    QPointer<QSlider> _slider;
    QPointer<QLabel> _scaleInfo;
    std::function<float()> _factorInForce;
    std::function<void(float)> _write;
    core::Lifetime _lifetime;
    core::GuiStateHandler::ChangedEvent::Token _token = 0;
    bool _changeSilently = false;
    bool _bindingOn = false;
};

}  // namespace qzr::shell
