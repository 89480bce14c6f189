/*
 * Holds small behaviours that are attached to existing widgets. Some work as Qt event filters: one
 * turns horizontal drags into number changes, another passes clicks on to a different widget.
 * Others are scene components whose Awake, Start or Update does the work, such as the one that
 * keeps a slider, a label and an edit field on the same value. The filters carry state from press
 * to release, so the order of mouse events matters to them.
 */
#include "shell/ui/SmallControls.h"

#include <QAbstractButton>
#include <QApplication>
#include <QDoubleSpinBox>
#include <QGraphicsOpacityEffect>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>

#include <algorithm>

#include "core/logging/IDebugLogger.h"
#include "core/text/Format.h"
#include "core/time/Time.h"
#include "engine/scene/Scene.h"
#include "engine/scene/SceneObject.h"
#include "math/text/NumberText.h"
#include "shell/ui/EventAction.h"
#include "shell/ui/UiControls.h"

namespace qzr::shell {

ImageToggleButton::ImageToggleButton(QAbstractButton* button) : QObject(button), _button(button) {}

// Icon and tooltip change together. The mode is not stored here, so pixmaps or tooltips assigned
// later show only after the next call.
void ImageToggleButton::ChangeButtonMode(bool secondMode) {
    if (!_button) {
        return;
    }
    _button->setIcon(secondMode ? SecondModeTexture : FirstModeTexture);
    _button->setToolTip(secondMode ? SecondModeTooltip : FirstModeTooltip);
}

void ImageToggleButton::ActivateButton(bool show) {
    // Recorded before the button is checked, so the state is kept even when there is no button to
    // show it.
    _active = show;
    if (!_button) {
        return;
    }
    _button->setEnabled(show);
    // The inactive colour: half transparent.
    auto* effect = new QGraphicsOpacityEffect(_button);
    // The widget takes ownership of the effect and deletes the one it had, so repeated calls do
    // not pile effects up.
    effect->setOpacity(show ? 1.0 : 0.5);
    _button->setGraphicsEffect(effect);
}

// The relative position is a fraction of the pixmap's size that gives the hot spot: (0.5, 0.25) on
// a 32 by 32 pixmap is pixel (16, 8). Fractions of a pixel are cut off.
IconHover::IconHover(QWidget* widget, const QPixmap& hoverCursor, QPointF pointerRelativePosition)
    : QObject(widget),
      _cursor(hoverCursor, static_cast<int>(pointerRelativePosition.x() * hoverCursor.width()),
              static_cast<int>(pointerRelativePosition.y() * hoverCursor.height())) {
    // Qt shows the widget's cursor while the pointer is over it and the default one elsewhere.
    widget->setCursor(_cursor);
}

// Both keys together must be tested first, or Shift alone would match and VERY_HIGH would never be
// reached.
double InputDragSlider::Factor(bool control, bool shift) {
    if (control && shift) {
        return VERY_HIGH;
    }
    if (shift) {
        return HIGH;
    }
    if (control) {
        return LOW;
    }
    return NORMAL;
}

InputDragSlider::InputDragSlider(QWidget* handle, QDoubleSpinBox* field)
    : InputDragSlider(handle, DragSliderInput{}) {
    // The field may be deleted before the handle. The guarded pointer then turns null, reads give
    // 0 and writes are dropped.
    QPointer<QDoubleSpinBox> number(field);
    _input.NumericValue = [number] { return number ? number->value() : 0.0; };
    _input.SetNumericValue = [number](double value) {
        if (number) {
            number->setValue(value);
        }
    };
    handle->setCursor(MoveCursor);
}

InputDragSlider::InputDragSlider(QWidget* handle, DragSliderInput input) : QObject(handle), _input(std::move(input)) {
    handle->installEventFilter(this);
}

// The move cursor points with its centre, the click cursor with its top left corner. They are only
// stored here; the handle takes them on when the pointer next enters it.
void InputDragSlider::SetCursors(const QPixmap& moveCursor, const QPixmap& clickCursor) {
    MoveCursor = QCursor(moveCursor, moveCursor.width() / 2, moveCursor.height() / 2);
    ClickCursor = QCursor(clickCursor, 0, 0);
}

bool InputDragSlider::eventFilter(QObject* watched, QEvent* event) {
    auto* handle = qobject_cast<QWidget*>(watched);
    switch (event->type()) {
        case QEvent::Enter:
            if (handle != nullptr) {
                if (Highlighted()) {
                    handle->setCursor(Clicks() ? ClickCursor : MoveCursor);
                } else {
                    handle->unsetCursor();
                }
            }
            return false;
        case QEvent::Leave:
            // Only a handle with a Highlighted callback gives its cursor up on leaving; without
            // one, the cursor set earlier stays.
            if (handle != nullptr && _input.Highlighted) {
                handle->unsetCursor();
            }
            return false;
        case QEvent::MouseButtonPress:
            if (static_cast<QMouseEvent*>(event)->button() != Qt::LeftButton) {
                return false;
            }
            // Having a last position means a left press is in progress; moves and releases without
            // one are ignored.
            _lastX = static_cast<QMouseEvent*>(event)->position().x();
            _dragged = false;
            if (_input.PointerDown) {
                _input.PointerDown();
            }
            return false;
        case QEvent::MouseMove: {
            const auto* move = static_cast<QMouseEvent*>(event);
            if (!_lastX || !(move->buttons() & Qt::LeftButton) || Clicks() || !Highlighted() ||
                !_input.NumericValue || !_input.SetNumericValue) {
                return false;
            }
            const double x = move->position().x();
            if (x == *_lastX) {
                // A move without horizontal change alters nothing, but once a drag has begun it is
                // still kept from the handle.
                return _dragged;
            }
            const Qt::KeyboardModifiers keys = move->modifiers();
            const double factor = Factor(keys & Qt::ControlModifier, keys & Qt::ShiftModifier);
            // Each move adds only the step since the previous one, so pressing or releasing a key
            // in mid-drag affects later steps alone. From a press at 10, moves to 13 and then 12
            // add 3 and then -1 times the factor.
            _input.SetNumericValue(_input.NumericValue() + (x - *_lastX) * factor);
            _lastX = x;
            _dragged = true;
            return true;
        }
        case QEvent::MouseButtonRelease: {
            if (!_lastX) {
                return false;
            }
            _lastX.reset();
            // A press that changed the value ends as a drag, even if the pointer came back to
            // where it started, and reports the finished value; otherwise it counts as a click.
            if (_dragged) {
                _dragged = false;
                if (FinishedUpdatingValue) {
                    FinishedUpdatingValue();
                }
                return true;
            }
            if (_input.Clicked) {
                _input.Clicked();
            }
            return false;
        }
        default:
            return false;
    }
}

SliderInputFieldSynchronizer::SliderInputFieldSynchronizer(UiSlider* slider_, QLabel* text_,
                                                           QLineEdit* inputField_)
    : slider(slider_), text(text_), inputField(inputField_) {}

void SliderInputFieldSynchronizer::Awake() {
    if (slider == nullptr || !text || !inputField) {
        core::Logger().LogError(core::Format(
            "No slider attached, destroying SliderInputFieldSynchronizer on {0}", sceneObject().name()));
        // Nothing has been connected yet at this point, so the component can go without leaving
        // callbacks behind.
        sceneObject().ownerScene().Destroy(this);
        return;
    }
    inputField->setEnabled(false);
    inputField->hide();
    new EventAction(text, QEvent::MouseButtonRelease, [this, alive = lifetimeToken()] {
        if (!alive.expired()) {
            Select();
        }
    });
    // Qt sends this signal on Return and also when the field loses focus, so clicking elsewhere
    // commits the number too.
    QObject::connect(inputField, &QLineEdit::editingFinished, inputField, [this, alive = lifetimeToken()] {
        if (!alive.expired() && _editing) {
            Deselect();
        }
    });
}

void SliderInputFieldSynchronizer::Update() {
    // While the user types, the slider must not write into the field, or it would overwrite the
    // unfinished entry.
    if (!_editing && slider != nullptr) {
        Show(slider->Value());
    }
}

// Runs on each update, so texts are rewritten only when the value or the number of decimals
// changed. With decimals at 2 the format is "0.00"; at 0 or below it is "0".
void SliderInputFieldSynchronizer::Show(float value) {
    bool changed = false;
    if (decimals != _formatDecimals) {
        _format = decimals <= 0 ? "0" : "0." + std::string(static_cast<std::size_t>(decimals), '0');
        _formatDecimals = decimals;
        changed = true;
    }
    if (!changed && _lastValue == value) {
        return;
    }
    _lastValue = value;
    const QString shown = QString::fromStdString(math::FormatDouble(static_cast<double>(value), _format));
    inputField->setText(shown);
    text->setText(shown);
}

void SliderInputFieldSynchronizer::Select() {
    inputField->setText(text->text());
    inputField->setEnabled(true);
    inputField->show();
    inputField->setFocus();
    inputField->selectAll();
    _editing = true;
}

// Text that is no number leaves the slider as it was, and the next Select refills the field from
// the label. A number is brought into range first: with limits 0 and 10, an entry of 25 sets 10.
void SliderInputFieldSynchronizer::Deselect() {
    if (const auto number = math::TryParseDouble(inputField->text().toStdString(), math::NumberStyles::Any)) {
        const float clamped = std::clamp(static_cast<float>(*number), slider->MinValue(), slider->MaxValue());
        slider->SetValue(clamped);
        Show(clamped);
    }
    inputField->setEnabled(false);
    inputField->hide();
    _editing = false;
}

void DoubleClickHandler::OnPointerClick(const QMouseEvent* event) {
    // The clock at the click: frames come only when something changes, so the start of the current
    // frame may lie long before a click.
    const double now = core::Time::RealtimeSinceStartup();
    // A negative time means no click so far. A click that comes too late for a double click
    // becomes the new first click.
    if (_firstClick >= 0 && now - _firstClick < Delay) {
        OnDoubleClick.Invoke(event);
        return;
    }
    _firstClick = now;
}

// Shrinks only a panel that is too tall, then moves it inside the parent. In a parent 600 high, a
// panel of 700 becomes 560, and one of 200 at y 500 moves up to 400. A panel wider than its parent
// keeps its width and starts at x 0.
void EnsureVisibilityOnScreen(QWidget* panel) {
    QWidget* parent = panel->parentWidget();
    if (parent == nullptr) {
        return;
    }
    if (panel->height() > parent->height()) {
        panel->resize(panel->width(), std::max(0, parent->height() - 40));
    }
    // The height is read again because of the resize above; the inner maximum keeps the upper
    // limit from falling below 0, which std::clamp requires.
    const int y = std::clamp(panel->y(), 0, std::max(0, parent->height() - panel->height()));
    const int x = std::clamp(panel->x(), 0, std::max(0, parent->width() - panel->width()));
    panel->move(x, y);
}

EventRelay::EventRelay(QWidget* widget) : QObject(widget) {
    widget->installEventFilter(this);
}

bool EventRelay::eventFilter(QObject* watched, QEvent* event) {
    // A click is a press followed by a release on the widget; the release is what the target gets asked
    // about, and the whole click goes to it.
    if (_relaying || Target == nullptr) {
        return QObject::eventFilter(watched, event);
    }
    if (event->type() == QEvent::MouseButtonPress) {
        // Taken, so that the release comes here too; nothing else happens on a press.
        event->accept();
        return true;
    }
    if (event->type() != QEvent::MouseButtonRelease) {
        return QObject::eventFilter(watched, event);
    }
    auto* mouse = static_cast<QMouseEvent*>(event);
    auto* source = qobject_cast<QWidget*>(watched);
    // A release outside the widget is no click, and the target may also decline the position; in
    // both cases the event goes its normal way.
    if (source == nullptr || !source->rect().contains(mouse->position().toPoint()) ||
        !Target->RelayPointerClick(mouse->position())) {
        return QObject::eventFilter(watched, event);
    }
    QWidget* target = Target->Target();
    if (target == nullptr) {
        return QObject::eventFilter(watched, event);
    }
    const QPointF global = mouse->globalPosition();
    const QPointF local = target->mapFromGlobal(global);
    // The events are delivered at once, and ones the target ignores can travel up to this widget
    // if it is a parent. The flag lets them pass instead of relaying them again.
    _relaying = true;
    QMouseEvent press(QEvent::MouseButtonPress, local, global, mouse->button(), mouse->button(),
                      mouse->modifiers());
    // As in a real release, the button is named as the cause but no longer counted among those
    // held down.
    QMouseEvent release(QEvent::MouseButtonRelease, local, global, mouse->button(), Qt::NoButton,
                        mouse->modifiers());
    QApplication::sendEvent(target, &press);
    QApplication::sendEvent(target, &release);
    _relaying = false;
    return QObject::eventFilter(watched, event);
}

TouchDeviceResizingHandle::TouchDeviceResizingHandle(QWidget* handle,
                                                     std::function<void(int)> setResizeBorder)
    : _handle(handle), _setResizeBorder(std::move(setResizeBorder)) {}

bool TouchDeviceResizingHandle::IsTouchPlatform() {
#if defined(Q_OS_ANDROID)
    return false;
#else
    return true;
#endif
}

void TouchDeviceResizingHandle::Start() {
    if (IsTouchPlatform()) {
        if (_handle) {
            _handle->setFixedWidth(TabletHandleWidth);
        }
        if (_setResizeBorder) {
            _setResizeBorder(TabletHandleWidth);
        }
    }
    // The widths are set once, so the component removes itself whether or not it changed anything.
    engine::Destroy(this);
}

void MenuButtonTheme::Start() {
    if (Label) {
        Label->hide();
    }
}

}  // namespace qzr::shell
