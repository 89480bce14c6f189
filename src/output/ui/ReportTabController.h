#pragma once

// The report tabs of the main tab bar: one tab per open report, named after it, each holding its report
// view over the 3D view. A report opened under the name of an open tab is shown in that tab.

#include <QPointer>
#include <QWidget>

#include <cstdint>
#include <memory>
#include <vector>

#include "output/reports/IReportTabController.h"
#include "output/reports/ReportGeneratorResult.h"
#include "output/ui/ReportView.h"
#include "shell/TabInfo.h"

namespace qzr::shell {
class TabButtonController;
}

namespace qzr::interaction {
class CameraFittingController;
class Selection;
}  // namespace qzr::interaction

namespace qzr::output {

// The open report views and the current one.
class ReportViewsController {
public:
    explicit ReportViewsController(QWidget* canvas, ReportViewServices services)
        : _canvas(canvas), _services(std::move(services)) {}
    ~ReportViewsController();

    ReportView* CreateView();
    ReportView* Find(const shell::TabInfo& tab) const;
    bool Contains(const shell::TabInfo& tab) const { return Find(tab) != nullptr; }
    void SwitchTo(const shell::TabInfo& tab);
    void Remove(const shell::TabInfo& tab);
    ReportView* Current() const { return _current; }
    const std::vector<QPointer<ReportView>>& GetOpenViews() const { return _views; }

private:
    void OnRemoveViewInternal(ReportView& view) { view.Deactivate(); }

    QPointer<QWidget> _canvas;
    ReportViewServices _services;
    std::vector<QPointer<ReportView>> _views;
    QPointer<ReportView> _current;
};

class ReportTabController final : public IReportTabController {
public:
    ReportTabController(QWidget* view, ReportViewServices services);
    ~ReportTabController() override;

    // Opens a tab for the result and shows it there.
    void CreateNewTab(std::shared_ptr<ReportGeneratorResult> result) override;
    // Shows the open report tab of that identity; false when there is none.
    bool SwitchTo(const shell::TabInfo& tabInfo) override;
    void SetActive(bool active);
    ReportView* Current() const { return _views ? _views->Current() : nullptr; }

    QWidget* ContainerCanvas() const { return _canvas; }
    ReportViewsController* ViewsController() const { return _views.get(); }

private:
    bool Initialize();

    QPointer<QWidget> _view;
    QPointer<QWidget> _canvas;
    ReportViewServices _services;
    std::unique_ptr<ReportViewsController> _views;
    shell::TabButtonController* _tabs = nullptr;
    bool _initialized = false;
    std::uint64_t _changed = 0;
    std::uint64_t _closed = 0;
};

}  // namespace qzr::output
