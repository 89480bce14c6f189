#pragma once

// The package workbook: the spreadsheet form of a package tree. A row "Package", path starts a package;
// the rows below it are its conditions, one per row, groups opened by a row and closed by an "End" row.

#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "packages/PackageJson.h"

namespace qzr::shared {
class ExcelSheet;
}

namespace qzr::packages {

class ExcelLoader {
public:
    // Groups nested deeper than this are refused with a message at the row that opens one more.
    static constexpr std::int32_t MaxDepth = JsonLoader::MaxDepth;

    // Opens the bytes as an XLSX workbook; one that cannot be opened gives the single message
    // "Loading Excel file failed!" at line 0 and no root folder.
    LoadingResult Load(std::span<const std::uint8_t> bytes);
    // Reads the sheets into a new top folder "Packages".
    LoadingResult Load(const std::vector<shared::ExcelSheet>& sheets);

    // The rows of one package on a sheet: its package row, the last row before the next package row (or
    // the sheet's last row), and the columns of the sheet's cells that hold a value (0-based).
    struct PackageRange {
        std::int32_t FirstRowIndex = 0;
        std::int32_t LastRowIndex = 0;
        std::int32_t FirstColumnIndex = 0;
        std::int32_t LastColumnIndex = 0;
    };
    // The sheet's package ranges in row order; rows above the first package row belong to none.
    static std::vector<PackageRange> FindPackageRanges(const shared::ExcelSheet& sheet);
};

struct SavingResult : LoadingResult {
    std::vector<ConditionRow> AllRows;
};

class ExcelSaver {
public:
    // The rows of every package of the folder that has conditions; nothing is written when one of them
    // fails.
    SavingResult GetAllRows(const PackageFolder& rootItem);
    // Builds the rows and writes them as the sheet "Packages" to `path`.
    SavingResult Save(const PackageFolder& rootItem, const std::string& path);
    // The workbook's bytes, for the rows of a result without messages.
    static std::vector<std::uint8_t> ToBytes(const std::vector<ConditionRow>& rows);
};

}  // namespace qzr::packages
