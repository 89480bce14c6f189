#pragma once

// The view aids over the main window's 3D view and the save dialog of views: the statistics overlay
// (Left Shift + Caps Lock + S) shows its text over the view, the minimap's panel sits in its top right
// corner, below the view cube, while it is switched on, and a loading circle in the bottom right corner
// fills as the model streams in. The save dialog of a view (`IViewSaveDialog`) asks for its name and what
// it keeps.

#include <QWidget>

#include <functional>

class QMainWindow;

namespace qzr::engine {
class EngineView;
}
namespace qzr::interaction::views {
class ModelStatsOverlay;
}

namespace qzr::shell {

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

// Registers the save dialog of views (long-lived; withdrawn when `window` goes) and adds the overlays to
// `view`; the statistics and the loading circle show what `stats`, the view aids' statistics overlay,
// answers (none: they stay hidden).
void InstallViewOverlays(QMainWindow& window, engine::EngineView& view,
                         std::function<const interaction::views::ModelStatsOverlay*()> stats);

}  // namespace qzr::shell
