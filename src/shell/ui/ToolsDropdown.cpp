/*
 * Builds a button's option list on the screen canvas, above a transparent blocker, and takes both
 * down again. Show creates the widgets and wires every way out to Hide; a click on an option goes
 * through Choose, which reports the index first. Hide only conceals the list and leaves its
 * deletion to a timed routine or to Qt's event loop, because it can be running inside an event of
 * that very list. As long as `_list` is set, Show refuses to build another.
 */
#include "shell/ui/ToolsDropdown.h"

#include <QKeyEvent>
#include <QVBoxLayout>

#include <algorithm>
#include <functional>
#include <utility>

#include "core/jobs/Routine.h"
#include "shell/ui/WidgetComponent.h"

namespace qzr::shell {

namespace {

// The options' panel: Escape closes it without a choice.
class OptionsList : public QWidget {
public:
    OptionsList(QWidget* parent, std::function<void()> escape)
        : QWidget(parent), _escape(std::move(escape)) {}

protected:
    void keyPressEvent(QKeyEvent* event) override {
        if (event->key() == Qt::Key_Escape && _escape) {
            event->accept();
            _escape();
            return;
        }
        QWidget::keyPressEvent(event);
    }

private:
    std::function<void()> _escape;
};

core::Routine DestroyListLater(QPointer<QWidget>* list, core::OwnerToken alive) {
    co_yield core::WaitForSeconds{ToolsDropdown::CloseDelaySeconds};
    // `list` points at a member of the dropdown, so the owner token has to be tested before the
    // pointer is followed.
    if (!alive.expired() && *list) {
        // Run from the frame, not from one of the list's own events: it can go at once.
        delete list->data();
        *list = nullptr;
    }
}

}  // namespace

DropdownItem::DropdownItem(QWidget* list, const OptionData& option, std::function<void()> cancel)
    : QPushButton(list), Text(option.Text), Image(option.Image), _cancel(std::move(cancel)) {
    if (Text) {
        setText(*Text);
    }
    if (Image) {
        setIcon(*Image);
    }
    setFlat(true);
    setStyleSheet("text-align: left; padding: 4px 10px;");
}

void DropdownItem::enterEvent(QEnterEvent* event) {
    setFocus(Qt::MouseFocusReason);
    QPushButton::enterEvent(event);
}

void DropdownItem::keyPressEvent(QKeyEvent* event) {
    if (event->key() == Qt::Key_Escape && _cancel) {
        // Accepting the key and returning keeps it from travelling on to the parent list, whose
        // own Escape handling would close a second time.
        event->accept();
        _cancel();
        return;
    }
    QPushButton::keyPressEvent(event);
}

std::vector<DropdownItem*> ToolsDropdown::Items() const {
    if (!_list) {
        return {};
    }
    // Qt keeps children in the order they were added, which is the order of Options in Show.
    const QList<DropdownItem*> items = _list->findChildren<DropdownItem*>(Qt::FindDirectChildrenOnly);
    return {items.begin(), items.end()};
}

ToolsDropdown::ToolsDropdown(QAbstractButton* control, std::function<core::ExecutionController*()> executor)
    : Control(control), _executor(std::move(executor)) {
    if (control != nullptr) {
        // As with any drop-down's button, a click while the list shows closes it.
        QObject::connect(control, &QAbstractButton::clicked, control, [this, alive = lifetimeToken()] {
            // The connection ends with the button, but the dropdown may go earlier; the token
            // covers that case.
            if (alive.expired()) {
                return;
            }
            // During the closing delay the list exists but is hidden, so a click 0.05 s after
            // closing goes to Show, which returns because `_list` is still set.
            if (_list && _list->isVisible()) {
                Hide();
            } else {
                Show();
            }
        });
    }
}

void ToolsDropdown::Show() {
    if (!Control || !Control->isVisible() || !Control->isEnabled() || _list) {
        return;
    }
    QWidget* canvas = ScreenCanvasWidget();
    if (canvas == nullptr) {
        return;
    }
    // The blocker covers the canvas under the list: a press anywhere beside the list closes it.
    auto* blocker = new QPushButton(canvas);
    blocker->setObjectName("Blocker");
    blocker->setFlat(true);
    blocker->setStyleSheet("background: transparent; border: none;");
    blocker->setGeometry(canvas->rect());
    QObject::connect(blocker, &QPushButton::clicked, blocker, [this, alive = lifetimeToken()] {
        if (!alive.expired()) {
            Hide();
        }
    });
    _blocker = blocker;

    auto* list = new OptionsList(canvas, [this, alive = lifetimeToken()] {
        if (!alive.expired()) {
            Hide();
        }
    });
    list->setObjectName("Tools List");
    list->setAutoFillBackground(true);
    auto* layout = new QVBoxLayout(list);
    layout->setContentsMargins(2, 2, 2, 2);
    layout->setSpacing(0);
    for (std::size_t k = 0; k < Options.size(); ++k) {
        const OptionData& option = Options[k];
        auto* item = new DropdownItem(list, option, [this, alive = lifetimeToken()] {
            if (!alive.expired()) {
                Hide();
            }
        });
        QString name = QString("Item %1").arg(k);
        if (option.Text) {
            name += ": " + *option.Text;
        }
        item->setObjectName(name);
        // The lambda captures the index by value, as the loop variable is gone by the time an
        // option is clicked.
        const auto index = static_cast<std::int32_t>(k);
        QObject::connect(item, &QPushButton::clicked, item, [this, index, alive = lifetimeToken()] {
            if (!alive.expired()) {
                Choose(index);
            }
        });
        layout->addWidget(item);
    }
    // The size must be settled before the clamping below, which reads the list's width and height.
    list->adjustSize();
    // Under the control, the first option on top; kept on the canvas.
    QPoint at = canvas->mapFromGlobal(Control->mapToGlobal(QPoint(0, Control->height())));
    // On a canvas 800 wide, a list 200 wide under a control at x = 700 moves to 600. The inner max
    // keeps the upper bound from going negative when the list is wider than the canvas; it then
    // starts at 0.
    at.setX(std::clamp(at.x(), 0, std::max(0, canvas->width() - list->width())));
    at.setY(std::clamp(at.y(), 0, std::max(0, canvas->height() - list->height())));
    list->move(at);
    _list = list;
    // Widgets added to a canvas already on screen stay hidden until shown. The list is raised
    // last, or the blocker would take the clicks meant for the options.
    blocker->show();
    blocker->raise();
    list->show();
    list->raise();
    // The keyboard starts at the first option: arrows and Tab move on, Space chooses, Escape closes.
    if (QWidget* first = list->findChild<DropdownItem*>()) {
        first->setFocus(Qt::PopupFocusReason);
    }
}

void ToolsDropdown::Choose(std::int32_t index) {
    if (index >= 0) {
        // Listeners are told while the list is still open; closing comes after them.
        OnValueChanged.Invoke(index);
        Hide();
    }
}

void ToolsDropdown::Hide() {
    if (_list) {
        _list->hide();
        // The delay needs an active scene object and an executor; otherwise deleteLater removes
        // the list once control is back in the event loop. A second Hide during the delay stops
        // the running routine and starts the wait anew.
        if (sceneObject().activeInHierarchy() && _executor && _executor() != nullptr) {
            core::ExecutionController::StopRoutine(_closing);
            _closing = core::ExecutionController::StartRoutine(DestroyListLater(&_list, lifetimeToken()));
        } else {
            _list->deleteLater();
            _list = nullptr;
        }
    }
    if (_blocker) {
        _blocker->hide();
        _blocker->deleteLater();
        // Unlike the list, the blocker is let go at once, so the canvas takes presses again during
        // the delay.
        _blocker = nullptr;
    }
    if (Control) {
        Control->setFocus();
    }
}

void ToolsDropdown::OnDestroy() {
    // The routine holds the address of `_list`, so it is stopped before the member goes. The
    // widgets belong to the canvas, not to this component, and have to be released here.
    core::ExecutionController::StopRoutine(_closing);
    if (_list) {
        _list->deleteLater();
    }
    if (_blocker) {
        _blocker->deleteLater();
    }
}

}  // namespace qzr::shell
