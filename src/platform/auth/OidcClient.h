#pragma once

#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "core/jobs/Routine.h"
#include "core/json/OrderedJson.h"
#include "platform/access/HttpRequestOptions.h"
#include "platform/auth/AuthenticationConfigurationModel.h"

namespace qzr::platform {

// A value that arrives later on the main thread; a routine polls it once per frame.
template <typename T>
class Pending {
public:
    bool IsDone() const { return _value.has_value(); }
    // The first completion wins; later ones are ignored.
    bool Complete(T value) {
        if (_value) {
            return false;
        }
        _value = std::move(value);
        return true;
    }
    const T& Value() const { return *_value; }

private:
    std::optional<T> _value;
};

struct BrowserOptions {
    std::string StartUrl;
    std::string EndUrl;
    // The login's state, so that the browser step accepts only the redirect that answers this login.
    std::string State;
};

struct BrowserResult {
    bool IsSuccess = false;
    // The redirect address with its query.
    std::string Response;
    std::string Error;
};

// Shows the provider's pages to the user and hands back the redirect that ends the login.
class IOidcBrowser {
public:
    virtual ~IOidcBrowser() = default;
    virtual std::shared_ptr<Pending<BrowserResult>> InvokeAsync(const BrowserOptions& options) = 0;
    // Opens a page without waiting for an answer (the end of a session).
    virtual void OpenHidden(const std::string& url) = 0;
};

struct BackchannelRequest {
    HttpMethod Method = HttpMethod::Get;
    std::string Uri;
    // A header may appear more than once.
    std::vector<std::pair<std::string, std::string>> Headers;
    std::optional<std::string> Content;
    std::optional<std::string> ContentType;
};

struct BackchannelResponse {
    std::int64_t StatusCode = 0;
    std::string ReasonPhrase;
    std::string Content;
};

// Carries the client's requests to the provider.
class IBackchannel {
public:
    virtual ~IBackchannel() = default;
    virtual std::shared_ptr<Pending<BackchannelResponse>> SendAsync(BackchannelRequest request) = 0;
};

// Where the client writes its diagnostics; never given a token or secret.
using OidcLogSink = std::function<void(const std::string& level, const std::string& message)>;

struct OidcClientOptions {
    OpenIdConnectModel Settings;
    std::shared_ptr<IOidcBrowser> Browser;
    std::shared_ptr<IBackchannel> Backchannel;
    OidcLogSink Log;
    std::function<std::chrono::system_clock::time_point()> Clock = [] {
        return std::chrono::system_clock::now();
    };
    std::chrono::seconds ClockSkew{300};
};

struct LoginRequest {
    HeaderTable FrontChannelExtraParameters;
    HeaderTable BackChannelExtraParameters;
};

struct LoginResult {
    bool IsError = true;
    std::string Error;
    std::string AccessToken;
    std::string RefreshToken;
    std::string IdentityToken;
    // None when the provider did not say how long the access token lives.
    std::optional<std::chrono::system_clock::time_point> AccessTokenExpiration;
    // The identity token's claims, completed by the user info endpoint.
    core::OrderedJson Claims = core::OrderedJson::object();
};

struct RefreshTokenResult {
    bool IsError = true;
    std::string Error;
    // True when the provider refused the refresh token (the session is over), false for a failure on the
    // way (no connection, a server error) that a later attempt may overcome.
    bool IsRefused = false;
    std::string AccessToken;
    // Also set on a failure after the provider answered: a provider that rotates refresh tokens has spent
    // the old one by then, and only this one may be sent next time.
    std::string RefreshToken;
    std::string IdentityToken;
    // The access token's lifetime in seconds; none when the provider did not say.
    std::optional<int> ExpiresIn;
};

// A token of the client-credentials grant: the client signs in as itself (no user, no identity token).
struct ClientCredentialsResult {
    bool IsError = true;
    std::string Error;
    std::string AccessToken;
    std::string RefreshToken;
    // The access token's lifetime in seconds; none when the provider did not say.
    std::optional<int> ExpiresIn;
    // The provider's authorisation endpoint, as its discovery document names it.
    std::string AuthorizationEndpoint;
};

struct LogoutRequest {
    bool HiddenBrowser = true;
    std::string IdTokenHint;
};

// An OpenID Connect client for a native application: discovery, the authorisation code flow with PKCE
// (S256), state and nonce, identity-token validation against the provider's published keys, refresh and
// the end of the session. Main thread only; every wait is a routine step.
class OidcClient {
public:
    explicit OidcClient(OidcClientOptions options);

    // Ends with `result` filled; protocol failures are reported in it, never raised.
    core::Routine Login(LoginRequest request, std::shared_ptr<LoginResult> result);
    core::Routine Refresh(std::string refreshToken, std::shared_ptr<RefreshTokenResult> result);
    // The client-credentials grant with the settings' client id, secret and scope; discovery first.
    core::Routine RequestClientCredentialsToken(std::shared_ptr<ClientCredentialsResult> result);
    // Raises base::InvalidOperationError when the provider offers no end of session.
    core::Routine Logout(LogoutRequest request);

    // The provider's discovery document, once loaded.
    const core::OrderedJson& ProviderInformation() const { return _discovery; }

private:
    core::Routine LoadProviderInformation(std::shared_ptr<std::string> error);
    core::Routine LoadKeySet(std::shared_ptr<std::string> error);
    // Validates an identity token; a key id the loaded key set lacks loads the set once more (the
    // provider rotated its keys) before the token is judged. Fills `claims`, or `error` with the reason,
    // and `refused` when the token itself was refused rather than the keys unreachable.
    core::Routine ValidateWithCurrentKeys(std::string token, std::optional<std::string> nonce,
                                          std::shared_ptr<core::OrderedJson> claims,
                                          std::shared_ptr<std::string> error, std::shared_ptr<bool> refused);
    core::Routine PostForm(std::string endpoint, std::vector<std::pair<std::string, std::string>> fields,
                           std::shared_ptr<BackchannelResponse> response);
    std::string Endpoint(const char* name) const;
    core::OrderedJson ValidateIdToken(const std::string& token,
                                      const std::optional<std::string>& nonce) const;
    void Log(const std::string& message) const;
    std::string Issuer() const;

    OidcClientOptions _options;
    core::OrderedJson _discovery;
    core::OrderedJson _keySet;
    bool _keySetLoaded = false;
};

// The longest access-token lifetime believed, in seconds: a larger one is read as this.
constexpr int MaximumTokenLifetimeSeconds = 366 * 24 * 3600;
// "expires_in" of a token answer: a number, or a text of digits as some providers send it, clamped to
// [0, MaximumTokenLifetimeSeconds]; none when it is absent or no number at all.
std::optional<int> ReadTokenLifetime(const core::OrderedJson& tokens);

// "name=value&..." with both sides percent-encoded as forms and queries carry them.
std::string FormEncode(const std::vector<std::pair<std::string, std::string>>& fields);
// The parameters of a redirect: its query, or its fragment when it has no query; decoded.
std::vector<std::pair<std::string, std::string>> ParseRedirectParameters(std::string_view url);

}  // namespace qzr::platform
