#include "platform/access/CanceledAuthenticationHttpRequestHandler.h"

namespace qzr::platform {

namespace {

std::shared_ptr<RequestPath> PathFor(const shared::Uri& uri, const ILinkUrlProvider* provider) {
    auto path = std::make_shared<RequestPath>(uri.AbsoluteUri(), provider);
    path->IsOptionalFile = false;
    path->ShowErrorInStatus = false;
    return path;
}

std::shared_ptr<HttpRequestOptions> OptionsFor(const shared::Uri& uri) {
    auto options = std::make_shared<HttpRequestOptions>();
    options->Uri = uri;
    return options;
}

}  // namespace

CanceledAuthenticationHttpRequestHandler::CanceledAuthenticationHttpRequestHandler(
    const shared::Uri& uri, const ILinkUrlProvider* provider)
    : RequestHandlerBase(
          nullptr, [](bool) {}, PathFor(uri, provider), OptionsFor(uri)) {
    SetErrorMessage("Canceled by QZR");
    SetResponseCode(401);
    SetIsDone(true);
}

}  // namespace qzr::platform
