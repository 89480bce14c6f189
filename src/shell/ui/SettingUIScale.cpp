#include "shell/ui/SettingUIScale.h"

#include <QSignalBlocker>
#include <QTimer>

#include <cmath>
#include <utility>

namespace qzr::shell {

SettingUIScale::SettingUIScale(QSlider* slider, QLabel* scaleInfo, std::function<float()> factorInForce,
                               std::function<void(float factor)> write)
    : QObject(slider),
      _slider(slider),
      _scaleInfo(scaleInfo),
      _factorInForce(std::move(factorInForce)),
      _write(std::move(write)) {
    UpdateSlider(_factorInForce());
    QObject::connect(slider, &QSlider::valueChanged, this, &SettingUIScale::OnSliderChanged);
    _token = core::GuiStateHandler::OnGuiStateChanged().Subscribe(
        [this](core::GuiStateHandler&, const core::GuiStateChangedEventArgs& args) {
            if (args.Key != core::ConfigKey::UIScale) {
                return;
            }
            const float factor = args.GetNewValue<float>();
            _bindingOn = false;
            const bool silent = _changeSilently;
            _changeSilently = true;
            // Back to the device class (a configuration, the command API): its factor shows, not the
            // factor no longer in force.
            UpdateSlider(factor != 0.0F ? factor : _factorInForce());
            _changeSilently = silent;
        },
        _lifetime.Token());
}

SettingUIScale::~SettingUIScale() {
    core::GuiStateHandler::OnGuiStateChanged().Unsubscribe(_token);
}

void SettingUIScale::UpdateSlider(float factor) {
    if (_slider) {
        const QSignalBlocker block(_slider.data());
        _slider->setValue(static_cast<int>(std::lround(factor * 10.0F)));
    }
    if (_scaleInfo) {
        // Invariant digits: a point, whatever the language.
        _scaleInfo->setText(QString::number(static_cast<double>(factor), 'g', 3));
    }
}

void SettingUIScale::OnSliderChanged(int value) {
    if (_changeSilently) {
        return;
    }
    // The user moved the slider: its binding writes the value.
    _bindingOn = true;
    _write(static_cast<float>(value) / 10.0F);
}

void SettingUIScale::ResetScale() {
    _changeSilently = true;
    _write(0.0F);
    _bindingOn = false;
    // A frame later the device class's factor is in force.
    QTimer::singleShot(0, this, [this] {
        UpdateSlider(_factorInForce());
        _changeSilently = false;
    });
}

}  // namespace qzr::shell
