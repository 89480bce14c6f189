#pragma once

#include <memory>

#include "platform/access/WorkerRequestHandler.h"

namespace qzr::platform {

// Files exchanged with the remote client of a render-streaming session: a read returns the bytes the
// client sent, which the request already carries; a write sends the file to the client in control.
class WebRtcRequestHandler final : public WorkerRequestHandler {
public:
    // Makes the handler and queues it with the job executor.
    static std::shared_ptr<WebRtcRequestHandler> Create(BasicAuthNeededCallback basicAuthNeeded,
                                                        std::shared_ptr<RequestPath> path,
                                                        std::shared_ptr<HttpRequestOptions> options);
    using WorkerRequestHandler::WorkerRequestHandler;

    core::Routine Execute() override;
};

}  // namespace qzr::platform
