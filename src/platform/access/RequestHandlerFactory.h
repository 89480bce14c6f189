#pragma once

#include <memory>

#include "platform/access/RequestHandlerBase.h"

namespace qzr::platform {

// Picks and starts the handler that carries out a request: the data channel for render-streaming files,
// the host's framework for HTTP(S) when a host is registered (IExternalHttpHost), the file handler for
// every other address, and the program's own client for HTTP(S) otherwise.
class RequestHandlerFactory {
public:
    static std::shared_ptr<RequestHandlerBase> Create(std::shared_ptr<RequestPath> path,
                                                      BasicAuthNeededCallback basicAuthNeeded);
};

}  // namespace qzr::platform
