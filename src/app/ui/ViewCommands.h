#pragma once

// The saved views and the view aids of the main window: Ctrl+Shift+V saves the current view as a view
// object of the user object tree (after the save dialog, which asks for its name and what it keeps), and
// the statistics overlay (Left Shift + Caps Lock + S) shows its text over the 3D view, and the minimap's
// panel sits in its top right corner, below the view cube, while it is switched on. A loading circle in
// the bottom right corner fills as the model streams in.

#include <QWidget>

class QMainWindow;

namespace qzr::engine {
class EngineView;
}

namespace qzr::app {

// The loading circle: a ring filled clockwise by the model's load percentage, shown while the load has
// begun and not ended.
class LoadingCircle final : public QWidget {
public:
    explicit LoadingCircle(QWidget* view);
    // Shows `fill` (0 .. 1): the ring is shown while the fill is above 0 and below 1.
    void Refresh(float fill);
    float Fill() const { return _fill; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    float _fill = 0.0F;
};

void InstallViewCommands(QMainWindow& window, engine::EngineView& view);

}  // namespace qzr::app
