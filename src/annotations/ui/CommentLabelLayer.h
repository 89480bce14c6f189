#pragma once

// The comment labels over the 3D view: a transparent layer on the screen canvas that draws every live
// label (its text with a white outline, in its colour or the highlight colour, the leader line from the
// anchor to the label) and the drawings of the active comment. The layer also takes the pointer where a
// label is: a click selects the label, a drag moves it at constant depth, hovering highlights it; while a
// drawing mode is on, drags over the view draw. A label that would run past the view's right edge is cut
// there with an ellipsis, and its whole text shows as the tooltip while the pointer is on it. Everywhere else the pointer reaches the 3D view.

#include <QPointer>
#include <QRectF>

#include <cstdint>
#include <optional>

#include "math/types/Vector2.h"
#include "shell/ui/ViewOverlay.h"

namespace qzr::engine {
class EngineView;
}

namespace qzr::annotations {

class CommentBehaviour;

class CommentLabelLayer : public shell::ViewOverlay {
    Q_OBJECT
public:
    // Covers `view`'s screen canvas (or the view itself without one) and measures the labels' texts.
    explicit CommentLabelLayer(engine::EngineView& view);
    ~CommentLabelLayer() override;

    // The font a label of a comment font size is drawn in.
    static QFont LabelFont(std::int32_t fontSize);

    // The label under a point of the view (Qt coordinates), or null; the last drawn label wins.
    CommentBehaviour* LabelAt(const QPoint& viewPoint) const;
    // The label whose origin handle is under a point of the view, or null.
    CommentBehaviour* OriginHandleAt(const QPoint& viewPoint) const;
    // Where a label's origin handle is drawn, in the view's Qt coordinates.
    QPointF OriginHandleCentre(const CommentBehaviour& label) const;
    static constexpr double OriginHandleRadius = 6.0;
    // Where a label's centre is drawn, in the view's Qt coordinates.
    QPointF LabelCentre(const CommentBehaviour& label) const;
    // Where a label's text was drawn last, in this layer's coordinates; none before it was drawn.
    std::optional<QRectF> LabelRect(const CommentBehaviour& label) const;
    // Whether a label's text was cut at the view's right edge when it was drawn last.
    bool LabelCut(const CommentBehaviour& label) const;
    // Frames painted since the layer was made.
    std::int64_t Paints() const { return _paints; }

protected:
    void paintEvent(QPaintEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    using ViewOverlay::ToWidget;
    // A point of the view's screen in this layer's coordinates.
    QPointF ToWidget(float x, float y) const;
    void FollowFrame() override;
    void SetHovered(CommentBehaviour* label);
    // The hovered label's whole text as the tooltip at a point of the screen when its label is cut.
    void ShowWholeText(const QPoint& globalPoint);
    // The view's right edge in this layer's coordinates.
    double ViewRight() const;

    std::uint64_t _paintedRevision = ~std::uint64_t{0};
    std::uint64_t _paintedDrawings = 0;
    std::int64_t _paints = 0;
    CommentBehaviour* _hovered = nullptr;
    CommentBehaviour* _pressed = nullptr;
    bool _dragging = false;
    bool _drawing = false;
    bool _showsTip = false;
    // The label whose origin handle is being dragged.
    CommentBehaviour* _originDrag = nullptr;
    QPoint _pressPoint;
};

}  // namespace qzr::annotations
