#include "platform/access/CacheNotFoundHttpRequestHandler.h"

namespace qzr::platform {

namespace {

std::shared_ptr<HttpRequestOptions> OptionsFor(const shared::Uri& uri) {
    auto options = std::make_shared<HttpRequestOptions>();
    options->Uri = uri;
    return options;
}

}  // namespace

CacheNotFoundHttpRequestHandler::CacheNotFoundHttpRequestHandler(
    std::shared_ptr<const RequestServices> services, const shared::Uri& uri,
    std::shared_ptr<RequestPath> path)
    : RequestHandlerBase(
          std::move(services), [](bool) {}, std::move(path), OptionsFor(uri)) {
    SetErrorMessage("Not found in cache");
    SetResponseCode(404);
    SetIsDone(true);
    ReportError(uri.AbsoluteUri(), "Not found in cache", 404);
}

}  // namespace qzr::platform
