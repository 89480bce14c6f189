/*
 * Supplies a prompt about a saved copy, a help panel laid over its parent, and a label that shows
 * the end of a text too long for it. The prompt does not block: Show sets a waiting flag, a click
 * clears it, and the caller polls the flag and hides the dialog itself. The help panel watches the
 * whole application's events from opening until it is hidden, so that Escape or a click beside it
 * closes it.
 */
#include "app/ui/StartScreenParts.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>
#include <QVBoxLayout>

#include "core/services/DeviceSpecificSettingsController.h"

namespace qzr::app {

namespace {

constexpr const char* HelpText =
    "<b>Opening a model</b><br>"
    "Type the folder of a model package on this device, or its web address, and press Load. "
    "\"Save to device and open\" copies a web package to this device first, so that it opens without a "
    "network.<br><br>"
    "<b>The project list</b><br>"
    "Projects opened before and projects saved on this device are listed with their state: streamed from "
    "their source, saved on this device, outdated (the source was converted again: refresh the saved copy), "
    "invalid, or needing a login. The \u2026 button of a line shows its actions.";

}  // namespace

LocalModelPrompt::LocalModelPrompt(QWidget* parent)
    : QDialog(parent), YesButton(new QPushButton("Yes", this)), NoButton(new QPushButton("No", this)) {
    setObjectName("LocalModelPrompt");
    setWindowTitle("Saved copy");
    YesButton->setObjectName("YesButton");
    NoButton->setObjectName("NoButton");
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(new QLabel("A copy of this project is saved on this device. Open it?", this));
    auto* buttons = new QHBoxLayout();
    buttons->addStretch(1);
    buttons->addWidget(YesButton);
    buttons->addWidget(NoButton);
    layout->addLayout(buttons);
    // Goes through reject, where QDialog also sends Escape, so that both count as the same answer.
    connect(NoButton, &QPushButton::clicked, this, [this] { reject(); });
    connect(YesButton, &QPushButton::clicked, this, [this] { _isWaitingForInput = false; });
}

// Both flags are reset first, or the answer of an earlier round would end the new wait at once.
// The dialog is shown without a loop of its own, so this returns immediately.
void LocalModelPrompt::Show() {
    _wasCanceled = false;
    _isWaitingForInput = true;
    show();
    raise();
    YesButton->setFocus();
}

// The base class is not called, so the dialog stays on screen until the waiting routine hides it.
void LocalModelPrompt::reject() {
    _wasCanceled = true;
    _isWaitingForInput = false;
}

HelpViewController::HelpViewController(QWidget* parent)
    : QFrame(parent),
      HelpPanelMedium(new QLabel(HelpText, this)),
      HelpPanelSmall(new QLabel(HelpText, this)) {
    setObjectName("HelpView");
    setFrameShape(QFrame::StyledPanel);
    setAutoFillBackground(true);
    HelpPanelMedium->setObjectName("HelpPanelMedium");
    HelpPanelSmall->setObjectName("HelpPanelSmall");
    for (QLabel* panel : {HelpPanelMedium, HelpPanelSmall}) {
        panel->setWordWrap(true);
        panel->setAlignment(Qt::AlignTop | Qt::AlignLeft);
    }
    QFont small = HelpPanelSmall->font();
    // A font of 10 points becomes 8.5.
    small.setPointSizeF(small.pointSizeF() * 0.85);
    HelpPanelSmall->setFont(small);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(HelpPanelMedium);
    layout->addWidget(HelpPanelSmall);
    // Without this the panel would appear together with its parent, as child widgets do by
    // default.
    hide();
}

void HelpViewController::Open() {
    const bool smartphone = core::DeviceSpecificSettingsController::IsSmartphone();
    HelpPanelSmall->setVisible(smartphone);
    HelpPanelMedium->setVisible(!smartphone);
    if (parentWidget() != nullptr) {
        // Leaves 24 pixels free on each side: in a parent of 800 by 600 the panel gets 752 by 552.
        setGeometry(parentWidget()->rect().adjusted(24, 24, -24, -24));
    }
    show();
    raise();
    // While it shows, clicks beside it and Escape reach it first.
    qApp->installEventFilter(this);
}

void HelpViewController::mousePressEvent(QMouseEvent* event) {
    // Accepted so that the click does not travel on to the widget underneath the panel.
    event->accept();
    OnClick();
}

// Taking the filter out here covers every way of hiding the panel; it pairs with the installation
// in Open.
void HelpViewController::hideEvent(QHideEvent* event) {
    qApp->removeEventFilter(this);
    QFrame::hideEvent(event);
}

bool HelpViewController::eventFilter(QObject* watched, QEvent* event) {
    auto* target = qobject_cast<QWidget*>(watched);
    // Events for other windows and for objects that are no widgets pass through untouched.
    if (!isVisible() || target == nullptr || target->window() != window()) {
        return false;
    }
    const bool escape =
        event->type() == QEvent::KeyPress && static_cast<QKeyEvent*>(event)->key() == Qt::Key_Escape;
    // A click on one of the panel's own labels is not beside it and is delivered as usual.
    const bool clickBeside =
        event->type() == QEvent::MouseButtonPress && target != this && !isAncestorOf(target);
    if (escape || clickBeside) {
        OnClick();
        return true;  // the click that closes the help does nothing else
    }
    return false;
}

// Zero when the text fits, otherwise negative by the missing width: a text of 150 pixels in a
// label of 100 gives -50.
int DynamicTextWidth::TextOffset() const {
    const int preferred = fontMetrics().horizontalAdvance(text());
    const int own = contentsRect().width();
    return preferred > own ? own - preferred : 0;
}

void DynamicTextWidth::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    const QRect area = contentsRect();
    painter.setClipRect(area);
    painter.setPen(palette().color(foregroundRole()));
    // The shift moves the area left and the adjustment gives its right edge back. In the example
    // it runs from -50 to 100, wide enough for the whole text, and the clip cuts off the first 50
    // pixels.
    painter.drawText(area.translated(TextOffset(), 0).adjusted(0, 0, -TextOffset(), 0),
                     Qt::AlignVCenter | Qt::AlignLeft, text());
}

QSize DynamicTextWidth::minimumSizeHint() const {
    // Any width will do: the text then shows its end.
    return {fontMetrics().averageCharWidth() * 8, QLabel::minimumSizeHint().height()};
}

}  // namespace qzr::app
