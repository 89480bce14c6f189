/*
 * Switches pages by hiding all of them and then showing the one whose head is on. The constructor
 * subscribes to the heads and shows the page of the first one already on; later switches come from
 * the heads' value events. ShowOnlyTabsWithResults may turn on another head and leaves showing its
 * page to that same event.
 */
#include "shell/ui/TabPageControl.h"

#include <QAbstractButton>

#include "shell/ui/UiControls.h"

namespace qzr::shell {

TabPageControl::TabPageControl(std::vector<Tab> tabs, QWidget* noResultsTabPage)
    : _tabs(std::move(tabs)), _noResultsTabPage(noResultsTabPage) {
    for (const Tab& tab : _tabs) {
        RegisterTab(tab);
    }
    RefreshTabState();
}

void TabPageControl::RegisterTab(const Tab& tab) {
    if (tab.Head == nullptr) {
        return;
    }
    tab.Head->OnValueChanged().Subscribe([this, page = tab.Page](const bool& on) {
        // Changing heads can report one going off and one going on; only the latter moves the
        // page.
        if (!on) {
            return;
        }
        for (const Tab& t : _tabs) {
            if (t.Page == page) {
                ShowTab(t);
                return;
            }
        }
    });
}

void TabPageControl::HideAllPages() {
    for (const Tab& tab : _tabs) {
        if (tab.Page) {
            tab.Page->hide();
        }
    }
}

void TabPageControl::ShowTab(const Tab& tab) {
    HideAllPages();
    if (tab.Page) {
        tab.Page->show();
    }
}

void TabPageControl::RefreshTabState() {
    for (const Tab& tab : _tabs) {
        if (tab.Head != nullptr && tab.Head->IsOn()) {
            ShowTab(tab);
            return;
        }
    }
}

void TabPageControl::ResetTabs() {
    for (const Tab& tab : _tabs) {
        if (tab.Head != nullptr && tab.Head->button() != nullptr) {
            tab.Head->button()->show();
        }
    }
    HideAllPages();
    if (_noResultsTabPage) {
        _noResultsTabPage->hide();
    }
}

void TabPageControl::ShowOnlyTabsWithResults() {
    bool selectedWasEmpty = false;
    const Tab* firstWithResult = nullptr;
    for (const Tab& tab : _tabs) {
        const bool has = tab.ResultsController != nullptr && tab.ResultsController->HasResult();
        if (tab.Head != nullptr && tab.Head->button() != nullptr) {
            tab.Head->button()->setVisible(has);
        }
        if (has) {
            if (firstWithResult == nullptr) {
                firstWithResult = &tab;
            }
            continue;
        }
        if (tab.Page) {
            tab.Page->hide();
        }
        selectedWasEmpty = selectedWasEmpty || (tab.Head != nullptr && tab.Head->IsOn());
    }
    // With heads A (on, empty), B (empty) and C (with results), A and B are hidden and C is turned
    // on. A selected tab that has results stays selected. When nothing was found no head is
    // touched and the no-results page shows.
    if (selectedWasEmpty && firstWithResult != nullptr && firstWithResult->Head != nullptr) {
        firstWithResult->Head->SetIsOn(true);
    }
    if (_noResultsTabPage) {
        _noResultsTabPage->setVisible(firstWithResult == nullptr);
    }
}

}  // namespace qzr::shell
