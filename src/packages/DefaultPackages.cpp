/*
 * Keeps one loader for the whole process and passes it the model's two default package files;
 * without a loader the request is dropped.
 */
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

void SetDefaultPackagesLoader(const void* owner, DefaultPackagesLoader loader) {
    Loader() = OwnedLoader{owner, std::move(loader)};
}

void ClearDefaultPackagesLoader(const void* owner) {
    // An owner that goes away after another has registered must not remove the newer loader, so a
    // different owner's call changes nothing.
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
