#pragma once

#include <memory>
#include <optional>
#include <string>

#include "platform/access/RequestHandlerBase.h"
#include "platform/http/HttpTransport.h"

namespace qzr::platform {

// Sends an HTTP(S) request with the program's own client at construction and streams the body into a
// chunked stream as it arrives. The client runs the transfer on its own thread and, when fragments or the
// end arrive, a job of the job executor hands them over, so every update reaches the handler on the main
// thread and nothing runs there while the transfer only waits. Nothing is retried: a basic challenge goes to
// the callback.
//
// Basic credentials go only over https, or over http to this machine; elsewhere the request is sent
// without them (and so ends with the server's 401).
class HttpRequestHandler final : public RequestHandlerBase {
public:
    HttpRequestHandler(std::shared_ptr<const RequestServices> services,
                       BasicAuthNeededCallback basicAuthNeeded, std::shared_ptr<RequestPath> path,
                       std::shared_ptr<HttpRequestOptions> options);
    ~HttpRequestHandler() override;

    // Stops a running transfer and lets go of the received body.
    void Dispose() override;

    // The request exactly as the transport receives it (for tests and diagnostics).
    static HttpRequest BuildRequest(const HttpRequestOptions& options, std::string_view displayUri);
    // The error text of an ended transfer: none for a success.
    static std::optional<std::string> ErrorText(const IHttpTransfer& transfer,
                                                const std::optional<std::string>& failure);
    // "64 MiB" for whole mebibytes, "1000 bytes" otherwise.
    static std::string LimitText(std::int64_t bytes);

private:
    void OnUpdate(IHttpTransfer& transfer);
    void Finish(IHttpTransfer& transfer);

    std::unique_ptr<shared::ChunkedStream> _resultStream;
    std::shared_ptr<IHttpTransfer> _transfer;
    std::optional<std::string> _streamFailure;
    bool _overLimit = false;
    bool _finished = false;
};

}  // namespace qzr::platform
