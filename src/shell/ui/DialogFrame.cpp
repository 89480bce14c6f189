#include "shell/ui/DialogFrame.h"

#include <QFrame>
#include <QGridLayout>
#include <QKeyEvent>
#include <QLayout>
#include <QMouseEvent>
#include <QPainter>
#include <QVBoxLayout>

#include "shell/ui/WidgetComponent.h"

namespace qzr::shell {

namespace {

// Clicks on the panel stay with the panel, so that only clicks beside it reach the background.
class DialogPanel : public QFrame {
public:
    explicit DialogPanel(QWidget* parent) : QFrame(parent) {}

protected:
    void mousePressEvent(QMouseEvent* event) override { event->accept(); }
};

}  // namespace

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

void DialogBackground::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    FitPanel();
}

void DialogBackground::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    FitPanel();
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
    _panel->setMinimumSize(_wantedMinimum.boundedTo(room));
    _panel->setMaximumSize(_wantedMaximum.boundedTo(room));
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
