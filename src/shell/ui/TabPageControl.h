#pragma once

// The small page switcher inside a panel: a row of heads (toggles) with one page per head. After a
// search it shows only the heads of pages that found something, and a page of its own when none did.

#include <QPointer>
#include <QWidget>

#include <vector>

namespace qzr::shell {

class UiToggle;

// The results list a page shows, as far as the page control asks it.
class IResultsController {
public:
    virtual ~IResultsController() = default;
    virtual bool HasResult() const = 0;
};

class TabPageControl {
public:
    struct Tab {
        QPointer<QWidget> Page;
        UiToggle* Head = nullptr;
        // The results list shown on the page (none: the page never counts as having results).
        const IResultsController* ResultsController = nullptr;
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
