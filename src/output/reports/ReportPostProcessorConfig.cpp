/*
 * Translates the sort column and the filters to a moved column order, and renders the
 * configuration as text for logs. The order maps column indexes to positions, while the sort
 * column and the filters are kept by column index, so a move has to be carried over to both.
 * Position lookups go through one helper that throws for an unknown column.
 */
#include "output/reports/ReportPostProcessorConfig.h"

#include "base/Errors.h"

namespace qzr::output {

namespace {

std::int32_t PositionOf(const std::map<std::int32_t, std::int32_t>& order, std::int32_t column) {
    const auto found = order.find(column);
    if (found == order.end()) {
        throw base::KeyNotFoundError("The column order has no position for column " + std::to_string(column));
    }
    return found->second;
}

}  // namespace

ReportPostProcessorConfig::ReportPostProcessorConfig(std::int32_t columnCount) {
    for (std::int32_t i = 0; i < columnCount; ++i) {
        ColumnOrder[i] = i;
    }
}

// With the order 0->1, 1->0 and sort column 0, the sort column becomes 1 and the two filters swap
// places. A sort column of -1 stays as it is.
void ReportPostProcessorConfig::ResolveColumnOrder() {
    if (SortColumn >= 0) {
        SortColumn = PositionOf(ColumnOrder, SortColumn);
    }
    const auto n = static_cast<std::int32_t>(Filters.size());
    if (n == 0) {
        return;
    }
    // Every position is looked up and range-checked before a filter moves, so a throw here leaves
    // Filters as they were.
    std::vector<std::int32_t> positions;
    positions.reserve(Filters.size());
    for (std::int32_t i = 0; i < n; ++i) {
        const std::int32_t position = PositionOf(ColumnOrder, i);
        if (position < 0 || position >= n) {
            throw base::ArgumentOutOfRangeError("The column order puts column " + std::to_string(i) +
                                                " outside the filters");
        }
        positions.push_back(position);
    }
    // Reading from a copy matters: in a swap, the write at i = 0 would otherwise replace
    // Filters[1] before it is read.
    const std::vector<ReportColumnFilter> copy = Filters;
    for (std::int32_t i = 0; i < n; ++i) {
        Filters[positions[i]] = copy[i];
    }
    for (std::int32_t i = 0; i < n; ++i) {
        ColumnOrder[i] = i;
    }
}

std::string ReportPostProcessorConfig::ToString() const {
    std::string text = "Column layout = ";
    bool first = true;
    for (const auto& [index, position] : ColumnOrder) {
        text += (first ? "" : "; ") + std::to_string(index) + "->" + std::to_string(position);
        first = false;
    }
    text += "\nFilters = ";
    for (std::size_t i = 0; i < Filters.size(); ++i) {
        text += (i > 0 ? "; " : "") + Filters[i].ToString();
    }
    text += "\nOrder by " + std::to_string(SortColumn) + (SortAscending ? " (Asc)" : " (Desc)");
    return text;
}

}  // namespace qzr::output
