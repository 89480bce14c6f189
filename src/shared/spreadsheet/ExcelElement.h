#pragma once

// The spreadsheet wrapper's workbook: sheets held in memory, whatever format they came from.

#include <cstdint>
#include <vector>

#include "shared/spreadsheet/ExcelSheet.h"
#include "shared/spreadsheet/IExcelElement.h"

namespace qzr::shared {

class ExcelElement final : public IExcelElement {
public:
    ExcelElement() = default;
    explicit ExcelElement(std::vector<ExcelSheet> sheets) : _sheets(std::move(sheets)) {}

    const std::vector<ExcelSheet>& Worksheets() const override { return _sheets; }
    bool SetActive(std::string_view name) override;
    std::string ActiveSheet() override;
    std::int32_t CellRangeRows() override;
    std::int32_t CellRangeColumns() override;
    std::optional<std::string> GetValue(std::int32_t row, std::int32_t column) override;
    std::optional<double> GetValueDouble(std::int32_t row, std::int32_t column) override;
    bool RowHasValue(std::int32_t row) override;
    std::int32_t RowColumns(std::int32_t row) override;
    std::int32_t NextRowWithValue(std::int32_t row) override;
    void SetValue(std::int32_t row, std::int32_t column, const core::Value& value) override;
    void SetCellColor(std::int32_t row, std::int32_t column, math::types::Color32 color) override;
    void Save(std::ostream& stream) override;

    // The text form GetValue gives for a value; none for no value.
    static std::optional<std::string> ToText(const ExcelValue& value);

private:
    ExcelSheet& Active();

    std::vector<ExcelSheet> _sheets;
    std::size_t _active = 0;
};

}  // namespace qzr::shared
