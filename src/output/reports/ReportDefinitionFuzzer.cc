// libFuzzer target for report definition workbooks: any XLSX or XLS bytes give the definitions of the
// active sheet with the filter groups of the "Filter" sheet, or none (logged), never a crash or a cost
// beyond what the file holds; each definition read writes its text form.

#include <cstdint>
#include <cstdlib>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "base/Errors.h"
#include "output/reports/ReportDefinitionWorkbook.h"
#include "shared/spreadsheet/ExcelSheet.h"
#include "shared/spreadsheet/ExcelWrapper.h"
#include "shared/spreadsheet/XlsxWriter.h"
#include "testing/fuzz/FuzzSeeds.h"

namespace {

// Row and column numbers come straight from the zero-based vector positions. An empty string sets
// no cell, so "{}" leaves a row without a value and the rows after it keep their places.
qzr::shared::ExcelSheet SheetOf(const std::string& name, const std::vector<std::vector<std::string>>& rows) {
    qzr::shared::ExcelSheet sheet(name);
    for (std::size_t r = 0; r < rows.size(); ++r) {
        for (std::size_t c = 0; c < rows[r].size(); ++c) {
            if (!rows[r][c].empty()) {
                sheet.SetValue(static_cast<std::int32_t>(r), static_cast<std::int32_t>(c), rows[r][c]);
            }
        }
    }
    return sheet;
}

}  // namespace

// libFuzzer calls this once before the first input, so the seed is in place when the runs begin.
extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
    qzr::testing::DropLogLines();
    // 64 * 1024 gives 65536 bytes.
    qzr::testing::SetMaxInputLength(argc, argv, 64 * 1024);
    // Without a seed folder nothing is written and the run starts from whatever inputs it is
    // given.
    if (const auto folder = qzr::testing::FuzzSeedFolder()) {
        // The rows are picked to reach different branches: a filter that names a group, a filter
        // that is a query, an attribute run with a gap, a row without values, and a row with no
        // name and an unknown scope.
        const auto definitions =
            SheetOf("Definitions",
                    {{"Name", "Description", "Filter", "Scope", "Forbidden", "Sort Column", "Attributes"},
                     {"Pumps", "All pumps", "Pumps", "visible", "c;s", "desc:Tag", "Tag", "Size"},
                     {"Valves", "", "Type=Valve", "", "", "Weight", "A", "", "C"},
                     {},
                     {"", "", "", "nowhere", "C; F", "ascending:Size", "X"}});
        const auto filters =
            SheetOf("Filter", {{"Name", "Filter"}, {"Pumps", "Type=Pump"}, {"", "Type=Compressor"}});
        qzr::testing::WriteSeed(*folder, "definitions.xlsx",
                                qzr::shared::XlsxWriter::Write({definitions, filters}));
    }
    return 0;
}

// Only opening the workbook is expected to throw, and only base::Error at that. Parsing and
// applying the filter groups stand outside the try, so an exception from them ends the run as a
// finding.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    std::shared_ptr<qzr::shared::ExcelElement> workbook;
    try {
        workbook = qzr::shared::ExcelWrapper::OpenAny(std::span<const std::uint8_t>(data, size));
    } catch (const qzr::base::Error&) {
        return 0;
    }
    auto definitions = qzr::output::ReportDefinitionWorkbook::ParseDefinition(*workbook);
    if (!definitions) {
        return 0;
    }
    qzr::output::ReportDefinitionWorkbook::ApplyFilterGroups(*workbook, *definitions);
    for (const auto& definition : *definitions) {
        // ParseDefinition fills the list from make_shared, so a null entry would mean that rule is
        // broken, and the abort makes it visible.
        if (definition == nullptr) {
            std::abort();
        }
        (void)definition->ToCsv(false);
    }
    return 0;
}
