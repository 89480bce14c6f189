/*
 * Shows a row of tabs in a scroll area without visible bars, between two arrows that appear only
 * when the row is too wide. Arrow clicks and the wheel just move the hidden horizontal bar. Its
 * signals, the row's layout requests, resizes of the viewport and Reveal all lead to FollowRange,
 * which sizes the row, shows or hides the arrows and enables them by the bar's position.
 */
#include "shell/ui/ScrollingTabStrip.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QScrollArea>
#include <QScrollBar>
#include <QToolButton>
#include <QWheelEvent>

#include <algorithm>
#include <cstdlib>

namespace qzr::shell {

namespace {

QToolButton* NewArrow(QWidget* parent, Qt::ArrowType arrow, const char* name) {
    auto* button = new QToolButton(parent);
    button->setObjectName(name);
    button->setArrowType(arrow);
    button->setAutoRaise(true);
    // Holding the arrow down repeats its click, and so keeps scrolling.
    button->setAutoRepeat(true);
    button->setFocusPolicy(Qt::NoFocus);
    // Hidden explicitly, so that showing the strip does not show it too; FollowRange decides.
    button->hide();
    return button;
}

}  // namespace

ScrollingTabStrip::ScrollingTabStrip(QWidget* parent) : QWidget(parent) {
    setObjectName("TabStrip");
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(4, 2, 4, 2);
    layout->setSpacing(2);

    _back = NewArrow(this, Qt::LeftArrow, "TabStripBack");
    _forward = NewArrow(this, Qt::RightArrow, "TabStripForward");
    _scroll = new QScrollArea(this);
    _scroll->setObjectName("TabStripScroll");
    _scroll->setFrameShape(QFrame::NoFrame);
    _scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    _scroll->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // The row is sized here, as wide as its tabs want: they keep their whole names and the row scrolls.
    _scroll->setWidgetResizable(false);
    // Ignored sideways, so a long row does not widen the strip; the fixed height is set by
    // FollowRange.
    _scroll->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Fixed);
    _scroll->setFocusPolicy(Qt::NoFocus);

    _row = new QWidget;
    _row->setObjectName("TabStripRow");
    auto* rowLayout = new QHBoxLayout(_row);
    rowLayout->setContentsMargins(0, 0, 0, 0);
    rowLayout->setSpacing(2);
    // Takes up the spare width when the row is wider than its tabs.
    rowLayout->addStretch(1);
    _scroll->setWidget(_row);

    layout->addWidget(_back);
    layout->addWidget(_scroll, 1);
    layout->addWidget(_forward);

    // Filters and signals come last because FollowRange uses the arrows, the scroll area and the
    // row.
    _row->installEventFilter(this);
    _scroll->viewport()->installEventFilter(this);
    connect(_back, &QToolButton::clicked, this, [this] { Step(-1); });
    connect(_forward, &QToolButton::clicked, this, [this] { Step(1); });
    QScrollBar* bar = _scroll->horizontalScrollBar();
    connect(bar, &QScrollBar::rangeChanged, this, [this] { FollowRange(); });
    connect(bar, &QScrollBar::valueChanged, this, [this] { FollowRange(); });
    FollowRange();
}

QSize ScrollingTabStrip::minimumSizeHint() const {
    // As narrow as its arrows: the row scrolls rather than widen the window.
    const QMargins margins = layout()->contentsMargins();
    // Counts the arrows even while they are hidden, so the least width stays the same when they
    // appear. With arrows 20 wide it is 8 + 40 + 4 = 52.
    const int arrows = _back->sizeHint().width() + _forward->sizeHint().width() + 2 * layout()->spacing();
    return {margins.left() + margins.right() + arrows, QWidget::minimumSizeHint().height()};
}

void ScrollingTabStrip::Reveal(QWidget* button) {
    if (button == nullptr || !_row->isAncestorOf(button)) {
        return;
    }
    // Kept until a run of FollowRange finds the row visible, so a tab can be asked for before the
    // strip is shown.
    _revealing = button;
    FollowRange();
}

bool ScrollingTabStrip::eventFilter(QObject* watched, QEvent* event) {
    if (watched == _row && event->type() == QEvent::LayoutRequest) {
        // After the row's layout has placed a new or renamed tab.
        FollowRange();
    } else if (watched == _scroll->viewport() && event->type() == QEvent::Resize) {
        FollowRange();
    } else if (watched == _scroll->viewport() && event->type() == QEvent::Wheel) {
        wheelEvent(static_cast<QWheelEvent*>(event));
        // Consumed here, or the scroll area would handle the same wheel event too.
        return true;
    }
    return false;
}

void ScrollingTabStrip::wheelEvent(QWheelEvent* event) {
    const QPoint delta = event->angleDelta();
    // The stronger axis wins, so a sideways wheel or touchpad works as well as an upright one.
    const int steps = std::abs(delta.x()) > std::abs(delta.y()) ? delta.x() : delta.y();
    if (steps != 0) {
        QScrollBar* bar = _scroll->horizontalScrollBar();
        // Three single steps a notch: with a single step of 20, 120 moves the row by 60.
        // Multiplying before dividing keeps small deltas: 15 still gives 7.
        bar->setValue(bar->value() - steps * bar->singleStep() * 3 / 120);
    }
    event->accept();
}

void ScrollingTabStrip::Step(int direction) {
    QScrollBar* bar = _scroll->horizontalScrollBar();
    // Half the visible width, but at least 40: 150 for a viewport of 300, 40 for one of 60. The
    // bar itself stops at its ends.
    bar->setValue(bar->value() + direction * std::max(40, _scroll->viewport()->width() / 2));
}

void ScrollingTabStrip::FollowRange() {
    // The changes below set off the very signals and events that call this method. Those nested
    // calls can be dropped because the arrows are enabled at the end, from the final position.
    if (_following) {
        return;
    }
    _following = true;
    // Brings the size hint up to date with tabs just added or renamed.
    _row->layout()->activate();
    const QSize wanted = _row->sizeHint();
    _scroll->setFixedHeight(wanted.height());
    // Whether the tabs fit the strip with the arrows gone.
    const int arrows = _back->isVisible() ? _back->width() + _forward->width() + 2 * layout()->spacing() : 0;
    // Adding the arrows' width keeps them from flickering. With 200 visible and arrows taking 44,
    // a row of 230 fits the 244 left without them; they go, and the next run, at 244 + 0, agrees.
    const bool overflows = wanted.width() > _scroll->width() + arrows;
    _back->setVisible(overflows);
    _forward->setVisible(overflows);
    if (overflows != (arrows > 0)) {
        // Lays the strip out at once, as the viewport's width is read next.
        layout()->activate();
    }
    const QSize size(std::max(wanted.width(), _scroll->viewport()->width()), wanted.height());
    if (_row->size() != size) {
        _row->resize(size);
    }
    // Must follow the resize: before it, the bar's range may not reach the tab.
    if (_revealing && _row->isVisible()) {
        _scroll->ensureWidgetVisible(_revealing, 0, 0);
        _revealing = nullptr;
    }
    QScrollBar* bar = _scroll->horizontalScrollBar();
    _back->setEnabled(bar->value() > bar->minimum());
    _forward->setEnabled(bar->value() < bar->maximum());
    _following = false;
}

}  // namespace qzr::shell
