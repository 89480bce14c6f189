#pragma once

// A grid of small items of one size: its child widgets fill its cells row by row, left to right, with a
// fixed number of columns. The grid tells the layout around it the height it asks for (its preferred and
// least height); its width it takes from that layout. The columns and the cell size are set by whoever
// sizes the grid (see DynamicGridController).

#include <QSize>
#include <QSizeF>
#include <QWidget>

#include <vector>

namespace qzr::shell {

class GridLayoutGroup : public QWidget {
public:
    explicit GridLayoutGroup(QWidget* parent = nullptr);

    // The fixed column count (at least one).
    int ColumnCount() const { return _columns; }
    void SetColumnCount(int columns);
    QSizeF CellSize() const { return _cellSize; }
    void SetCellSize(QSizeF size);
    // The gaps between columns (width) and between rows (height).
    QSizeF Spacing() const { return _spacing; }
    void SetSpacing(QSizeF spacing);
    // The height the grid asks of the layout around it, preferred and least.
    void SetPreferredHeight(float preferred, float minimum);
    float PreferredHeight() const { return _preferredHeight; }
    float MinimumHeight() const { return _minimumHeight; }

    // The child widgets that take a cell: those not hidden on purpose, in their order.
    std::vector<QWidget*> Items() const;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    bool event(QEvent* event) override;

private:
    void Arrange();

    int _columns = 1;
    QSizeF _cellSize{50.0, 30.0};
    QSizeF _spacing{0.0, 0.0};
    float _preferredHeight = 0.0F;
    float _minimumHeight = 0.0F;
};

}  // namespace qzr::shell
