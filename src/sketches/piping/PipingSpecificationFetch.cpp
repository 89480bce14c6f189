/*
 * Downloads the two piping workbooks one after the other, parses them on a worker and hands the
 * result to the repository. A failed download is logged and passed on as an absent workbook, so
 * the other one can still be used. The download callbacks write into locals of the routine, while
 * the worker uses only a shared block of its own. The repository is touched only after the worker
 * has finished.
 */
#include "sketches/piping/PipingSpecificationFetch.h"

#include <cstdint>
#include <memory>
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

// The span does not own the bytes, so the optional it was made from must outlive it.
std::optional<std::span<const std::uint8_t>> View(const Bytes& bytes) {
    if (!bytes) {
        return std::nullopt;
    }
    return std::span<const std::uint8_t>(*bytes);
}

// The folder the files were fetched from, for the log line of a damaged one.
std::string FolderOf(const std::string& url) {
    // The slash is kept: "a/b/c.xlsx" gives "a/b/". A path without any slash is returned whole.
    const std::size_t slash = url.find_last_of("/\\");
    return slash == std::string::npos ? url : url.substr(0, slash + 1);
}

}  // namespace

// No default data is loaded here: the empty result tells the caller to go on without this
// workbook, and the asset path serves only the log line.
std::optional<std::vector<std::uint8_t>> GetDownloadedDataOrDefault(const DownloadedData& downloader,
                                                                    std::string_view assetPath,
                                                                    core::IDebugLogger& log) {
    if (downloader.Bytes) {
        return downloader.Bytes;
    }
    log.Log("Loading data '" + downloader.RequestPath + "' error: ' " + downloader.Error +
            "'. Use default asset '" + std::string(assetPath) + "'.");
    return std::nullopt;
}

core::Routine LoadPipingSpecification(std::shared_ptr<platform::IFileDownloaderFactory> downloaders,
                                      platform::RequestPath measurements,
                                      platform::RequestPath endPreparations,
                                      std::shared_ptr<PipingSpecificationRepository> repository) {
    if (!repository) {
        co_return;
    }
    DownloadedData measurementData{measurements.Url, std::nullopt, {}};
    DownloadedData endPreparationData{endPreparations.Url, std::nullopt, {}};
    std::string folder;
    // The callbacks hold references to the routine's locals, which stay valid across each co_yield
    // because they live in the coroutine frame.
    const auto fetch = [&](DownloadedData& data) {
        return [&data, &folder](const std::string& url, const std::string& bytes) {
            // An empty file still sets the optional and so counts as downloaded, not as failed.
            data.Bytes.emplace(bytes.begin(), bytes.end());
            // The first successful download names the folder; if the measurements fail, the end
            // preparations supply it.
            if (folder.empty()) {
                folder = FolderOf(url);
            }
        };
    };
    const auto fail = [](DownloadedData& data) {
        return [&data](const std::string& url, const std::string& error) {
            data.RequestPath = url;
            data.Error = error;
        };
    };
    co_yield platform::FetchPackageFile(downloaders, std::move(measurements), fetch(measurementData),
                                        fail(measurementData));
    co_yield platform::FetchPackageFile(downloaders, std::move(endPreparations), fetch(endPreparationData),
                                        fail(endPreparationData));
    // What the worker reads and writes is its own, shared with this routine: a routine stopped while the
    // read runs cancels it and waits for it (OnWorker), and nothing the worker touches goes before it ends.
    struct Reading {
        Bytes Measurements;
        Bytes EndPreparations;
        PipingSpecificationRepository::ReadResult Read;
    };
    const auto reading = std::make_shared<Reading>();
    reading->Measurements = GetDownloadedDataOrDefault(measurementData, kMeasurementsAsset, core::Logger());
    reading->EndPreparations =
        GetDownloadedDataOrDefault(endPreparationData, kEndPreparationsAsset, core::Logger());
    // With neither workbook the built-in piping tables stay as they are.
    if (!reading->Measurements && !reading->EndPreparations) {
        co_return;
    }
    // The token is shared by the worker's code and OnWorker, so a cancel reaches the read while it
    // is running.
    const auto stop = std::make_shared<core::CancellationToken>();
    core::Routine work = core::OnWorker(
        [reading, stop] {
            reading->Read = PipingSpecificationRepository::Read(
                View(reading->Measurements), View(reading->EndPreparations), core::Logger(), stop.get());
        },
        stop);
    co_yield std::move(work);
    // Reading the result is sound only here, after the yield, when the worker no longer writes to
    // it.
    PipingSpecificationRepository::ReadResult read = std::move(reading->Read);
    // The success line is logged only if the repository accepts what was read.
    if (repository->Take(std::move(read), folder)) {
        core::Logger().Log("Piping specification read from " + folder);
    }
}

}  // namespace qzr::sketches::piping
