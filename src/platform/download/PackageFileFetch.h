#pragma once

// One file of the model package fetched through the package's downloads (local files and web locations
// alike), for the optional files a model may bring.

#include <functional>
#include <memory>
#include <string>

#include "core/jobs/Routine.h"
#include "platform/access/RequestPath.h"

namespace qzr::platform {

class IFileDownloaderFactory;

// Downloads `path`; a failed download (an error or a response above 399) ends silently, so a model
// without the file shows nothing, unless `onFailed` is given: it gets the file's URL and the cause.
// Otherwise `onFetched` gets the file's URL and its bytes (empty for an empty file).
core::Routine FetchPackageFile(
    std::shared_ptr<IFileDownloaderFactory> downloaders, RequestPath path,
    std::function<void(const std::string& url, const std::string& bytes)> onFetched,
    std::function<void(const std::string& url, const std::string& error)> onFailed = {});

}  // namespace qzr::platform
