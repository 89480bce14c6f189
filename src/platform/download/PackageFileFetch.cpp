/*
 * Runs one download as a routine, yielding until the downloader is done, and then reports to at
 * most one of the two callbacks.
 */
#include "platform/download/PackageFileFetch.h"

#include <cstdint>
#include <string>
#include <vector>

#include "platform/access/IFileDownloader.h"

namespace qzr::platform {

core::Routine FetchPackageFile(
    std::shared_ptr<IFileDownloaderFactory> downloaders, RequestPath path,
    std::function<void(const std::string& url, const std::string& bytes)> onFetched,
    std::function<void(const std::string& url, const std::string& error)> onFailed) {
    if (downloaders == nullptr) {
        if (onFailed) {
            onFailed(path.Url, "no downloads");
        }
        co_return;
    }
    auto downloader = downloaders->Create();
    // Copied before path is moved into the request, since both callbacks still need the URL.
    const std::string url = path.Url;
    downloader->Init(std::make_shared<RequestPath>(std::move(path)));
    while (!downloader->IsDone()) {
        // The raw pointer stays valid while suspended because the routine's own frame holds the
        // shared one.
        co_yield core::WaitUntil{[w = downloader.get()] { return w->IsDone(); }};
    }
    const auto error = downloader->ErrorMessage();
    // An error text takes precedence over the code; a 404 without one is reported as "response
    // 404".
    if ((error && !error->empty()) || downloader->ResponseCode() > 399) {
        if (onFailed) {
            onFailed(url, error && !error->empty() ? *error
                                                    : "response " + std::to_string(downloader->ResponseCode()));
        }
        co_return;
    }
    const auto buffer = downloader->Buffer();
    const std::vector<std::uint8_t> bytes = buffer ? buffer->ToArray() : std::vector<std::uint8_t>();
    onFetched(url, std::string(bytes.begin(), bytes.end()));
}

}  // namespace qzr::platform
