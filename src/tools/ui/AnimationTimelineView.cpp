/*
 * Paints the animation editor's timeline and turns mouse input on it into calls on the panel's
 * controller. Row geometry is not stored: painting and hit testing both ask Rows() for it afresh,
 * so what is drawn and what can be clicked come from the same source. A press records a key, time
 * stamp or playhead drag in `_dragged`, `_draggedTimestamp` or `_scrubbing`; move and release act
 * on whichever is set, tested in that order. Positions are fractions of the visible window, 0 at
 * its left edge and 1 at its right. Each mouse handler fetches the controller again and does
 * nothing without one.
 */
#include "tools/ui/AnimationTimelineView.h"

#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QPointer>
#include <algorithm>
#include <cmath>

#include "shell/ui/FloatingTextEntry.h"
#include "tools/animation/AnimationEditorController.h"
#include "tools/ui/AnimationEditorPanel.h"
#include "tools/ui/AnimationTimestampButtons.h"

namespace qzr::tools {

namespace {

using animation::AnimationParameter;
using animation::ItemTree;
using animation::Keyframe;
using animation::KeyframeTypes;
using animation::TimelineEntry;

QString Text(const std::string& text) {
    return QString::fromStdString(text);
}

// Half the width and height of a key's diamond, in pixels. The hit tests widen it, to 7 for keys
// and 6 for time stamps.
constexpr int KeyRadius = 5;

}  // namespace

// Each row is painted back to front: selection, extended bar, main bars, keys, so the keys stay
// visible on top of the bars. With `dragged` null every key is drawn at its own position and
// `dragPosition` has no effect.
void PaintTimelineRows(QPainter& painter, const std::vector<TimelineRowGeometry>& rows,
                       const Keyframe* dragged, float dragPosition) {
    const QColor bar(120, 150, 200);
    const QColor extended(205, 215, 230);
    const QColor selectedRow(255, 244, 214);
    const QColor normal(40, 40, 40);
    const QColor highlighted(235, 120, 20);
    for (const auto& row : rows) {
        const TimelineEntry& entry = *row.Entry;
        const QRect& r = row.Rect;
        if (entry.Selected) {
            painter.fillRect(r, selectedRow);
        }
        // A row that starts at 0 and is 400 wide puts position 0.25 at x 100.
        auto x = [&r](float position) {
            return r.left() + static_cast<int>(std::lround(position * r.width()));
        };
        const int middle = r.center().y();
        if (entry.ExtendedBar) {
            painter.fillRect(
                QRect(QPoint(x(entry.ExtendedBar->Min), middle - 1), QPoint(x(1.0F), middle + 1)), extended);
        }
        for (const auto& main : entry.MainBars) {
            // A QRect made from two points includes both of them, so a bar whose ends fall on the
            // same pixel is still drawn two pixels wide.
            painter.fillRect(QRect(QPoint(x(main.Min), middle - 3),
                                   QPoint(std::max(x(main.Max), x(main.Min) + 1), middle + 3)),
                             bar);
        }
        for (const auto& keyframe : entry.Keyframes) {
            const float position = keyframe.get() == dragged ? dragPosition : keyframe->Position;
            // Keys outside the visible window, such as one at 1.2, have no place on the row.
            if (position < 0.0F || position > 1.0F) {
                continue;
            }
            const QPoint c(x(position), middle);
            const QColor color = keyframe->Selected ? highlighted : normal;
            QPainterPath diamond;
            diamond.moveTo(c.x(), c.y() - KeyRadius);
            diamond.lineTo(c.x() + KeyRadius, c.y());
            diamond.lineTo(c.x(), c.y() + KeyRadius);
            diamond.lineTo(c.x() - KeyRadius, c.y());
            diamond.closeSubpath();
            // Symbolic keys are hollow with a colored outline; the others are filled, in a lighter
            // shade on a summary row.
            if (keyframe->Type == KeyframeTypes::Symbolic) {
                painter.setPen(QPen(color, 1.5));
                painter.setBrush(Qt::white);
            } else {
                painter.setPen(Qt::NoPen);
                painter.setBrush(entry.isSummary ? color.lighter(130) : color);
            }
            painter.drawPath(diamond);
        }
    }
    // Shapes the caller draws next would otherwise be filled like the last key. The pen stays
    // changed, so a caller sets its own.
    painter.setBrush(Qt::NoBrush);
}

AnimationTimelineView::AnimationTimelineView(AnimationEditorPanel& panel, QWidget* parent)
    : QWidget(parent), _panel(panel) {
    setObjectName("AnimationTimeline");
    // Without tracking, move events arrive only while a button is held, so mouseMoveEvent sees
    // drags and not plain hovering.
    setMouseTracking(false);
    setMinimumWidth(200);
    setAutoFillBackground(true);
}

// Position 1 lands on the last pixel, not one past it: in a view 501 wide, 0.25 gives x 125 and 1
// gives x 500.
int AnimationTimelineView::XOf(float position) const {
    return static_cast<int>(std::lround(position * (width() - 1)));
}

// Undoes XOf up to pixel rounding: in a view 501 wide, x 125 gives 0.25. A pointer outside the
// view is clamped, so x -20 gives 0. The inner max avoids a division by zero in a view one pixel
// wide.
float AnimationTimelineView::PositionOf(int x) const {
    return std::clamp(static_cast<float>(x) / static_cast<float>(std::max(1, width() - 1)), 0.0F, 1.0F);
}

// The entries are borrowed from the controller's tree, so the result is for immediate use and not
// for keeping across a change of that tree.
std::vector<TimelineRowGeometry> AnimationTimelineView::Rows() const {
    std::vector<TimelineRowGeometry> rows;
    auto* controller = _panel.Controller();
    if (controller == nullptr) {
        return rows;
    }
    for (const ItemTree* item : controller->Data()) {
        if (item->Entry == nullptr || !item->IsVisible || !item->Entry->Visible) {
            continue;
        }
        // The panel supplies the top so that the bars line up with its tree; an item with a
        // negative top gets no row. A top of 40 gives a row that starts at y 64, below the 24
        // pixel header.
        const int top = _panel.RowTop(item);
        if (top < 0) {
            continue;
        }
        rows.push_back({item->Entry, QRect(0, HeaderHeight + top, width(), _panel.RowHeight())});
    }
    return rows;
}

const TimelineEntry* AnimationTimelineView::RowAt(const QPoint& point) const {
    for (const auto& row : Rows()) {
        if (row.Rect.contains(point)) {
            return row.Entry;
        }
    }
    return nullptr;
}

// Searches only the row under the point and compares horizontal distance alone. On a tie the later
// key wins because of the `<=`: with keys at x 100 and then 106, a click at 103 returns the one at
// 106.
Keyframe* AnimationTimelineView::KeyAt(const QPoint& point) const {
    const TimelineEntry* entry = RowAt(point);
    if (entry == nullptr) {
        return nullptr;
    }
    Keyframe* nearest = nullptr;
    int best = KeyRadius + 2;
    for (const auto& keyframe : entry->Keyframes) {
        const int distance = std::abs(XOf(keyframe->Position) - point.x());
        if (distance <= best) {
            best = distance;
            nearest = keyframe.get();
        }
    }
    return nearest;
}

// Returns the first marker within reach, not the nearest. Its description serves as its identity
// in the controller calls that delete or move it.
std::optional<std::string> AnimationTimelineView::TimestampAt(const QPoint& point) const {
    auto* controller = _panel.Controller();
    if (controller == nullptr || point.y() >= HeaderHeight) {
        return std::nullopt;
    }
    for (const auto& marker : controller->Timeline().Timestamps()) {
        if (std::abs(XOf(marker.Position) - point.x()) <= KeyRadius + 1) {
            return marker.Description;
        }
    }
    return std::nullopt;
}

void AnimationTimelineView::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.fillRect(rect(), palette().base());
    auto* controller = _panel.Controller();
    if (controller == nullptr) {
        return;
    }
    auto& timeline = controller->Timeline();
    painter.fillRect(QRect(0, 0, width(), HeaderHeight), palette().window());
    painter.setPen(palette().mid().color());
    painter.drawLine(0, HeaderHeight - 1, width(), HeaderHeight - 1);
    painter.setPen(palette().text().color());
    painter.drawText(QRect(4, 0, width() / 2, HeaderHeight), Qt::AlignVCenter | Qt::AlignLeft,
                     Text(timeline.StartTimeDisplay()));
    painter.drawText(QRect(width() / 2, 0, width() / 2 - 4, HeaderHeight), Qt::AlignVCenter | Qt::AlignRight,
                     Text(timeline.EndTimeDisplay()));
    painter.setRenderHint(QPainter::Antialiasing, true);
    for (const auto& marker : timeline.Timestamps()) {
        // An empty optional equals no string, so without a drag all markers use their own
        // position. The dragged one is drawn at the local position, since the controller is told
        // of the move only on release.
        const float position = _draggedTimestamp == marker.Description ? _timestampPosition : marker.Position;
        const int x = XOf(position);
        QPainterPath flag;
        flag.moveTo(x, HeaderHeight - 2);
        flag.lineTo(x - 5, 4);
        flag.lineTo(x + 5, 4);
        flag.closeSubpath();
        painter.fillPath(flag, QColor(60, 140, 60));
    }
    PaintTimelineRows(painter, Rows(), _dragged, timeline.KeyframeDragPosition());
    // Smoothing serves the slanted edges of flags and diamonds; the vertical lines stay sharp
    // without it. They are drawn after the rows so that no bar covers them.
    painter.setRenderHint(QPainter::Antialiasing, false);
    if (const auto snap = timeline.SnapIndicator()) {
        painter.setPen(QPen(QColor(60, 140, 60), 1, Qt::DashLine));
        painter.drawLine(XOf(*snap), 0, XOf(*snap), height());
    }
    const int x = XOf(timeline.IndicatorPosition());
    painter.setPen(QPen(QColor(210, 40, 40), 2));
    painter.drawLine(x, 0, x, height());
    painter.drawText(QRect(x + 4, 0, 80, HeaderHeight), Qt::AlignVCenter | Qt::AlignLeft,
                     Text(timeline.IndicatorText()));
}

