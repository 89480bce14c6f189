/*
 * Turns request options into one transfer and its outcome into the state of the handler. The
 * constructor builds the request and sends it at once; the transport's news then posts a job whose
 * Poll leads to OnUpdate on the main thread. OnUpdate gathers the fragments in the result stream
 * and calls Finish once, when the transfer has ended or when the handler has given up on it.
 * Finish sets the results first and answers the authentication callback last.
 */
#include "platform/access/HttpRequestHandler.h"

#include <algorithm>
#include <atomic>
#include <cctype>

#include "base/Ascii.h"
#include "core/jobs/ExecutionController.h"
#include "core/logging/IDebugLogger.h"
#include "platform/http/HttpClient.h"
#include "platform/http/ProxyUtil.h"
#include "platform/http/UriRedaction.h"

namespace qzr::platform {

namespace {

// Limits the transfer as a whole to one hour. The time to connect has its own limit, taken from
// the options.
constexpr std::chrono::seconds WholeRequestTimeout{3600};

// Hands the transport's news to the callbacks on the main thread. The transport's thread queues one when a
// transfer has fragments or has ended, so nothing runs on the main thread while a transfer only waits.
class TransferNewsJob final : public core::IExecutable {
public:
    explicit TransferNewsJob(std::weak_ptr<IHttpTransport> transport) : _transport(std::move(transport)) {}

    bool IsRunning() const override { return _isRunning; }
    void SetIsRunning(bool value) override { _isRunning = value; }
    bool IsFinished() const override { return _isFinished; }
    void SetIsFinished(bool value) override { _isFinished = value; }
    bool Abort() const override { return _abort; }
    void SetAbort(bool value) override { _abort = value; }

