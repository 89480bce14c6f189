#pragma once

// The title bar of a panel docked beside the view: the panel's title and, when the panel can be closed, a
// close button. The title is the dock's window title with every doubled "&" shown once: the dock's tab
// and the Panels list take "&" for a mnemonic, so a title that shows an "&" (P&ID) carries it doubled,
// and the default title bar would show it doubled. A title too long for the bar ends in an ellipsis, whole
// in the tooltip.

#include <QPointer>
#include <QWidget>

class QDockWidget;
class QToolButton;

namespace qzr::shell {

class ElidedLabel;

class DockTitleBar final : public QWidget {
public:
    // Becomes the title bar of `dock`.
    static DockTitleBar* Install(QDockWidget& dock);

    explicit DockTitleBar(QDockWidget& dock);
    ElidedLabel& Title() const { return *_title; }
    QToolButton& CloseButton() const { return *_close; }

private:
    void Follow();

    QPointer<QDockWidget> _dock;
    ElidedLabel* _title;
    QToolButton* _close;
};

}  // namespace qzr::shell
