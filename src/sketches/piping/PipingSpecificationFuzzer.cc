// libFuzzer target for the piping specification workbooks: any XLSX or XLS bytes, read as the
// measurements workbook (first byte even) or as the end-preparation workbook over the built-in sizes (odd),
// end in a specification or an error of ours, never a crash or a cost beyond what the file holds; every
// size read has finite lengths.

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <span>
#include <string>
#include <vector>

#include "base/Errors.h"
#include "core/logging/IDebugLogger.h"
#include "shared/spreadsheet/ExcelSheet.h"
#include "shared/spreadsheet/XlsxWriter.h"
#include "sketches/piping/PipingSpecificationLoader.h"
#include "sketches/piping/PipingSpecificationResources.h"
#include "testing/fuzz/FuzzSeeds.h"

namespace {

namespace Loader = qzr::sketches::piping::PipingSpecificationLoader;

void WriteTableSeed(const std::filesystem::path& folder, const std::string& name, char kind,
                    std::string_view table) {
    const auto bytes =
        qzr::shared::XlsxWriter::Write({Loader::SheetFromTable("Sheet1", table, Loader::FirstDataRow)});
    std::vector<std::uint8_t> seed{static_cast<std::uint8_t>(kind)};
    seed.insert(seed.end(), bytes.begin(), bytes.end());
    qzr::testing::WriteSeed(folder, name, seed);
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
    qzr::testing::DropLogLines();
    // Rows far down a sheet and many sizes are what a few kilobytes of a zip do not reach.
    qzr::testing::SetMaxInputLength(argc, argv, 64 * 1024);
    if (const auto folder = qzr::testing::FuzzSeedFolder()) {
        WriteTableSeed(*folder, "measurements.xlsx", 0, qzr::sketches::piping::DefaultMeasurements());
        WriteTableSeed(*folder, "endpreps.xlsx", 1, qzr::sketches::piping::DefaultEndpreps());
    }
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size == 0) {
        return 0;
    }
    const std::span<const std::uint8_t> workbook(data + 1, size - 1);
    try {
        const auto specification =
            data[0] % 2 == 0 ? Loader::LoadFromXls(workbook, {}, qzr::core::Logger())
                             : Loader::LoadDefaultWithEndPreparations(workbook, qzr::core::Logger());
        for (const auto& size : specification.NPDs) {
            if (!std::isfinite(size.Diameter) || !std::isfinite(size.FlangeLength) ||
                !std::isfinite(size.BallValveInfo.HandWheelDiameter) || size.Name.empty()) {
                std::abort();
            }
            if (size.BoltedParams && !std::isfinite(size.BoltedParams->Thickness)) {
                std::abort();
            }
        }
    } catch (const qzr::base::Error&) {
    }
    return 0;
}
