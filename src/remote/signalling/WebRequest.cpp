/*
 * Runs an HTTP request as a coroutine and leaves its outcome in a WebRequest that the caller
 * polls. StartWebRequest fills the record and starts Run, which gets a token if one is needed,
 * sends, copies status and reason, and hands a 2xx body to the handler as a single chunk. The
 * handler joins its chunks before parsing them. Done is set last, so the other result fields are
 * to be read only after it, and HasAnyError is to be asked only then.
 */
#include "remote/signalling/WebRequest.h"

#include <chrono>

#include "platform/http/UriRedaction.h"

namespace qzr::remote::signalling {

// Counts the chunks not yet parsed; Parse empties the list, which brings the sum back to 0.
std::size_t DownloadHandler::AllChunksLength() const {
    std::size_t length = 0;
    for (const auto& chunk : _chunks) {
        length += chunk.size();
    }
    return length;
}

bool DownloadHandler::ReceiveData(std::span<const std::uint8_t> chunk) {
    if (chunk.empty()) {
        return false;
    }
    _chunks.emplace_back(chunk.begin(), chunk.end());
    // With 10 bytes announced and chunks of 4, 4 and 2, the first two return here at 4 and 8, and
    // the third goes on to Parse. A length of 0 means none was announced, so parsing is left to
    // Complete.
    if (_contentLength == 0 || AllChunksLength() < _contentLength) {
        return true;
    }
    return Parse(chunk.size());
}

bool DownloadHandler::Complete() {
    if (_parsed || _chunks.empty()) {
        return true;
    }
    return Parse(_chunks.back().size());
}

bool DownloadHandler::Parse(std::size_t lastChunkLength) {
    std::vector<std::uint8_t> body;
    body.reserve(AllChunksLength());
    for (const auto& chunk : _chunks) {
        body.insert(body.end(), chunk.begin(), chunk.end());
    }
    // The bytes are dropped before parsing, so a failed body is not kept for another try.
    _chunks.clear();
    const std::string text(body.begin(), body.end());
    ++_parses;
    try {
        Read(ParseJsonText(text));
        _parsed = true;
        return true;
    } catch (const std::exception& error) {
        _log.Error("JSON parse error <" + _typeName + ">, contentLen=" + std::to_string(_contentLength) +
                   ", dataLength=" + std::to_string(lastChunkLength) + "/" + std::to_string(body.size()) +
                   "/" + std::to_string(text.size()) + " >>>" + text + "<<<: " + error.what());
        return false;
    }
}

namespace {

core::Routine Run(std::shared_ptr<WebRequest> web, std::shared_ptr<IdentityServiceConnection> identity,
                  std::shared_ptr<platform::IBackchannel> backchannel, const SignalingLog* log) {
    if (identity && !identity->AllowAnonymous()) {
        if (!identity->HasValidToken()) {
            auto token = std::make_shared<std::optional<TokenResponse>>();
            auto finished = std::make_shared<bool>(false);
            // The lambda captures nothing: parameters are copied into the coroutine's frame, while
            // captures would die with the temporary closure. The flag and the result are shared
            // because this routine may outlive the wait below, and `keep` holds the connection
            // behind the raw pointer.
            core::ExecutionController::StartRoutine(
                [](IdentityServiceConnection* connection,
                   std::shared_ptr<std::optional<TokenResponse>> result, std::shared_ptr<bool> done,
                   std::shared_ptr<IdentityServiceConnection> keep) -> core::Routine {
                    try {
                        core::Routine fetch = connection->GetTokenAsync(result);
                        co_yield std::move(fetch);
                    } catch (...) {
                    }
                    *done = true;
                    (void)keep;
                }(identity.get(), token, finished, identity));
            const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
            bool* done = finished.get();
            co_yield core::WaitUntil{
                [done, deadline] { return *done || std::chrono::steady_clock::now() >= deadline; }};
        }
        // The connection itself is asked again, since the wait also ends at the deadline; without
        // a valid token the request goes out with no Authorization header.
        if (identity->HasValidToken()) {
            if (identity->AllowAnonymous()) {
                log->Debug("Anonymous access allowed");
            } else {
                web->Request.Headers.emplace_back("Authorization", "Bearer " + identity->AccessToken());
            }
        }
    }
    auto pending = backchannel->SendAsync(web->Request);
    while (!pending->IsDone()) {
        co_yield core::WaitUntil{[w = pending.get()] { return w->IsDone(); }};
    }
    const platform::BackchannelResponse& response = pending->Value();
    web->ResponseCode = static_cast<long>(response.StatusCode);
    web->ErrorText = response.ReasonPhrase;
    if (identity) {
        identity->CheckHttpErrorCode(web->ResponseCode);
    }
    if (web->Handler && web->ResponseCode >= 200 && web->ResponseCode < 300) {
        const auto* bytes = reinterpret_cast<const std::uint8_t*>(response.Content.data());
        // The announced length is the real size, so the one ReceiveData call parses at once and
        // Complete is not needed. An empty body is held back because ReceiveData answers false to
        // it, which would mark the request as aborted.
        web->Handler->ReceiveContentLength(response.Content.size());
        if (!response.Content.empty() &&
            !web->Handler->ReceiveData(std::span<const std::uint8_t>(bytes, response.Content.size()))) {
            web->Aborted = true;
            web->ErrorText = "The response is no JSON of the expected record";
        }
    }
    web->Done = true;
}

}  // namespace

std::shared_ptr<WebRequest> StartWebRequest(platform::BackchannelRequest request,
                                            std::shared_ptr<DownloadHandler> handler,
                                            std::shared_ptr<IdentityServiceConnection> identity,
                                            std::shared_ptr<platform::IBackchannel> backchannel,
                                            const SignalingLog& log) {
    auto web = std::make_shared<WebRequest>();
    web->Request = std::move(request);
    web->Handler = std::move(handler);
    core::ExecutionController::StartRoutine(Run(web, std::move(identity), std::move(backchannel), &log));
    return web;
}

// Tests the abort first, so a 200 with an unreadable body is reported as a network error. An
// unfinished request still has code 0 and would be reported the same way.
bool HasAnyError(const WebRequest& request, const SignalingLog& log) {
    const std::string url = platform::RedactUri(request.Request.Uri);
    if (request.ResponseCode == 0 || request.Aborted) {
        log.Error("Network error (" + std::to_string(request.ResponseCode) + ": " + request.ErrorText +
                  ") requesting " + url);
        return true;
    }
    if (request.ResponseCode >= 400) {
        log.Error("HTTP error (" + std::to_string(request.ResponseCode) + ": " + request.ErrorText +
                  ") requesting " + url);
        return true;
    }
    return false;
}

}  // namespace qzr::remote::signalling
