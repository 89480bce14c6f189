#pragma once

// The push variant of the signalling client: one connection to the service's hub, on which the instance
// calls the hub's methods (each with a 2 s limit) and the service pushes offers, candidates and remote
// API commands (the connector is the ISignalingClient of each connection it makes). Set-up and calls are started on the main thread; the subscribed handlers and the
// HubClosed/HubError handlers run on the hub connection's thread.

#include <functional>
#include <future>
#include <memory>
#include <mutex>
#include <optional>
#include <string>

#include "core/jobs/Routine.h"
#include "remote/signalling/HubConnection.h"
#include "remote/signalling/RenderStreamingConfig.h"
#include "remote/signalling/Signaling.h"
#include "remote/signalling/SignalingClients.h"

namespace qzr::remote::signalling {

class HubConnector {
public:
    static constexpr std::chrono::milliseconds TimeLimit{2000};

    HubConnector(const RenderStreamingConfig& config, std::shared_ptr<platform::IBackchannel> backchannel,
                 const SignalingLog& log);
    ~HubConnector();

    const std::string& Url() const { return _url; }
    const RenderStreamingConfig& Config() const { return _config; }
    std::string LastError() const;
    bool HasErrors() const { return !LastError().empty(); }
    bool IsConnected() const;
    const std::shared_ptr<IdentityServiceConnection>& Identity() const { return _identity; }

    // The set-up: token, authentication, connection, protocol; the outcome is read from IsConnected and
    // LastError. It never raises for a failed set-up.
    core::Routine InitAsync();
    // Runs the set-up as a step of the caller's routine.
    core::Routine Init();

    std::future<std::optional<IceConfigDto>> GetIceServers(const std::string& sessionId);
    std::future<std::optional<CreateSessionDto>> Create(const std::string& sessionId, bool isReinitializing,
                                                        const InstanceDescription& instance);
    std::future<bool> Delete(const std::string& sessionId, bool reInit);
    std::future<bool> PostAnswer(const std::string& sessionId, const std::string& connectionId,
                                 const std::string& sdp);
    std::future<bool> PostCandidate(const std::string& sessionId, const std::string& connectionId,
                                    const std::string& candidate, const std::string& sdpMid,
                                    int sdpMLineIndex);
    void LogMessage(const std::string& message, StatusLogLevel level);
    void PeerStatusUpdate(PeerStatus status);

    void SubscribeOffers(std::function<void(const OfferDto&)> handler);
    void SubscribeCandidates(std::function<void(const CandidateContainerDto&)> handler);
    void SubscribeQzrApiCommands(std::function<void(const std::string&)> handler);

    std::string SetError(const std::string& message);
    // Drops the connection: its handlers are detached first, then it is closed.
    void ResetHubConnection();
    void CloseHub() { ResetHubConnection(); }

    std::function<void()> HubClosed;
    std::function<void()> HubError;

private:
    class ConnectionClient;

    template <class T>
    std::future<std::optional<T>> CallWithResult(const char* method, Json arguments, const char* failure);
    std::future<bool> Message(const char* method, Json arguments, std::string success, std::string failure);

    RenderStreamingConfig _config;
    std::string _url;
    // The address for logs: without the user information.
    std::string _shownUrl;
    std::shared_ptr<platform::IBackchannel> _backchannel;
    const SignalingLog& _log;
    std::shared_ptr<IdentityServiceConnection> _identity;
    std::shared_ptr<HubConnection> _connection;
    // What the service calls on this party over the current connection.
    std::shared_ptr<ConnectionClient> _client;
    mutable std::mutex _mutex;
    std::string _lastError;
};

}  // namespace qzr::remote::signalling
