#pragma once

// The small page switcher inside a panel: a row of heads (toggles) with one page per head. After a
// search it shows only the heads of pages that found something, and a page of its own when none did.

#include <QPointer>
#include <QWidget>

#include <functional>
#include <vector>

namespace qzr::shell {

class UiToggle;

class TabPageControl {
public:
    struct Tab {
        QPointer<QWidget> Page;
        UiToggle* Head = nullptr;
        // Whether the page's results list has a result.
        std::function<bool()> HasResult;
    };

    TabPageControl(std::vector<Tab> tabs, QWidget* noResultsTabPage);

    void RegisterTab(const Tab& tab);
    void HideAllPages();
    void ShowTab(const Tab& tab);
    void RefreshTabState();
    void ResetTabs();
    void ShowOnlyTabsWithResults();

    const std::vector<Tab>& Tabs() const { return _tabs; }

private:
    std::vector<Tab> _tabs;
    QPointer<QWidget> _noResultsTabPage;
};

}  // namespace qzr::shell
