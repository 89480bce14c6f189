/*
 * Implements small helpers that attach to existing widgets or scene objects and add one behaviour
 * each. The scroll and zoom helpers are Qt objects that watch events or scroll bar signals, and
 * they share ScrollProxy's relative position from 0 to 1 as the common measure between views. The
 * scene components do their work in Start, in Update once per frame, or on a button's signal.
 * Widgets and helpers can end in either order, so most links between them are weak pointers or
 * lifetime tokens that are checked before use.
 */
#include "shell/ui/ScrollComponents.h"

#include <QAbstractButton>
#include <QAbstractScrollArea>
#include <QFile>
#include <QKeyEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QScrollBar>
#include <QWheelEvent>
#include <QWidget>

#include <algorithm>
#include <cctype>
#include <cmath>

#include "core/jobs/Routine.h"
#include "core/logging/IDebugLogger.h"
#include "core/time/Time.h"
#include "engine/scene/Ref.h"
#include "engine/scene/Scene.h"
#include "engine/scene/SceneObject.h"
#include "shell/ui/CloseMessageManager.h"
#include "shell/ui/UIUtils.h"
#include "shell/ui/UiControls.h"

namespace qzr::shell {

// The filter sits on the viewport because a scroll area receives its mouse events there. As a
// child of the view it is destroyed with it, so the plain pointer does not outlive the view.
MiddleScrollRect::MiddleScrollRect(QAbstractScrollArea* view) : QObject(view), _view(view) {
    view->viewport()->installEventFilter(this);
}

// Returning true keeps the event from the view. That happens only for the middle button's own
// press, drag and release; everything else passes through untouched.
bool MiddleScrollRect::eventFilter(QObject* /*watched*/, QEvent* event) {
    switch (event->type()) {
        case QEvent::MouseButtonPress: {
            auto* mouse = static_cast<QMouseEvent*>(event);
            if (mouse->button() == Qt::MiddleButton) {
                _dragging = true;
                _last = mouse->position().toPoint();
                return true;
            }
            return false;
        }
        case QEvent::MouseMove: {
            auto* mouse = static_cast<QMouseEvent*>(event);
            // The held buttons are checked as well as the flag: if the release never arrived here,
            // later moves without the middle button do not scroll.
            if (!_dragging || !(mouse->buttons() & Qt::MiddleButton)) {
                return false;
            }
            const QPoint delta = mouse->position().toPoint() - _last;
            _last = mouse->position().toPoint();
            // Subtracting makes the content follow the pointer: dragging 10 pixels down takes the
            // vertical bar from 50 to 40. The delta counts from the last move, not from the press,
            // so no distance is applied twice.
            _view->horizontalScrollBar()->setValue(_view->horizontalScrollBar()->value() - delta.x());
            _view->verticalScrollBar()->setValue(_view->verticalScrollBar()->value() - delta.y());
            return true;
        }
        case QEvent::MouseButtonRelease:
            if (static_cast<QMouseEvent*>(event)->button() == Qt::MiddleButton && _dragging) {
                _dragging = false;
                return true;
            }
            return false;
        default:
            return false;
    }
}

namespace {

// The view is taken by value because the routine lives on after the call that started it. It may
// be destroyed during the frame of waiting, and the weak pointer then reads null.
core::Routine ScrollToStartNextFrame(QPointer<QAbstractScrollArea> view) {
    co_yield nullptr;
    if (view) {
        QScrollBar* bar = view->verticalScrollBar();
        bar->setValue(bar->minimum());
    }
}

}  // namespace

void ScrollRectFitter::AdjustScrollArea() {
    if (!sceneObject().activeInHierarchy()) {
        return;
    }
    // Stopping the earlier routine first leaves at most one jump pending, however often this is
    // called within a frame.
    core::ExecutionController::StopRoutine(_adjusting);
    _adjusting = core::ExecutionController::StartRoutine(ScrollToStartNextFrame(ScrollRect));
}

void ScrollRectFitter::OnDestroy() {
    // Without this a waiting routine would still scroll the view after the component is gone.
    core::ExecutionController::StopRoutine(_adjusting);
}

// A bar from 0 to 200 at 50 gives 0.25. A bar with nothing to scroll gives 0 instead of dividing
// by zero.
double ScrollProxy::Position(const QScrollBar* bar) {
    const int range = bar->maximum() - bar->minimum();
    return range <= 0 ? 0.0 : static_cast<double>(bar->value() - bar->minimum()) / range;
}

// Rounds to the nearest whole bar value: 0.25 on a bar from 0 to 10 is 2.5 and becomes 3. Reading
// the position back then gives 0.3, so a short bar holds a position only roughly.
void ScrollProxy::SetPosition(QScrollBar* bar, double position) {
    const int range = bar->maximum() - bar->minimum();
    bar->setValue(bar->minimum() + static_cast<int>(std::lround(position * range)));
}

// Both bars of each view are watched. The proxy is the context of the connections, so they end
// with it.
ScrollProxy::ScrollProxy(QAbstractScrollArea* current, std::vector<QAbstractScrollArea*> targets)
    : QObject(current), _current(current) {
    for (QScrollBar* bar : {current->horizontalScrollBar(), current->verticalScrollBar()}) {
        connect(bar, &QScrollBar::valueChanged, this, [this] { FollowCurrent(); });
    }
    for (QAbstractScrollArea* target : targets) {
        _targets.emplace_back(target);
        for (QScrollBar* bar : {target->horizontalScrollBar(), target->verticalScrollBar()}) {
            connect(bar, &QScrollBar::valueChanged, this, [this, target] { FollowTarget(target); });
        }
    }
}

void ScrollProxy::FollowCurrent() {
    const double x = Position(_current->horizontalScrollBar());
    const double y = Position(_current->verticalScrollBar());
    for (const auto& target : _targets) {
        if (!target) {
            continue;
        }
        // Setting only what differs ends the echo between the views.
        QScrollBar* h = target->horizontalScrollBar();
        QScrollBar* v = target->verticalScrollBar();
        // Bars without a range are left alone, as they can hold no position. The small tolerance
        // absorbs floating-point noise. Where rounding keeps a bar from matching exactly, setting
        // the same value again sends no signal, so the exchange still comes to rest.
        if (h->maximum() > h->minimum() && std::abs(Position(h) - x) > 1e-9) {
            SetPosition(h, x);
        }
        if (v->maximum() > v->minimum() && std::abs(Position(v) - y) > 1e-9) {
            SetPosition(v, y);
        }
    }
}

void ScrollProxy::FollowTarget(QAbstractScrollArea* target) {
    if (!_current) {
        return;
    }
    QScrollBar* h = _current->horizontalScrollBar();
    QScrollBar* v = _current->verticalScrollBar();
    if (h->maximum() > h->minimum()) {
        SetPosition(h, Position(target->horizontalScrollBar()));
    }
    if (v->maximum() > v->minimum()) {
        SetPosition(v, Position(target->verticalScrollBar()));
    }
    // Called directly because the current view's bars send no signal when their values did not
    // change. It also passes the new position on to the other targets.
    FollowCurrent();
}

ScrollViewKeyboardHighlight::ScrollViewKeyboardHighlight(QAbstractScrollArea* view, QWidget* target)
    : QObject(view), _view(view), _target(target) {
    view->installEventFilter(this);
}

// Compares in lower case on both sides and stops at the first match. Entries without an object
// name cannot match but still count as rows.
bool ScrollViewKeyboardHighlight::Jump(char letter) {
    if (!_view || !_target) {
        return false;
    }
    const char wanted = static_cast<char>(std::tolower(static_cast<unsigned char>(letter)));
    const QList<QWidget*> entries = _target->findChildren<QWidget*>(Qt::FindDirectChildrenOnly);
    const auto n = static_cast<int>(entries.size());
    for (int i = 0; i < n; ++i) {
        const QString name = entries[i]->objectName().toLower();
        if (!name.isEmpty() && name.front() == QChar(wanted)) {
            // From the top: entry i of the n entries, of which a view's height shows h / ElementHeight.
            const double h = _view->viewport()->height();
            // Of 50 entries 10 high in a view 200 high, 20 are visible, so 30 steps lead to the
            // end: entry 15 gives 0.5, while entry 40 gives 1.33 and is clamped to 1. The lower
            // bound of 1.0 keeps the divisor positive when all entries fit.
            const double fromTop =
                static_cast<double>(i) / std::max(1.0, n - h / static_cast<double>(ElementHeight));
            ScrollProxy::SetPosition(_view->verticalScrollBar(), std::clamp(fromTop, 0.0, 1.0));
            return true;
        }
    }
    return false;
}

bool ScrollViewKeyboardHighlight::eventFilter(QObject* /*watched*/, QEvent* event) {
    if (event->type() != QEvent::KeyPress || UIUtils::IsAnyInputFieldFocused()) {
        return false;
    }
    const int key = static_cast<QKeyEvent*>(event)->key();
    if (key >= Qt::Key_A && key <= Qt::Key_Z) {
        // Key codes ignore Shift, so "a" and "A" do the same. The key is consumed only when an
        // entry was found; otherwise the view still gets it.
        return Jump(static_cast<char>('a' + (key - Qt::Key_A)));
    }
    return false;
}

ScrollZoom::ScrollZoom(QWidget* wheelSource, QWidget* zoomTarget)
    : QObject(wheelSource), _zoomTarget(zoomTarget) {
    // The size at construction is step 0, the smallest size the zoom returns to.
    _size = zoomTarget->size();
    wheelSource->installEventFilter(this);
}

void ScrollZoom::OnScroll(int steps) {
    // At the top step a further notch up leaves the step as it was, so nothing is resized.
    _currentStep = std::clamp(_currentStep + steps, 0, MaxSteps);
    if (_currentStep != _previousStep && _zoomTarget) {
        // A widget 100 wide with factor 1.5 becomes 150, then 225; a negative difference divides
        // it back. The size is kept unrounded so that errors do not add up. ScrollFactor must not
        // change while zoomed in, or the way back would miss the starting size.
        _size *= std::pow(static_cast<double>(ScrollFactor), _currentStep - _previousStep);
        _zoomTarget->resize(_size.toSize());
    }
    _previousStep = _currentStep;
}

bool ScrollZoom::eventFilter(QObject* /*watched*/, QEvent* event) {
    if (event->type() == QEvent::Wheel) {
        // One notch is 120 eighths of a degree; part notches are dropped.
        OnScroll(static_cast<QWheelEvent*>(event)->angleDelta().y() / 120);
        // The wheel event ends here, so the source does not scroll while it zooms.
        return true;
    }
    return false;
}

ToggleSprites::ToggleSprites(UiToggle* toggle, QAbstractButton* target, QIcon on, QIcon off)
    : QObject(target), _target(target), _on(std::move(on)), _off(std::move(off)) {
    // Sets the icon for the present state at once instead of waiting for the first change.
    Show(toggle->IsOn());
    // The helper belongs to the target button, not to the toggle, so the toggle may outlive it and
    // report to a null pointer.
    toggle->OnValueChanged().Subscribe([self = QPointer<ToggleSprites>(this)](const bool& value) {
        if (self) {
            self->Show(value);
        }
    });
}

void ToggleSprites::Show(bool on) {
    if (_target) {
        _target->setIcon(on ? _on : _off);
    }
}

void AutoRotator::Update() {
    // Keeps only the fraction of a second: 0.9 plus a frame of 0.25 leaves 0.15, which is -54
    // degrees. The angle stays within one turn however long the indicator runs.
    _addedTime = std::fmod(_addedTime + static_cast<float>(core::Time::DeltaTime()), 1.0F);
    if (_apply) {
        _apply(-360.0F * _addedTime);
    }
}

ButtonPressedTimer::ButtonPressedTimer(QAbstractButton* button, double triggerAfter,
                                       std::function<void()> onButtonPressed)
    : TriggerAfter(triggerAfter), OnButtonPressed(std::move(onButtonPressed)) {
    if (button != nullptr) {
        // The button is the context of the connection and may outlive this component, so the token
        // is checked before `this` is touched.
        QObject::connect(button, &QAbstractButton::pressed, button, [this, alive = lifetimeToken()] {
            if (!alive.expired()) {
                OnPointerDown();
            }
        });
        QObject::connect(button, &QAbstractButton::released, button, [this, alive = lifetimeToken()] {
            if (!alive.expired()) {
                OnPointerUp();
            }
        });
    }
}

void ButtonPressedTimer::OnPointerDown() {
    _pointerDown = true;
    _eventTriggered = false;
}

// Clearing the time here makes each press count from zero; two short presses do not add up to a
// long one.
void ButtonPressedTimer::OnPointerUp() {
    _pointerDown = false;
    _timePointerDown = 0.0;
}

void ButtonPressedTimer::Update() {
    if (!_pointerDown || _eventTriggered) {
        return;
    }
    _timePointerDown += core::Time::DeltaTime();
    // With TriggerAfter at 0.5 and frames of 0.2 seconds, the sums are 0.2, 0.4 and 0.6, so it
    // fires in the third frame. The flag is set before the callback, so nothing the callback sets
    // off can fire it again during the same press.
    if (_timePointerDown > TriggerAfter) {
        _eventTriggered = true;
        if (OnButtonPressed) {
            OnButtonPressed();
        }
    }
}

ApplicationQuitButton::ApplicationQuitButton(QAbstractButton* button, CloseMessageManager& quit) {
    QObject::connect(button, &QAbstractButton::clicked, button,
                     [alive = lifetimeToken(), road = engine::Ref<CloseMessageManager>(&quit)] {
                         // The reference is resolved at the click, not when connecting, so a
                         // manager that is gone by then reads as null and the click does nothing.
                         CloseMessageManager* open = road.Get();
                         if (!alive.expired() && open != nullptr) {
                             open->TryAskToCloseApplication(false);
                         }
                     });
}

LoadTextFromResource::LoadTextFromResource(QLabel* label, QString resourcePath)
    : ResourcePath(std::move(resourcePath)), _label(label) {}

// If the resource cannot be opened, the error is logged and the label keeps its former text. The
// content is read as UTF-8.
void LoadTextFromResource::Refresh() {
    QFile file(ResourcePath);
    if (!file.open(QIODevice::ReadOnly)) {
        core::Logger().LogError("The text resource " + ResourcePath.toStdString() +
                                " cannot be read: " + file.errorString().toStdString());
        return;
    }
    if (_label) {
        _label->setText(QString::fromUtf8(file.readAll()));
    }
}

// The platform is fixed when the program is built, so only Android, WindowsPlayer or Others is
// read here; a Linux build reads Others.
bool PlatformDependendElement::RunningPlatformFlag() const {
#if defined(__ANDROID__)
    return Android;
#elif defined(_WIN32)
    return WindowsPlayer;
#else
    return Others;
#endif
}

// The flags have to be set before Start runs, as they are read only once. Destroying the object
// takes this component with it, so nothing may use its members after that call.
void PlatformDependendElement::Start() {
    if (!RunningPlatformFlag()) {
        sceneObject().ownerScene().Destroy(&sceneObject());
    }
}

}  // namespace qzr::shell
