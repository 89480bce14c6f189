#pragma once

#include <atomic>
#include <memory>
#include <mutex>
#include <string>

#include "core/jobs/IExecutable.h"
#include "platform/access/IExternalHttpHost.h"
#include "platform/access/RequestHandlerBase.h"

namespace qzr::platform {

// Hands an HTTP(S) request to the hosting program's framework on a thread of its own (not the shared
// worker pool) and collects its replies; a job of the job executor copies the outcome on the main thread
// once the host call returned.
class ExternalHttpRequestHandler final : public RequestHandlerBase,
                                         public core::IExecutable,
                                         public std::enable_shared_from_this<ExternalHttpRequestHandler> {
public:
    // Starts the host call and queues the job. Without a host the request fails (nothing carries it out).
    static std::shared_ptr<ExternalHttpRequestHandler> Create(std::shared_ptr<const RequestServices> services,
                                                              BasicAuthNeededCallback basicAuthNeeded,
                                                              std::shared_ptr<RequestPath> path,
                                                              std::shared_ptr<HttpRequestOptions> options,
                                                              std::shared_ptr<IExternalHttpHost> host);

    ExternalHttpRequestHandler(std::shared_ptr<const RequestServices> services,
                               BasicAuthNeededCallback basicAuthNeeded, std::shared_ptr<RequestPath> path,
                               std::shared_ptr<HttpRequestOptions> options,
                               std::shared_ptr<IExternalHttpHost> host);

    bool IsRunning() const override { return _isRunning; }
    void SetIsRunning(bool value) override { _isRunning = value; }
    bool IsFinished() const override { return _isFinished; }
    void SetIsFinished(bool value) override { _isFinished = value; }
    bool Abort() const override { return _abort; }
    void SetAbort(bool value) override { _abort = value; }
    core::Routine Execute() override;

    void Dispose() override;

private:
    void Start();
    void HostCall();
    void OnReply(const HostReply& reply);
    void CopyResults();

    std::shared_ptr<IExternalHttpHost> _host;
    std::mutex _syncLock;
    std::atomic<bool> _threadIsRunning{true};
    HttpRequestMessage _downloadRequest;
    std::unique_ptr<shared::ChunkedStream> _resultStream;
    int32_t _responseCode = 0;
    std::string _responseError = "Not started";
    HeaderValuesMap _responseHeaders;
    bool _isRunning = false;
    bool _isFinished = false;
    bool _abort = false;
};

}  // namespace qzr::platform
