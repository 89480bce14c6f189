/*
 * Runs one hub session at a time. The set-up routine gets a token, picks the authentication, opens
 * a new connection and waits for its outcome without blocking. Calls then leave through two shared
 * paths, one for methods with a result and one for one-way messages; both hand back a future that
 * is normally filled on the connection's thread. Pushes come in through a client object made anew
 * for each connection, so subscriptions end with their connection. One mutex guards the current
 * connection, its client and the last error, and it is not held while waiting for the network.
 */
#include "remote/signalling/HubConnector.h"

#include "remote/signalling/SignalingUtils.h"

namespace qzr::remote::signalling {

namespace {

std::string Shown(const std::string& url) {
    try {
        return GetUriWithoutUserInfo(url);
    } catch (const std::exception&) {
        return url;
    }
}

}  // namespace

// The callbacks of one connection: status messages are logged, the rest go to the handlers subscribed
// for this connection. Subscribing runs on the caller's thread, the calls on the connection's.
class HubConnector::ConnectionClient final : public ISignalingClient {
public:
    ConnectionClient(std::string shownUrl, const SignalingLog& log)
        : _shownUrl(std::move(shownUrl)), _log(log) {}

    // An offer that arrives while no handler is set is dropped, not kept for a later subscriber.
    void GetOffer(const OfferDto& offer) override { Call(_offers, offer); }
    // The server party posts answers; it is sent none.
    void GetAnswer(const AnswerDto& /*answer*/) override {}
    void GetCandidate(const CandidateContainerDto& candidate) override { Call(_candidates, candidate); }
    void GetRemoteLogMessage(const StatusUpdateDto& status) override {
        _log.Debug(_shownUrl + " UpdateStatus: " + status.message + " / " + status.Code);
    }
    void GetQzrApiCommand(const std::string& command) override { Call(_commands, command); }

    void SubscribeOffers(std::function<void(const OfferDto&)> handler) { Set(_offers, std::move(handler)); }
    void SubscribeCandidates(std::function<void(const CandidateContainerDto&)> handler) {
        Set(_candidates, std::move(handler));
    }
    void SubscribeQzrApiCommands(std::function<void(const std::string&)> handler) {
        Set(_commands, std::move(handler));
    }

private:
    // There is one handler per kind of push: a new one replaces the old, and an empty function
    // ends the subscription.
    template <class T>
    void Set(std::function<void(const T&)>& slot, std::function<void(const T&)> handler) {
        std::lock_guard lock(_mutex);
        slot = std::move(handler);
    }
    // Copies the handler under the lock and runs it after the release. A handler may thus take its
    // time or subscribe again from within itself; with the lock still held, that would lock the
    // non-recursive mutex twice. A handler replaced in the meantime may still get this one value.
    template <class T>
    void Call(const std::function<void(const T&)>& slot, const T& value) {
        std::function<void(const T&)> handler;
        {
            std::lock_guard lock(_mutex);
            handler = slot;
        }
        if (handler) {
            handler(value);
        }
    }

