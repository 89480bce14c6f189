#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "shared/io/ChunkedStream.h"

namespace qzr::platform {

class RequestPath;

// One request run to its end by a downloader.
class IFileDownloader {
public:
    virtual ~IFileDownloader() = default;
    // Starts the request; a second Init on the same downloader raises base::InvalidOperationError
    // "An instance of filedownloader can not be reused".
    virtual void Init(const std::string& path) = 0;
    virtual void Init(std::shared_ptr<RequestPath> path) = 0;
    virtual shared::ChunkedData Buffer() const = 0;
    virtual bool IsDone() const = 0;
    // The buffer read as UTF-8.
    virtual std::string Text() const = 0;
    virtual std::optional<std::string> ErrorMessage() const = 0;
    virtual std::string Url() const = 0;
    virtual std::shared_ptr<RequestPath> Path() const = 0;
    virtual std::int64_t ResponseCode() const = 0;
};

class IFileDownloaderFactory {
public:
    virtual ~IFileDownloaderFactory() = default;
    virtual std::shared_ptr<IFileDownloader> Create() = 0;
};

}  // namespace qzr::platform
