#pragma once

// Workbooks the custom attribute fuzz targets start from: sheets of text rows, written by our XLSX writer.

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "shared/spreadsheet/ExcelSheet.h"
#include "shared/spreadsheet/XlsxWriter.h"

namespace qzr::attributes::fuzzing {

using Rows = std::vector<std::vector<std::string>>;

inline std::vector<std::uint8_t> Workbook(const std::vector<std::pair<std::string, Rows>>& sheets) {
    std::vector<shared::ExcelSheet> written;
    for (const auto& [name, rows] : sheets) {
        shared::ExcelSheet sheet(name);
        for (std::size_t r = 0; r < rows.size(); ++r) {
            for (std::size_t c = 0; c < rows[r].size(); ++c) {
                if (!rows[r][c].empty()) {
                    sheet.SetValue(static_cast<std::int32_t>(r), static_cast<std::int32_t>(c), rows[r][c]);
                }
            }
        }
        written.push_back(std::move(sheet));
    }
    return shared::XlsxWriter::Write(written);
}

}  // namespace qzr::attributes::fuzzing
