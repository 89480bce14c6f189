#pragma once

// Keeps the cells of a grid one column wide while the grid is narrow and two columns wide beyond
// `MaxWidth`; each cell's width follows the grid's width.

#include <QObject>
#include <QPointer>
#include <QWidget>

#include <vector>

class QGridLayout;

namespace qzr::remote::ui {

// The width of one cell of a grid `width` wide.
float GridCellWidth(float width, float spacing, float maxWidth);

class DynamicGridLayout : public QObject {
public:
    // Lays out `grid`'s cells; it follows the widget's resizes.
    explicit DynamicGridLayout(QWidget* grid);

    float Spacing = 5;
    float MaxWidth = 150;

    void AddCell(QWidget* cell);
    // Adjusts the cells to the grid's width now.
    void ForceUpdate();

    float CellWidth() const { return _cellWidth; }
    int Columns() const { return _columns; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void Place();

    QPointer<QWidget> _grid;
    QGridLayout* _gridLayout = nullptr;
    std::vector<QPointer<QWidget>> _cells;
    float _previousWidth = -1;
    float _cellWidth = 0;
    int _columns = 1;
};

}  // namespace qzr::remote::ui
