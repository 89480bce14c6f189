#pragma once

// What a user sees of the window's layout: the buttons and labels drawn over one another, and where a widget
// lies in its window.

#include <QAbstractButton>
#include <QLabel>
#include <QRect>
#include <QRegion>
#include <QWidget>

#include <string>
#include <vector>

namespace qzr::app::test {

// Where `widget` lies in `window`, in the window's coordinates.
inline QRect RectIn(const QWidget& widget, const QWidget& window) {
    return {widget.mapTo(&window, QPoint(0, 0)), widget.size()};
}

// The shown buttons and labels of `window` (their shown parts: what their parents and scroll views cut away
// does not count) that lie over another one, neither holding the other, each as "A over B" with their
// texts. Buttons and labels never share pixels in a sound layout: a pair that does is drawn over each other.
inline std::vector<std::string> DrawnOverEachOther(QWidget& window) {
    struct Shown {
        QWidget* Widget;
        QRect Rect;
        QString Text;
    };
    std::vector<Shown> shown;
    for (QWidget* widget : window.findChildren<QWidget*>()) {
        QString text;
        if (auto* button = qobject_cast<QAbstractButton*>(widget)) {
            text = button->text().isEmpty() ? button->toolTip() : button->text();
        } else if (auto* label = qobject_cast<QLabel*>(widget)) {
            text = label->text();
        } else {
            continue;
        }
        if (!widget->isVisible() || text.isEmpty() || widget->window() != &window) {
            continue;
        }
        const QRegion visible = widget->visibleRegion();
        if (visible.isEmpty()) {
            continue;
        }
        const QRect rect = visible.boundingRect().translated(widget->mapTo(&window, QPoint(0, 0)));
        shown.push_back({widget, rect, text});
    }
    std::vector<std::string> found;
    for (std::size_t i = 0; i < shown.size(); ++i) {
        for (std::size_t j = i + 1; j < shown.size(); ++j) {
            const Shown& a = shown[i];
            const Shown& b = shown[j];
            if (a.Widget->isAncestorOf(b.Widget) || b.Widget->isAncestorOf(a.Widget) ||
                !a.Rect.intersects(b.Rect)) {
                continue;
            }
            found.push_back("\"" + a.Text.toStdString() + "\" (" + a.Widget->objectName().toStdString() +
                            ") over \"" + b.Text.toStdString() + "\" (" +
                            b.Widget->objectName().toStdString() + ")");
        }
    }
    return found;
}

}  // namespace qzr::app::test
