#include "platform/access/ExternalHttpRequestHandler.h"

#include <thread>

#include "base/Errors.h"
#include "core/jobs/ExecutionController.h"
#include "core/logging/IDebugLogger.h"
#include "core/text/Format.h"

namespace qzr::platform {

std::shared_ptr<ExternalHttpRequestHandler> ExternalHttpRequestHandler::Create(
    std::shared_ptr<const RequestServices> services, BasicAuthNeededCallback basicAuthNeeded,
    std::shared_ptr<RequestPath> path, std::shared_ptr<HttpRequestOptions> options,
    std::shared_ptr<IExternalHttpHost> host) {
    auto handler =
        std::make_shared<ExternalHttpRequestHandler>(std::move(services), std::move(basicAuthNeeded),
                                                     std::move(path), std::move(options), std::move(host));
    handler->Start();
    return handler;
}

ExternalHttpRequestHandler::ExternalHttpRequestHandler(std::shared_ptr<const RequestServices> services,
                                                       BasicAuthNeededCallback basicAuthNeeded,
                                                       std::shared_ptr<RequestPath> path,
                                                       std::shared_ptr<HttpRequestOptions> options,
                                                       std::shared_ptr<IExternalHttpHost> host)
    : RequestHandlerBase(std::move(services), std::move(basicAuthNeeded), std::move(path),
                         std::move(options)),
      _host(std::move(host)) {
    _downloadRequest = _httpRequestOptions->ToRequestMessage();
}

void ExternalHttpRequestHandler::Start() {
    // The host call blocks, and the host serialises its calls, so it runs on a thread of its own rather
    // than on the shared worker pool: queued downloads would otherwise hold the pool's slots while they
    // wait for each other, and decoding would stop. The thread keeps the handler alive until the host call
    // has returned.
    auto self = shared_from_this();
    std::thread([self] { self->HostCall(); }).detach();
    core::ExecutionController::Post(self);
}

void ExternalHttpRequestHandler::HostCall() {
    try {
        if (!_host) {
            throw base::NotSupportedError("ExternalFramework is not available on this platform.");
        }
        _host->Send(_downloadRequest, [this](const HostReply& reply) { OnReply(reply); });
    } catch (const std::exception& e) {
        {
            std::lock_guard lock(_syncLock);
            _responseError = "Exception while downloading";
        }
        core::Logger().LogError("Error while downloading '" + DisplayUri() + "'");
        core::Logger().LogError(e.what());
    }
    _threadIsRunning = false;
}

void ExternalHttpRequestHandler::OnReply(const HostReply& reply) {
    std::lock_guard lock(_syncLock);
    if (!_resultStream) {
        _resultStream = std::make_unique<shared::ChunkedStream>();
    }
    if (const auto* summary = std::get_if<DownloadSummary>(&reply)) {
        _responseCode = summary->ResponseCode;
        _responseError = summary->ErrorMessage;
        _responseHeaders = summary->Headers;
    } else if (const auto* chunk = std::get_if<DownloadChunk>(&reply)) {
        // A chunk that breaks the stream's rules is raised to the host, which reports the call failed.
        _resultStream->AddChunk(chunk->Data);
    }
}

core::Routine ExternalHttpRequestHandler::Execute() {
    _isRunning = true;
    struct Finally {
        ExternalHttpRequestHandler& h;
        ~Finally() {
            if (!h.IsDone() && h._threadIsRunning) {
                // Stopped before the host answered: never a success.
                h.SetErrorMessage("Download not finished: Aborted");
            }
            h._isRunning = false;
            h._isFinished = true;
            h.SetIsDone(true);
        }
    } finally{*this};
    while (_threadIsRunning) {
        co_yield nullptr;
    }
    CopyResults();
}

void ExternalHttpRequestHandler::CopyResults() {
    // Only the copy is made under the lock: the logger, the error handler and the authentication callback
    // may call back into this handler (a Dispose, say).
    std::string responseError;
    int32_t responseCode = 0;
    HeaderValuesMap responseHeaders;
    {
        std::lock_guard lock(_syncLock);
        responseError = _responseError;
        responseCode = _responseCode;
        responseHeaders = _responseHeaders;
        SetErrorMessage(_responseError);
        SetResponseCode(_responseCode);
        SetBuffer(_resultStream ? _resultStream->GetData() : nullptr);
    }
    const std::string uri = DisplayUri();
    const bool blank = IsNullOrWhiteSpace(ErrorMessage());
    if (!_fileDownloaderOptions->IsOptionalFile && !blank) {
        core::Logger().LogError("Loading \"" + uri + "\" failed: " + responseError);
    }
    if (responseCode == 401 || (!_fileDownloaderOptions->IsOptionalFile && !blank)) {
        std::string body;
        if (Buffer()) {
            const auto bytes = Buffer()->ToArray();
            body.assign(bytes.begin(), bytes.end());
        }
        core::Logger().LogError(
            core::Format("[{0}] Status {1}: {2}{3}", uri, responseCode, std::string("\n"), body));
    }
    if (!blank) {
        ReportError(_httpRequestOptions->UriText(), responseError, responseCode);
    }
    CheckForBasicAuthentication(responseCode, responseHeaders);
}

void ExternalHttpRequestHandler::Dispose() {
    std::lock_guard lock(_syncLock);
    if (_resultStream) {
        _resultStream->Dispose();
    }
}

}  // namespace qzr::platform
