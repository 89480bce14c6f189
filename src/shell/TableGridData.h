#pragma once

// What a table grid shows: the columns and rows of a report result, and the order of rows by one column.

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "core/time/DateTime.h"

namespace qzr::shell {

enum class ColumnType : std::int32_t {
    Unspecified = 0,
    Username = 1,
    Date = 2,
    Description = 3,
    Number = 4,
    Selection = 5,
    Short = 6,
    Tiny = 7,
    Image = 8,
};

struct ReportColumn {
    std::string Key;
    bool IsSortableColumn = false;
    shell::ColumnType ColumnType = shell::ColumnType::Unspecified;
};

// A typed value that sorts a cell: an integer, a date and time, or anything else by its text.
using ReferenceValue = std::variant<std::monostate, std::int64_t, core::DateTime, std::string>;

class IReportResultRow {
public:
    virtual ~IReportResultRow() = default;
    virtual const std::vector<std::string>& Attributes() const = 0;
    // Absent when the row sorts by its texts.
    virtual const std::optional<std::vector<ReferenceValue>>& ReferenceValues() const = 0;
    virtual bool Selected() const = 0;
    virtual void SetSelected(bool selected) = 0;
};

class IGridDataProvider {
public:
    virtual ~IGridDataProvider() = default;
    virtual const std::vector<ReportColumn>& Columns() const = 0;
    virtual const std::vector<std::shared_ptr<IReportResultRow>>& Rows() const = 0;
};

// A plain row and provider, for results made in memory.
class ReportResultRow final : public IReportResultRow {
public:
    explicit ReportResultRow(std::vector<std::string> attributes,
                             std::optional<std::vector<ReferenceValue>> references = std::nullopt)
        : _attributes(std::move(attributes)), _references(std::move(references)) {}
    const std::vector<std::string>& Attributes() const override { return _attributes; }
    const std::optional<std::vector<ReferenceValue>>& ReferenceValues() const override { return _references; }
    bool Selected() const override { return _selected; }
    void SetSelected(bool selected) override { _selected = selected; }

private:
    std::vector<std::string> _attributes;
    std::optional<std::vector<ReferenceValue>> _references;
    bool _selected = false;
};

class GridDataProvider final : public IGridDataProvider {
public:
    std::vector<ReportColumn> ColumnList;
    std::vector<std::shared_ptr<IReportResultRow>> RowList;
    const std::vector<ReportColumn>& Columns() const override { return ColumnList; }
    const std::vector<std::shared_ptr<IReportResultRow>>& Rows() const override { return RowList; }
};

// The text form of a reference value ("" for none); dates in the round-trip form, which sorts as text.
std::string ReferenceText(const ReferenceValue& value);

}  // namespace qzr::shell
