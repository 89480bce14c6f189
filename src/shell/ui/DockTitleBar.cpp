/*
 * Replaces a dock's title bar with an eliding title and a close button. Install creates the bar as
 * the dock's child and hands it over; the dock's title and feature signals then lead to Follow,
 * which copies the current state into the widgets.
 */
#include "shell/ui/DockTitleBar.h"

#include <QDockWidget>
#include <QHBoxLayout>
#include <QStyle>
#include <QToolButton>

#include "shell/ui/ElidedLabel.h"

namespace qzr::shell {

DockTitleBar* DockTitleBar::Install(QDockWidget& dock) {
    auto* bar = new DockTitleBar(dock);
    dock.setTitleBarWidget(bar);
    return bar;
}

DockTitleBar::DockTitleBar(QDockWidget& dock) : QWidget(&dock), _dock(&dock) {
    setObjectName("DockTitleBar");
    auto* layout = new QHBoxLayout(this);
    const int margin = style()->pixelMetric(QStyle::PM_DockWidgetTitleMargin, nullptr, &dock);
    layout->setContentsMargins(margin + 2, margin, margin, margin);
    layout->setSpacing(2);
    _title = new ElidedLabel(this);
    _title->setObjectName("DockTitle");
    layout->addWidget(_title, 1);
    _close = new QToolButton(this);
    _close->setObjectName("DockCloseButton");
    _close->setAutoRaise(true);
    _close->setFocusPolicy(Qt::NoFocus);
    _close->setIcon(style()->standardIcon(QStyle::SP_TitleBarCloseButton, nullptr, &dock));
    layout->addWidget(_close);
    connect(_close, &QToolButton::clicked, &dock, &QDockWidget::close);
    connect(&dock, &QWidget::windowTitleChanged, this, [this] { Follow(); });
    connect(&dock, &QDockWidget::featuresChanged, this, [this] { Follow(); });
    // The signals report only later changes, so the first state is read here.
    Follow();
}

void DockTitleBar::Follow() {
    if (!_dock) {
        return;
    }
    // A doubled ampersand stands for a literal one: "Cut && Paste" shows as "Cut & Paste". The
    // replacement works on a copy, and the dock keeps its own title.
    const QString title = _dock->windowTitle().replace(QStringLiteral("&&"), QStringLiteral("&"));
    _title->setText(title);
    _title->setToolTip(title);
    _close->setVisible(_dock->features().testFlag(QDockWidget::DockWidgetClosable));
}

}  // namespace qzr::shell
