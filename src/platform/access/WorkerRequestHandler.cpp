#include "platform/access/WorkerRequestHandler.h"

#include "core/jobs/ExecutionController.h"
#include "core/logging/IDebugLogger.h"

namespace qzr::platform {

void WorkerRequestHandler::Enqueue(std::shared_ptr<core::IExecutable> handler) {
    core::ExecutionController::Post(std::move(handler));
}

core::Routine WorkerRequestHandler::Execute() {
    _isRunning = true;
    UnfinishedGuard guard{*this};
    // Stepped here rather than yielded: the executor steps a job's own routine only. What Serve waits for
    // is waited for here, so a waiting request is no work for the frames (the worker's end wakes them).
    auto serve = Serve(*_httpRequestOptions);
    while (serve.Step()) {
        // Serve's wait stays in place until it is stepped again.
        const core::YieldInstruction* wait = &serve.Pending();
        if (wait->Kind != core::YieldKind::Until) {
            co_yield nullptr;
            continue;
        }
        co_yield core::WaitUntil{[wait] { return wait->IsReady(); }};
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
    // The request waits for the job without making work for the frames: its end brings the next frame.
    job->WakeFramesWhenDone();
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
            ReportError(_httpRequestOptions->UriText(), message, ResponseCode());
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
