#pragma once

// On a page that scrolls, the mouse wheel scrolls the page: a drop-down, number field or slider under
// the pointer changes its value by the wheel only once the user has clicked into it (given it the
// keyboard focus), as desktop settings pages do. Without it, scrolling down the settings changes
// every drop-down that passes under the pointer.

#include <QObject>

class QWidget;

namespace qzr::shell {

class WheelScrollsPage final : public QObject {
public:
    // Guards every drop-down, number field and slider under `page` (made before the call).
    static void Guard(QWidget* page);

    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    explicit WheelScrollsPage(QObject* parent);
};

}  // namespace qzr::shell
