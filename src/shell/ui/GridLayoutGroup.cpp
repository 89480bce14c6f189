/*
 * Places the child widgets directly with setGeometry instead of through a QLayout. The setters for
 * columns, cell size and spacing store their value and run Arrange at once, and event runs it
 * again when the grid or its children change. Arrange asks Items which children take part, so a
 * child's place follows from its index among those. The height in the size hints is the one set
 * from outside; it is not worked out from the number of rows.
 */
#include "shell/ui/GridLayoutGroup.h"

#include <QEvent>

#include <algorithm>
#include <cmath>

namespace qzr::shell {

GridLayoutGroup::GridLayoutGroup(QWidget* parent) : QWidget(parent) {
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
}

void GridLayoutGroup::SetColumnCount(int columns) {
    // Arrange divides by this count, so zero must never be stored.
    _columns = std::max(columns, 1);
    Arrange();
}

void GridLayoutGroup::SetCellSize(QSizeF size) {
    _cellSize = QSizeF(std::max(size.width(), 0.0), std::max(size.height(), 0.0));
    Arrange();
}

void GridLayoutGroup::SetSpacing(QSizeF spacing) {
    _spacing = spacing;
    Arrange();
}

void GridLayoutGroup::SetPreferredHeight(float preferred, float minimum) {
    // Unchanged values return early, because updateGeometry makes the surrounding layout work
    // again.
    if (preferred == _preferredHeight && minimum == _minimumHeight) {
        return;
    }
    _preferredHeight = preferred;
    _minimumHeight = minimum;
    updateGeometry();
}

std::vector<QWidget*> GridLayoutGroup::Items() const {
    std::vector<QWidget*> items;
    for (QObject* child : children()) {
        auto* widget = qobject_cast<QWidget*>(child);
        // A child not yet shown with its grid counts; one hidden by hand does not.
        if (widget != nullptr && !widget->isWindow() &&
            !(widget->isHidden() && widget->testAttribute(Qt::WA_WState_ExplicitShowHide))) {
            items.push_back(widget);
        }
    }
    return items;
}

QSize GridLayoutGroup::sizeHint() const {
    // Rounded up so that no fraction of a pixel is lost: a preferred height of 90.2 asks for 91.
    return {static_cast<int>(std::ceil(_cellSize.width())), static_cast<int>(std::ceil(_preferredHeight))};
}

QSize GridLayoutGroup::minimumSizeHint() const {
    // Any width will do: the columns follow it.
    return {0, static_cast<int>(std::ceil(_minimumHeight))};
}

bool GridLayoutGroup::event(QEvent* event) {
    const bool handled = QWidget::event(event);
    // ChildPolished is used because a child may still be under construction when ChildAdded
    // arrives.
    if (event->type() == QEvent::Resize || event->type() == QEvent::ChildPolished ||
        event->type() == QEvent::ChildRemoved || event->type() == QEvent::LayoutRequest) {
        Arrange();
    }
    return handled;
}

void GridLayoutGroup::Arrange() {
    const std::vector<QWidget*> items = Items();
    for (std::size_t i = 0; i < items.size(); ++i) {
        // With 3 columns, item 7 goes to column 7 % 3 = 1 and row 7 / 3 = 2; cells of 50 by 30
        // without spacing put it at (50, 60).
        const auto column = static_cast<double>(static_cast<int>(i) % _columns);
        const auto row = static_cast<double>(static_cast<int>(i) / _columns);
        const QPointF at(column * (_cellSize.width() + _spacing.width()),
                         row * (_cellSize.height() + _spacing.height()));
        items[i]->setGeometry(QRectF(at, _cellSize).toRect());
    }
}

}  // namespace qzr::shell
