#pragma once

#include <functional>
#include <memory>
#include <mutex>

#include "core/jobs/IExecutable.h"
#include "platform/access/IFileDownloader.h"

namespace qzr::platform {

// A job that waits for a downloader the caller has already started and hands it back. Abort is kept but
// not read: the job runs on and the callback comes even after an abort.
class FileDownloadExecutor final : public core::IExecutable {
public:
    using ResultCallback = std::function<void(std::shared_ptr<IFileDownloader>)>;

    // An absent downloader raises base::ArgumentNullError naming "downloader".
    FileDownloadExecutor(std::shared_ptr<IFileDownloader> downloader, ResultCallback resultCallback);

    bool IsRunning() const override { return _isRunning; }
    void SetIsRunning(bool value) override { _isRunning = value; }
    bool IsFinished() const override { return _isFinished; }
    void SetIsFinished(bool value) override { _isFinished = value; }
    bool Abort() const override;
    void SetAbort(bool value) override;
    bool HandlesAbort() const override { return true; }
    core::Routine Execute() override;

private:
    bool _isFinished = false;
    bool _isRunning = false;
    mutable std::mutex _abortLock;
    bool _abort = false;
    ResultCallback _resultCallback;
    std::shared_ptr<IFileDownloader> _downloader;
};

}  // namespace qzr::platform
