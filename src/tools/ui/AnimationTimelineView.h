#pragma once

// The animation editor's timeline: the header with the time stamps and the playhead, and one row of bars
// and keys per visible row of the editor's tree.

#include <QRect>
#include <QWidget>
#include <optional>
#include <string>
#include <vector>

#include "tools/animation/AnimationTimeline.h"

class QPainter;

namespace qzr::tools {

class AnimationEditorPanel;

// One drawn row of the timeline: its entry and where it is.
struct TimelineRowGeometry {
    const animation::TimelineEntry* Entry = nullptr;
    QRect Rect;
};

// Draws the rows' bars and keys; a position p lies at left + p × width of its row. `dragged` is drawn at
// its drag position instead of its own.
void PaintTimelineRows(QPainter& painter, const std::vector<TimelineRowGeometry>& rows,
                       const animation::Keyframe* dragged = nullptr, float dragPosition = 0.0F);

// The timeline: a header with the time stamps and the playhead (press or drag there to set the time),
// and one row per visible tree row. A key is dragged in time; a double click on a row sets a key there
// (or starts an animation), on an evenly spaced inner key it gives its animation key times, and on the
// header it names a new time stamp. A time stamp is dragged along the header; a right click removes it.
class AnimationTimelineView final : public QWidget {
public:
    AnimationTimelineView(AnimationEditorPanel& panel, QWidget* parent);

    static constexpr int HeaderHeight = 24;
    // The x of a position and back.
    int XOf(float position) const;
    float PositionOf(int x) const;
    // The rows as drawn now.
    std::vector<TimelineRowGeometry> Rows() const;
    // The key marker under a point of a row, if any.
    animation::Keyframe* KeyAt(const QPoint& point) const;
    const animation::TimelineEntry* RowAt(const QPoint& point) const;

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;

private:
    std::optional<std::string> TimestampAt(const QPoint& point) const;

    AnimationEditorPanel& _panel;
    bool _scrubbing = false;
    animation::Keyframe* _dragged = nullptr;
    std::optional<std::string> _draggedTimestamp;
    float _timestampPosition = 0.0F;
};

}  // namespace qzr::tools
