#include "packages/DefaultPackages.h"

#include "model/files/ModelFilePathProvider.h"
#include "platform/access/IFileDownloader.h"

namespace qzr::packages {

namespace {

struct OwnedLoader {
    const void* Owner = nullptr;
    DefaultPackagesLoader Load;
};

OwnedLoader& Loader() {
    static OwnedLoader loader;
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

void SetDefaultPackagesLoader(const void* owner, DefaultPackagesLoader loader) {
    Loader() = OwnedLoader{owner, std::move(loader)};
}

void ClearDefaultPackagesLoader(const void* owner) {
    if (Loader().Owner == owner) {
        Loader() = OwnedLoader{};
    }
}

void TryLoadDefaultPackages(const std::shared_ptr<platform::IFileDownloaderFactory>& downloaders,
                            const model::ModelFilePathProvider& paths) {
    if (Loader().Load) {
        Loader().Load(downloaders, {paths.GetDefaultPackagesFile(), paths.GetDefaultPackagesFileXlsx()});
    }
}

}  // namespace qzr::packages
