#pragma once

#include <functional>
#include <memory>
#include <mutex>

#include "core/jobs/IExecutable.h"
#include "platform/access/IFileDownloader.h"
#include "shared/io/ChunkedStream.h"

namespace qzr::platform {

class RequestPath;

// A job that runs one request to its end and hands over the received bytes, or the finished downloader.
// It is not a downloader itself: it creates one (from the registered IFileDownloaderFactory, else a
// DirectFileDownloader), waits for it on the job executor, then calls back.
// Abort suppresses the callbacks; the transfer itself still runs to its end.
class FileDownload final : public core::IExecutable {
public:
    using BytesCallback = std::function<void(shared::ChunkedData)>;
    using DownloaderCallback = std::function<void(std::shared_ptr<IFileDownloader>)>;

    // An absent path raises base::ArgumentNullError naming "options".
    FileDownload(std::shared_ptr<RequestPath> options, BytesCallback callback);
    FileDownload(std::shared_ptr<RequestPath> options, DownloaderCallback callback);

    bool IsRunning() const override { return _isRunning; }
    void SetIsRunning(bool value) override { _isRunning = value; }
    bool IsFinished() const override { return _isFinished; }
    void SetIsFinished(bool value) override { _isFinished = value; }
    bool Abort() const override;
    // An aborted download runs its transfer to the end and then finishes without calling back.
    bool HandlesAbort() const override { return true; }
    void SetAbort(bool value) override;
    core::Routine Execute() override;

    // The bytes after a success; absent otherwise.
    const shared::ChunkedData& Result() const { return _result; }

private:
    bool _isFinished = false;
    bool _isRunning = false;
    mutable std::mutex _abortLock;
    bool _abort = false;
    std::shared_ptr<RequestPath> _options;
    BytesCallback _callback;
    DownloaderCallback _callback2;
    shared::ChunkedData _result;
};

}  // namespace qzr::platform
