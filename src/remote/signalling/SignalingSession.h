#pragma once

// A streaming instance's place at the signalling service: it signs in (identity token), connects (the
// hub, or the polling REST client when the configuration turns web sockets off), creates its session and
// fetches the ICE configuration, and then hears offers, candidates and remote API commands. The media
// layer answers offers through `Hub()` or `Rest()` with `SessionId()`.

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

private:
    core::Routine RunHub(std::string sessionId, InstanceDescription instance);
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
};

}  // namespace qzr::remote::signalling
