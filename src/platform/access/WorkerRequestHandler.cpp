#include "platform/access/WorkerRequestHandler.h"

#include "core/jobs/ExecutionController.h"
#include "core/logging/IDebugLogger.h"
#include "platform/access/ErrorHandler.h"

namespace qzr::platform {

void WorkerRequestHandler::Enqueue(std::shared_ptr<core::IExecutable> handler) {
    if (auto* executor = core::ExecutionController::Instance()) {
        executor->EnqueueJob(std::move(handler));
    }
}

core::Routine WorkerRequestHandler::Execute() {
    _isRunning = true;
    UnfinishedGuard guard{*this};
    // Stepped here rather than yielded: the executor steps a job's own routine only.
    auto serve = Serve(*_httpRequestOptions);
    while (serve.Step()) {
        co_yield nullptr;
    }
}

std::shared_ptr<core::AsyncJob> WorkerRequestHandler::RunOnWorker(std::function<void()> work) {
    auto captured = _exception;
    auto job = std::make_shared<core::VoidAsyncJob>([captured, work = std::move(work)] {
        try {
            work();
        } catch (const std::exception& e) {
            *captured = CapturedFailure{e.what(), std::current_exception()};
        } catch (...) {
            *captured = CapturedFailure{"Unknown Exception", std::current_exception()};
        }
    });
    job->Start();
    return job;
}

void WorkerRequestHandler::Fail(std::string message) {
    *_exception = CapturedFailure{std::move(message), nullptr};
}

void WorkerRequestHandler::Finally() {
    if (*_exception) {
        const std::string message = (*_exception)->message;
        SetErrorMessage(message);
        if (!_fileDownloaderOptions->IsOptionalFile) {
            core::Logger().LogError(message);
        }
        if (!IsNullOrWhiteSpace(message)) {
            ErrorHandler::Handle(*_fileDownloaderOptions, _httpRequestOptions->UriText(), message,
                                 ResponseCode());
        }
    }
    if (_basicAuthNeeded) {
        _basicAuthNeeded(false);
    }
    _isRunning = false;
    _isFinished = true;
    SetIsDone(true);
}

void WorkerRequestHandler::EndUnfinished() {
    if (IsDone()) {
        return;
    }
    SetErrorMessage("Download not finished: Aborted");
    SetResponseCode(0);
    if (_basicAuthNeeded) {
        _basicAuthNeeded(false);
    }
    _isRunning = false;
    _isFinished = true;
    SetIsDone(true);
}

}  // namespace qzr::platform
