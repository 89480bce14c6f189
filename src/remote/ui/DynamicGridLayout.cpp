/*
 * Arranges widgets in one or two columns of equal fixed width, derived from the width of the grid
 * widget. Adding a cell, or a width change seen by the event filter, leads to `ForceUpdate`, which
 * stores the new measures before `Place` reads them. A changed `Spacing` or `MaxWidth` takes
 * effect at the next such update.
 */
#include "remote/ui/DynamicGridLayout.h"

#include <QEvent>
#include <QGridLayout>

#include <algorithm>
#include <cmath>

namespace qzr::remote::ui {

float GridCellWidth(float width, float spacing, float maxWidth) {
    return width > maxWidth ? width * 0.5F - spacing : width - spacing;
}

DynamicGridLayout::DynamicGridLayout(QWidget* grid) : QObject(grid), _grid(grid) {
    _gridLayout = qobject_cast<QGridLayout*>(grid->layout());
    if (!_gridLayout) {
        _gridLayout = new QGridLayout(grid);
    }
    _gridLayout->setContentsMargins(0, 0, 0, 0);
    _gridLayout->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    _previousWidth = static_cast<float>(grid->width());
    grid->installEventFilter(this);
}

void DynamicGridLayout::AddCell(QWidget* cell) {
    _cells.emplace_back(cell);
    ForceUpdate();
}

void DynamicGridLayout::ForceUpdate() {
    if (!_grid) {
        return;
    }
    const auto width = static_cast<float>(_grid->width());
    _previousWidth = width;
    _cellWidth = GridCellWidth(width, Spacing, MaxWidth);
    _columns = width > MaxWidth ? 2 : 1;
    Place();
}

void DynamicGridLayout::Place() {
    std::erase_if(_cells, [](const QPointer<QWidget>& cell) { return cell.isNull(); });
    for (const auto& cell : _cells) {
        _gridLayout->removeWidget(cell);
    }
    // The raw width can be negative: a grid 0 wide with spacing 5 gives -5, clamped to 0. A width
    // of 70.5 rounds to 71.
    const int fixed = std::max(0, static_cast<int>(std::lround(_cellWidth)));
    for (std::size_t i = 0; i < _cells.size(); ++i) {
        _cells[i]->setFixedWidth(fixed);
        // With two columns, index 2 lands in row 1, column 0.
        _gridLayout->addWidget(_cells[i], static_cast<int>(i) / _columns, static_cast<int>(i) % _columns);
    }
}

bool DynamicGridLayout::eventFilter(QObject* watched, QEvent* event) {
    // Height-only resizes are skipped, as the cell width depends on the grid's width alone.
    if (watched == _grid && event->type() == QEvent::Resize &&
        static_cast<float>(_grid->width()) != _previousWidth) {
        ForceUpdate();
    }
    return QObject::eventFilter(watched, event);
}

}  // namespace qzr::remote::ui
