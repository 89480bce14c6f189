#include "platform/access/RequestHandlerFactory.h"

#include "platform/access/ExternalHttpRequestHandler.h"
#include "platform/access/FileRequestHandler.h"
#include "platform/access/HttpRequestHandler.h"
#include "platform/access/WebRtcRequestHandler.h"

namespace qzr::platform {

RequestHandlerFactory::RequestHandlerFactory(std::shared_ptr<const RequestServices> services)
    : _services(std::move(services)) {}

std::shared_ptr<RequestHandlerBase> RequestHandlerFactory::Create(
    std::shared_ptr<RequestPath> path, BasicAuthNeededCallback basicAuthNeeded) const {
    auto options = path->HttpRequestOptions;
    if (path->IsWebRtcRequest) {
        return WorkerRequestHandler::CreateQueued<WebRtcRequestHandler>(_services, std::move(basicAuthNeeded),
                                                                        std::move(path), std::move(options));
    }
    const bool http = path->IsHttpScheme();
    if (IExternalHttpHost* host = http && _services ? _services->FindHost() : nullptr) {
        // The host is the services': it stays while they can find it.
        return ExternalHttpRequestHandler::Create(
            _services, std::move(basicAuthNeeded), std::move(path), std::move(options),
            std::shared_ptr<IExternalHttpHost>(std::shared_ptr<void>(), host));
    }
    if (!http) {
        return WorkerRequestHandler::CreateQueued<FileRequestHandler>(_services, std::move(basicAuthNeeded),
                                                                      std::move(path), std::move(options));
    }
    return std::make_shared<HttpRequestHandler>(_services, std::move(basicAuthNeeded), std::move(path),
                                                std::move(options));
}

}  // namespace qzr::platform
