#include "platform/access/DirectFileDownloader.h"

#include "base/Errors.h"
#include "platform/access/RequestHandlerFactory.h"

namespace qzr::platform {

DirectFileDownloader::DirectFileDownloader(RequestHandlerFactory handlers) : _handlers(std::move(handlers)) {}

void DirectFileDownloader::Init(const std::string& path) {
    Init(std::make_shared<RequestPath>(path));
}

void DirectFileDownloader::Init(std::shared_ptr<RequestPath> path) {
    if (_path) {
        throw base::InvalidOperationError("An instance of filedownloader can not be reused");
    }
    if (!path) {
        throw base::ArgumentNullError("path");
    }
    _path = std::move(path);
    _handler = _handlers.Create(_path, nullptr);
}

shared::ChunkedData DirectFileDownloader::Buffer() const {
    return _handler ? _handler->Buffer() : nullptr;
}

bool DirectFileDownloader::IsDone() const {
    return _handler && _handler->IsDone();
}

std::string DirectFileDownloader::Text() const {
    const auto buffer = Buffer();
    if (!buffer) {
        return {};
    }
    const auto bytes = buffer->ToArray();
    return std::string(bytes.begin(), bytes.end());
}

std::optional<std::string> DirectFileDownloader::ErrorMessage() const {
    return _handler ? _handler->ErrorMessage() : std::nullopt;
}

std::string DirectFileDownloader::Url() const {
    return _path ? _path->Url : std::string();
}

std::int64_t DirectFileDownloader::ResponseCode() const {
    return _handler ? _handler->ResponseCode() : 0;
}

}  // namespace qzr::platform