    core::Routine Execute() override {
        _isRunning = true;
        // The lock keeps the transport alive while Poll runs. If it is already gone, the job has
        // nothing to hand over and simply finishes.
        if (auto transport = _transport.lock()) {
            transport->Poll();
        }
        _isRunning = false;
        _isFinished = true;
        co_return;
    }

private:
    std::weak_ptr<IHttpTransport> _transport;
    bool _isRunning = false;
    bool _isFinished = false;
    bool _abort = false;
};

bool MaySendCredentials(const HttpRequestOptions& options) {
    if (!options.Uri) {
        return false;
    }
    const std::string scheme = base::Ascii::Lower(options.Uri->Scheme());
    return scheme == "https" || (scheme == "http" && IsLoopbackHost(options.Uri->Host()));
}

std::string MethodText(HttpMethod method) {
    return base::Ascii::Upper(ToString(method));
}

}  // namespace

HttpRequest HttpRequestHandler::BuildRequest(const HttpRequestOptions& options, std::string_view displayUri) {
    HttpRequest request;
    // Credentials travel only as AuthenticationData, under the rules below; user info written into the
    // address would be sent at once, to any host, so it never reaches the client.
    request.Url = RemoveUserInfo(options.UriText());
    // The proxy is looked up with the address that has already lost its user info.
    request.ProxyUrl = ProxyUtil::GetProxyServer(request.Url);
    if (options.AuthenticationData) {
        if (MaySendCredentials(options)) {
            request.UserName = options.AuthenticationData->UserName;
            request.Password = options.AuthenticationData->Password;
        } else {
            // The request is not given up: it goes out without user name and password. The warning
            // names the display address, since the raw one may contain user info.
            core::Logger().LogWarning("Credentials are only sent over https; request without them: " +
                                      std::string(displayUri));
        }
    }
    request.ConnectTimeout = std::chrono::seconds(options.ConnectionTimeout);
    request.Timeout = WholeRequestTimeout;
    // Zero or a negative size falls back to 65536 bytes.
    request.ChunkSize = options.ChunkSize > 0 ? options.ChunkSize : 65536;
    request.Method = MethodText(options.Method);
    if (options.AdditionalHeaders) {
        for (const auto& [name, value] : *options.AdditionalHeaders) {
            request.Headers.emplace_back(name, value);
        }
    }
    request.OriginHeaders = options.OriginHeaders;
    request.FollowRedirects = options.FollowRedirects;
    // A form takes precedence over plain data: when both are given, neither Data nor ContentType
    // gets into the request.
    if (options.FormData) {
        request.IsMultipart = true;
        for (const auto& [name, bytes] : options.FormData->Files) {
            request.FormFiles.push_back({name, bytes});
        }
        request.FormFields = options.FormData->Fields;
    } else if (options.Data) {
        request.Body = *options.Data;
        // A content type goes along only with a body. A POST without one is declared as JSON,
        // while a PUT without one is sent with no type.
        if (options.ContentType) {
            request.ContentType = options.ContentType;
        } else if (options.Method == HttpMethod::Post) {
            request.ContentType = "application/json";
        }
    }
    return request;
}

HttpRequestHandler::HttpRequestHandler(std::shared_ptr<const RequestServices> services,
                                       BasicAuthNeededCallback basicAuthNeeded,
                                       std::shared_ptr<RequestPath> path,
                                       std::shared_ptr<HttpRequestOptions> options)
    : RequestHandlerBase(std::move(services), std::move(basicAuthNeeded), std::move(path),
                         std::move(options)),
      _resultStream(std::make_unique<shared::ChunkedStream>()) {
    std::shared_ptr<IHttpTransport> transport = HttpClient::SharedTransport();
    // The news comes on the transport's thread; the job takes it on the main thread. The weak reference
    // keeps the transport's transfers from holding their transport. News that finds no executor is lost:
    // the first such news says so.
    std::weak_ptr<IHttpTransport> weak = transport;
    // The parameters have been moved into the base class, so the options are read from the member.
    // The update callback holds a plain this, which is why the destructor cancels the transfer.
    _transfer = transport->Send(
        BuildRequest(*_httpRequestOptions, DisplayUri()),
        [this](IHttpTransfer& transfer) { OnUpdate(transfer); },
        [weak, uri = DisplayUri(), warned = std::make_shared<std::atomic<bool>>(false)] {
            // The flag is shared by the copies of this callback, and it is atomic because the
            // transport's thread runs them. It is touched only after Post has failed: the first
            // exchange returns false and logs, later ones return true and stay silent.
            if (!core::ExecutionController::Post(std::make_shared<TransferNewsJob>(weak)) &&
                !warned->exchange(true)) {
                core::Logger().LogWarning("No job executor runs; the answer to the request to " + uri +
                                          " is not taken.");
            }
        });
}

HttpRequestHandler::~HttpRequestHandler() {
    if (_transfer) {
        _transfer->Cancel();
    }
}

// A finished transfer needs no cancel; only the stream is let go then.
void HttpRequestHandler::Dispose() {
    if (_transfer && !_finished) {
        _transfer->Cancel();
    }
    if (_resultStream) {
        _resultStream->Dispose();
    }
}

void HttpRequestHandler::OnUpdate(IHttpTransfer& transfer) {
    // News that was already on its way when the handler finished must not change the result.
    if (_finished) {
        return;
    }
    // Zero or less means no limit.
    const std::int64_t limit = _httpRequestOptions->MaximumBytes;
    for (auto& fragment : transfer.TakeFragments()) {
        if (fragment.empty()) {
            continue;
        }
        // The check comes before the fragment is added, so the stream never grows past the limit.
        // With a limit of 8 and fragments of 4, two fit exactly, and the third would make 12 and
        // stops the transfer.
        if (limit > 0 && _resultStream->Length() + static_cast<std::int64_t>(fragment.size()) > limit) {
            _streamFailure = DisplayUri() + " sent more than " + LimitText(limit);
            _overLimit = true;
            transfer.Cancel();
            break;
        }
        try {
            _resultStream->AddChunk(std::move(fragment));
        } catch (const std::exception& e) {
            // A fragment that the stream refuses ends the request with the text of the exception.
            _streamFailure = e.what();
            transfer.Cancel();
            break;
        }
    }
    // The fragments are taken before this check, so bytes that arrive together with the end are
    // still part of the body. After a failure of its own the handler finishes here without waiting
    // for the transport to confirm the cancel.
    if (transfer.IsFinished() || _streamFailure) {
        Finish(transfer);
    }
}

// The failure text comes first, then the status code, then the state. A good status does not
// settle it: a 200 whose transfer timed out falls through to "Download not finished: TimedOut".
std::optional<std::string> HttpRequestHandler::ErrorText(const IHttpTransfer& transfer,
                                                         const std::optional<std::string>& failure) {
    if (failure) {
        return IsNullOrWhiteSpace(failure) ? std::string("Unknown Exception") : *failure;
    }
    if (const HttpResponse* response = transfer.Response()) {
        const long code = response->StatusCode;
        // 304 is outside the 2xx range but counts as a success.
        if (!((code >= 200 && code <= 299) || code == 304)) {
            if (IsNullOrWhiteSpace(response->ReasonPhrase)) {
                return "Unknown Error (Code " + std::to_string(code) + ")";
            }
            return response->ReasonPhrase;
        }
    }
    if (transfer.State() == HttpRequestState::Finished) {
        return std::nullopt;
    }
    return "Download not finished: " + std::string(ToString(transfer.State()));
}

std::string HttpRequestHandler::LimitText(std::int64_t bytes) {
    // Only whole multiples are shortened: 1572864 bytes, one and a half mebibytes, stay "1572864
    // bytes".
    constexpr std::int64_t mebibyte = std::int64_t{1} << 20;
    return bytes % mebibyte == 0 ? std::to_string(bytes / mebibyte) + " MiB"
                                 : std::to_string(bytes) + " bytes";
}

void HttpRequestHandler::Finish(IHttpTransfer& transfer) {
    _finished = true;
    const HttpResponse* response = transfer.Response();
    // The handler's own reason wins, so a transfer stopped at the limit reports the limit and not
    // what the transport says about the cancel.
    const std::optional<std::string> failure = _streamFailure ? _streamFailure : transfer.Failure();
    const std::optional<std::string> error = ErrorText(transfer, failure);
    const std::string uri = DisplayUri();

    SetEffectiveUrl(transfer.EffectiveUrl());
    SetIsDone(true);
    SetErrorMessage(error);
    // An optional file only spares the log; ReportError below runs for it too.
    if (!_fileDownloaderOptions->IsOptionalFile && !IsNullOrWhiteSpace(error)) {
        core::Logger().LogError("Loading \"" + uri + "\" (" + RedactUri(transfer.EffectiveUrl()) +
                                ") failed: " + *error);
    }
    const std::int64_t code = response ? response->StatusCode : 0;
    SetResponseCode(code);
    if (!IsNullOrWhiteSpace(error)) {
        ReportError(_httpRequestOptions->UriText(), *error, code);
    }
    if (_overLimit) {
        // Only a part of the answer arrived: nobody gets to read it as the whole.
        _resultStream->Dispose();
        SetBuffer(nullptr);
    } else {
        // An error answer keeps its body, such as the page of a 404. Without a response there is
        // no buffer.
        SetBuffer(response ? _resultStream->GetData() : nullptr);
    }

    // The callback gets false for each outcome but a 401, where the headers decide.
    if (!response || code != 401 || !_basicAuthNeeded) {
        if (_basicAuthNeeded) {
            _basicAuthNeeded(false);
        }
        return;
    }
    HeaderValuesMap headers;
    // Header lines with the same name are gathered under one key, so several challenges in one
    // answer all stay available.
    for (const auto& [name, value] : response->Headers) {
        headers[name].push_back(value);
    }
    CheckForBasicAuthentication(code, headers);
}

}  // namespace qzr::platform
