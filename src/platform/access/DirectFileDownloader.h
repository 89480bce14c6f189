#pragma once

#include <memory>

#include "platform/access/IFileDownloader.h"
#include "platform/access/RequestHandlerFactory.h"

namespace qzr::platform {

// A downloader without project cache, login or domain rules: it resolves the target, starts the handler
// that fits (made by the handler factory it is given) and reports its outcome. Download jobs use it when
// no downloader factory is there.
class DirectFileDownloader final : public IFileDownloader {
public:
    explicit DirectFileDownloader(RequestHandlerFactory handlers);

    void Init(const std::string& path) override;
    void Init(std::shared_ptr<RequestPath> path) override;
    shared::ChunkedData Buffer() const override;
    bool IsDone() const override;
    std::string Text() const override;
    std::optional<std::string> ErrorMessage() const override;
    std::string Url() const override;
    std::shared_ptr<RequestPath> Path() const override { return _path; }
    std::int64_t ResponseCode() const override;

private:
    RequestHandlerFactory _handlers;
    std::shared_ptr<RequestPath> _path;
    std::shared_ptr<RequestHandlerBase> _handler;
};

}  // namespace qzr::platform
