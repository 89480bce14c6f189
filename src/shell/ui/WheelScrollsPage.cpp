#include "shell/ui/WheelScrollsPage.h"

#include <QAbstractScrollArea>
#include <QAbstractSlider>
#include <QAbstractSpinBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QEvent>
#include <QWheelEvent>
#include <QWidget>

namespace qzr::shell {

WheelScrollsPage::WheelScrollsPage(QObject* parent) : QObject(parent) {}

void WheelScrollsPage::Guard(QWidget* page) {
    auto* guard = new WheelScrollsPage(page);
    const auto guardField = [guard](QWidget* field) {
        // A wheel turn does not give the field the focus, so it does not start taking the wheel itself.
        if (field->focusPolicy() == Qt::WheelFocus) {
            field->setFocusPolicy(Qt::StrongFocus);
        }
        field->installEventFilter(guard);
    };
    for (QComboBox* field : page->findChildren<QComboBox*>()) {
        guardField(field);
    }
    for (QAbstractSpinBox* field : page->findChildren<QAbstractSpinBox*>()) {
        guardField(field);
    }
    for (QAbstractSlider* field : page->findChildren<QAbstractSlider*>()) {
        // The page's own scroll bars take the wheel as ever.
        if (field->inherits("QScrollBar")) {
            continue;
        }
        guardField(field);
    }
}

bool WheelScrollsPage::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() != QEvent::Wheel) {
        return false;
    }
    auto* field = qobject_cast<QWidget*>(watched);
    if (field == nullptr) {
        return false;
    }
    // The field the user last clicked or tabbed into in its window (or its inner text field) keeps the wheel.
    const QWidget* focused = field->window()->focusWidget();
    if (focused != nullptr && (focused == field || field->isAncestorOf(focused))) {
        return false;
    }
    // Otherwise the nearest scrolling page takes the turn, as if the pointer rested on the page itself.
    for (QWidget* parent = field->parentWidget(); parent != nullptr; parent = parent->parentWidget()) {
        if (auto* page = qobject_cast<QAbstractScrollArea*>(parent)) {
            const auto* turn = static_cast<QWheelEvent*>(event);
            QWidget* viewport = page->viewport();
            const QPointF at = viewport->mapFromGlobal(turn->globalPosition());
            QWheelEvent onPage(at, turn->globalPosition(), turn->pixelDelta(), turn->angleDelta(),
                               turn->buttons(), turn->modifiers(), turn->phase(), turn->inverted(),
                               turn->source());
            QCoreApplication::sendEvent(viewport, &onPage);
            return true;
        }
    }
    event->ignore();
    return true;
}

}  // namespace qzr::shell
