// libFuzzer target for search filter workbooks: any XLSX bytes end in filter groups or messages, never a
// crash or a cost beyond what the file holds.

#include <cstdint>
#include <span>
#include <string>

#include "attributes/search/SearchFilterWorkbook.h"
#include "base/Errors.h"
#include "shared/spreadsheet/ExcelSheet.h"
#include "shared/spreadsheet/ExcelWrapper.h"
#include "shared/spreadsheet/XlsxWriter.h"
#include "testing/fuzz/FuzzSeeds.h"

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
    qzr::testing::DropLogLines();
    // Many groups and lines are what a few kilobytes of a zip do not reach.
    qzr::testing::SetMaxInputLength(argc, argv, 64 * 1024);
    if (const auto folder = qzr::testing::FuzzSeedFolder()) {
        qzr::shared::ExcelSheet sheet("Filter");
        const char* rows[][2] = {
            {"Name", "Filter"}, {"Pumps", " Type=Pump "}, {"", "Tag=P-*"}, {"Valves", "Kind=V*"}};
        for (std::int32_t r = 0; r < 4; ++r) {
            for (std::int32_t c = 0; c < 2; ++c) {
                sheet.SetValue(r, c, std::string(rows[r][c]));
            }
        }
        qzr::testing::WriteSeed(*folder, "filter.xlsx", qzr::shared::XlsxWriter::Write({sheet}));
        sheet.SetValue(qzr::shared::ExcelSheet::MaxRows - 1, 1, std::string("Name=last"));
        qzr::testing::WriteSeed(*folder, "filter-last-row.xlsx", qzr::shared::XlsxWriter::Write({sheet}));
    }
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    try {
        const auto workbook = qzr::shared::ExcelWrapper::OpenXlsx(std::span(data, size));
        const auto lines = qzr::attributes::FilterExcelLine::ParseFilter(*workbook);
        qzr::attributes::FilterGroupDefinitionBuilder groups(lines);
    } catch (const qzr::base::Error&) {
    }
    return 0;
}
