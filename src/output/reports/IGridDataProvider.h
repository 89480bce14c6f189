#pragma once

// What a report grid or a table grid shows: its columns and rows, and how many rows its quick filters
// let through.

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "output/reports/ReportResultRow.h"
#include "shell/TableGridData.h"

namespace qzr::attributes {
class ICustomAttribute;
}

namespace qzr::output {

// Report columns are always Unspecified; table grids size their columns by the others.
using ColumnTypes = shell::ColumnType;

struct ColumnDescriptor {
    std::string Key;
    // The custom attribute behind the column; null for an ordinary attribute.
    std::shared_ptr<attributes::ICustomAttribute> customAttribute;
    bool IsMergeColumn = false;
    bool IsSortableColumn = false;
    ColumnTypes ColumnType = ColumnTypes::Unspecified;
};

class IGridDataProvider {
public:
    virtual ~IGridDataProvider() = default;

    virtual std::vector<ColumnDescriptor> Columns() const = 0;
    // A quick filter is in force (QuickFilteredCount >= 0).
    virtual bool HasQuickFilter() const = 0;
    // The rows that pass the grid's quick filters; -1 without a quick filter.
    virtual std::int32_t QuickFilteredCount() const = 0;
    virtual void SetQuickFilteredCount(std::int32_t count) = 0;
    virtual std::int32_t RowCount() const = 0;
    // None until the rows exist.
    virtual const std::optional<ReportRows>& Rows() const = 0;
};

}  // namespace qzr::output