void AnimationTimelineView::mousePressEvent(QMouseEvent* event) {
    auto* controller = _panel.Controller();
    if (controller == nullptr || (event->button() != Qt::LeftButton && event->button() != Qt::RightButton)) {
        return;
    }
    auto& timeline = controller->Timeline();
    const QPoint point = event->position().toPoint();
    if (point.y() < HeaderHeight) {
        if (const auto marker = TimestampAt(point)) {
            if (event->button() == Qt::RightButton) {
                controller->DeleteTimestamp(*marker);
            } else {
                _draggedTimestamp = marker;
                _timestampPosition = PositionOf(point.x());
                // The snap points are prepared before the first move, because every move then asks
                // HighlightPosition where the marker should go.
                controller->CreateHighlightSnapPoints();
                controller->SetTimestampDragged(true);
            }
            update();
            return;
        }
        if (event->button() == Qt::LeftButton) {
            _scrubbing = true;
            timeline.SetIndicator(PositionOf(point.x()), 0.0F);
        }
        update();
        return;
    }
    if (event->button() != Qt::LeftButton) {
        return;
    }
    // A key takes precedence over the row behind it. Any key that is hit selects its parameter,
    // but only a normal, interactable one starts a drag; the press ends here for the others too,
    // without scrubbing.
    if (Keyframe* key = KeyAt(point)) {
        controller->SelectParameter(key->Parameter);
        if (key->Type == KeyframeTypes::Normal && key->Interactable) {
            _dragged = key;
            // HighlightPosition and CommitKeyframePosition are not given a key, so this call is
            // where the timeline learns which one the drag is about.
            timeline.SetKeyframeBounds(*key);
        }
        update();
        return;
    }
    if (const TimelineEntry* entry = RowAt(point)) {
        controller->SelectParameter(entry->Parameter);
    }
    // Reached on a row away from its keys and also on the empty space below the rows; both move
    // the playhead.
    _scrubbing = true;
    timeline.SetIndicator(PositionOf(point.x()), 0.0F);
    update();
}

