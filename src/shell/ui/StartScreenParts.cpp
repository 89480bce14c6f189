#include "shell/ui/StartScreenParts.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>
#include <QVBoxLayout>

#include "core/services/DeviceSpecificSettingsController.h"
#include "shell/localization/ScriptLocalization.h"
#include "shell/ui/TermBinding.h"

namespace qzr::shell {

namespace {

using Texts = shell::ScriptLocalization::ModelSelection_LocalModel;
using Answers = shell::ScriptLocalization::ModelSelection_LoadModel;

}  // namespace

LocalModelPrompt::LocalModelPrompt(QWidget* parent)
    : QDialog(parent), YesButton(new QPushButton(this)), NoButton(new QPushButton(this)) {
    setObjectName("LocalModelPrompt");
    shell::BindWindowTitle(this, &Texts::TXT_LocalModelFound);
    shell::BindText(YesButton, &Answers::TXT_Yes);
    shell::BindText(NoButton, &Answers::TXT_No);
    YesButton->setObjectName("YesButton");
    NoButton->setObjectName("NoButton");
    auto* layout = new QVBoxLayout(this);
    auto* question = new QLabel(this);
    shell::BindText(question, &Texts::TXT_LocalModelWasFound);
    layout->addWidget(question);
    auto* buttons = new QHBoxLayout();
    buttons->addStretch(1);
    buttons->addWidget(YesButton);
    buttons->addWidget(NoButton);
    layout->addLayout(buttons);
    connect(NoButton, &QPushButton::clicked, this, [this] { reject(); });
    connect(YesButton, &QPushButton::clicked, this, [this] { _isWaitingForInput = false; });
}

void LocalModelPrompt::Show() {
    _wasCanceled = false;
    _isWaitingForInput = true;
    show();
    raise();
    YesButton->setFocus();
}

void LocalModelPrompt::reject() {
    _wasCanceled = true;
    _isWaitingForInput = false;
}

HelpViewController::HelpViewController(QWidget* parent)
    : QFrame(parent), HelpPanelMedium(new QLabel(this)), HelpPanelSmall(new QLabel(this)) {
    setObjectName("HelpView");
    setFrameShape(QFrame::StyledPanel);
    setAutoFillBackground(true);
    HelpPanelMedium->setObjectName("HelpPanelMedium");
    HelpPanelSmall->setObjectName("HelpPanelSmall");
    for (QLabel* panel : {HelpPanelMedium, HelpPanelSmall}) {
        shell::BindText(panel, &shell::ScriptLocalization::App_StartScreen::TXT_Help);
        panel->setWordWrap(true);
        panel->setAlignment(Qt::AlignTop | Qt::AlignLeft);
    }
    QFont small = HelpPanelSmall->font();
    small.setPointSizeF(small.pointSizeF() * 0.85);
    HelpPanelSmall->setFont(small);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(HelpPanelMedium);
    layout->addWidget(HelpPanelSmall);
    hide();
}

void HelpViewController::Open() {
    const bool smartphone = core::DeviceSpecificSettingsController::IsSmartphone();
    HelpPanelSmall->setVisible(smartphone);
    HelpPanelMedium->setVisible(!smartphone);
    if (parentWidget() != nullptr) {
        setGeometry(parentWidget()->rect().adjusted(24, 24, -24, -24));
    }
    show();
    raise();
    // While it shows, clicks beside it and Escape reach it first.
    qApp->installEventFilter(this);
}

void HelpViewController::mousePressEvent(QMouseEvent* event) {
    event->accept();
    OnClick();
}

void HelpViewController::hideEvent(QHideEvent* event) {
    qApp->removeEventFilter(this);
    QFrame::hideEvent(event);
}

bool HelpViewController::eventFilter(QObject* watched, QEvent* event) {
    auto* target = qobject_cast<QWidget*>(watched);
    if (!isVisible() || target == nullptr || target->window() != window()) {
        return false;
    }
    const bool escape =
        event->type() == QEvent::KeyPress && static_cast<QKeyEvent*>(event)->key() == Qt::Key_Escape;
    const bool clickBeside =
        event->type() == QEvent::MouseButtonPress && target != this && !isAncestorOf(target);
    if (escape || clickBeside) {
        OnClick();
        return true;  // the click that closes the help does nothing else
    }
    return false;
}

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
    painter.drawText(area.translated(TextOffset(), 0).adjusted(0, 0, -TextOffset(), 0),
                     Qt::AlignVCenter | Qt::AlignLeft, text());
}

QSize DynamicTextWidth::minimumSizeHint() const {
    // Any width will do: the text then shows its end.
    return {fontMetrics().averageCharWidth() * 8, QLabel::minimumSizeHint().height()};
}

}  // namespace qzr::shell
