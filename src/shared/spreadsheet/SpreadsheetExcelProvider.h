#pragma once

// The workbook provider of the workbook model over the spreadsheet wrapper. Its referenced objects are
// the wrapper's workbook (Workbook), a sheet of it (Worksheet) and a rectangle of cells (Range).
// Create it with std::make_shared: the model objects it makes share it.

#include <memory>

#include "shared/spreadsheet/Excel.h"
#include "shared/spreadsheet/ExcelElement.h"

namespace qzr::shared {

class SpreadsheetExcelProvider final : public workbook::IExcelProvider,
                                       public workbook::IWorkbook,
                                       public workbook::IWorksheet,
                                       public workbook::IRange,
                                       public std::enable_shared_from_this<SpreadsheetExcelProvider> {
public:
    // A sheet of a workbook.
    struct SheetReference {
        std::shared_ptr<ExcelElement> Workbook;
        std::size_t Sheet = 0;
    };
    // A rectangle of a sheet, rows and columns from 0.
    struct RangeReference {
        std::shared_ptr<ExcelElement> Workbook;
        std::size_t Sheet = 0;
        std::int32_t Row = 0;
        std::int32_t Column = 0;
        std::int32_t Rows = 1;
        std::int32_t Columns = 1;
    };

    // XLSX or XLS, told apart by their first bytes. Unreadable bytes fail with the wrapper's error.
    std::shared_ptr<workbook::Workbook> Open(std::span<const std::uint8_t> fileData) override;
    std::shared_ptr<workbook::Workbook> Open(std::istream& fileStream) override;

    void Close(workbook::Workbook& workbook) override;
    std::int32_t GetWorksheetsCount(const workbook::Workbook& workbook) override;
    // An index outside 1..count is a base::ArgumentOutOfRangeError.
    std::shared_ptr<workbook::Worksheet> GetWorksheet(const workbook::Workbook& workbook,
                                                      std::int32_t index) override;

    // Rows or columns below 1 are a base::ArgumentOutOfRangeError.
    std::shared_ptr<workbook::Range> GetCell(const workbook::Worksheet& worksheet, std::int32_t rowIndex,
                                             std::int32_t columnIndex) override;
    std::shared_ptr<workbook::Range> GetUsedRange(const workbook::Worksheet& worksheet) override;
    std::string GetName(const workbook::Worksheet& worksheet) override;

    workbook::RangeValue GetValue(const workbook::Range& range) override;
};

}  // namespace qzr::shared
