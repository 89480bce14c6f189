#pragma once

// The time stamp buttons of the animation editor's bar. "Add time stamp" is dragged onto the timeline:
// while it is dragged the drop place snaps to the rows' keys and is shown on the timeline, and where it
// is let go a field asks for the new time stamp's name (let go elsewhere, nothing is made). A time
// stamp's marker dragged from the timeline's header onto "Delete time stamp" deletes it.

#include <QPoint>
#include <QPushButton>

namespace qzr::shell {
class FloatingTextEntry;
}

namespace qzr::tools {

class AnimationEditorPanel;

// The floating field, over `over` at `at` (in its coordinates), in which a new time stamp is named.
shell::FloatingTextEntry* GetTextInputInstance(QWidget& over, const QPoint& at);

class TimestampDragDropTrigger final : public QPushButton {
public:
    TimestampDragDropTrigger(AnimationEditorPanel& panel, QWidget* parent);

    // Where a drop would make the time stamp (a timeline position), and whether its name is being typed
    // (the button takes no drag then).
    float DropPosition() const { return _dropPosition; }
    bool CreatingTimestamp() const { return _creatingTimestamp; }
    void SetCreatingTimestamp(bool creating);

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    // The pointer on the timeline, when it is over it.
    bool OverTimeline(const QPointF& global, QPoint& at) const;

    AnimationEditorPanel& _panel;
    bool _dragging = false;
    bool _creatingTimestamp = false;
    float _dropPosition = 0.0F;
};

class TimestampDeleter final : public QPushButton {
public:
    explicit TimestampDeleter(QWidget* parent);
    // Whether a marker let go at this screen point is dropped here.
    bool Takes(const QPointF& global) const;
};

}  // namespace qzr::tools
