/*
 * Draws the curves held by the controller's curve editor and turns mouse input into edits of them.
 * Times and values are mapped to widget pixels through the timeline's window and the editor's
 * value range, and handle positions are mapped back. The view itself keeps only the state of a
 * running drag: a moved handle reaches the editor when the button is released, while panning and
 * zooming reach it at once. The controller may be absent, in which case the mouse handlers do
 * nothing and painting stops after the background.
 */
#include "tools/ui/AnimationCurveView.h"

#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QWheelEvent>
#include <algorithm>

#include "tools/animation/AnimationCurveEditor.h"
#include "tools/ui/AnimationEditorPanel.h"

namespace qzr::tools {

namespace {

// In pixels. The hit test in mousePressEvent allows 2 more, so a press within 7 pixels of a
// handle's centre grabs it.
constexpr int HandleRadius = 5;

}  // namespace

AnimationCurveView::AnimationCurveView(AnimationEditorPanel& panel, QWidget* parent)
    : QWidget(parent), _panel(panel) {
    setObjectName("AnimationCurveEditor");
    setMinimumWidth(200);
}

void AnimationCurveView::Configure() {
    if (auto* controller = _panel.Controller()) {
        controller->CurveEditor().Configure(controller->SelectedParameter());
    }
    update();
}

// Widget y grows downwards, so the value's fraction is turned over and the maximum lies at y = 0.
// With a window of 10 to 20 s and a width of 200, second 15 maps to x = 100. An empty window or a
// flat range gives the fraction 0, the left or bottom edge, instead of a division by zero.
QPointF AnimationCurveView::Map(double seconds, float value) const {
    auto* controller = _panel.Controller();
    if (controller == nullptr) {
        return {};
    }
    const auto& curves = controller->CurveEditor();
    const auto& timeline = controller->Timeline();
    const double start = timeline.StartTime().TotalSeconds();
    const double window = timeline.EndTime().TotalSeconds() - start;
    const double range = curves.MaxValue() - curves.MinValue();
    const double x = window != 0.0 ? (seconds - start) / window : 0.0;
    const double y = range != 0.0 ? (value - curves.MinValue()) / range : 0.0;
    return {x * width(), (1.0 - y) * height()};
}

// Needs a controller and a valid segment index, as do HandlePoint and HandleValue; the event
// handlers check the controller first. Taking the larger value for the top keeps the height from
// turning negative when the curve falls.
QRectF AnimationCurveView::SegmentRect(std::size_t segment) const {
    const auto& line = _panel.Controller()->CurveEditor().Lines()[segment];
    return QRectF(Map(line.StartTime, std::max(line.From, line.To)),
                  Map(line.EndTime, std::min(line.From, line.To)));
}

QPointF AnimationCurveView::HandlePoint(std::size_t segment, int handle) const {
    const auto& line = _panel.Controller()->CurveEditor().Lines()[segment];
    const float* value = handle == 1 ? line.LeftHandle : line.RightHandle;
    const QRectF r = SegmentRect(segment);
    // Handles are fractions of the segment's box, measured up from its bottom. In a box 100 wide
    // and 50 high, (0.25, 0.8) lies 25 right and 40 up; with Inverted set the height is 1 - 0.8,
    // so 10 up.
    const double shown = line.Inverted ? 1.0 - value[1] : value[1];
    return {r.left() + value[0] * r.width(), r.bottom() - shown * r.height()};
}

// The inverse of HandlePoint. The horizontal fraction is clamped, so a handle can't leave its
// segment in time; the vertical one isn't, so it may lie above or below the box.
std::pair<float, float> AnimationCurveView::HandleValue(std::size_t segment, const QPointF& point) const {
    const auto& line = _panel.Controller()->CurveEditor().Lines()[segment];
    const QRectF r = SegmentRect(segment);
    const double x = r.width() > 0 ? std::clamp((point.x() - r.left()) / r.width(), 0.0, 1.0) : 0.0;
    const double up = r.height() > 0 ? (r.bottom() - point.y()) / r.height() : 0.0;
    return {static_cast<float>(x), static_cast<float>(line.Inverted ? 1.0 - up : up)};
}

void AnimationCurveView::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.fillRect(rect(), palette().base());
    auto* controller = _panel.Controller();
    if (controller == nullptr) {
        return;
    }
    const auto& curves = controller->CurveEditor();
    painter.setPen(palette().text().color());
    painter.drawText(QRect(4, 2, 100, 16), Qt::AlignLeft,
                     QString::fromStdString(animation::AnimationCurveEditor::ValueLabel(curves.MaxValue())));
    painter.drawText(QRect(4, height() - 18, 100, 16), Qt::AlignLeft,
                     QString::fromStdString(animation::AnimationCurveEditor::ValueLabel(curves.MinValue())));
    painter.setRenderHint(QPainter::Antialiasing, true);
    const auto& lines = curves.Lines();
    for (std::size_t i = 0; i < lines.size(); ++i) {
        const auto& line = lines[i];
        const QPointF from = Map(line.StartTime, line.From);
        const QPointF to = Map(line.EndTime, line.To);
        QPainterPath path(from);
        if (line.IsCurve) {
            // A handle being dragged is drawn from _handlePoint, since the editor holds the old
            // value until the release.
            const QPointF left =
                _handle && _handle->first == i && _handle->second == 1 ? _handlePoint : HandlePoint(i, 1);
            const QPointF right =
                _handle && _handle->first == i && _handle->second == 2 ? _handlePoint : HandlePoint(i, 2);
            path.cubicTo(left, right, to);
            painter.setPen(QPen(QColor(150, 150, 150), 1));
            painter.drawLine(from, left);
            painter.drawLine(to, right);
            painter.setBrush(QColor(60, 140, 60));
            painter.drawEllipse(left, HandleRadius, HandleRadius);
            painter.drawEllipse(right, HandleRadius, HandleRadius);
            // drawPath fills with the current brush, so it is cleared here and after a key is
            // drawn; otherwise the area under the next path would be painted.
            painter.setBrush(Qt::NoBrush);
        } else {
            path.lineTo(to);
        }
        painter.setPen(QPen(QColor(40, 90, 170), 2));
        painter.drawPath(path);
        for (const auto* key : {line.Start, line.End}) {
            if (key != nullptr) {
                painter.setPen(Qt::NoPen);
                painter.setBrush(key->Selected ? QColor(235, 120, 20) : QColor(40, 40, 40));
                painter.drawEllipse(key == line.Start ? from : to, 4, 4);
                painter.setBrush(Qt::NoBrush);
            }
        }
    }
    painter.setRenderHint(QPainter::Antialiasing, false);
    const int x = static_cast<int>(controller->Timeline().IndicatorPosition() * width());
    painter.setPen(QPen(QColor(210, 40, 40), 2));
    painter.drawLine(x, 0, x, height());
}

