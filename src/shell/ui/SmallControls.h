#pragma once

// Small components the panels put on their controls: a two-picture switch button, a cursor on hover, a
// number field that changes by dragging, a slider's value text that turns into a field when clicked, the
// inverse of a bool event, a double-click detector and the fit of a panel into the screen.

#include <QCursor>
#include <QIcon>
#include <QObject>
#include <QPixmap>
#include <QPointF>
#include <QPointer>
#include <QString>

#include <functional>
#include <optional>
#include <string>

#include "core/messages/Event.h"
#include "engine/scene/Component.h"

class QAbstractButton;
class QDoubleSpinBox;
class QEvent;
class QLabel;
class QLineEdit;
class QMouseEvent;
class QWidget;

namespace qzr::shell {

class UiSlider;

// A menu button that shows one of two pictures and tooltips, and greys out when it cannot be used.
class ImageToggleButton : public QObject {
    Q_OBJECT

public:
    explicit ImageToggleButton(QAbstractButton* button);

    QIcon FirstModeTexture;
    QIcon SecondModeTexture;
    QString FirstModeTooltip;
    QString SecondModeTooltip;

    void ChangeButtonMode(bool secondMode);
    void ActivateButton(bool show);
    bool Active() const { return _active; }

private:
    QPointer<QAbstractButton> _button;
    bool _active = true;
};

// The cursor over a widget becomes a picture, its hot spot at a relative point of it.
class IconHover : public QObject {
    Q_OBJECT

public:
    IconHover(QWidget* widget, const QPixmap& hoverCursor, QPointF pointerRelativePosition = {0.5, 0.5});
    QCursor Cursor() const { return _cursor; }

private:
    QCursor _cursor;
};

// What a drag slider edits: a value input's number and state. Every part may be empty.
struct DragSliderInput {
    std::function<double()> NumericValue;
    std::function<void(double)> SetNumericValue;
    // Only a highlighted input is dragged (and shows the slider's cursors); empty: always.
    std::function<bool()> Highlighted;
    // A value that is clicked rather than dragged (a switch or a colour); empty: the slider's ClickValue.
    std::function<bool()> IsClickValue;
    std::function<void()> PointerDown;
    // A press and release without a drag.
    std::function<void()> Clicked;
};

// On a value input (or beside a number field): over a highlighted input the cursor shows how its value
// changes, and a horizontal drag changes a number by the movement times a factor that the left Control
// and Shift keys choose. A press reaches the input as PointerDown, a press and release without movement
// as Clicked; the end of a drag calls FinishedUpdatingValue.
class InputDragSlider : public QObject {
    Q_OBJECT

public:
    static constexpr double VERY_HIGH = 10;
    static constexpr double HIGH = 1;
    static constexpr double NORMAL = 0.1;
    static constexpr double LOW = 0.01;

    static double Factor(bool control, bool shift);

    // `handle` is what the user drags; `field` the number it changes.
    InputDragSlider(QWidget* handle, QDoubleSpinBox* field);
    // `handle` is the value input itself, or what stands beside it.
    InputDragSlider(QWidget* handle, DragSliderInput input);
    std::function<void()> FinishedUpdatingValue;

    // The cursors over the handle: MoveCursor (its hot spot at its centre) for a number, ClickCursor (its
    // hot spot at the top left) for a value that is clicked rather than dragged (a switch or a colour).
    QCursor MoveCursor{Qt::SizeHorCursor};
    QCursor ClickCursor{Qt::PointingHandCursor};
    void SetCursors(const QPixmap& moveCursor, const QPixmap& clickCursor);
    // Whether the value under the handle is clicked (ClickCursor) rather than dragged.
    bool ClickValue = false;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    bool Highlighted() const { return !_input.Highlighted || _input.Highlighted(); }
    bool Clicks() const { return _input.IsClickValue ? _input.IsClickValue() : ClickValue; }

    DragSliderInput _input;
    std::optional<double> _lastX;
    bool _dragged = false;
};

class InvertBooleanEvent {
public:
    core::Event<bool> Event;
    void Call(bool active) { Event.Invoke(!active); }
};

// A slider's value text with `decimals` decimals; a click turns it into a field whose number, clamped
// to the slider's range, sets the slider when the field is left.
class SliderInputFieldSynchronizer : public engine::Component {
public:
    SliderInputFieldSynchronizer(UiSlider* slider, QLabel* text, QLineEdit* inputField);

    int decimals = 0;
    UiSlider* slider;
    QPointer<QLabel> text;
    QPointer<QLineEdit> inputField;

    void Select();
    void Deselect();
    bool Editing() const { return _editing; }

protected:
    void Awake() override;
    void Update() override;

private:
    void Show(float value);

    int _formatDecimals = 0;
    std::string _format = "0";
    std::optional<float> _lastValue;
    bool _editing = false;
};

// A notification that carries the pointer event it is about: the mouse event of a click, or null for a
// click made without one (SimulateClick).
class PointerEvent : public core::Event<const QMouseEvent*> {};

// Two clicks within Delay seconds raise OnDoubleClick with the second click's event; a double click does
// not start the next pair.
class DoubleClickHandler : public engine::Component {
public:
    double Delay = 0.3;
    PointerEvent OnDoubleClick;
    void OnPointerClick(const QMouseEvent* event);
    void SimulateClick() { OnPointerClick(nullptr); }

private:
    double _firstClick = -1;
};

// Fits a panel into its parent: not taller than the parent less 40 pixels, and moved inside it.
void EnsureVisibilityOnScreen(QWidget* panel);

// What a click relayed by an EventRelay reaches: it decides whether to take the click, and names the
// widget that then receives it.
class IRelayTarget {
public:
    virtual ~IRelayTarget() = default;
    virtual bool RelayPointerClick(const QPointF& position) = 0;
    virtual QWidget* Target() const = 0;
};

// Passes the clicks on a widget to a relay target's widget (at the same place on the screen) when the
// target takes them; presses and releases alone go nowhere. The widget takes the presses itself.
class EventRelay : public QObject {
public:
    explicit EventRelay(QWidget* widget);
    IRelayTarget* Target = nullptr;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    bool _relaying = false;
};

// Widens a resize handle for touch use: once, the handle takes TabletHandleWidth (its height kept) and so
// does the border region in which the resizable panel answers a drag. Every platform but Android gets it.
class TouchDeviceResizingHandle : public engine::Component {
public:
    TouchDeviceResizingHandle(QWidget* handle, std::function<void(int)> setResizeBorder);
    int TabletHandleWidth = 10;
    // Whether the platform gets the wider handle.
    static bool IsTouchPlatform();

protected:
    void Start() override;

private:
    QPointer<QWidget> _handle;
    std::function<void(int)> _setResizeBorder;
};

// Sits on the main window's shell. The desktop window manager maximises and restores the window itself
// (the title bar, Qt::WindowMaximized), so there is nothing for this component to do.
class StandaloneWindowMaximizer : public engine::Component {};

// A menu button in the program's theme: its label goes when it starts (the button shows its picture).
class MenuButtonTheme : public engine::Component {
public:
    explicit MenuButtonTheme(QWidget* label) : Label(label) {}
    QPointer<QWidget> Label;

protected:
    void Start() override;
};

}  // namespace qzr::shell
