#pragma once

// A streaming instance's place at the signalling service: it signs in (identity token), connects (the
// hub, or the polling REST client when the configuration turns web sockets off), creates its session and
// fetches the ICE configuration, and then hears offers, candidates and remote API commands. The media
// layer answers offers through `Hub()` or `Rest()` with `SessionId()`.

#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "core/jobs/Routine.h"
#include "remote/signalling/HubConnector.h"
#include "remote/signalling/Signaling.h"

namespace qzr::remote::signalling {

enum class SignalingSessionState { Idle, Connecting, Ready, Failed };

class SignalingSession {
public:
    SignalingSession(RenderStreamingConfig config, std::shared_ptr<platform::IBackchannel> backchannel,
                     const SignalingLog& log);
    ~SignalingSession();

    // Signs in, connects and creates the session (with the instance's id when it has one); ends Ready or
    // Failed with `Error()`. `instance` is read on the main thread before the call.
    core::Routine Run(std::string sessionId, InstanceDescription instance);
    // Deletes the session at the service and drops the connection.
    core::Routine End();
    // After the hub connection was lost: the old connection is closed, then the instance connects and
    // creates its session anew (the same id, marked as a re-initialisation), waiting `ReconnectDelay`
    // before each attempt, until one succeeds (Ready) or the routine is stopped.
    core::Routine Reconnect(InstanceDescription instance);
    static constexpr std::chrono::milliseconds FirstReconnectWait{1000};
    static constexpr std::chrono::milliseconds LongestReconnectWait{30000};
    // The wait before an attempt after `failedAttempts` failed ones: doubling from `first`, at most the
    // longest wait.
    static std::chrono::milliseconds ReconnectDelay(int failedAttempts,
                                                    std::chrono::milliseconds first = FirstReconnectWait);
    void SetFirstReconnectWait(std::chrono::milliseconds wait) { _firstWait = wait; }
    int ReconnectAttempts() const { return _reconnectAttempts; }

    SignalingSessionState State() const { return _state; }
    const std::string& Error() const { return _error; }
    const std::string& SessionId() const { return _sessionId; }
    const std::optional<IceConfigDto>& IceServers() const { return _iceServers; }
    const RenderStreamingConfig& Config() const { return _config; }
    // The hub variant's connector, or null.
    HubConnector* Hub() { return _hub.get(); }
    // The polling variant's client, or null.
    Signaling* Rest() { return _rest.get(); }

    // Set before Run; the hub variant calls them on the hub connection's thread.
    std::function<void(const OfferDto&)> OnOffer;
    std::function<void(const CandidateContainerDto&)> OnCandidate;
    std::function<void(const std::string&)> OnApiCommand;
    // The established hub connection closed (hub thread); set before Run.
    std::function<void()> OnHubClosed;

private:
    core::Routine RunHub(std::string sessionId, InstanceDescription instance, bool reInit);
    core::Routine RunRest(std::string sessionId, InstanceDescription instance);
    void Fail(const std::string& error);

    RenderStreamingConfig _config;
    std::shared_ptr<platform::IBackchannel> _backchannel;
    const SignalingLog& _log;
    std::unique_ptr<HubConnector> _hub;
    std::unique_ptr<Signaling> _rest;
    SignalingSessionState _state = SignalingSessionState::Idle;
    std::string _error;
    std::string _sessionId;
    std::optional<IceConfigDto> _iceServers;
    std::chrono::milliseconds _firstWait = FirstReconnectWait;
    int _reconnectAttempts = 0;
};

}  // namespace qzr::remote::signalling
