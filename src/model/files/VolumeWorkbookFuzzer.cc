// libFuzzer target for the volume workbooks of packages: any XLS or XLSX bytes (the first byte chooses the
// reader) end in named boxes or nothing stored, never a crash or a cost beyond what the file holds.

#include <cstdint>
#include <span>
#include <string>

#include "base/Errors.h"
#include "model/files/VolumeRepository.h"
#include "shared/spreadsheet/ExcelSheet.h"
#include "shared/spreadsheet/ExcelWrapper.h"
#include "shared/spreadsheet/XlsxWriter.h"
#include "testing/fuzz/FuzzSeeds.h"

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
    qzr::testing::DropLogLines();
    // Many rows and far cells are what a few kilobytes of a zip do not reach.
    qzr::testing::SetMaxInputLength(argc, argv, 64 * 1024);
    if (const auto folder = qzr::testing::FuzzSeedFolder()) {
        qzr::shared::ExcelSheet sheet("Volumes");
        const char* rows[][7] = {{"Name", "MinX", "MinY", "MinZ", "MaxX", "MaxY", "MaxZ"},
                                 {"Area 1", "0", "0", "0", "10", "20", "5.5"},
                                 {"Area 2", "-1e3", "x", "0", "1", "1", "1"},
                                 {"Area 1", "1", "1", "1", "2", "2", "2"}};
        for (std::int32_t r = 0; r < 4; ++r) {
            for (std::int32_t c = 0; c < 7; ++c) {
                sheet.SetValue(r, c, std::string(rows[r][c]));
            }
        }
        qzr::testing::WriteSeed(*folder, "volumes.xlsx", qzr::shared::XlsxWriter::Write({sheet}));
    }
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    try {
        const std::span<const std::uint8_t> bytes(data, size);
        // XLSX files are zips ("PK"); anything else goes to the XLS reader.
        const auto workbook = size >= 2 && data[0] == 'P' && data[1] == 'K'
                                  ? qzr::shared::ExcelWrapper::OpenXlsx(bytes)
                                  : qzr::shared::ExcelWrapper::OpenXls(bytes);
        qzr::model::VolumeRepository volumes(nullptr, nullptr);
        volumes.ParseVolumes(*workbook);
    } catch (const qzr::base::Error&) {
    }
    return 0;
}
