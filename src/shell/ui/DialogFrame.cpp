#include "shell/ui/DialogFrame.h"

#include <QApplication>
#include <QFrame>
#include <QGridLayout>
#include <QKeyEvent>
#include <QLayout>
#include <QMouseEvent>
#include <QPainter>
#include <QScreen>
#include <QVBoxLayout>

#include <algorithm>

#include "shell/ui/WidgetComponent.h"

namespace qzr::shell {

// Clicks on the panel stay with the panel, so that only clicks beside it reach the background. As a
// window of its own, the panel hands the keys it leaves unused to the background (Escape cancels, as in
// the canvas), and a change of its contents places it again.
class DialogPanel : public QFrame {
public:
    explicit DialogPanel(DialogBackground* background) : QFrame(background), _background(background) {}

protected:
    bool event(QEvent* event) override {
        const bool handled = QFrame::event(event);
        if (event->type() == QEvent::LayoutRequest && _background->PanelIsOwnWindow()) {
            _background->PlacePanelWindow();
        }
        return handled;
    }

    void keyPressEvent(QKeyEvent* event) override {
        if (isWindow()) {
            QApplication::sendEvent(_background, event);
            return;
        }
        QFrame::keyPressEvent(event);
    }

    void mousePressEvent(QMouseEvent* event) override { event->accept(); }

private:
    DialogBackground* _background;
};

DialogBackground::DialogBackground(QWidget* parent) : QWidget(parent) {
    setAttribute(Qt::WA_StyledBackground, false);
}

void DialogBackground::mousePressEvent(QMouseEvent* event) {
    event->accept();
    if (Clicked) {
        Clicked();
    }
}

// Escape answers as a press beside the dialog does: the dialog's cancel.
void DialogBackground::keyPressEvent(QKeyEvent* event) {
    if (event->key() == Qt::Key_Escape && event->modifiers() == Qt::NoModifier && Clicked) {
        event->accept();
        Clicked();
        return;
    }
    QWidget::keyPressEvent(event);
}

void DialogBackground::SetPanel(QWidget* panel) {
    _panel = panel;
    _wantedKnown = false;
}

bool DialogBackground::PanelIsOwnWindow() const {
    return _panel != nullptr && _panel->isWindow();
}

void DialogBackground::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    FitPanel();
}

void DialogBackground::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    // The panel as a window of its own follows the main window when that moves.
    if (QWidget* main = window(); main != this && main != _watchedWindow) {
        if (_watchedWindow != nullptr) {
            _watchedWindow->removeEventFilter(this);
        }
        _watchedWindow = main;
        _watchedWindow->installEventFilter(this);
    }
    FitPanel();
}

// The panel as a window of its own goes with the background, and the keys go back to the window the
// dialog was opened over.
void DialogBackground::hideEvent(QHideEvent* event) {
    QWidget::hideEvent(event);
    if (PanelIsOwnWindow()) {
        const bool active = _panel->isActiveWindow();
        _panel->hide();
        if (active && window() != this && window()->isVisible()) {
            window()->activateWindow();
        }
    }
}

bool DialogBackground::eventFilter(QObject* watched, QEvent* event) {
    if (watched == _watchedWindow && event->type() == QEvent::Move && PanelIsOwnWindow() && isVisible()) {
        PlacePanelWindow();
    }
    return QWidget::eventFilter(watched, event);
}