    std::string _shownUrl;
    // Only a reference, so the log must outlive the client, including one still held by a
    // connection's callbacks.
    const SignalingLog& _log;
    std::mutex _mutex;
    std::function<void(const OfferDto&)> _offers;
    std::function<void(const CandidateContainerDto&)> _candidates;
    std::function<void(const std::string&)> _commands;
};

// Members are initialised in the order the class declares them: _shownUrl reads the finished _url,
// and _identity reads _backchannel after the pointer was moved into it. _url takes the parameter
// log because _log is bound later. No connection is made until InitAsync runs.
HubConnector::HubConnector(const RenderStreamingConfig& config,
                           std::shared_ptr<platform::IBackchannel> backchannel, const SignalingLog& log)
    : _config(config),
      _url(BuildHubUrl(config.UrlSignaling.value_or(""), log)),
      _shownUrl(Shown(_url)),
      _backchannel(std::move(backchannel)),
      _log(log),
      _identity(std::make_shared<IdentityServiceConnection>(
          config.SignalingApiClientId, config.SignalingApiCredential, config.SignalingApiScope,
          config.UrlSignaling.value_or(""), config.TokenExpiryMarginSeconds(), _backchannel, log)) {}

// The error and close handlers set in InitAsync capture this, so they must be detached and the
// connection's thread ended before the members go.
HubConnector::~HubConnector() {
    ResetHubConnection();
}

std::string HubConnector::LastError() const {
    std::lock_guard lock(_mutex);
    return _lastError;
}

std::string HubConnector::SetError(const std::string& message) {
    std::lock_guard lock(_mutex);
    _lastError = message;
    return message;
}

// Also false before the first set-up and after a reset, when there is no connection.
bool HubConnector::IsConnected() const {
    std::lock_guard lock(_mutex);
    return _connection && _connection->State() == HubConnectionState::Connected;
}

// Takes the connection out under the lock but stops it after the release. Stop waits for the
// connection's thread, and a handler on that thread may be inside a method that needs _mutex, such
// as IsConnected; holding the lock would leave both waiting. For the same reason, do not call this
// from a handler on that thread, which would wait for itself. A second call finds no connection
// and stops nothing.
void HubConnector::ResetHubConnection() {
    std::shared_ptr<HubConnection> dropped;
    {
        std::lock_guard lock(_mutex);
        dropped = std::move(_connection);
        _connection.reset();
        _client.reset();
    }
    if (dropped) {
        _log.Debug("Resetting hub connection");
        // Nothing of the old session may reach us any more, and its socket is closed, not leaked.
        dropped->DetachHandlers();
        // Comes after the detaching, so that a close made here is not reported through HubClosed.
        dropped->Stop();
    }
}

core::Routine HubConnector::Init() {
    core::Routine setUp = InitAsync();
    co_yield std::move(setUp);
}

// Starts from nothing: the old connection and the old error go first. Subscriptions made earlier
// went to the old client, so they must be made again after each set-up.
core::Routine HubConnector::InitAsync() {
    ResetHubConnection();
    SetError("");
    auto token = std::make_shared<std::optional<TokenResponse>>();
    try {
        core::Routine fetch = _identity->GetTokenAsync(token);
        co_yield std::move(fetch);
    } catch (const std::exception& error) {
        _log.Error(std::string("Hub Error: ") + error.what());
    }
    // The identity's own state decides, not the outcome of the fetch: after a failed fetch, a
    // token it still holds as valid is enough to go on.
    if (!_identity->HasValidToken()) {
        SetError("Failed to get valid token");
        _log.Error("Failed to get valid token" +
                   (_identity->LastError().empty() ? std::string() : ": " + _identity->LastError()));
        co_return;
    }
    std::optional<HubAuthenticationProvider> authentication;
    // Anonymous access is asked first, so it uses neither the access token nor the
    // pre-authentication.
    if (_identity->AllowAnonymous()) {
        authentication.emplace(true, std::string());
    } else if (!HubAuthenticationProvider::IsPreAuthRequired()) {
        authentication.emplace(false, _identity->AccessToken());
    } else {
        std::optional<std::string> failure;
        // Both callbacks write to locals of this routine, which live in its frame while it is
        // suspended below. They must not be called once the routine has ended.
        core::Routine authenticate = HubAuthenticationProvider::StartAuthentication(
            _identity, [&authentication](HubAuthenticationProvider provider) { authentication = provider; },
            [&failure](std::string reason) { failure = std::move(reason); });
        co_yield std::move(authenticate);
        // A reported failure wins even if a provider came too, and hearing from neither counts as
        // failed.
        if (failure || !authentication) {
            SetError(failure.value_or(""));
            _log.Error(failure.value_or("The hub authentication failed"));
            co_return;
        }
    }
    const std::string address = authentication->PrepareUri(_url);
    auto connection = std::make_shared<HubConnection>(address, *authentication);
    auto client = std::make_shared<ConnectionClient>(_shownUrl, _log);
    // The callbacks must be registered before Start, so that the first push already finds them.
    RegisterCallbacks(*connection, SignalingClientCallbacks(client, _log));
    // The first of connected and failed decides.
    auto decided = std::make_shared<std::promise<std::pair<bool, std::string>>>();
    auto result = decided->get_future();
    auto once = std::make_shared<std::once_flag>();
    // A promise takes one value; without the flag, a second report would make set_value throw on
    // the connection's thread. The shared pointers keep promise and flag alive for a report that
    // comes after this routine is gone.
    connection->SetConnectedHandler([decided, once](bool connected, std::string error) {
        std::call_once(*once, [&] { decided->set_value({connected, std::move(error)}); });
    });
    {
        // Stored before Start, so that a reset or the destructor can close a connection that is
        // still being made.
        std::lock_guard lock(_mutex);
        _connection = connection;
        _client = client;
    }
    connection->Start();
    _log.Debug("HubConnection: StartConnect, " + _shownUrl);
    // Asks with a zero wait, so the thread running the routine is not blocked while the connection
    // is made.
    co_yield core::WaitUntil{
        [&result] { return result.wait_for(std::chrono::seconds(0)) == std::future_status::ready; }};
    const auto [connected, error] = result.get();
    if (!connected) {
        const std::string text = "Hub error, URL " + _shownUrl + ", state " + ToString(connection->State()) +
                                 ", " + std::to_string(connection->Number()) +
                                 (error.empty() ? "" : ": " + error);
        // The failed connection stays in _connection until the next reset or set-up.
        SetError(text);
        _log.Error(text);
        co_return;
    }
    _log.Debug("Hub connected to  " + _shownUrl + ": " + ToString(connection->State()) + ", " +
               std::to_string(connection->Number()));
    // A raw pointer, because a shared one inside the connection's own handlers would form a cycle
    // and keep the connection alive.
    HubConnection* raw = connection.get();
    connection->SetErrorHandler([this, raw](std::string error) {
        _log.Warning(std::string("Hub connection error (") + ToString(raw->State()) + "): " + error);
        // Read on the connection's thread without a lock, so HubError and HubClosed should be
        // assigned before the set-up and left alone while connected.
        if (HubError) {
            HubError();
        }
    });
    connection->SetClosedHandler([this, raw] {
        _log.Debug(std::string("Hub connection closed (") + ToString(raw->State()) + ")");
        if (HubClosed) {
            HubClosed();
        }
    });
}

// The future gives nullopt when there is no connection, the hub answers with an error, the time
// limit passes or the result cannot be read as a T. The promise is shared because std::function
// needs a copyable callable and a promise can only be moved.
template <class T>
std::future<std::optional<T>> HubConnector::CallWithResult(const char* method, Json arguments,
                                                           const char* failure) {
    auto promise = std::make_shared<std::promise<std::optional<T>>>();
    auto future = promise->get_future();
    std::shared_ptr<HubConnection> connection;
    {
        std::lock_guard lock(_mutex);
        // An own reference: a reset on another thread cannot destroy the connection while the call
        // is handed over outside the lock.
        connection = _connection;
    }
    if (!connection) {
        _log.Error(std::string(failure) + "there is no hub connection");
        promise->set_value(std::nullopt);
        return future;
    }
    // The outcome arrives later on another thread, so its handler captures the log and copies of
    // what it needs, not the connector.
    const SignalingLog* log = &_log;
    const std::string what = failure;
    connection->Invoke(method, std::move(arguments), TimeLimit,
                       [promise, log, what](HubConnection::Outcome outcome) {
                           if (outcome.Result) {
                               try {
                                   promise->set_value(FromJson<T>(*outcome.Result));
                                   // Leaves before the set_value at the end, which would throw on
                                   // a promise already filled. A result that fails to convert
                                   // falls through to it and becomes nullopt.
                                   return;
                               } catch (const std::exception& error) {
                                   log->Error(what + error.what());
                               }
                           } else if (outcome.Error) {
                               log->Error(what + *outcome.Error);
                           }
                           promise->set_value(std::nullopt);
                       });
    return future;
}

// The future's true means that the message was written to the socket, not that the hub has carried
// it out.
std::future<bool> HubConnector::Message(const char* method, Json arguments, std::string success,
                                        std::string failure) {
    auto promise = std::make_shared<std::promise<bool>>();
    auto future = promise->get_future();
    std::shared_ptr<HubConnection> connection;
    {
        std::lock_guard lock(_mutex);
        connection = _connection;
    }
    if (!connection) {
        _log.Warning(failure + "there is no hub connection");
        promise->set_value(false);
        return future;
    }
    const SignalingLog* log = &_log;
    connection->Send(
        method, std::move(arguments), TimeLimit,
        [promise, log, success, failure](HubConnection::Outcome outcome) {
            // Tests whether a result is present, not its value: a sent one-way message carries a
            // JSON null here, which counts as success.
            if (outcome.Result) {
                if (!success.empty()) {
                    log->Debug(success);
                }
                promise->set_value(true);
                return;
            }
            log->Warning(failure + (outcome.Error ? *outcome.Error : std::string("no answer in time")));
            promise->set_value(false);
        });
    return future;
}

// The session id is not sent; the hub gets an empty argument list.
std::future<std::optional<IceConfigDto>> HubConnector::GetIceServers(const std::string& /*sessionId*/) {
    return CallWithResult<IceConfigDto>(ISignalingHub::IceServers, Json::array(), "IceServers error: ");
}

std::future<std::optional<CreateSessionDto>> HubConnector::Create(const std::string& sessionId,
                                                                  bool isReinitializing,
                                                                  const InstanceDescription& instance) {
    NewSessionRequestDto request;
    request.streamingConnectionId = sessionId;
    request.streamingConnectionType = "server";
    request.maxClientIdleTime = _config.MaxClientIdleTime;
    request.streamingConnectionHostName = instance.HostName;
    request.streamingConnectionModel = instance.ModelPath;
    request.streamingConnectionAllowScreenSharing = _config.AllowScreenSharing;
    request.reInit = isReinitializing;
    // The hub takes positional arguments, so even a single record is wrapped in a list.
    return CallWithResult<CreateSessionDto>(ISignalingHub::CreateSession, Json::array({ToJson(request)}),
                                            "Create error: ");
}

std::future<bool> HubConnector::Delete(const std::string& sessionId, bool reInit) {
    DeleteSessionRequestDto request{sessionId, reInit};
    return Message(ISignalingHub::DeleteSession, Json::array({ToJson(request)}),
                   "Session " + Cut8(sessionId) + " deleted successfully",
                   "Deleting session " + Cut8(sessionId) + " failed: ");
}

std::future<bool> HubConnector::PostAnswer(const std::string& sessionId, const std::string& connectionId,
                                           const std::string& sdp) {
    AnswerReqData request{connectionId, sdp};
    // The position gives the meaning: the session id comes first, then the record with the
    // connection id and the SDP.
    return Message(ISignalingHub::PostAnswer, Json::array({sessionId, ToJson(request)}),
                   "answer posted successfully", "Posting answer failed: ");
}

std::future<bool> HubConnector::PostCandidate(const std::string& sessionId, const std::string& connectionId,
                                              const std::string& candidate, const std::string& sdpMid,
                                              int sdpMLineIndex) {
    CandidateReqData request{connectionId, candidate, sdpMid, sdpMLineIndex};
    return Message(ISignalingHub::PostCandidate, Json::array({sessionId, ToJson(request)}),
                   "candidate posted successfully", "Posting candidate failed: ");
}

// Nobody waits for the outcome. A future made from a promise does not block when dropped, unlike
// one from std::async. The empty success text means that only failures are logged.
void HubConnector::LogMessage(const std::string& message, StatusLogLevel level) {
    (void)Message(ISignalingHub::RemoteLogMessage, Json::array({message, static_cast<int>(level), true}), "",
                  "Logging message to remote hub failed. Error: ");
}

// The status travels as its enumerator's number, so renumbering PeerStatus changes what the hub
// receives.
void HubConnector::PeerStatusUpdate(PeerStatus status) {
    (void)Message(ISignalingHub::UpdatePeerStatus, Json::array({static_cast<int>(status)}), "",
                  "Updating peer status failed. Error: ");
}

// Does nothing while there is no client, that is before a set-up has made one or after a reset.
// The connector's mutex is taken first, then the client's; the client runs handlers with its own
// released, so a handler may call the connector without reversing that order.
void HubConnector::SubscribeOffers(std::function<void(const OfferDto&)> handler) {
    std::lock_guard lock(_mutex);
    if (_client) {
        _client->SubscribeOffers(std::move(handler));
    }
}

void HubConnector::SubscribeCandidates(std::function<void(const CandidateContainerDto&)> handler) {
    std::lock_guard lock(_mutex);
    if (_client) {
        _client->SubscribeCandidates(std::move(handler));
    }
}

void HubConnector::SubscribeQzrApiCommands(std::function<void(const std::string&)> handler) {
    std::lock_guard lock(_mutex);
    if (_client) {
        _client->SubscribeQzrApiCommands(std::move(handler));
    }
}

}  // namespace qzr::remote::signalling
