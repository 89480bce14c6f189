#pragma once

// The signalling REST client's requests: a JSON receiver for the response body, the access token added
// before sending, and the error check after completion. The token is awaited off the caller's frame:
// the request goes out once the token is there, or after 10 s without it.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <typeinfo>
#include <vector>

#include "core/jobs/ExecutionController.h"
#include "platform/auth/OidcClient.h"
#include "remote/signalling/IdentityServiceConnection.h"
#include "remote/signalling/SignalingDtos.h"
#include "remote/signalling/SignalingLog.h"

namespace qzr::remote::signalling {

// Receives a body in chunks and reads it as JSON once it is whole: with an announced length, when that
// many bytes have come; without one, when the transfer ends (chunked bodies are collected, not read
// chunk by chunk).
class DownloadHandler {
public:
    DownloadHandler(const SignalingLog& log, std::string typeName)
        : _log(log), _typeName(std::move(typeName)) {}
    virtual ~DownloadHandler() = default;

    void ReceiveContentLength(std::size_t length) { _contentLength = length; }
    // False stops the download: an empty chunk, or a body that is no record of the type.
    bool ReceiveData(std::span<const std::uint8_t> chunk);
    // The end of a transfer without announced length.
    bool Complete();
    std::size_t AllChunksLength() const;
    bool HasObject() const { return _parsed; }
    int Parses() const { return _parses; }

protected:
    virtual void Read(const Json& json) = 0;

private:
    bool Parse(std::size_t lastChunkLength);

    const SignalingLog& _log;
    std::string _typeName;
    std::size_t _contentLength = 0;
    std::vector<std::vector<std::uint8_t>> _chunks;
    bool _parsed = false;
    int _parses = 0;
};

template <class T>
class DownloadHandlerJson final : public DownloadHandler {
public:
    explicit DownloadHandlerJson(const SignalingLog& log) : DownloadHandler(log, typeid(T).name()) {}
    // The record read from the body; the type's default until then.
    const T& GetObject() const { return _object; }

protected:
    void Read(const Json& json) override { _object = FromJson<T>(json); }

private:
    T _object{};
};

// A started request; its fields are set on the main thread when it ends.
struct WebRequest {
    platform::BackchannelRequest Request;
    std::shared_ptr<DownloadHandler> Handler;
    bool Done = false;
    long ResponseCode = 0;
    std::string ErrorText;
    bool Aborted = false;
    bool IsDone() const { return Done; }
};

// Starts the request on the running job executor (the backchannel sends it); with `identity` in
// non-anonymous mode a missing token is fetched first (for at most 10 s) and sent as a bearer token.
std::shared_ptr<WebRequest> StartWebRequest(platform::BackchannelRequest request,
                                            std::shared_ptr<DownloadHandler> handler,
                                            std::shared_ptr<IdentityServiceConnection> identity,
                                            std::shared_ptr<platform::IBackchannel> backchannel,
                                            const SignalingLog& log);

template <class T>
std::shared_ptr<WebRequest> SendWebRequest(platform::BackchannelRequest request,
                                           std::shared_ptr<IdentityServiceConnection> identity,
                                           std::shared_ptr<platform::IBackchannel> backchannel,
                                           const SignalingLog& log) {
    std::shared_ptr<DownloadHandler> handler;
    if constexpr (!std::is_same_v<T, None>) {
        handler = std::make_shared<DownloadHandlerJson<T>>(log);
    }
    return StartWebRequest(std::move(request), std::move(handler), std::move(identity),
                           std::move(backchannel), log);
}

// The request's receiver when it reads a T; null otherwise.
template <class T>
DownloadHandlerJson<T>* DownloadHandlerJsonOf(const WebRequest& request) {
    return dynamic_cast<DownloadHandlerJson<T>*>(request.Handler.get());
}

// After completion: logs "Network error (code: text) requesting url" or "HTTP error (...)" and answers
// true, or answers false.
bool HasAnyError(const WebRequest& request, const SignalingLog& log);

}  // namespace qzr::remote::signalling
