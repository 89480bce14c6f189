#pragma once

// Reads the model package's piping specification workbooks, Data/Measurements.xlsx and Data/Endpreps.xlsx,
// when a model opens: both are optional (a missing one is replaced by its built-in table, and with neither
// the built-in specification stays). The files are fetched through the package's downloads and read on a
// worker; a damaged one is logged with the package's data folder, the workbook, sheet, row and column, and
// the specification in force stays.

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/jobs/Routine.h"
#include "platform/access/RequestPath.h"

namespace qzr::core {
class IDebugLogger;
}
namespace qzr::platform {
class IFileDownloaderFactory;
}
namespace qzr::sketches::piping {

class PipingSpecificationRepository;

// The built-in tables that stand in for a workbook the package does not give.
inline constexpr const char* kMeasurementsAsset = "DefaultMeasurements.tsv";
inline constexpr const char* kEndPreparationsAsset = "DefaultEndpreps.tsv";

// What the download of one workbook gave: its bytes, or the cause it failed.
struct DownloadedData {
    std::string RequestPath;
    std::optional<std::vector<std::uint8_t>> Bytes;
    std::string Error;
};

// The downloaded bytes. After a failed download the built-in table `assetPath` stands in: none is given and
// the log says "Loading data '<path>' error: ' <cause>'. Use default asset '<asset>'.".
std::optional<std::vector<std::uint8_t>> GetDownloadedDataOrDefault(const DownloadedData& downloader,
                                                                    std::string_view assetPath,
                                                                    core::IDebugLogger& log);

core::Routine LoadPipingSpecification(std::shared_ptr<platform::IFileDownloaderFactory> downloaders,
                                       platform::RequestPath measurements,
                                       platform::RequestPath endPreparations,
                                       std::shared_ptr<PipingSpecificationRepository> repository);

}  // namespace qzr::sketches::piping
