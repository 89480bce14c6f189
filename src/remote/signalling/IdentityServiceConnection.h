#pragma once

// The access token a streaming instance shows the signalling service: the service names the identity
// server it trusts (or none: anonymous access), the instance signs in there as a client with its own
// credential, and keeps the token until shortly before it expires. Token texts are never logged.

#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "core/jobs/Routine.h"

namespace qzr::platform {
class IBackchannel;
}

namespace qzr::remote::signalling {

class SignalingLog;

struct TokenResponse {
    std::string AccessToken;
    std::string RefreshToken;
    int ExpiresIn = 0;
    std::string Error;
    bool IsError() const { return !Error.empty(); }
};

class IdentityServiceConnection {
public:
    using Clock = std::function<std::chrono::system_clock::time_point()>;

    // `backchannel` carries the requests to the signalling service's settings and to the identity server.
    IdentityServiceConnection(std::string clientId, std::optional<std::string> clientCredential,
                              std::string scope, std::string serviceAddress, int expiryMarginSeconds,
                              std::shared_ptr<platform::IBackchannel> backchannel, const SignalingLog& log,
                              Clock clock = {});

    // Ends with `result` holding the valid token, fetched when needed; none when there is none (and in
    // anonymous mode). A fetch already under way is waited for rather than doubled.
    core::Routine GetTokenAsync(std::shared_ptr<std::optional<TokenResponse>> result);
    // Learns the identity server's address from the signalling service (once).
    core::Routine FetchIdentityServerUrlAsync(std::shared_ptr<bool> result);
    // Renews a token that is no longer valid: ends with `renewed` true when it fetched a new valid token,
    // false when the token was still valid (or access is anonymous) or the renewal failed.
    core::Routine NeedsUpdateAsync(std::shared_ptr<bool> renewed);

    bool HasValidToken() const;
    bool IsExpired() const;
    bool AllowAnonymous() const { return _allowAnonymous; }
    bool IsFetching() const { return _fetching; }
    // A 401 drops the token, so that the next request fetches a new one.
    void CheckHttpErrorCode(long status);
    void SetError(const std::string& message);
    const std::string& LastError() const { return _lastError; }
    const std::optional<TokenResponse>& Token() const { return _token; }
    std::string AccessToken() const { return _token ? _token->AccessToken : std::string(); }
    const std::string& IdentityServerAddress() const { return _identityServer; }
    std::chrono::system_clock::time_point ExpiryDate() const { return _expiryDate; }

private:
    std::chrono::system_clock::time_point Now() const {
        return _clock ? _clock() : std::chrono::system_clock::now();
    }
    core::Routine Fetch(std::shared_ptr<std::optional<TokenResponse>> result);

    std::string _clientId;
    std::optional<std::string> _clientCredential;
    std::string _scope;
    std::string _serviceAddress;
    int _expiryMarginSeconds;
    std::shared_ptr<platform::IBackchannel> _backchannel;
    const SignalingLog& _log;
    Clock _clock;

    std::string _identityServer;
    std::chrono::system_clock::time_point _expiryDate{};
    std::string _lastError;
    bool _allowAnonymous = false;
    bool _fetching = false;
    std::optional<TokenResponse> _token;
};

// Whether a bearer token may travel to this address: https (or wss), or plain http on this machine.
bool IsSafeForTokens(std::string_view url);

// What the hub client needs of the token, copied when a connection starts, so that the client's own
// thread reads no state of the main thread's.
class HubAuthenticationProvider {
public:
    HubAuthenticationProvider(bool anonymous, std::string accessToken)
        : _anonymous(anonymous), _accessToken(std::move(accessToken)) {}

    // Web-socket addresses get the token in their query; HTTP requests get "Authorization: Bearer".
    std::string PrepareUri(const std::string& url) const;
    void PrepareRequest(std::vector<std::pair<std::string, std::string>>& headers) const;

    // Appends "&access_token=<token>" to an address that has a query without such a parameter; an
    // address without a query, or with the parameter already, is returned unchanged. A fragment is dropped.
    static std::string AddAccessTokenQueryParameter(const std::string& url, const std::string& accessToken);

    // The hub client authenticates before it connects, and connects only once that succeeded.
    static constexpr bool IsPreAuthRequired() { return true; }
    // Fetches the token of `identity` when needed; then `succeeded` gets the provider for the hub
    // connection (anonymous access or a valid token), or `failed` gets the identity's last error.
    static core::Routine StartAuthentication(std::shared_ptr<IdentityServiceConnection> identity,
                                             std::function<void(HubAuthenticationProvider)> succeeded,
                                             std::function<void(std::string reason)> failed);

private:
    bool _anonymous;
    std::string _accessToken;
};

}  // namespace qzr::remote::signalling
