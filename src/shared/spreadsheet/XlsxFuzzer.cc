// libFuzzer target for XLSX workbooks and the colour and link files read from them: any input must end
// in sheets or an error of ours, never a crash, a sanitizer report or an unbounded allocation.

#include <cstdint>
#include <span>

#include "base/Errors.h"
#include "shared/spreadsheet/ExcelWrapper.h"
#include "shared/spreadsheet/WorkbookFuzzer.h"
#include "shared/spreadsheet/XlsxWriter.h"
#include "testing/fuzz/FuzzSeeds.h"

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
    // Workbooks deep or wide enough to find faults of depth and count are larger than a few kilobytes.
    qzr::testing::SetMaxInputLength(argc, argv, 64 * 1024);
    if (const auto folder = qzr::testing::FuzzSeedFolder()) {
        const auto sheets = qzr::shared::fuzzing::SeedSheets();
        qzr::testing::WriteSeed(*folder, "colours-and-links.xlsx", qzr::shared::XlsxWriter::Write(sheets));
        qzr::testing::WriteSeed(*folder, "colours.xlsx", qzr::shared::XlsxWriter::Write({sheets[0]}));
        // A sheet whose used range is the whole sheet: one cell in A1 and one at XFD1048576.
        auto spanning = sheets[0];
        spanning.SetValue(qzr::shared::ExcelSheet::MaxRows - 1, qzr::shared::ExcelSheet::MaxColumns - 1, 1.0);
        qzr::testing::WriteSeed(*folder, "whole-sheet.xlsx", qzr::shared::XlsxWriter::Write({spanning}));
    }
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    try {
        const auto workbook = qzr::shared::ExcelWrapper::OpenXlsx(std::span(data, size));
        qzr::shared::fuzzing::ReadAsColourAndLinkFile(*workbook);
    } catch (const qzr::base::Error&) {
    }
    return 0;
}
