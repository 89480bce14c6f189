#pragma once

// Scroll views of the panels: one whose dragging and wheel scrolling can be switched off separately, the
// hand-over of the wheel between a page and a table inside it (the page scrolls to its end, then the
// table, and back), and one that keeps the element with the keyboard focus inside the view.

#include <QObject>
#include <QPoint>
#include <QPointer>
#include <QScrollArea>

class QAbstractScrollArea;
class QWheelEvent;

namespace qzr::shell {

// Positions are normalised as the panels read them: 1 at the top, 0 at the bottom.
double VerticalNormalizedPosition(const QAbstractScrollArea* view);
void SetVerticalNormalizedPosition(QAbstractScrollArea* view, double position);

class CustomScrollRect : public QScrollArea {
    Q_OBJECT

public:
    explicit CustomScrollRect(QWidget* parent = nullptr);

    bool ScrollingEnabled = true;
    bool DraggingEnabled = true;

protected:
    void wheelEvent(QWheelEvent* event) override;
    bool viewportEvent(QEvent* event) override;

private:
    QPoint _last;
    bool _dragging = false;
};

// On the page: the wheel goes to the page until it reaches its bottom, then to the table; from the
// table's top back to the page.
class DragEventForwarderWorkaround : public QObject {
    Q_OBJECT

public:
    static constexpr double Tolerance = 0.001;

    DragEventForwarderWorkaround(QAbstractScrollArea* outer, CustomScrollRect* inner);

    bool InnerHasControl() const { return _innerHasControl; }
    int OuterScrollBarWidth = 5;
    int InnerScrollBarWidth = 3;
    void HideScrollbar();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void GiveControl(bool inner);

    QPointer<QAbstractScrollArea> _outer;
    QPointer<CustomScrollRect> _inner;
    bool _innerHasControl = false;
};

// Keeps the focused element of its vertical scroll view inside it, with a margin of SCROLL_MARGIN of the
// element's height.
class EventSensitiveScrollRect : public QObject {
    Q_OBJECT

public:
    static constexpr double SCROLL_MARGIN = 0.3;

    explicit EventSensitiveScrollRect(QScrollArea* view);

    // The new normalised position for an element at local vertical position y (from the content's top,
    // downwards) of height h, or the current one when it is inside the view.
    static double TargetPosition(double contentHeight, double viewportHeight, double position, double y,
                                 double h);
    void OnUpdateSelected(QWidget* focused);

private:
    QPointer<QScrollArea> _view;
};

// The content of a panel docked beside the view, scrolled when the dock is smaller than the content:
// panels stacked beside the view on a small or scaled screen share it instead of making the window larger
// than the screen. The dock asks for the content's whole height and for its width up to a third of the
// screen; it keeps the content's least width while that takes at most a third of the screen (the view
// keeps the rest), and at least a few lines. When the dock opens, or its content grows (a panel that shows
// more once the user starts with it), a dock of the main window that shows less than its content is given
// the content's height, up to half the window's, from the docks beside it.
class DockScrollArea final : public QScrollArea {
public:
    // Takes `content` as its widget.
    DockScrollArea(QWidget* content, QWidget* parent);

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    // Asks, once the layouts have settled, for the room of the content.
    void GiveRoomLater();
    void GiveRoom();

    bool _roomAsked = false;
    int _heightGiven = 0;
};

}  // namespace qzr::shell
