#pragma once

// Sizing the user interface for the device: the canvas's scaler follows the device's scale and the
// canvas's own factor; layout sizes that differ by device class; labels that follow the length unit.

#include <QLabel>
#include <QPointer>
#include <QWidget>

#include <functional>
#include <string>
#include <utility>

#include "core/messages/Event.h"
#include "core/state/GuiStateHandler.h"
#include "engine/scene/Component.h"
#include "shell/ModelSources.h"

namespace qzr::shell {

// How a canvas scales its contents: in constant-pixel-size mode its widgets' font (and with it every
// laid-out size) is the canvas's base font times ScaleFactor.
class CanvasScaler : public QObject {
    Q_OBJECT

public:
    // Lives as long as the canvas.
    explicit CanvasScaler(QWidget* canvas);

    bool ConstantPixelSize = false;
    float ReferencePixelsPerUnit = 100.0F;

    float ScaleFactor() const { return _scaleFactor; }
    void SetScaleFactor(float factor);
    bool Enabled() const { return _enabled; }
    void SetEnabled(bool value) { _enabled = value; }
    QWidget* canvas() const { return _canvas.data(); }

private:
    QPointer<QWidget> _canvas;
    double _basePointSize;
    float _scaleFactor = 1.0F;
    bool _enabled = true;
};

class CanvasRescaler : public engine::Component {
public:
    // `messages` answers the bus that hears when the scaling changed (none: nobody is told).
    explicit CanvasRescaler(CanvasScaler* scaler, MessagesSource messages = {})
        : _scaler(scaler), _messages(std::move(messages)) {}

    CanvasScaler* scaler() const { return _scaler.data(); }

    float ScaleFactor = 1.0F;
    bool ShowDelayed = true;
    std::function<void(float)> OnAdjustScaling;

    // The device's scale times ScaleFactor, clamped to 0.25..5.
    float TotalScalingFactor() const;

protected:
    void Start() override;
    void OnDestroy() override;

private:
    void AdjustScaling();

    QPointer<CanvasScaler> _scaler;
    MessagesSource _messages;
    float _initialScaling = 1.0F;
    float _initialReferencePixelsPerUnit = 100.0F;
    core::Event<float>::Token _scalingToken = 0;
    core::Event<>::Token _resolutionToken = 0;
    bool _subscribed = false;
};

// Layout sizes that apply only on the chosen device classes; -1 leaves a size unset.
class DeviceSpecificLayoutElementSize : public engine::Component {
public:
    explicit DeviceSpecificLayoutElementSize(QWidget* layoutElement) : _layoutElement(layoutElement) {}

    bool _smartphone = true;
    bool _tablet = false;
    bool _desktop = false;
    bool _largeDisplay = false;
    bool _veryLargeDisplay = false;
    bool _ignoreLayout = false;
    float _minWidth = -1.0F;
    float _minHeight = -1.0F;
    float _preferredWidth = -1.0F;
    float _preferredHeight = -1.0F;
    float _flexibleWidth = -1.0F;
    float _flexibleHeight = -1.0F;

protected:
    void Start() override;

private:
    QPointer<QWidget> _layoutElement;
};

// A label whose text is followed by the current length unit ("Length [mm]").
class UserDefinedUnitLabel : public engine::Component {
public:
    explicit UserDefinedUnitLabel(QLabel* text) : _text(text) {}

protected:
    void Start() override;
    void OnDestroy() override;

private:
    void Refresh();

    QPointer<QLabel> _text;
    std::string _initialText;
    core::GuiStateHandler::ChangedEvent::Token _token = 0;
    bool _subscribed = false;
};

}  // namespace qzr::shell
