#pragma once

#include <memory>

#include "platform/access/RequestHandlerBase.h"
#include "platform/access/RequestServices.h"

namespace qzr::platform {

// Picks and starts the handler that carries out a request: the data channel for render-streaming files,
// the host's framework for HTTP(S) when the services have a host (IExternalHttpHost), the file handler for
// every other address, and the program's own client for HTTP(S) otherwise. The handlers report to and
// hand over to the services it was made with (the platform's installer makes the program's).
class RequestHandlerFactory {
public:
    // Null services: handlers that report to nobody and have no host.
    explicit RequestHandlerFactory(std::shared_ptr<const RequestServices> services);

    std::shared_ptr<RequestHandlerBase> Create(std::shared_ptr<RequestPath> path,
                                               BasicAuthNeededCallback basicAuthNeeded) const;
    const std::shared_ptr<const RequestServices>& Services() const { return _services; }

private:
    std::shared_ptr<const RequestServices> _services;
};

}  // namespace qzr::platform
