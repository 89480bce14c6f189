#include "shell/ui/DialogFrame.h"

#include <QFrame>
#include <QGridLayout>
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
    auto* layout = new QVBoxLayout(panel);
    return {background, panel, layout};
}

}  // namespace qzr::shell
