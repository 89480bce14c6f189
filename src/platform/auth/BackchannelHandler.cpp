#include "platform/auth/BackchannelHandler.h"

#include "core/jobs/ExecutionController.h"
#include "core/logging/IDebugLogger.h"
#include "platform/access/FileDownload.h"
#include "platform/access/RequestPath.h"
#include "platform/http/UriRedaction.h"

namespace qzr::platform {

std::shared_ptr<Pending<BackchannelResponse>> BackchannelHandler::SendAsync(BackchannelRequest request) {
    auto pending = std::make_shared<Pending<BackchannelResponse>>();
    if (_enableLog) {
        core::Logger().Log("Backchannel request [" + RedactUri(request.Uri) + "]");
    }
    auto options = std::make_shared<HttpRequestOptions>();
    options->Method = request.Method;
    for (const auto& [name, value] : request.Headers) {
        auto [it, added] = options->AdditionalHeaders->try_emplace(name, value);
        if (!added) {
            it->second += ", " + value;
        }
    }
    if (request.Content) {
        options->Data = std::make_shared<ByteArray>(request.Content->begin(), request.Content->end());
        // The client's bodies carry codes, verifiers, refresh tokens and secrets for the provider alone: a
        // redirect is the answer, never a second destination.
        options->FollowRedirects = false;
    }
    options->ContentType = request.ContentType;
    auto path = std::make_shared<RequestPath>(request.Uri, options);
    path->IsOptionalFile = false;
    path->IsModelFile = false;
    path->ShowErrorInStatus = _enableLog;

    const bool enableLog = _enableLog;
    auto job = std::make_shared<FileDownload>(
        path, [pending, enableLog](std::shared_ptr<IFileDownloader> downloader) {
            BackchannelResponse response;
            response.StatusCode = downloader->ResponseCode();
            response.ReasonPhrase = downloader->ErrorMessage().value_or(std::string());
            if (downloader->Buffer()) {
                response.Content = downloader->Text();
            }
            if (enableLog) {
                core::Logger().Log("Backchannel result: " + std::to_string(response.Content.size()));
            }
            pending->Complete(std::move(response));
        });
    if (!core::ExecutionController::Post(std::move(job))) {
        pending->Complete(BackchannelResponse{0, "No job executor is running", {}});
    }
    return pending;
}

}  // namespace qzr::platform
