#include "platform/download/PackageFileFetch.h"

#include <cstdint>
#include <vector>

#include "platform/access/IFileDownloader.h"

namespace qzr::platform {

core::Routine FetchPackageFile(
    std::shared_ptr<IFileDownloaderFactory> downloaders, RequestPath path,
    std::function<void(const std::string& url, const std::string& bytes)> onFetched) {
    if (downloaders == nullptr) {
        co_return;
    }
    auto downloader = downloaders->Create();
    const std::string url = path.Url;
    downloader->Init(std::make_shared<RequestPath>(std::move(path)));
    while (!downloader->IsDone()) {
        co_yield core::WaitUntil{[w = downloader.get()] { return w->IsDone(); }};
    }
    const auto error = downloader->ErrorMessage();
    if ((error && !error->empty()) || downloader->ResponseCode() > 399) {
        co_return;
    }
    const auto buffer = downloader->Buffer();
    const std::vector<std::uint8_t> bytes = buffer ? buffer->ToArray() : std::vector<std::uint8_t>();
    onFetched(url, std::string(bytes.begin(), bytes.end()));
}

}  // namespace qzr::platform
