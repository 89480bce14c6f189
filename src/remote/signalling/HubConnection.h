#pragma once

// The client of the signalling service's hub: a remote-procedure channel over a web socket. It
// negotiates over HTTP (with the bearer token), opens the socket (with the token in its query), agrees
// on the JSON protocol, and then calls the hub's methods by name with positional JSON arguments, with
// or without result, and hands the hub's calls to the handlers registered by name. Messages are JSON
// texts ended by the record separator 0x1e. "https"/"wss" addresses speak TLS (`TlsStream.h`), the
// server's certificate checked against the trusted authorities and the host.
//
// Everything the connection reports (handlers, call outcomes, connected, error, closed) runs on the
// connection's own thread; the destructor closes the socket and waits for that thread.

#include <chrono>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "remote/signalling/IdentityServiceConnection.h"
#include "remote/signalling/SignalingJson.h"

namespace qzr::remote::signalling {

enum class HubConnectionState { Initial, Connecting, Connected, Closing, Closed };
const char* ToString(HubConnectionState state);

// How a connection to an "https"/"wss" hub trusts its server.
struct HubTls {
    // A PEM file of the certificate authorities to trust in place of the system's; empty: the system's.
    std::filesystem::path CertificateAuthorities;
};

class HubConnection {
public:
    // Outcome of a call: the result (null for a one-way message once sent), or the error text; neither
    // when the time limit passed first.
    struct Outcome {
        std::optional<Json> Result;
        std::optional<std::string> Error;
        bool TimedOut = false;
    };
    using OutcomeHandler = std::function<void(Outcome)>;

    HubConnection(std::string url, HubAuthenticationProvider authentication, HubTls tls = {});
    ~HubConnection();
    HubConnection(const HubConnection&) = delete;
    HubConnection& operator=(const HubConnection&) = delete;

    // Register before Start. A handler gets the call's argument list.
    void On(const std::string& target, std::function<void(const Json& arguments)> handler);
    // Connected (true with the state Connected) or failed (false with the reason), once.
    void SetConnectedHandler(std::function<void(bool connected, std::string error)> handler);
    // After the connection was made: an error (then a close follows) and the close.
    void SetErrorHandler(std::function<void(std::string error)> handler);
    void SetClosedHandler(std::function<void()> handler);
    // Detaches every handler; nothing is reported once this returns.
    void DetachHandlers();

    void Start();
    // A call with result; `done` gets it, the hub's error, or the time-out.
    void Invoke(const std::string& target, Json arguments, std::chrono::milliseconds limit,
                OutcomeHandler done);
    // A one-way message; `done` hears once it is written (or fails, or times out).
    void Send(const std::string& target, Json arguments, std::chrono::milliseconds limit,
              OutcomeHandler done);
    // Closes the socket and waits for the connection's thread to end.
    void Stop();

    HubConnectionState State() const;
    // Identifies the connection in logs.
    int Number() const;
    const std::string& Url() const { return _url; }

private:
    struct Impl;
    std::string _url;
    std::shared_ptr<Impl> _impl;
};

// The hub's message text of a call: {"type":1,"invocationId":...,"target":...,"arguments":[...]} and the
// record separator (no "invocationId" for a one-way message).
std::string HubInvocationMessage(const std::string& target, const Json& arguments,
                                 const std::optional<std::string>& invocationId);

}  // namespace qzr::remote::signalling
