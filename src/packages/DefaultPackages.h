#pragma once

// The model's own optional package files Data/defaultPackages.json and Data/defaultPackages.xlsx, which the
// packages panel takes in once the model is open.

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/access/RequestPath.h"

namespace qzr::platform {
class IFileDownloaderFactory;
}
namespace qzr::model {
class ModelFilePathProvider;
}

namespace qzr::packages {

// Who takes the model's default package files: the packages panel while it lives.
using DefaultPackagesLoader = std::function<void(
    std::shared_ptr<platform::IFileDownloaderFactory> downloaders, std::vector<platform::RequestPath> files)>;
// `owner` names who set it; a later owner replaces an earlier one, and only the owner clears it.
void SetDefaultPackagesLoader(const void* owner, DefaultPackagesLoader loader);
void ClearDefaultPackagesLoader(const void* owner);
// Asks the loader for the JSON file and then the workbook of the model package; both are taken in when
// both exist.
void TryLoadDefaultPackages(const std::shared_ptr<platform::IFileDownloaderFactory>& downloaders,
                            const model::ModelFilePathProvider& paths);

}  // namespace qzr::packages
