#include "sketches/piping/PipingSpecificationFetch.h"

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "core/jobs/WorkerRoutine.h"
#include "core/logging/IDebugLogger.h"
#include "platform/download/PackageFileFetch.h"
#include "sketches/piping/PipingSpecificationRepository.h"

namespace qzr::sketches::piping {

namespace {

using Bytes = std::optional<std::vector<std::uint8_t>>;

std::optional<std::span<const std::uint8_t>> View(const Bytes& bytes) {
    if (!bytes) {
        return std::nullopt;
    }
    return std::span<const std::uint8_t>(*bytes);
}

// The folder the files were fetched from, for the log line of a damaged one.
std::string FolderOf(const std::string& url) {
    const std::size_t slash = url.find_last_of("/\\");
    return slash == std::string::npos ? url : url.substr(0, slash + 1);
}

}  // namespace

core::Routine LoadPipingSpecification(std::shared_ptr<platform::IFileDownloaderFactory> downloaders,
                                       platform::RequestPath measurements,
                                       platform::RequestPath endPreparations,
                                       std::shared_ptr<PipingSpecificationRepository> repository) {
    if (!repository) {
        co_return;
    }
    Bytes measurementBytes;
    Bytes endPreparationBytes;
    std::string folder;
    co_yield platform::FetchPackageFile(downloaders, std::move(measurements),
                                        [&](const std::string& url, const std::string& bytes) {
                                            measurementBytes.emplace(bytes.begin(), bytes.end());
                                            folder = FolderOf(url);
                                        });
    co_yield platform::FetchPackageFile(downloaders, std::move(endPreparations),
                                        [&](const std::string& url, const std::string& bytes) {
                                            endPreparationBytes.emplace(bytes.begin(), bytes.end());
                                            if (folder.empty()) {
                                                folder = FolderOf(url);
                                            }
                                        });
    if (!measurementBytes && !endPreparationBytes) {
        co_return;
    }
    PipingSpecificationRepository::ReadResult read;
    co_yield core::OnWorker([&] {
        read = PipingSpecificationRepository::Read(View(measurementBytes), View(endPreparationBytes),
                                                   core::Logger());
    });
    if (repository->Take(std::move(read), folder)) {
        core::Logger().Log("Piping specification read from " + folder);
    }
}

}  // namespace qzr::sketches::piping
