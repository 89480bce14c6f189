#pragma once

// Which commands of a report view's tool bar the user can reach: those the definition allows, and the two
// that act on selected rows only while rows are selected.

#include <QPointer>
#include <QWidget>

#include <cstdint>

namespace qzr::output {

class IReportAttributeConfig;

class ReportMenuEnabler {
public:
    QPointer<QWidget> QuickFilterEnabler;
    QPointer<QWidget> SaveButtonEnabler;
    QPointer<QWidget> CustomiseButtonEnabler;
    QPointer<QWidget> ViewInModelButtonEnabler;
    QPointer<QWidget> SelectButtonEnabler;
    QPointer<QWidget> ReloadButtonEnabler;

    void EnableButtons(const IReportAttributeConfig* config, std::int32_t selectedRowsCount);
};

}  // namespace qzr::output
