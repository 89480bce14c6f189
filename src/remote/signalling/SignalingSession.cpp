/*
 * Takes one signalling session from connecting to deletion as routines that wait without blocking
 * their thread. Run picks the hub or the REST client; either path creates the session, keeps the
 * id the service answers with, asks for the ICE servers and sets the state to Ready. A failed step
 * is recorded by Fail rather than returned, so a caller reads the state once the routine has
 * ended. Reconnect repeats the hub path with the kept id until the state is Ready, and End deletes
 * the session and clears that id.
 */
#include "remote/signalling/SignalingSession.h"

#include "remote/signalling/SignalingUtils.h"

namespace qzr::remote::signalling {

namespace {

// A wait of zero seconds only asks for the status, so WaitUntil can poll this and the later get()
// does not block.
template <class T>
bool Ready(std::future<T>& future) {
    return future.wait_for(std::chrono::seconds(0)) == std::future_status::ready;
}

}  // namespace

// The log is held by reference and has to outlive the session.
SignalingSession::SignalingSession(RenderStreamingConfig config,
                                   std::shared_ptr<platform::IBackchannel> backchannel,
                                   const SignalingLog& log)
    : _config(std::move(config)), _backchannel(std::move(backchannel)), _log(log) {}

SignalingSession::~SignalingSession() = default;

// The text is logged as given, so an address in it must lose its user information first, as RunHub
// does.
void SignalingSession::Fail(const std::string& error) {
    _error = error;
    _state = SignalingSessionState::Failed;
    _log.Error("Signalling failed: " + error);
}

core::Routine SignalingSession::Run(std::string sessionId, InstanceDescription instance) {
    _state = SignalingSessionState::Connecting;
    _error.clear();
    if (!_config.UrlSignaling || _config.UrlSignaling->empty()) {
        Fail("no signalling address (UrlSignaling) is configured");
        co_return;
    }
    // The strings and the description are passed on by value: the inner routine keeps its own
    // copies while it is suspended.
    core::Routine run = _config.UseWebSocket ? RunHub(std::move(sessionId), std::move(instance), false)
                                             : RunRest(std::move(sessionId), std::move(instance));
    co_yield std::move(run);
}

core::Routine SignalingSession::RunHub(std::string sessionId, InstanceDescription instance, bool reInit) {
    // On a reconnect the earlier connector is still here; it is reset and destroyed before another
    // one takes its place.
    if (_hub) {
        _hub->ResetHubConnection();
        _hub.reset();
    }
    _hub = std::make_unique<HubConnector>(_config, _backchannel, _log);
    _hub->HubClosed = OnHubClosed;
    {
        core::Routine init = _hub->Init();
        co_yield std::move(init);
    }
    // Init hands back no result through the routine, so the connector itself is asked whether it
    // is connected.
    if (!_hub->IsConnected()) {
        Fail("cannot connect to the hub at " + GetUriWithoutUserInfo(_hub->Url()) + ": " + _hub->LastError());
        co_return;
    }
    // Handlers are registered before Create, so they are in place by the time the session exists.
    // An empty function is not subscribed.
    if (OnOffer) {
        _hub->SubscribeOffers(OnOffer);
    }
    if (OnCandidate) {
        _hub->SubscribeCandidates(OnCandidate);
    }
    if (OnApiCommand) {
        _hub->SubscribeQzrApiCommands(OnApiCommand);
    }
    auto created = _hub->Create(sessionId, reInit, instance);
    // The condition refers to a local future, which lives on in the routine's frame while it is
    // suspended.
    co_yield core::WaitUntil{[&created] { return Ready(created); }};
    const std::optional<CreateSessionDto> session = created.get();
    // Three answers count as failure: none at all, one with an error, and one with an empty id.
    // Only the second adds its message to the text.
    if (!session || session->HasError() || session->sessionId.empty()) {
        Fail("the hub created no session" +
             (session && session->HasError() ? ": " + session->errorMessage : ""));
        co_return;
    }
    _sessionId = session->sessionId;
    auto ice = _hub->GetIceServers(_sessionId);
    co_yield core::WaitUntil{[&ice] { return Ready(ice); }};
    // A missing ICE configuration is no failure: the session still becomes Ready and the log line
    // counts 0 servers.
    _iceServers = ice.get();
    _state = SignalingSessionState::Ready;
    _log.Debug("Signalling session " + Cut8(_sessionId) + " created at " +
               GetUriWithoutUserInfo(_hub->Url()) + " with " +
               std::to_string(_iceServers ? _iceServers->config.iceServers.size() : 0) + " ICE servers");
    _hub->PeerStatusUpdate(PeerStatus::Offline);
}

core::Routine SignalingSession::RunRest(std::string sessionId, InstanceDescription instance) {
    _rest = std::make_unique<Signaling>(_config, _backchannel, _log);
    {
        core::Routine token = _rest->GetTokenAsIEnumerator();
        co_yield std::move(token);
    }
    auto create = _rest->Create(sessionId, false, _config, instance);
    // The condition holds a plain pointer; `create` owns the request and stays in the frame until
    // the answer has been read.
    co_yield core::WaitUntil{[w = create.get()] { return w->IsDone(); }};
    if (HasAnyError(*create, _log)) {
        Fail("the signalling service created no session");
        co_return;
    }
    const auto* created = DownloadHandlerJsonOf<CreateSessionDto>(*create);
    if (created == nullptr || created->GetObject().sessionId.empty()) {
        Fail("the signalling service created no session");
        co_return;
    }
    _sessionId = created->GetObject().sessionId;
    auto ice = _rest->GetIceServers(_sessionId);
    co_yield core::WaitUntil{[w = ice.get()] { return w->IsDone(); }};
    // On an error the session goes on to Ready, and `_iceServers` keeps the value it had.
    if (!HasAnyError(*ice, _log)) {
        if (const auto* servers = DownloadHandlerJsonOf<IceConfigDto>(*ice)) {
            _iceServers = servers->GetObject();
        }
    }
    _state = SignalingSessionState::Ready;
    _log.Debug("Signalling session " + Cut8(_sessionId) + " created at " + _config.GetUriWithoutUserInfo() +
               " with " + std::to_string(_iceServers ? _iceServers->config.iceServers.size() : 0) +
               " ICE servers");
}

// With the default first wait, 0 failures give 1000 ms, 1 gives 2000, 4 give 16000, and 5 reach
// 32000, which is cut to 30000. The loop stops once the limit is reached, so a large count cannot
// overflow the delay. A first wait above the limit, say 40000, is returned unchanged.
std::chrono::milliseconds SignalingSession::ReconnectDelay(int failedAttempts, std::chrono::milliseconds first) {
    std::chrono::milliseconds delay = first;
    for (int i = 0; i < failedAttempts && delay < LongestReconnectWait; ++i) {
        delay *= 2;
    }
    return std::min(delay, std::max(first, LongestReconnectWait));
}

core::Routine SignalingSession::Reconnect(InstanceDescription instance) {
    // Without a hub, as in the REST variant, there is no connection to restore and the state stays
    // as it is.
    if (!_hub) {
        co_return;
    }
    // Nothing more of the lost connection may arrive, and its socket is closed before a new one opens.
    _hub->ResetHubConnection();
    const std::string sessionId = _sessionId;
    for (int failed = 0;; ++failed) {
        const auto wait = ReconnectDelay(failed, _firstWait);
        _log.Warning("The signalling hub connection was lost; connecting again in " +
                     std::to_string(wait.count()) + " ms");
        co_yield core::WaitForSeconds{std::chrono::duration<double>(wait).count()};
        ++_reconnectAttempts;
        _state = SignalingSessionState::Connecting;
        _error.clear();
        {
            core::Routine run = RunHub(sessionId, instance, true);
            co_yield std::move(run);
        }
        // The state is the only sign of how RunHub ended. After Failed the loop goes on with a
        // longer wait; there is no limit on attempts.
        if (_state == SignalingSessionState::Ready) {
            co_return;
        }
    }
}

core::Routine SignalingSession::End() {
    // No id means no session was created or it has already ended, so a second call does nothing
    // and a Failed state remains.
    if (_sessionId.empty()) {
        co_return;
    }
    if (_hub) {
        auto deleted = _hub->Delete(_sessionId, false);
        // The deletion is asked for through the hub, so the connection is dropped only after the
        // answer is there.
        co_yield core::WaitUntil{[&deleted] { return Ready(deleted); }};
        _hub->ResetHubConnection();
    } else if (_rest) {
        auto deleted = _rest->Delete(_sessionId, false);
        co_yield core::WaitUntil{[w = deleted.get()] { return w->IsDone(); }};
        (void)HasAnyError(*deleted, _log);
    }
    _sessionId.clear();
    _state = SignalingSessionState::Idle;
}

}  // namespace qzr::remote::signalling
