/*
 * Adapts fonts, layout sizes and unit labels to the device and the user's settings. The rescaler
 * computes a factor at start and again when the resolution or the UI scale changes, and the
 * canvas's scaler turns it into a font size; with delayed showing, a routine brings the canvas
 * back after that first scaling. The layout sizes are applied once at start, and the unit label
 * rewrites its text when the measure unit changes.
 */
#include "shell/ui/CanvasRescaler.h"

#include <QLabel>
#include <QSizePolicy>

#include <algorithm>

#include "base/Errors.h"
#include "core/jobs/ExecutionController.h"
#include "core/messages/MessageManager.h"
#include "core/services/DeviceSpecificSettingsController.h"
#include "core/units/UnitSystemConverter.h"
#include "model/render/RenderController.h"

namespace qzr::shell {

CanvasScaler::CanvasScaler(QWidget* canvas)
    : QObject(canvas), _canvas(canvas), _basePointSize(canvas->font().pointSizeF()) {}

void CanvasScaler::SetScaleFactor(float factor) {
    _scaleFactor = factor;
    // A font sized in pixels reports a point size of -1; it is left as it is and only the factor
    // is remembered.
    if (_canvas && _basePointSize > 0.0) {
        QFont font = _canvas->font();
        // Computed from the base size, not the current one, so factors do not pile up: a base of
        // 10 at 1.5 and then at 2 gives 15 and then 20.
        font.setPointSizeF(_basePointSize * factor);
        _canvas->setFont(font);
    }
}

float CanvasRescaler::TotalScalingFactor() const {
    return std::clamp(core::DeviceSpecificSettingsController::GetUIScalingFactor() * ScaleFactor, 0.25F,
                      5.0F);
}

void CanvasRescaler::Start() {
    if (_scaler != nullptr) {
        // Read before the first scaling, since AdjustScaling starts from these two values each
        // time and overwrites the scaler's own.
        _initialScaling = _scaler->ScaleFactor();
        _initialReferencePixelsPerUnit = _scaler->ReferencePixelsPerUnit;
    }
    _resolutionToken =
        model::render::RenderController::OnResolutionChanged().Subscribe([this] { AdjustScaling(); });
    _scalingToken = core::DeviceSpecificSettingsController::OnUIScalingChanged().Subscribe(
        [this](float) { AdjustScaling(); });
    _subscribed = true;
    if (!ShowDelayed) {
        AdjustScaling();
        return;
    }
    QWidget* canvas = _scaler != nullptr ? _scaler->canvas() : nullptr;
    const bool canvasEnabled = canvas != nullptr && canvas->isVisibleTo(canvas->parentWidget());
    const bool scalerEnabled = _scaler != nullptr && _scaler->Enabled();
    // With both off there is nothing to hide or bring back. A missing scaler also ends here, so
    // _scaler is set from here on.
    if (!canvasEnabled && !scalerEnabled) {
        AdjustScaling();
        return;
    }
    // The first scaling happens hidden, so nobody sees the canvas at its unscaled size for a frame.
    if (canvas != nullptr) {
        canvas->hide();
    }
    _scaler->SetEnabled(false);
    AdjustScaling();
    // The lambda captures nothing: parameters are copied into the coroutine's frame, while
    // captures would die with the lambda when Start returns.
    auto restore = [](CanvasRescaler* self, core::OwnerToken alive, bool canvasOn,
                      bool scalerOn) -> core::Routine {
        co_yield nullptr;
        // The component or its scaler may have gone during the wait, so the token is checked
        // before `self` is touched.
        if (alive.expired() || !self->_scaler) {
            co_return;
        }
        if (QWidget* c = self->_scaler->canvas(); c != nullptr) {
            c->setVisible(canvasOn);
        }
        self->_scaler->SetEnabled(scalerOn);
        if (core::MessageManager* messages = self->_messages ? self->_messages() : nullptr) {
            messages->Send(core::MessageType::CanvasScalingChanged, true);
        }
    };
    core::ExecutionController::StartRoutine(restore(this, lifetimeToken(), canvasEnabled, scalerEnabled));
}

void CanvasRescaler::AdjustScaling() {
    if (_scaler == nullptr) {
        return;
    }
    _scaler->ConstantPixelSize = true;
    // An initial scaling of 1 and a total of 2 double the font and halve the reference pixels, 100
    // to 50. The total's lower bound of 0.25 also keeps it from bringing the divisor to 0.
    const float factor = _initialScaling * TotalScalingFactor();
    _scaler->SetScaleFactor(factor);
    _scaler->ReferencePixelsPerUnit = _initialReferencePixelsPerUnit / factor;
    if (OnAdjustScaling) {
        OnAdjustScaling(TotalScalingFactor());
    }
}

void CanvasRescaler::OnDestroy() {
    // Without a completed Start the tokens are still 0 and belong to no subscription made here.
    if (_subscribed) {
        model::render::RenderController::OnResolutionChanged().Unsubscribe(_resolutionToken);
        core::DeviceSpecificSettingsController::OnUIScalingChanged().Unsubscribe(_scalingToken);
        _subscribed = false;
    }
}

void DeviceSpecificLayoutElementSize::Start() {
    using Device = core::DeviceSpecificSettingsController;
    const bool applies = (_smartphone && Device::IsSmartphone()) || (_tablet && Device::IsTablet()) ||
                         (_desktop && Device::IsDesktop()) || (_largeDisplay && Device::IsLargeDisplay()) ||
                         (_veryLargeDisplay && Device::IsVeryLargeDisplay());
    if (!applies) {
        return;
    }
    // Checked after the device class, so a missing element matters only where the sizes apply.
    if (!_layoutElement) {
        throw base::InvalidOperationError("Missing layout element, can't apply settings.");
    }
    QWidget* w = _layoutElement.data();
    QSizePolicy policy = w->sizePolicy();
    // With _ignoreLayout set, the hidden widget gives up its space; otherwise its place stays
    // reserved.
    policy.setRetainSizeWhenHidden(!_ignoreLayout);
    if (_minWidth >= 0.0F) {
        w->setMinimumWidth(static_cast<int>(_minWidth));
    }
    if (_minHeight >= 0.0F) {
        w->setMinimumHeight(static_cast<int>(_minHeight));
    }
    if (_preferredWidth >= 0.0F || _preferredHeight >= 0.0F) {
        w->resize(_preferredWidth >= 0.0F ? static_cast<int>(_preferredWidth) : w->width(),
                  _preferredHeight >= 0.0F ? static_cast<int>(_preferredHeight) : w->height());
    }
    // Zero counts as set: it gives Preferred without stretch, while a negative value leaves the
    // policy alone.
    if (_flexibleWidth >= 0.0F) {
        policy.setHorizontalStretch(static_cast<int>(_flexibleWidth));
        policy.setHorizontalPolicy(_flexibleWidth > 0.0F ? QSizePolicy::Expanding : QSizePolicy::Preferred);
    }
    if (_flexibleHeight >= 0.0F) {
        policy.setVerticalStretch(static_cast<int>(_flexibleHeight));
        policy.setVerticalPolicy(_flexibleHeight > 0.0F ? QSizePolicy::Expanding : QSizePolicy::Preferred);
    }
    // sizePolicy() returned a copy, so the changes take effect only here.
    w->setSizePolicy(policy);
}

void UserDefinedUnitLabel::Start() {
    if (_text) {
        // Kept without a unit, so that Refresh replaces the suffix: "Length " becomes "Length
        // [mm]" and later "Length [m]".
        _initialText = _text->text().toStdString();
    }
    Refresh();
    _token = core::GuiStateHandler::OnGuiStateChanged().Subscribe(
        [this](core::GuiStateHandler&, const core::GuiStateChangedEventArgs& args) {
            if (args.Key == core::ConfigKey::GlobalMeasureUnit) {
                Refresh();
            }
        },
        lifetimeToken());
    _subscribed = true;
}

void UserDefinedUnitLabel::Refresh() {
    if (_text) {
        _text->setText(QString::fromStdString(
            _initialText + "[" + std::string(core::ToString(core::UnitSystemConverter::Unit())) + "]"));
    }
}

void UserDefinedUnitLabel::OnDestroy() {
    if (_subscribed) {
        core::GuiStateHandler::OnGuiStateChanged().Unsubscribe(_token);
        _subscribed = false;
    }
}

}  // namespace qzr::shell
