#pragma once

#include <memory>

#include "platform/access/WorkerRequestHandler.h"

namespace qzr::platform {

// Reads (GET) or writes (POST) a local file, one step per frame, with the file system calls on worker
// jobs. Writing over an existing file asks the user first.
class FileRequestHandler final : public WorkerRequestHandler {
public:
    static constexpr const char* CloseTitleTermKey =
        "UIScripts/MessageBox/CloseMessageManager/TXT_CloseTitle";

    using WorkerRequestHandler::WorkerRequestHandler;

protected:
    core::Routine Serve(const HttpRequestOptions& options) override;
};

}  // namespace qzr::platform
