#pragma once

// The tab strip across the top of the main window. Its tab buttons lie in a row that scrolls sideways
// when it is wider than the window, so that opening many tabs never widens the window: arrow buttons at
// both ends, shown only while tabs are hidden, scroll the row, and so does the mouse wheel over it.

#include <QPointer>
#include <QWidget>

class QHBoxLayout;
class QScrollArea;
class QToolButton;

namespace qzr::shell {

class ScrollingTabStrip final : public QWidget {
public:
    explicit ScrollingTabStrip(QWidget* parent);

    // The widget the tab buttons go in; its layout ends in a stretch.
    QWidget* Row() const { return _row; }
    QToolButton* Back() const { return _back; }
    QToolButton* Forward() const { return _forward; }
    // Scrolls the row so that `button`, one of its tab buttons, is seen whole.
    void Reveal(QWidget* button);

    QSize minimumSizeHint() const override;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;

private:
    void Step(int direction);
    void FollowRange();

    QScrollArea* _scroll;
    QWidget* _row;
    QToolButton* _back;
    QToolButton* _forward;
    // The tab to bring into sight once the row is laid out and shown.
    QPointer<QWidget> _revealing;
    bool _following = false;
};

}  // namespace qzr::shell
