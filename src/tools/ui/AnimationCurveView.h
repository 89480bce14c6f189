#pragma once

// The transition curves of the selected attribute: segments over the timeline's window, key ends as
// markers, and on eased segments two handles that set the key spline. The wheel zooms around the
// pointer, the middle button pans.

#include <QWidget>
#include <optional>

class QPainter;

namespace qzr::tools {

class AnimationEditorPanel;

class AnimationCurveView final : public QWidget {
public:
    AnimationCurveView(AnimationEditorPanel& panel, QWidget* parent);

    // Draws the selected attribute's curves again.
    void Configure();
    // Where a handle (1 left, 2 right) of a segment is drawn.
    QPointF HandlePoint(std::size_t segment, int handle) const;
    QPointF Map(double seconds, float value) const;

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;

private:
    QRectF SegmentRect(std::size_t segment) const;
    std::pair<float, float> HandleValue(std::size_t segment, const QPointF& point) const;

    AnimationEditorPanel& _panel;
    std::optional<std::pair<std::size_t, int>> _handle;
    QPointF _handlePoint;
    std::optional<QPointF> _panFrom;
};

}  // namespace qzr::tools
