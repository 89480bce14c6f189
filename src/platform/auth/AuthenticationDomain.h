#pragma once

#include <deque>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "core/jobs/ExecutionController.h"
#include "core/jobs/Routine.h"
#include "core/messages/Event.h"
#include "platform/auth/AuthenticationConfigurationModel.h"
#include "platform/auth/HeaderTable.h"
#include "platform/auth/IDomainRequest.h"
#include "platform/auth/IOidcHandler.h"

namespace qzr::platform {

struct NetworkCredential {
    std::string UserName;
    std::string Password;
};

// One authentication domain: a URL prefix whose requests share credentials, headers and a gate that lets
// them run one at a time until the first answer that is not 401. Main thread only.
class AuthenticationDomain : public std::enable_shared_from_this<AuthenticationDomain> {
public:
    explicit AuthenticationDomain(std::string domain);
    ~AuthenticationDomain();
    AuthenticationDomain(const AuthenticationDomain&) = delete;
    AuthenticationDomain& operator=(const AuthenticationDomain&) = delete;

    const std::string& Domain() const { return _domain; }
    void SetDomain(std::string domain) { _domain = std::move(domain); }
    const std::shared_ptr<IOidcHandler>& OidcClient() const { return _oidcClient; }
    HeaderTable& Headers() { return _headers; }
    const HeaderTable& Headers() const { return _headers; }
    const std::optional<AuthenticationConfigurationModel>& AuthConfig() const { return _authConfig; }
    void SetAuthConfig(std::optional<AuthenticationConfigurationModel> config) {
        _authConfig = std::move(config);
    }
    const std::optional<NetworkCredential>& Credentials() const { return _credentials; }
    void SetCredentials(std::optional<NetworkCredential> credentials) {
        _credentials = std::move(credentials);
    }
    bool AuthIsPending() const { return _authIsPending; }
    void SetAuthIsPending(bool value) { _authIsPending = value; }

    // Starts the request's routine now when the domain is settled; otherwise queues it behind the others.
    void EnqueueRequest(std::shared_ptr<IDomainRequest> request);
    // Cancels every queued request, first queued first.
    void CancelOutstandingRequests();
    // Replaces the OpenID Connect handler (null allowed) and recomputes the headers.
    void SetOidcClient(std::shared_ptr<IOidcHandler> handler);
    // "Authorization: Bearer <token>" ("Bearer " alone without a token), then the configuration's own
    // authorization headers, which replace entries of the same name.
    void UpdateOidcHeader();

    std::size_t QueuedRequestCount() const { return _downloaders.size(); }

    void Log(std::string_view message) const;
    void LogError(std::string_view message) const;

private:
    static core::Routine HandleRequests(std::shared_ptr<AuthenticationDomain> self);

    std::string _domain;
    std::shared_ptr<IOidcHandler> _oidcClient;
    core::Event<>::Token _tokenSubscription = 0;
    HeaderTable _headers;
    std::optional<AuthenticationConfigurationModel> _authConfig;
    std::optional<NetworkCredential> _credentials;
    bool _authIsPending = true;
    std::deque<std::shared_ptr<IDomainRequest>> _downloaders;
    core::RoutineHandle _requestHandler;
    bool _requestHandlerRunning = false;
};

}  // namespace qzr::platform
