#pragma once

#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace qzr::platform {

// Where a transfer stands. A request that stops before `Finished` reports the state it stopped in.
enum class HttpRequestState {
    Initial,
    Queued,
    Processing,
    Finished,
    Error,
    Aborted,
    ConnectionTimedOut,
    TimedOut
};

std::string_view ToString(HttpRequestState state);

struct HttpFormFile {
    std::string Name;
    std::vector<std::uint8_t> Data;
};

// One request as the transport sends it. Header names are sent as given; the caller has already
// settled duplicates.
struct HttpRequest {
    std::string Method = "GET";
    std::string Url{};
    std::vector<std::pair<std::string, std::string>> Headers{};
    // A raw body; ignored for multipart requests.
    std::optional<std::vector<std::uint8_t>> Body{};
    // Sent as the body's "Content-Type"; empty: no such header at all.
    std::optional<std::string> ContentType{};
    bool IsMultipart = false;
    std::vector<HttpFormFile> FormFiles{};
    std::vector<std::pair<std::string, std::string>> FormFields{};
    // The proxy to go through; none: a direct connection (the transport never looks one up itself).
    std::optional<std::string> ProxyUrl{};
    // Sent only after the server asked for basic authentication, and only to the origin (scheme, host,
    // port) of `Url`: a redirect that leaves it goes on without them.
    std::optional<std::string> UserName{};
    std::optional<std::string> Password{};
    // Names of headers that belong to the origin of `Url` (credentials, keys, tokens): a redirect that
    // leaves that origin drops them, as it always drops "Authorization" and "Cookie".
    std::vector<std::string> OriginHeaders{};
    // Redirects are followed (never from https to plain http) unless this is false; then a redirect is
    // the request's answer.
    bool FollowRedirects = true;
    // The body is handed on in fragments of exactly this size, the last one shorter.
    int ChunkSize = 65536;
    std::chrono::seconds ConnectTimeout{10};
    std::chrono::seconds Timeout{3600};
};

struct HttpResponse {
    long StatusCode = 0;
    std::string ReasonPhrase;
    // In the order received, names as the server wrote them.
    std::vector<std::pair<std::string, std::string>> Headers;
};

// A running or ended transfer. Read on the main thread only, inside or after its update callback.
class IHttpTransfer {
public:
    virtual ~IHttpTransfer() = default;
    virtual HttpRequestState State() const = 0;
    // Null while no response has arrived, and for requests that never got one.
    virtual const HttpResponse* Response() const = 0;
    // The failure text of a request that could not be carried out (no connection, refused TLS, ...).
    virtual std::optional<std::string> Failure() const = 0;
    // The address the request ended at after redirections.
    virtual std::string EffectiveUrl() const = 0;
    // The body fragments that arrived since the last call, in order.
    virtual std::vector<std::vector<std::uint8_t>> TakeFragments() = 0;
    // True once nothing more will arrive.
    virtual bool IsFinished() const = 0;
    // Stops the transfer; neither of its callbacks is called again once this returns.
    virtual void Cancel() = 0;
};

// Called on the main thread, from Poll, whenever fragments arrived or the transfer ended.
using HttpTransferCallback = std::function<void(IHttpTransfer&)>;
// Called on any thread (the transport's own) when the transfer has news for the next Poll: fragments or its
// end. It must only hand that on (queue a job, post an event) and never call into the transport; it is
// called once until the next Poll has taken the news.
using HttpNewsCallback = std::function<void()>;

// Sends requests; Poll hands their news to their callbacks on the thread that polls. Where the transfers
// themselves run is the transport's business: they may go on between polls.
class IHttpTransport {
public:
    virtual ~IHttpTransport() = default;
    virtual std::shared_ptr<IHttpTransfer> Send(HttpRequest request, HttpTransferCallback onUpdate,
                                                HttpNewsCallback onNews) = 0;
    std::shared_ptr<IHttpTransfer> Send(HttpRequest request, HttpTransferCallback onUpdate) {
        return Send(std::move(request), std::move(onUpdate), {});
    }
    // Runs the callbacks of every transfer that has news, without waiting.
    virtual void Poll() = 0;
};

}  // namespace qzr::platform
