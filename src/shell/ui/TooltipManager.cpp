/*
 * Times, places and hides one shared tooltip box. A trigger filters its control's events: Enter
 * starts a waiting routine, which in the end asks the TooltipManager for the box, while Leave,
 * release and Hide cancel it. The manager creates the TooltipView when first needed and gives it
 * its own source of the pointer position, so that waiting, placing and hiding on movement agree.
 * Positions pass between trigger and manager with y counted from the bottom, and are turned back
 * to Qt's downward y for the view.
 */
#include "shell/ui/TooltipManager.h"

#include <QCursor>
#include <QEvent>
#include <QFrame>
#include <QLabel>
#include <QVBoxLayout>

#include <utility>

#include "base/Ascii.h"
#include "core/services/InstanceLocator.h"
#include "core/time/Time.h"
#include "engine/scene/SceneObject.h"
#include "engine/scene/Templates.h"
#include "shell/Texts.h"
#include "shell/ui/ShellTemplates.h"
#include "shell/ui/UIUtils.h"

namespace qzr::shell {

namespace {

QPoint CursorOnCanvas() {
    QWidget* canvas = ScreenCanvasWidget();
    // Without a canvas the position stays in global screen coordinates.
    return canvas != nullptr ? canvas->mapFromGlobal(QCursor::pos()) : QCursor::pos();
}

}  // namespace

TooltipView::TooltipView() : PointerPosition(CursorOnCanvas) {
    auto* box = new QFrame(ScreenCanvasWidget());
    box->setObjectName("Tooltip");
    box->setFrameShape(QFrame::Box);
    box->setAutoFillBackground(true);
    // Were the box to take mouse events, it could come between the pointer and the control and
    // cause the Leave that hides it.
    box->setAttribute(Qt::WA_TransparentForMouseEvents);
    QPalette palette = box->palette();
    palette.setColor(QPalette::Window, QColor(0xff, 0xfb, 0xe6));
    box->setPalette(palette);
    auto* layout = new QVBoxLayout(box);
    layout->setContentsMargins(6, 3, 6, 3);
    tooltipText = new QLabel(box);
    tooltipText->setObjectName("tooltipText");
    tooltipText->setTextFormat(Qt::PlainText);
    layout->addWidget(tooltipText);
    ImageRect = box;
    SetWidget(box, false);
    box->hide();  // hidden from the start, shown only by ShowAt
}

void TooltipView::ShowAt(const std::string& text, QPoint canvasPosition) {
    const QString shown = QString::fromStdString(text);
    if (tooltipText->text() != shown) {
        tooltipText->setText(shown);
    }
    ImageRect->adjustSize();
    // Offset counts y upwards and Qt downwards, hence the minus: with (3, -20), a pointer at (100,
    // 50) puts the box at (103, 70).
    ImageRect->move(canvasPosition + QPoint(Offset.x(), -Offset.y()));
    ImageRect->show();
    ImageRect->raise();
    _startPosition = PointerPosition();
    // The coroutine gets its data as parameters, not captures: captures would live in the lambda
    // object, which is gone when ShowAt returns, while parameters are kept in the coroutine's
    // frame.
    auto keepOnScreen = [](TooltipView* self, core::OwnerToken alive) -> core::Routine {
        co_yield nullptr;
        if (!alive.expired()) {
            UIUtils::EnsureVisibilityOnScreen(Axis::Horizontal, self->ImageRect);
            UIUtils::EnsureVisibilityOnScreen(Axis::Vertical, self->ImageRect);
        }
    };
    core::ExecutionController::StartRoutine(keepOnScreen(this, lifetimeToken()));
}

void TooltipView::Hide() {
    ImageRect->hide();
}

bool TooltipView::Shown() const {
    return ImageRect->isVisible();
}

void TooltipView::Update() {
    // Compared with the place recorded by ShowAt, so any movement hides the box, even within the
    // same control.
    if (Shown() && PointerPosition() != _startPosition) {
        Hide();
    }
}

TooltipManager::TooltipManager(std::function<QPoint()> pointer)
    : _pointer(pointer ? std::move(pointer) : std::function<QPoint()>(CursorOnCanvas)) {}

void TooltipManager::Show(const std::string& text, QPoint pos) {
    // Also true when an earlier view has been destroyed; a new one is then made.
    if (!_view) {
        RegisterDialogTemplates();
        _view = engine::Templates::Instantiate<TooltipView>(TooltipView::TemplatePath, ScreenCanvasObject());
        // The view's constructor sets the mouse cursor as its source, so the manager's own has to
        // replace it before ShowAt records the start position.
        _view->PointerPosition = _pointer;
    }
    QWidget* canvas = ScreenCanvasWidget();
    const int height = canvas != nullptr ? canvas->height() : 0;
    _view->ShowAt(text, QPoint(pos.x(), height - pos.y()));
}

void TooltipManager::Hide() {
    if (TooltipView* view = _view.Get()) {
        view->Hide();
    }
}

TooltipTrigger::TooltipTrigger(QWidget* control, std::string text)
    : QObject(control), text(std::move(text)), _control(control) {
    // Of finds the trigger by this name among the control's direct children, so the name and the
    // parent must both stay as they are.
    setObjectName("TooltipTrigger");
    control->installEventFilter(this);
}

TooltipTrigger* TooltipTrigger::Of(const QWidget* control) {
    return control != nullptr
               ? control->findChild<TooltipTrigger*>("TooltipTrigger", Qt::FindDirectChildrenOnly)
               : nullptr;
}

std::string TooltipTrigger::ShownText() const {
    // Trimming makes a term of blanks, or a dash with blanks around it, count as none, and the
    // plain text is used.
    const std::string term(base::Ascii::Trim(TranslatedText));
    if (!term.empty() && term != "-") {
        return Localize(TranslatedText);
    }
    return text;
}

bool TooltipTrigger::eventFilter(QObject* watched, QEvent* event) {
    if (watched == _control) {
        switch (event->type()) {
            case QEvent::Enter:
                StartWaiting();
                break;
            case QEvent::Leave:
            case QEvent::MouseButtonRelease:
            case QEvent::Hide:
                StopWaiting();
                if (auto* tooltips = core::InstanceLocator::Resolve<TooltipManager>()) {
                    tooltips->Hide();
                }
                break;
            default:
                break;
        }
    }
    // The filter only watches; returning true would keep these events from the control.
    return false;
}

void TooltipTrigger::StartWaiting() {
    StopWaiting();
    if (ShownText().empty()) {
        return;
    }
    // The weak token tells whether the trigger still exists; after each pause it must be tested
    // before `self` is used.
    auto wait = [](TooltipTrigger* self, std::weak_ptr<bool> alive) -> core::Routine {
        // The pointer as the tooltip service sees it.
        const auto pointer = [] {
            const auto* tooltips = core::InstanceLocator::Resolve<TooltipManager>();
            return tooltips != nullptr ? tooltips->PointerPosition() : CursorOnCanvas();
        };
        const QPoint start = pointer();
        const double until = core::Time::RealtimeSinceStartup() + self->_waitTime;
        while (core::Time::RealtimeSinceStartup() < until) {
            co_yield nullptr;
            // Movement ends this wait for good. Only another Enter starts a new one.
            if (alive.expired() || pointer() != start) {
                co_return;
            }
        }
        if (alive.expired()) {
            co_return;
        }
        self->_isWaiting = false;
        if (auto* tooltips = core::InstanceLocator::Resolve<TooltipManager>()) {
            QWidget* canvas = ScreenCanvasWidget();
            const QPoint at = pointer();
            // The text is read now, not when the wait began, so a change made meanwhile is shown.
            // With a canvas 600 high, y = 50 is passed as 550, and Show turns it back into 50.
            tooltips->Show(self->ShownText(),
                           QPoint(at.x(), (canvas != nullptr ? canvas->height() : 0) - at.y()));
        }
    };
    // Without an executor nothing is started (and nothing waits).
    _waiting = core::ExecutionController::StartRoutine(wait(this, _alive));
    _isWaiting = static_cast<bool>(_waiting);
}

void TooltipTrigger::StopWaiting() {
    if (_isWaiting) {
        core::ExecutionController::StopRoutine(_waiting);
        _isWaiting = false;
    }
}

TooltipTranslate::TooltipTranslate(TooltipTrigger* trigger, std::string localizationKey)
    : QObject(trigger), LocalizationKey(std::move(localizationKey)), _trigger(trigger) {
    TranslateTooltip();
    _token = OnLocalizeTexts().Subscribe([this] { TranslateTooltip(); });
}

TooltipTranslate::~TooltipTranslate() {
    // The handler captures a bare `this`, so the subscription must not outlive the object.
    OnLocalizeTexts().Unsubscribe(_token);
}

void TooltipTranslate::TranslateTooltip() {
    if (_trigger) {
        // This fills only the plain text; a term in TranslatedText still takes precedence in
        // ShownText.
        _trigger->text = Localize(LocalizationKey);
    }
}

}  // namespace qzr::shell
