#pragma once

// The report tabs of the window, for the code below the widgets: open a generated report in a tab of its
// own, or show the open tab of a report.

#include <memory>

#include "shell/TabInfo.h"

namespace qzr::output {

class ReportGeneratorResult;

class IReportTabController {
public:
    virtual ~IReportTabController() = default;
    virtual void CreateNewTab(std::shared_ptr<ReportGeneratorResult> result) = 0;
    // False when no report tab of that identity is open.
    virtual bool SwitchTo(const shell::TabInfo& tabInfo) = 0;
};

}  // namespace qzr::output