void AnimationTimelineView::mouseMoveEvent(QMouseEvent* event) {
    auto* controller = _panel.Controller();
    if (controller == nullptr) {
        return;
    }
    const int x = event->position().toPoint().x();
    auto& timeline = controller->Timeline();
    if (_dragged != nullptr) {
        // Not clamped, unlike PositionOf: in a view 501 wide, a pointer at x 600 gives 1.2, so any
        // limit on the key is the timeline's to apply.
        timeline.HighlightPosition(static_cast<float>(x) / static_cast<float>(std::max(1, width() - 1)),
                                   false);
    } else if (_draggedTimestamp) {
        // The returned position may be a snapped one. It is kept because it is what gets painted
        // and, on release, handed to the controller.
        _timestampPosition = timeline.HighlightPosition(PositionOf(x), true);
    } else if (_scrubbing) {
        timeline.SetIndicator(PositionOf(x), 0.0F);
    }
    update();
}

void AnimationTimelineView::mouseReleaseEvent(QMouseEvent* event) {
    auto* controller = _panel.Controller();
    if (controller == nullptr || event->button() != Qt::LeftButton) {
        return;
    }
    auto& timeline = controller->Timeline();
    if (_dragged != nullptr) {
        // Replays the move for the release point, so that the commit uses the pointer's final
        // place. It has to run before `_dragged` is cleared, as the move handler picks its branch
        // by it.
        mouseMoveEvent(event);
        _dragged = nullptr;
        controller->Edit([&timeline] { timeline.CommitKeyframePosition(); });
        timeline.HidePositionHighlight();
    } else if (_draggedTimestamp) {
        // Copied out because the reset destroys the string while the name is still needed to
        // delete or move the marker.
        const std::string name = *_draggedTimestamp;
        _draggedTimestamp.reset();
        controller->SetTimestampDragged(false);
        // Let go on "Delete time stamp", the marker is deleted; elsewhere it moves.
        if (_panel.Deleter() != nullptr && _panel.Deleter()->Takes(event->globalPosition())) {
            controller->DeleteTimestamp(name);
        } else {
            controller->UpdateTimestamp(name, _timestampPosition);
        }
    } else if (_scrubbing) {
        _scrubbing = false;
        timeline.SetForceUpdate();
        timeline.SetIndicator(PositionOf(event->position().toPoint().x()), 0.0F);
    }
    _panel.Refresh(false);
}

