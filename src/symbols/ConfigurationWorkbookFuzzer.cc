// libFuzzer target for the symbol interpreter's configuration workbook: any XLSX or XLS bytes must end in
// the interpreter's tables or an error of ours, never a crash or an allocation beyond what the file holds.
// With QZR_FUZZ_SEEDS=<folder> the target first writes its seed files there: a small configuration
// workbook with every sheet the interpreter reads, and one whose sheets hold a cell at XFD1048576.

#include <cstdint>
#include <memory>
#include <span>

#include "base/Errors.h"
#include "shared/spreadsheet/Excel.h"
#include "shared/spreadsheet/SpreadsheetExcelProvider.h"
#include "shared/spreadsheet/XlsxWriter.h"
#include "symbols/ConfigurationFile.h"
#include "symbols/ConfigurationWorkbooks.h"
#include "testing/fuzz/FuzzSeeds.h"

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
    // Workbooks deep or wide enough to find faults of depth and count are larger than a few kilobytes.
    qzr::testing::SetMaxInputLength(argc, argv, 64 * 1024);
    qzr::testing::DropLogLines();
    if (const auto folder = qzr::testing::FuzzSeedFolder()) {
        namespace Workbooks = qzr::symbols::ConfigurationWorkbooks;
        qzr::testing::WriteSeed(*folder, "configuration.xlsx",
                                qzr::shared::XlsxWriter::Write(Workbooks::Sample()));
        qzr::testing::WriteSeed(*folder, "configuration-whole-sheet.xlsx",
                                qzr::shared::XlsxWriter::Write(Workbooks::SpanningTheWholeSheet()));
    }
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    try {
        const auto excel = std::make_shared<qzr::shared::workbook::Excel>(
            std::make_shared<qzr::shared::SpreadsheetExcelProvider>());
        const auto book = excel->Workbooks()->Open(std::span(data, size));
        qzr::symbols::ConfigurationFile::Load(*book, true);
    } catch (const qzr::base::Error&) {
    }
    return 0;
}
