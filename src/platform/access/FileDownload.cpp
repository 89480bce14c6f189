#include "platform/access/FileDownload.h"

#include "base/Errors.h"
#include "core/services/InstanceLocator.h"
#include "platform/access/DirectFileDownloader.h"
#include "platform/access/RequestHandlerBase.h"

namespace qzr::platform {

namespace {

std::shared_ptr<RequestPath> Required(std::shared_ptr<RequestPath> options) {
    if (!options) {
        throw base::ArgumentNullError("Value cannot be null. (Parameter 'options')");
    }
    return options;
}

}  // namespace

FileDownload::FileDownload(std::shared_ptr<RequestPath> options, BytesCallback callback)
    : _options(Required(std::move(options))), _callback(std::move(callback)) {}

FileDownload::FileDownload(std::shared_ptr<RequestPath> options, DownloaderCallback callback)
    : _options(Required(std::move(options))), _callback2(std::move(callback)) {}

bool FileDownload::Abort() const {
    std::lock_guard lock(_abortLock);
    return _abort;
}

void FileDownload::SetAbort(bool value) {
    std::lock_guard lock(_abortLock);
    _abort = value;
}

core::Routine FileDownload::Execute() {
    _isRunning = true;
    struct Finally {
        FileDownload& job;
        ~Finally() {
            job._isFinished = true;
            job._isRunning = false;
        }
    } finally{*this};

    std::shared_ptr<IFileDownloader> downloader;
    if (auto* factory = core::InstanceLocator::Resolve<IFileDownloaderFactory>()) {
        downloader = factory->Create();
    } else {
        // No package is open: a plain download, whose failure only the log and the caller see.
        downloader = std::make_shared<DirectFileDownloader>(RequestHandlerFactory(nullptr));
    }
    downloader->Init(_options);
    // A plain pointer (see WaitUntil): the local keeps it alive. The loop is for drivers that step the
    // routine by hand without honouring the wait.
    while (!downloader->IsDone()) {
        co_yield core::WaitUntil{[w = downloader.get()] { return w->IsDone(); }};
    }
    if (Abort()) {
        co_return;
    }
    // A blank text counts as a failure here, unlike in the handlers.
    const auto error = downloader->ErrorMessage();
    if (!error || error->empty()) {
        _result = downloader->Buffer();
    }
    if (_callback) {
        _callback(_result);
    }
    if (_callback2) {
        _callback2(downloader);
    }
}

}  // namespace qzr::platform
