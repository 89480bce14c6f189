#pragma once

// Small components for scroll views, buttons, toggles and labels; each does one thing. The scroll
// components work on QScrollArea (or any QAbstractScrollArea); positions are read as the scroll bars
// hold them.

#include <QAbstractButton>
#include <QAbstractScrollArea>
#include <QIcon>
#include <QLabel>
#include <QObject>
#include <QPoint>
#include <QPointer>
#include <QSize>
#include <QString>

#include <functional>
#include <map>
#include <vector>

#include "core/jobs/ExecutionController.h"
#include "engine/scene/Component.h"

class QScrollBar;

namespace qzr::shell {

class CloseMessageManager;
class UiToggle;

// Lets the middle mouse button drag the view like the left one; the right button does nothing of the kind.
class MiddleScrollRect : public QObject {
    Q_OBJECT

public:
    explicit MiddleScrollRect(QAbstractScrollArea* view);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QAbstractScrollArea* _view;
    QPoint _last;
    bool _dragging = false;
};

// Puts the vertical scroll bar of its view back to the start one frame after it is asked to.
class ScrollRectFitter : public engine::Component {
public:
    explicit ScrollRectFitter(QAbstractScrollArea* view) : ScrollRect(view) {}
    QPointer<QAbstractScrollArea> ScrollRect;

    void AdjustScrollArea();

protected:
    void OnDestroy() override;

private:
    core::RoutineHandle _adjusting;
};

// Keeps other views at the same relative scroll position as this one, both ways.
class ScrollProxy : public QObject {
    Q_OBJECT

public:
    ScrollProxy(QAbstractScrollArea* current, std::vector<QAbstractScrollArea*> targets);

    // The relative position of a scroll bar, 0 at its start and 1 at its end.
    static double Position(const QScrollBar* bar);
    static void SetPosition(QScrollBar* bar, double position);

private:
    void FollowCurrent();
    void FollowTarget(QAbstractScrollArea* target);

    QPointer<QAbstractScrollArea> _current;
    std::vector<QPointer<QAbstractScrollArea>> _targets;
};

// Typing a letter while no text field has the focus scrolls the list to its first entry whose name
// starts with that letter.
class ScrollViewKeyboardHighlight : public QObject {
    Q_OBJECT

public:
    // `target` holds the entries as its child widgets, in order; `view` scrolls it.
    ScrollViewKeyboardHighlight(QAbstractScrollArea* view, QWidget* target);
    float ElementHeight = 10.0F;

    // Scrolls to the first entry starting with the key's letter; false when no entry does.
    bool Jump(char letter);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QPointer<QAbstractScrollArea> _view;
    QPointer<QWidget> _target;
};

// The wheel grows or shrinks a widget in steps by a factor, between no step and MaxSteps.
class ScrollZoom : public QObject {
    Q_OBJECT

public:
    ScrollZoom(QWidget* wheelSource, QWidget* zoomTarget);
    float ScrollFactor = 1.5F;
    int MaxSteps = 10;

    // One wheel event of `steps` notches (positive up).
    void OnScroll(int steps);
    int CurrentStep() const { return _currentStep; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QPointer<QWidget> _zoomTarget;
    QSizeF _size;
    int _currentStep = 0;
    int _previousStep = 0;
};

// Shows one picture on its label while a toggle is on and another while it is off.
class ToggleSprites : public QObject {
    Q_OBJECT

public:
    ToggleSprites(UiToggle* toggle, QAbstractButton* target, QIcon on, QIcon off);

private:
    void Show(bool on);

    QPointer<QAbstractButton> _target;
    QIcon _on;
    QIcon _off;
};

// Turns a busy indicator once a second, clockwise.
class AutoRotator : public engine::Component {
public:
    // `apply` receives the angle in degrees (negative: clockwise).
    explicit AutoRotator(std::function<void(float degrees)> apply) : _apply(std::move(apply)) {}
    float Phase() const { return _addedTime; }

protected:
    void Update() override;

private:
    std::function<void(float)> _apply;
    float _addedTime = 0.0F;
};

// Fires once when its button has been held longer than TriggerAfter seconds, again only after a new press.
class ButtonPressedTimer : public engine::Component {
public:
    ButtonPressedTimer(QAbstractButton* button, double triggerAfter, std::function<void()> onButtonPressed);
    double TriggerAfter;
    std::function<void()> OnButtonPressed;

    void OnPointerDown();
    void OnPointerUp();

protected:
    void Update() override;

private:
    bool _pointerDown = false;
    bool _eventTriggered = false;
    double _timePointerDown = 0.0;
};

// A button that quits the program when `quit`, the shell's quit road, allows it.
class ApplicationQuitButton : public engine::Component {
public:
    ApplicationQuitButton(QAbstractButton* button, CloseMessageManager& quit);
};

// Shows a text resource (a file or a Qt resource path) in its label.
class LoadTextFromResource : public engine::Component {
public:
    LoadTextFromResource(QLabel* label, QString resourcePath);
    QString ResourcePath;

    void Refresh();

protected:
    void Start() override { Refresh(); }

private:
    QPointer<QLabel> _label;
};

// Removes its object on the platforms whose flag is off; this desktop program reads the flag Others.
class PlatformDependendElement : public engine::Component {
public:
    bool WindowsPlayer = true;
    bool WindowsEditor = true;
    bool IPhonePlayer = true;
    bool Android = true;
    bool WebGLPlayer = true;
    bool WSAPlayerArm = true;
    bool WSAPlayerX64 = true;
    bool WSAPlayerX86 = true;
    bool Others = true;

    // The flag of the platform the program runs on.
    bool RunningPlatformFlag() const;

protected:
    void Start() override;
};

// Marks the scene object of the main window's shell; it has no behaviour of its own (Qt's main window
// does the window's work).
class WindowController : public engine::Component {};

// A target that accepts the clicks the event relay hands it.
class RelayTarget {
public:
    bool RelayPointerClick() const { return true; }
};

}  // namespace qzr::shell
