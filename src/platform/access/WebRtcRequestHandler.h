#pragma once

#include <memory>

#include "platform/access/WorkerRequestHandler.h"

namespace qzr::platform {

// Files exchanged with the remote client of a render-streaming session: a read returns the bytes the
// client sent, which the request already carries; a write sends the file to the client in control.
class WebRtcRequestHandler final : public WorkerRequestHandler {
public:
    using WorkerRequestHandler::WorkerRequestHandler;

protected:
    core::Routine Serve(const HttpRequestOptions& options) override;
};

}  // namespace qzr::platform