void DialogBackground::FitPanel() {
    if (_panel == nullptr) {
        return;
    }
    // The dialog sets its limits once it is made, before it is first shown or laid out.
    if (!_wantedKnown) {
        _wantedMinimum = _panel->minimumSize();
        _wantedMaximum = _panel->maximumSize();
        _wantedKnown = true;
    }
    QSize room = size();
    if (const QLayout* grid = layout()) {
        const QMargins margins = grid->contentsMargins();
        room -= QSize(margins.left() + margins.right(), margins.top() + margins.bottom());
    }
    room = room.expandedTo(QSize(1, 1));
    // Without a canvas the background is itself a window, and the panel stays in it. A canvas too small
    // for the panel, or one that a tab over the view covers, has it as a window of its own in front.
    const QSize needed = _wantedMinimum.expandedTo(_panel->minimumSizeHint()).boundedTo(_wantedMaximum);
    const bool own = parentWidget() != nullptr && (room.width() < needed.width() ||
                                                   room.height() < needed.height() ||
                                                   CoveredInItsWindow(*parentWidget()));
    SetPanelOwnWindow(own);
    if (own) {
        PlacePanelWindow();
        if (isVisible() && !_panel->isVisible()) {
            _panel->show();
            _panel->raise();
            // The dialog takes the keys while the program has them, and takes them from no other program.
            if (QApplication::activeWindow() != nullptr) {
                _panel->activateWindow();
            }
        }
        return;
    }
    _panel->setMinimumSize(_wantedMinimum.boundedTo(room));
    _panel->setMaximumSize(_wantedMaximum.boundedTo(room));
}

void DialogBackground::SetPanelOwnWindow(bool own) {
    if (own == PanelIsOwnWindow()) {
        return;
    }
    QWidget* focus = _panel->focusWidget();
    if (own) {
        // Out of the background's layout first: the parent stays the same, so the layout would keep it.
        if (QLayout* grid = layout()) {
            grid->removeWidget(_panel);
        }
        // The fonts and colours of the window it was opened over, the interface scale among them.
        _panel->setAttribute(Qt::WA_WindowPropagation);
        _panel->setParent(this, Qt::Tool | Qt::FramelessWindowHint);
        return;
    }
    _panel->setParent(this);
    if (auto* grid = qobject_cast<QGridLayout*>(layout())) {
        grid->addWidget(_panel, 0, 0, Qt::AlignCenter);
    }
    if (isVisible()) {
        _panel->show();
    }
    if (focus != nullptr) {
        focus->setFocus();
    }
}

void DialogBackground::PlacePanelWindow() {
    const QScreen* shownOn = screen();
    if (shownOn == nullptr) {
        return;
    }
    const QRect free = shownOn->availableGeometry();
    const QSize needed = _wantedMinimum.expandedTo(_panel->minimumSizeHint()).boundedTo(_wantedMaximum);
    _panel->setMinimumSize(needed.boundedTo(free.size()));
    _panel->setMaximumSize(_wantedMaximum.boundedTo(free.size()));
    const QSize size = _panel->sizeHint().expandedTo(_panel->minimumSize()).boundedTo(_panel->maximumSize());
    // Centred over the canvas, moved only as far as it takes to lie within the screen's free area.
    const QPoint centre = mapToGlobal(rect().center());
    const int x = std::clamp(centre.x() - size.width() / 2, free.left(), free.right() + 1 - size.width());
    const int y = std::clamp(centre.y() - size.height() / 2, free.top(), free.bottom() + 1 - size.height());
    _panel->setGeometry(QRect(QPoint(x, y), size));
}

void DialogBackground::paintEvent(QPaintEvent*) {
    if (!Dimmed) {
        return;
    }
    QPainter painter(this);
    painter.fillRect(rect(), QColor(0, 0, 0, 110));
}

DialogFrame MakeDialogFrame(const char* objectName) {
    auto* background = new DialogBackground(ScreenCanvasWidget());
    background->setObjectName(objectName);
    auto* grid = new QGridLayout(background);
    auto* panel = new DialogPanel(background);
    panel->setObjectName("Panel");
    panel->setFrameShape(QFrame::StyledPanel);
    panel->setAutoFillBackground(true);
    panel->setMinimumWidth(320);
    panel->setMaximumWidth(640);
    grid->addWidget(panel, 0, 0, Qt::AlignCenter);
    background->SetPanel(panel);
    auto* layout = new QVBoxLayout(panel);
    return {background, panel, layout};
}

}  // namespace qzr::shell
