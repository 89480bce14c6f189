/*
 * Runs the drag that creates a time stamp and the drop test that deletes one. A press on the
 * trigger prepares snapping, moves over the timeline update the drop position, and a release there
 * hands over to the panel, while a release elsewhere cancels. Drop places are tested by mapping
 * screen coordinates into the target, because Qt keeps sending mouse events to the widget that was
 * pressed.
 */
#include "tools/ui/AnimationTimestampButtons.h"

#include <QMouseEvent>
#include <algorithm>

#include "engine/scene/SceneObject.h"
#include "shell/localization/ScriptLocalization.h"
#include "shell/ui/FloatingTextEntry.h"
#include "tools/ui/AnimationEditorPanel.h"

namespace qzr::tools {

namespace {

using Terms = shell::ScriptLocalization::Animation_Editor;

}  // namespace

shell::FloatingTextEntry* GetTextInputInstance(QWidget& over, const QPoint& at) {
    auto* entry =
        engine::SceneObject::Create("TimestampName", nullptr)->AddComponent<shell::FloatingTextEntry>(&over);
    // Keeps the field inside `over`: 120 wide in a view of 500, a point at x 450 puts it at 380.
    // The inner max keeps the upper bound from going below 0 when the field is the wider one, as
    // std::clamp requires.
    entry->widget()->move(std::clamp(at.x(), 0, std::max(0, over.width() - entry->widget()->width())), 2);
    entry->widget()->show();
    entry->widget()->raise();
    return entry;
}

TimestampDragDropTrigger::TimestampDragDropTrigger(AnimationEditorPanel& panel, QWidget* parent)
    : QPushButton(QString::fromStdString(Terms::TXT_AddTimestamp()), parent), _panel(panel) {
    setObjectName("AddTimestamp");
    setToolTip(QString::fromStdString(Terms::TT_AddTimestamp()));
    setCursor(Qt::OpenHandCursor);
}

void TimestampDragDropTrigger::SetCreatingTimestamp(bool creating) {
    _creatingTimestamp = creating;
    setEnabled(!creating);
}

// `at` is written even when the result is false.
bool TimestampDragDropTrigger::OverTimeline(const QPointF& global, QPoint& at) const {
    AnimationTimelineView* timeline = _panel.TimelineView();
    at = timeline->mapFromGlobal(global.toPoint());
    return timeline->isVisible() && timeline->rect().contains(at);
}

// The base handler is not called, so a mouse click on this button emits no clicked signal.
void TimestampDragDropTrigger::mousePressEvent(QMouseEvent* event) {
    auto* controller = _panel.Controller();
    if (event->button() != Qt::LeftButton || controller == nullptr || _creatingTimestamp) {
        event->ignore();
        return;
    }
    _dragging = true;
    // Comes first because OverTimeline accepts nothing on a hidden timeline.
    _panel.ShowTimeline();
    controller->CreateHighlightSnapPoints();
    controller->SetTimestampDragged(true);
    setCursor(Qt::ClosedHandCursor);
    event->accept();
}

void TimestampDragDropTrigger::mouseMoveEvent(QMouseEvent* event) {
    auto* controller = _panel.Controller();
    if (!_dragging || controller == nullptr) {
        return;
    }
    QPoint at;
    if (OverTimeline(event->globalPosition(), at)) {
        AnimationTimelineView* timeline = _panel.TimelineView();
        _dropPosition = controller->Timeline().HighlightPosition(timeline->PositionOf(at.x()), true);
    } else {
        controller->CancelCreateTimestamp();
    }
    _panel.TimelineView()->update();
    event->accept();
}

void TimestampDragDropTrigger::mouseReleaseEvent(QMouseEvent* event) {
    auto* controller = _panel.Controller();
    if (!_dragging || event->button() != Qt::LeftButton) {
        return;
    }
    _dragging = false;
    setCursor(Qt::OpenHandCursor);
    event->accept();
    if (controller == nullptr) {
        return;
    }
    // Ends what the press began, wherever the button is let go.
    controller->SetTimestampDragged(false);
    QPoint at;
    if (OverTimeline(event->globalPosition(), at)) {
        mouseMoveEvent(event);
        _panel.DropTimestampTrigger(*this, at);
    } else {
        controller->CancelCreateTimestamp();
    }
    _panel.TimelineView()->update();
}

TimestampDeleter::TimestampDeleter(QWidget* parent)
    : QPushButton(QString::fromStdString(Terms::TXT_DeleteTimestamp()), parent) {
    setObjectName("DeleteTimestamp");
    setToolTip(QString::fromStdString(Terms::TT_DeleteTimestamp()));
}

// Asked by the timeline view when a marker is let go; a hidden button takes nothing.
bool TimestampDeleter::Takes(const QPointF& global) const {
    return isVisible() && rect().contains(mapFromGlobal(global.toPoint()));
}

}  // namespace qzr::tools
