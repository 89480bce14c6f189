#include "platform/access/RequestHandlerFactory.h"

#include "core/services/InstanceLocator.h"
#include "platform/access/ExternalHttpRequestHandler.h"
#include "platform/access/FileRequestHandler.h"
#include "platform/access/HttpRequestHandler.h"
#include "platform/access/WebRtcRequestHandler.h"

namespace qzr::platform {

std::shared_ptr<RequestHandlerBase> RequestHandlerFactory::Create(std::shared_ptr<RequestPath> path,
                                                                  BasicAuthNeededCallback basicAuthNeeded) {
    auto options = path->HttpRequestOptions;
    if (path->IsWebRtcRequest) {
        return WorkerRequestHandler::CreateQueued<WebRtcRequestHandler>(std::move(basicAuthNeeded),
                                                                        std::move(path), std::move(options));
    }
    const bool http = path->IsHttpScheme();
    if (http && core::InstanceLocator::Resolve<IExternalHttpHost>()) {
        return ExternalHttpRequestHandler::Create(std::move(basicAuthNeeded), std::move(path),
                                                  std::move(options));
    }
    if (!http) {
        return WorkerRequestHandler::CreateQueued<FileRequestHandler>(std::move(basicAuthNeeded),
                                                                      std::move(path), std::move(options));
    }
    return std::make_shared<HttpRequestHandler>(std::move(basicAuthNeeded), std::move(path),
                                                std::move(options));
}

}  // namespace qzr::platform
