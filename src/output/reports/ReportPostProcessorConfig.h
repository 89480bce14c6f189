#pragma once

// What the user did to a report on screen: where each column stands, the sort column and the column
// filters. Spreadsheet files apply it to the rows, and a regenerated report takes it over.

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "output/reports/ReportColumnFilter.h"

namespace qzr::output {

class ReportPostProcessorConfig {
public:
    // Every column at its own position, no sorting, no filters.
    explicit ReportPostProcessorConfig(std::int32_t columnCount);

    bool HasFilter() const { return !Filters.empty(); }
    bool IsSorted() const { return SortColumn >= 0; }
    bool HasResultModifications() const { return HasFilter() || IsSorted(); }

    // After the moved column order has become the report's key order: the sort column and the filters
    // follow their columns, and every column stands at its own position again. A column without a
    // position is a base::KeyNotFoundError.
    void ResolveColumnOrder();

    // For logs.
    std::string ToString() const;

    // Column index (its place among the report's keys) to the position it is shown and written at.
    std::map<std::int32_t, std::int32_t> ColumnOrder;
    // -1: no sorting.
    std::int32_t SortColumn = -1;
    bool SortAscending = true;
    // Empty, or one per column in column-index order.
    std::vector<ReportColumnFilter> Filters;
    CombineOption FiltersCombineOption = CombineOption::Default;
};

}  // namespace qzr::output
