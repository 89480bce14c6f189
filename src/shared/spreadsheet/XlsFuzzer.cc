// libFuzzer target for legacy XLS workbooks (our record check, then FreeXL) and the colour and link
// files read from them: any input must end in sheets or an error of ours, never a crash or a sanitizer
// report. Seeded with the legacy workbook fixture of the tree and the hostile files that were found.

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <span>
#include <string>
#include <vector>

#include "base/Errors.h"
#include "shared/spreadsheet/ExcelWrapper.h"
#include "shared/spreadsheet/WorkbookFuzzer.h"
#include "testing/fuzz/FuzzSeeds.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    if (const auto folder = qzr::testing::FuzzSeedFolder()) {
        const std::filesystem::path data =
            std::filesystem::path(QZR_SOURCE_DIR) / "testing" / "data" / "shared";
        for (const auto& entry : std::filesystem::directory_iterator(data)) {
            if (entry.path().extension() == ".xls") {
                std::ifstream in(entry.path(), std::ios::binary);
                const std::string bytes{std::istreambuf_iterator<char>(in), {}};
                qzr::testing::WriteSeed(*folder, entry.path().filename().string(), bytes);
            }
        }
    }
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    try {
        const auto workbook = qzr::shared::ExcelWrapper::OpenXls(std::span(data, size));
        qzr::shared::fuzzing::ReadAsColourAndLinkFile(*workbook);
    } catch (const qzr::base::Error&) {
    }
    return 0;
}
