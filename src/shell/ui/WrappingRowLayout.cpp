#include "shell/ui/WrappingRowLayout.h"

#include <QWidget>

#include <algorithm>
#include <utility>
#include <vector>

namespace qzr::shell {

WrappingRowLayout::WrappingRowLayout(QWidget* parent, int spacing) : QLayout(parent) {
    setSpacing(spacing);
}

WrappingRowLayout::~WrappingRowLayout() {
    while (QLayoutItem* item = takeAt(0)) {
        delete item;
    }
}

void WrappingRowLayout::AddStretch() {
    addItem(new QSpacerItem(0, 0, QSizePolicy::Expanding, QSizePolicy::Minimum));
}

void WrappingRowLayout::addItem(QLayoutItem* item) {
    _items.append(item);
}

int WrappingRowLayout::count() const {
    return static_cast<int>(_items.size());
}

QLayoutItem* WrappingRowLayout::itemAt(int index) const {
    return index >= 0 && index < _items.size() ? _items.at(index) : nullptr;
}

QLayoutItem* WrappingRowLayout::takeAt(int index) {
    return index >= 0 && index < _items.size() ? _items.takeAt(index) : nullptr;
}

Qt::Orientations WrappingRowLayout::expandingDirections() const {
    return {};
}

bool WrappingRowLayout::hasHeightForWidth() const {
    return true;
}

int WrappingRowLayout::heightForWidth(int width) const {
    return Arrange(QRect(0, 0, width, 0), false);
}

QSize WrappingRowLayout::minimumSize() const {
    // The widest single item at its least width: narrower than that nothing fits even on a row of its
    // own. (An item that can give up width, say a button whose caption takes a second line, gets it only
    // on a row of its own.)
    QSize size;
    for (const QLayoutItem* item : _items) {
        if (!item->isEmpty()) {
            size = size.expandedTo(item->minimumSize());
        }
    }
    const QMargins margins = contentsMargins();
    return size + QSize(margins.left() + margins.right(), margins.top() + margins.bottom());
}

QSize WrappingRowLayout::sizeHint() const {
    // All on one row.
    int width = 0;
    int height = 0;
    for (const QLayoutItem* item : _items) {
        if (item->isEmpty()) {
            continue;
        }
        const QSize hint = item->sizeHint();
        width += (width > 0 ? spacing() : 0) + hint.width();
        height = std::max(height, hint.height());
    }
    const QMargins margins = contentsMargins();
    return {width + margins.left() + margins.right(), height + margins.top() + margins.bottom()};
}

void WrappingRowLayout::setGeometry(const QRect& rect) {
    QLayout::setGeometry(rect);
    Arrange(rect, true);
}

namespace {

// A spacer that grows sideways: it takes no room of its own and the spare width of its row.
bool IsStretch(QLayoutItem* item) {
    const QSpacerItem* spacer = item->spacerItem();
    return spacer != nullptr && (spacer->expandingDirections() & Qt::Horizontal);
}

}  // namespace

int WrappingRowLayout::Arrange(const QRect& rect, bool apply) const {
    const QRect area = rect.marginsRemoved(contentsMargins());
    int x = area.x();
    int y = area.y();
    int rowHeight = 0;
    // The row being filled: its items with their sizes, and its stretches.
    std::vector<std::pair<QLayoutItem*, QSize>> row;
    int stretches = 0;
    const auto placeRow = [&] {
        if (apply) {
            const int spare = std::max(0, area.right() + 1 - (x - spacing()));
            int left = area.x();
            int stretchesSeen = 0;
            for (const auto& [item, size] : row) {
                if (IsStretch(item)) {
                    // Each stretch its share of the spare width, the last one what rounding left.
                    ++stretchesSeen;
                    left += spare * stretchesSeen / stretches - spare * (stretchesSeen - 1) / stretches;
                    continue;
                }
                item->setGeometry(QRect(QPoint(left, y), size));
                left += size.width() + spacing();
            }
        }
        row.clear();
        stretches = 0;
    };
    for (QLayoutItem* item : _items) {
        if (IsStretch(item)) {
            row.emplace_back(item, QSize());
            ++stretches;
            continue;
        }
        if (item->isEmpty()) {
            continue;
        }
        QSize hint = item->sizeHint();
        if (x > area.x() && x + hint.width() > area.right() + 1) {
            placeRow();
            x = area.x();
            y += rowHeight + spacing();
            rowHeight = 0;
        }
        // Alone on its row and still wider than the row: as wide as the row, down to its least width.
        if (hint.width() > area.width()) {
            const QSize least = item->minimumSize();
            hint = QSize(std::max(least.width(), area.width()), std::max(hint.height(), least.height()));
        }
        row.emplace_back(item, hint);
        x += hint.width() + spacing();
        rowHeight = std::max(rowHeight, hint.height());
    }
    placeRow();
    const QMargins margins = contentsMargins();
    return y + rowHeight - rect.y() + margins.bottom();
}

}  // namespace qzr::shell