void AnimationCurveView::mousePressEvent(QMouseEvent* event) {
    auto* controller = _panel.Controller();
    if (controller == nullptr) {
        return;
    }
    const QPointF point = event->position();
    if (event->button() == Qt::MiddleButton) {
        _panFrom = point;
        return;
    }
    if (event->button() != Qt::LeftButton) {
        return;
    }
    const auto& lines = controller->CurveEditor().Lines();
    // The first handle in reach wins, in segment order and left before right.
    for (std::size_t i = 0; i < lines.size(); ++i) {
        if (!lines[i].IsCurve) {
            continue;
        }
        for (int handle : {1, 2}) {
            const QPointF at = HandlePoint(i, handle);
            if (std::hypot(at.x() - point.x(), at.y() - point.y()) <= HandleRadius + 2) {
                _handle = std::make_pair(i, handle);
                _handlePoint = at;
                return;
            }
        }
    }
    // A left press that hits no handle moves the time instead: 150 pixels into a width of 600 is
    // 0.25 of the window.
    controller->Timeline().SnapAndSetTime(
        std::clamp(static_cast<float>(point.x() / std::max(1, width())), 0.0F, 1.0F));
    update();
}

void AnimationCurveView::mouseMoveEvent(QMouseEvent* event) {
    auto* controller = _panel.Controller();
    if (controller == nullptr) {
        return;
    }
    if (_panFrom) {
        const QPointF delta = event->position() - *_panFrom;
        // Pan gets only the step since the last event; without this update earlier steps would be
        // added again.
        _panFrom = event->position();
        controller->CurveEditor().Pan(static_cast<float>(delta.x() / std::max(1, width())),
                                      static_cast<float>(-delta.y() / std::max(1, height())));
        _panel.Refresh(false);
    } else if (_handle) {
        // The pointer is turned into a handle value and back into pixels, which applies the
        // horizontal clamp to the drawn point.
        const auto [x, y] = HandleValue(_handle->first, event->position());
        const QRectF r = SegmentRect(_handle->first);
        const bool inverted = controller->CurveEditor().Lines()[_handle->first].Inverted;
        _handlePoint = QPointF(r.left() + x * r.width(), r.bottom() - (inverted ? 1.0 - y : y) * r.height());
        update();
    }
}

void AnimationCurveView::mouseReleaseEvent(QMouseEvent* event) {
    auto* controller = _panel.Controller();
    if (controller == nullptr) {
        return;
    }
    if (event->button() == Qt::MiddleButton) {
        _panFrom.reset();
        return;
    }
    if (_handle && event->button() == Qt::LeftButton) {
        const auto [segment, handle] = *_handle;
        const auto [x, y] = HandleValue(segment, event->position());
        // The pair was copied above, so the drag can end before the refresh, and the next painting
        // takes the handle from the editor again.
        _handle.reset();
        controller->CurveEditor().UpdateAnimation(segment, handle, x, y);
        _panel.Refresh(false);
    }
}

void AnimationCurveView::wheelEvent(QWheelEvent* event) {
    auto* controller = _panel.Controller();
    if (controller == nullptr) {
        return;
    }
    // Qt reports eighths of a degree and a usual wheel notch is 15 degrees, so 120 is one notch
    // and finer devices give fractions.
    const float delta = static_cast<float>(event->angleDelta().y()) / 120.0F;
    const QPointF point = event->position();
    // The pointer's place is passed as fractions of the widget, the vertical one measured from the
    // bottom as in Map.
    controller->CurveEditor().Scroll(delta, static_cast<float>(point.x() / std::max(1, width())),
                                     static_cast<float>(1.0 - point.y() / std::max(1, height())));
    _panel.Refresh(false);
}

}  // namespace qzr::tools
