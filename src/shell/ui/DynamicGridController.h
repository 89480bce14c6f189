#pragma once

// Sizes a grid of small items to the width it has: as many columns of at least PreferedCellWidth as fit
// (at most MaxColumnCount, and unless AllowEmptyColumns no more than there are items, always one), the
// cells sharing the width, and the grid asking the layout around it for the height of its rows. It lays
// the grid out when the grid is first shown, when the grid or its ViewPort changes size, when the grid
// changes parent and when the window moves to a screen of another resolution.

#include <QObject>
#include <QPointer>
#include <QWidget>

namespace qzr::shell {

class GridLayoutGroup;

class DynamicGridController : public QObject {
    Q_OBJECT

public:
    // Sizes `grid`, which owns the controller.
    explicit DynamicGridController(GridLayoutGroup* grid);
    ~DynamicGridController() override;

    // Whether the grid's preferred and least height follow its rows.
    bool UpdateLayoutElement = true;
    float PreferedCellWidth = 50.0F;
    // The width taken away before the columns are counted.
    float ReservedWidth = 0.0F;
    int MaxColumnCount = 30;
    bool AllowEmptyColumns = false;

    GridLayoutGroup* Grid() const { return _grid; }
    // The widget whose width counts (none: the grid's own).
    QWidget* ViewPort() const { return _viewPort; }
    void SetViewPort(QWidget* viewPort);

    void UpdateLayout();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    GridLayoutGroup* _grid;
    QPointer<QWidget> _viewPort;
};

}  // namespace qzr::shell
