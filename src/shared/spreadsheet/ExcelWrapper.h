#pragma once

// Opening and creating workbooks: XLSX through our own reader, legacy XLS through FreeXL, new ones in
// memory. Whatever is opened is saved as XLSX.

#include <cstdint>
#include <iosfwd>
#include <memory>
#include <span>
#include <string_view>

#include "shared/spreadsheet/ExcelElement.h"

namespace qzr::shared {

namespace ExcelWrapper {

// A legacy XLS workbook. Failure: an error "Can't open XLS File" that nests the cause.
std::shared_ptr<ExcelElement> Open(std::istream& stream);
// XLSX when the name ends with ".xlsx" (any case), otherwise XLS.
std::shared_ptr<ExcelElement> Open(std::istream& stream, std::string_view fileNameOrPath);
// Failure: an error "Can't open XLSX File" that nests the cause.
std::shared_ptr<ExcelElement> OpenXlsx(std::istream& stream);

std::shared_ptr<ExcelElement> OpenXls(std::span<const std::uint8_t> bytes);
std::shared_ptr<ExcelElement> OpenXlsx(std::span<const std::uint8_t> bytes);
// XLSX when the bytes are a zip archive, otherwise XLS.
std::shared_ptr<ExcelElement> OpenAny(std::span<const std::uint8_t> bytes);

// An empty workbook; its first sheet, "New Worksheet", comes with the first cell access.
std::shared_ptr<ExcelElement> CreateNew();

}  // namespace ExcelWrapper

}  // namespace qzr::shared
