#pragma once

#include <cstdint>
#include <string>

namespace qzr::output {

class IReportResultRow;

// What a report grid asks of the view that shows it: whether to filter now, the write-back of an edited
// cell, and the row selection.
class IGridViewController {
public:
    virtual ~IGridViewController() = default;
    // False when the view declines to filter now (a keystroke in a large report).
    virtual bool ApplyFilter(bool isReady) = 0;
    // i: the column index.
    virtual void ChangeCellValue(IReportResultRow& row, std::int32_t i, const std::string& cellValue) = 0;
    virtual void OnSelect(std::int32_t selectedIndicesCount) = 0;
    virtual void OnDeselect() = 0;
};

}  // namespace qzr::output