void AnimationTimelineView::mouseDoubleClickEvent(QMouseEvent* event) {
    auto* controller = _panel.Controller();
    if (controller == nullptr || event->button() != Qt::LeftButton) {
        return;
    }
    // Qt sends press, release, double click and another release. With both cleared, that last
    // release finds no key or playhead drag to finish.
    _scrubbing = false;
    _dragged = nullptr;
    const QPoint point = event->position().toPoint();
    if (point.y() < HeaderHeight) {
        // A new time stamp is named where it was set.
        const float position = PositionOf(point.x());
        shell::FloatingTextEntry* entry = GetTextInputInstance(*this, point);
        // The callbacks may run after the view is gone, so they hold a guarded pointer and look
        // the controller up anew instead of capturing it. The position is captured by value and
        // stays where the double click was.
        QPointer<AnimationTimelineView> self(this);
        entry->Show(
            [self, position](const std::string& name) {
                if (!self.isNull() && self->_panel.Controller() != nullptr) {
                    self->_panel.Controller()->CreateTimestamp(name, position);
                    self->update();
                }
            },
            [self](const std::string& name) {
                // Without a view or controller no name counts as free.
                return !self.isNull() && self->_panel.Controller() != nullptr &&
                       self->_panel.Controller()->IsTimestampNameFree(name);
            },
            [self] {
                if (!self.isNull() && self->_panel.Controller() != nullptr) {
                    self->_panel.Controller()->Timeline().HidePositionHighlight();
                }
            });
        return;
    }
    Keyframe* key = KeyAt(point);
    // A symbolic key never gets a new key on top of it: its animation is converted if it
    // qualifies, and the handler returns either way. Any other key falls through to the row
    // handling below.
    if (key != nullptr && key->Type == KeyframeTypes::Symbolic) {
        if (key->Animate != nullptr && key->Animate->Type == animation::AnimationType::Animate &&
            key->Parameter != nullptr) {
            controller->ConvertToValuesTimed(*key->Animate, *key->Parameter);
        }
        _panel.Refresh(false);
        return;
    }
    const TimelineEntry* entry = RowAt(point);
    if (entry == nullptr || entry->Parameter == nullptr) {
        return;
    }
    AnimationParameter* parameter = entry->Parameter;
    controller->SelectParameter(parameter);
    auto& timeline = controller->Timeline();
    // AddKeyframeOrAnimation is given no position, so the playhead is moved to the clicked place
    // first.
    timeline.SetForceUpdate();
    timeline.SetIndicator(PositionOf(point.x()), 0.0F);
    controller->AddKeyframeOrAnimation(parameter);
    _panel.Refresh(false);
}

}  // namespace qzr::tools
