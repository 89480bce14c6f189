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

    // Makes the handler and queues it with the job executor.
    static std::shared_ptr<FileRequestHandler> Create(BasicAuthNeededCallback basicAuthNeeded,
                                                      std::shared_ptr<RequestPath> path,
                                                      std::shared_ptr<HttpRequestOptions> options);
    using WorkerRequestHandler::WorkerRequestHandler;

    core::Routine Execute() override;
};

}  // namespace qzr::platform
