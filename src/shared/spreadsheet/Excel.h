#pragma once

// The provider-neutral workbook model through which symbol and configuration workbooks are read.
// It reads no file format itself: every operation goes to the workbook provider.

#include <iosfwd>
#include <memory>
#include <span>

#include "shared/spreadsheet/Workbook.h"

namespace qzr::shared::workbook {

class Workbooks {
public:
    explicit Workbooks(std::shared_ptr<IExcelProvider> excelProvider)
        : _excelProvider(std::move(excelProvider)) {}

    std::shared_ptr<Workbook> Open(std::span<const std::uint8_t> fileData) const;
    std::shared_ptr<Workbook> Open(std::istream& fileStream) const;

private:
    std::shared_ptr<IExcelProvider> _excelProvider;
};

class Excel {
public:
    explicit Excel(std::shared_ptr<IExcelProvider> excelProvider)
        : _excelProvider(std::move(excelProvider)) {}

    // The application-wide instance, set up by the sketch controller; null until then. Safe to read from
    // any thread.
    static std::shared_ptr<Excel> GlobalExcel();
    static void SetGlobalExcel(std::shared_ptr<Excel> excel);
    // Clears the instance when it is `excel`; another one stays.
    static void ResetGlobalExcel(const std::shared_ptr<Excel>& excel);

    // A new Workbooks over the same provider at every access.
    std::shared_ptr<workbook::Workbooks> Workbooks() const;

private:
    std::shared_ptr<IExcelProvider> _excelProvider;
};

}  // namespace qzr::shared::workbook
