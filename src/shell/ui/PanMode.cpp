#include "shell/ui/PanMode.h"

#include <QApplication>
#include <QMouseEvent>
#include <QWidget>

#include "engine/ui/ScreenCanvas.h"
#include "shell/UIMapping.h"

namespace qzr::shell {

BasePanHandler::BasePanHandler(QWidget* view, QCursor panCursor, core::ConfigKey panToggleId,
                               interaction::UIID panModeId, GuiStateSource guiState)
    : QObject(view),
      _view(view),
      _panCursor(std::move(panCursor)),
      _panToggleId(panToggleId),
      _guiState(std::move(guiState)),
      _panModeId(panModeId) {
    // The hot spot at the cursor picture's centre.
    const QPixmap picture = _panCursor.pixmap();
    if (!picture.isNull()) {
        _panCursor = QCursor(picture, picture.width() / 2, picture.height() / 2);
    }
    _stateToken = core::GuiStateHandler::OnGuiStateChanged().Subscribe(
        [this](core::GuiStateHandler&, const core::GuiStateChangedEventArgs& args) {
            OnGuiStateChanged(args);
        });
    qApp->installEventFilter(this);
}

BasePanHandler::~BasePanHandler() {
    core::GuiStateHandler::OnGuiStateChanged().Unsubscribe(_stateToken);
    if (_cursorShown && _view) {
        _view->unsetCursor();
    }
}

void BasePanHandler::TogglePanMode(std::optional<bool> forceState) {
    if (forceState && *forceState == _panMode) {
        return;
    }
    _panMode = !_panMode;
    if (core::GuiStateHandler* state = _guiState()) {
        state->Set(_panToggleId, core::Value(_panMode));
    }
}

void BasePanHandler::OnGuiStateChanged(const core::GuiStateChangedEventArgs& args) {
    if (args.Key == _panToggleId) {
        TogglePanMode(args.HasNewValue() && args.GetNewValue<bool>());
    } else {
        TogglePanMode(false);
    }
}

QWidget* BasePanHandler::GetMouseOverUIObject() const {
    return QApplication::widgetAt(QCursor::pos());
}

BasePanHandler::UIType BasePanHandler::Classify(QWidget* widget) const {
    if (widget == nullptr) {
        return UIType::None;
    }
    // The sheet is drawn in the view; where the screen canvas over it shows nothing, the pointer is on
    // the sheet too.
    const bool canvasOverView = _view != nullptr && qobject_cast<engine::ScreenCanvas*>(widget) != nullptr &&
                                widget->window() == _view->window();
    if (widget == _view || canvasOverView) {
        return UIType::None;
    }
    return UIType::Other;
}

bool BasePanHandler::IsOwnSwitch(QWidget* widget) const {
    const QString name = QString::fromStdString(UiidName(_panModeId));
    for (QWidget* w = widget; w != nullptr; w = w->parentWidget()) {
        if (w == _panToggle || w->objectName() == name) {
            return true;
        }
    }
    return false;
}

BasePanHandler::UIType BasePanHandler::GetMouseOverUI() const {
    return Classify(GetMouseOverUIObject());
}

bool BasePanHandler::IsPanActive() const {
    return _panMode && _leftHeld;
}

void BasePanHandler::UpdatePanMode() {
    if (!_view) {
        return;
    }
    if (_panMode) {
        const bool overOther = GetMouseOverUI() == UIType::Other;
        if (!overOther && !_cursorShown) {
            _view->setCursor(_panCursor);
            _cursorShown = true;
        } else if (overOther && _cursorShown) {
            _view->unsetCursor();
            _cursorShown = false;
        }
    } else if (_cursorShown) {
        _view->unsetCursor();
        _cursorShown = false;
    }
}

bool BasePanHandler::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::MouseButtonRelease &&
        static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton) {
        _leftHeld = false;
    }
    if (event->type() != QEvent::MouseButtonPress || !watched->isWidgetType()) {
        return false;
    }
    auto* widget = static_cast<QWidget*>(watched);
    const auto* press = static_cast<QMouseEvent*>(event);
    // Each press reaches the filter once per widget up the chain; the widget under the pointer decides.
    if (widget != QApplication::widgetAt(press->globalPosition().toPoint())) {
        return false;
    }
    if (press->button() == Qt::LeftButton) {
        _leftHeld = Classify(widget) != UIType::Other;
    }
    if (!_panMode) {
        return false;
    }
    if (press->button() == Qt::RightButton) {
        TogglePanMode(false);
    } else if (press->button() == Qt::LeftButton && Classify(widget) == UIType::Other) {
        if (!IsOwnSwitch(widget)) {
            TogglePanMode(false);
        }
    }
    return false;
}

}  // namespace qzr::shell
