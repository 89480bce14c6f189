#include "platform/access/FileDownloadExecutor.h"

#include "base/Errors.h"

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

core::Routine FileDownloadExecutor::Execute() {
    _isRunning = true;
    struct Finally {
        FileDownloadExecutor& job;
        ~Finally() {
            job._isFinished = true;
            job._isRunning = false;
        }
    } finally{*this};
    while (!_downloader->IsDone()) {
        co_yield core::WaitUntil{[this] { return _downloader->IsDone(); }};
    }
    if (_resultCallback) {
        _resultCallback(_downloader);
    }
}

}  // namespace qzr::platform
