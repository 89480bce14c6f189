#pragma once

// The measurements over the 3D view: a transparent layer on the screen canvas that draws every
// measurement's lines, the handles of the one being edited, the result labels with their buttons and the
// coordinate labels. It takes the pointer on a handle (a drag snaps the node to the model, a click shows
// or hides its coordinates) and on a label button; everywhere else the pointer reaches the 3D view.

#include <QPointer>
#include <QRectF>

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include "math/types/Vector2.h"
#include "math/types/Vector3.h"
#include "shell/ui/ViewOverlay.h"

class QMainWindow;
class QPainter;

namespace qzr::engine {
class Camera;
class EngineView;
}  // namespace qzr::engine

namespace qzr::shell {
class CommandTable;
}

namespace qzr::tools {

class MeasureController;
class MeasureNode;
class MeasureResultView;

class MeasureLayer : public shell::ViewOverlay {
    Q_OBJECT
public:
    // Draws the measurements of the controller `source` gives (it may give none: nothing is drawn).
    MeasureLayer(engine::EngineView& view, const char* name, std::function<MeasureController*()> source);

    // Where a scene point is drawn, in the view's Qt coordinates; none behind the camera.
    std::optional<QPointF> ToView(const math::types::Vector3& scenePoint) const;
    // The handle under a point of the view (Qt coordinates), or null.
    std::shared_ptr<MeasureNode> HandleAt(const QPoint& viewPoint) const;
    // The drawn rectangle (view coordinates) of a label's text, once drawn.
    std::optional<QRectF> LabelRect(const MeasureResultView& label) const;
    enum class Button { Edit, Add, Delete };
    // Where a label's button was drawn (view coordinates), once drawn.
    std::optional<QRectF> ButtonRect(const MeasureResultView& label, Button button) const;
    std::int64_t Paints() const { return _paints; }

    static constexpr double HandleRadius = 9.0;

protected:
    void paintEvent(QPaintEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    struct ButtonArea {
        const MeasureResultView* Label = nullptr;
        Button Kind = Button::Edit;
        QRectF Rect;  // view coordinates
        std::function<void()> Action;
    };
    struct LabelArea {
        const MeasureResultView* Label = nullptr;
        QRectF Rect;
    };

    MeasureController* Controller() const;
    engine::Camera* ShownCamera() const;
    void FollowFrame() override;
    // The parts of a picture, in the order they are painted.
    void PaintLines(QPainter& painter, const MeasureController& controller);
    void PaintLockGuides(QPainter& painter, const MeasureController& controller,
                         const engine::Camera& camera);
    void PaintCrosshairs(QPainter& painter, const MeasureController& controller,
                         const engine::Camera& camera);
    void PaintHandles(QPainter& painter, const std::vector<std::shared_ptr<MeasureNode>>& nodes);
    void PaintResultLabels(QPainter& painter, const MeasureController& controller);
    void PaintNodeLabels(QPainter& painter, const std::vector<std::shared_ptr<MeasureNode>>& nodes);
    // Draws a label with its top-left (pivot 0,0) or per pivot at `anchor` (view coordinates).
    // `clear`: handle centres the label must not cover; it moves up above them.
    void DrawLabel(QPainter& painter, const MeasureResultView& label, QPointF anchor, QPointF pivot,
                   const std::vector<QPointF>& clear = {});

    std::function<MeasureController*()> _source;
    std::int64_t _paints = 0;
    std::uint64_t _paintedRevision = ~std::uint64_t{0};
    bool _paintedAny = false;
    std::vector<ButtonArea> _buttons;
    std::vector<LabelArea> _labels;
    std::shared_ptr<MeasureNode> _pressed;
    bool _dragging = false;
    QPoint _pressPoint;
};

class LockAxisText;

struct MeasuringInstallation {
    MeasureLayer* Layer = nullptr;
    std::vector<LockAxisText*> AxisTexts;
    QWidget* PointOfInterestButton = nullptr;
};

// The layer over the view, the side menu's measuring commands (distance, point, point of interest, the jump
// to the GPS position), the letters of the axis-lock toggles and the key Ctrl+Shift+M, which starts a
// distance measurement; the commands are rows of `commands`, which outlives the window. (Defined with the
// other window parts' installers in ToolsUiInstaller.cpp.)
MeasuringInstallation InstallMeasuring(QMainWindow& window, engine::EngineView& view,
                                       shell::CommandTable& commands);

}  // namespace qzr::tools
