/*
 * Recomputes a grid's column count and cell size from the width at hand and, if enabled, its
 * height from the rows. The controller filters the events of the grid and of an optional view
 * port, and the relevant ones lead to the same calculation, which writes its results back to the
 * grid.
 */
#include "shell/ui/DynamicGridController.h"

#include <QEvent>

#include <algorithm>
#include <cmath>

#include "shell/ui/GridLayoutGroup.h"

namespace qzr::shell {

DynamicGridController::DynamicGridController(GridLayoutGroup* grid) : QObject(grid), _grid(grid) {
    grid->installEventFilter(this);
}

DynamicGridController::~DynamicGridController() {
    if (_viewPort) {
        _viewPort->removeEventFilter(this);
    }
}

void DynamicGridController::SetViewPort(QWidget* viewPort) {
    if (_viewPort) {
        _viewPort->removeEventFilter(this);
    }
    _viewPort = viewPort;
    if (_viewPort) {
        _viewPort->installEventFilter(this);
    }
}

bool DynamicGridController::eventFilter(QObject* watched, QEvent* event) {
    switch (event->type()) {
        case QEvent::Resize:
            if (watched == _grid || watched == _viewPort) {
                UpdateLayout();
            }
            break;
        case QEvent::Show:
        case QEvent::ParentChange:
        case QEvent::ScreenChangeInternal:
            if (watched == _grid) {
                UpdateLayout();
            }
            break;
        default:
            break;
    }
    return false;
}

void DynamicGridController::UpdateLayout() {
    const double outer = _viewPort ? _viewPort->width() : _grid->width();
    // The gaps are those of the columns the grid had before this call: 300 wide with 5 columns and
    // gaps of 10 leaves 260, hence 5 cells of 52.
    const double width =
        outer - _grid->Spacing().width() * static_cast<double>(_grid->ColumnCount() - 1) - ReservedWidth;
    const auto children = static_cast<int>(_grid->Items().size());
    // Counted in doubles: a tiny cell width or a negative width must not overflow the count.
    double fit = PreferedCellWidth > 0.0F ? std::floor(width / PreferedCellWidth) : MaxColumnCount;
    if (!AllowEmptyColumns) {
        fit = std::min(fit, static_cast<double>(children));
    }
    // The lower bound is applied last, so no items or a maximum below one still gives one column
    // and the divisions below stay defined.
    const int columns = static_cast<int>(std::max(std::min(fit, static_cast<double>(MaxColumnCount)), 1.0));
    _grid->SetColumnCount(columns);
    _grid->SetCellSize(QSizeF(std::max(width / columns, 0.0), _grid->CellSize().height()));
    if (UpdateLayoutElement) {
        // Rounds up: 7 items in 3 columns make (7 + 2) / 3 = 3 rows. No items make 0 rows, whose
        // negative gap is clamped away.
        const int rows = (children + columns - 1) / columns;
        const double height =
            std::max(_grid->CellSize().height() * rows + _grid->Spacing().height() * (rows - 1), 0.0);
        _grid->SetPreferredHeight(static_cast<float>(height), static_cast<float>(height));
    }
}

}  // namespace qzr::shell
