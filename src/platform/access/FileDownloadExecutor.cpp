#include "platform/access/FileDownloadExecutor.h"

#include "base/Errors.h"
#include "core/jobs/ExecutionController.h"

namespace qzr::platform {

FileDownloadExecutor::FileDownloadExecutor(std::shared_ptr<IFileDownloader> downloader,
                                           ResultCallback resultCallback)
    : _resultCallback(std::move(resultCallback)), _downloader(std::move(downloader)) {
    if (!_downloader) {
        throw base::ArgumentNullError("Value cannot be null. (Parameter 'downloader')");
    }
}

bool FileDownloadExecutor::Abort() const {
    std::lock_guard lock(_abortLock);
    return _abort;
}

void FileDownloadExecutor::SetAbort(bool value) {
    std::lock_guard lock(_abortLock);
    _abort = value;
}

namespace {

core::Routine CallBackWhenDone(std::shared_ptr<IFileDownloader> downloader,
                               FileDownloadExecutor::ResultCallback callback) {
    while (!downloader->IsDone()) {
        co_yield nullptr;
    }
    callback(downloader);
}

}  // namespace

core::Routine FileDownloadExecutor::Execute() {
    _isRunning = true;
    struct Finally {
        FileDownloadExecutor& job;
        bool calledBack = false;
        ~Finally() {
            job._isFinished = true;
            job._isRunning = false;
            // The executor stops an aborted job, but callers of this job still get their downloader.
            if (!calledBack && job._resultCallback && job.Abort() && core::ExecutionController::Instance()) {
                core::ExecutionController::StartRoutine(
                    CallBackWhenDone(job._downloader, job._resultCallback));
            }
        }
    } finally{*this};
    while (!_downloader->IsDone()) {
        co_yield nullptr;
    }
    finally.calledBack = true;
    if (_resultCallback) {
        _resultCallback(_downloader);
    }
}

}  // namespace qzr::platform
