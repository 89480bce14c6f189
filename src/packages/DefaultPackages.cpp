#include "packages/DefaultPackages.h"

#include "model/files/ModelFilePathProvider.h"
#include "platform/access/IFileDownloader.h"

namespace qzr::packages {

namespace {

DefaultPackagesLoader& Loader() {
    static DefaultPackagesLoader loader;
    return loader;
}

}  // namespace

core::Routine FetchPackageFile(
    std::shared_ptr<platform::IFileDownloaderFactory> downloaders, platform::RequestPath path,
    std::function<void(const std::string& url, const std::string& bytes)> onFetched) {
    if (downloaders == nullptr) {
        co_return;
    }
    auto downloader = downloaders->Create();
    const std::string url = path.Url;
    downloader->Init(std::make_shared<platform::RequestPath>(std::move(path)));
    while (!downloader->IsDone()) {
        co_yield nullptr;
    }
    const auto error = downloader->ErrorMessage();
    if ((error && !error->empty()) || downloader->ResponseCode() > 399) {
        co_return;
    }
    const auto buffer = downloader->Buffer();
    const std::vector<std::uint8_t> bytes = buffer ? buffer->ToArray() : std::vector<std::uint8_t>();
    onFetched(url, std::string(bytes.begin(), bytes.end()));
}

void SetDefaultPackagesLoader(DefaultPackagesLoader loader) {
    Loader() = std::move(loader);
}

void TryLoadDefaultPackages(const std::shared_ptr<platform::IFileDownloaderFactory>& downloaders,
                            const model::ModelFilePathProvider& paths) {
    if (Loader()) {
        Loader()(downloaders, {paths.GetDefaultPackagesFile(), paths.GetDefaultPackagesFileXlsx()});
    }
}

}  // namespace qzr::packages
