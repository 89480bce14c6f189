/*
 * Gets and keeps the access token for the signalling service and hands it to the hub connection.
 * GetTokenAsync lets one caller at a time into Fetch, which first learns the identity server's
 * address and then asks that server for a token. The outcome lives in _token, _expiryDate,
 * _allowAnonymous and _lastError, and HasValidToken judges it for the callers. StartAuthentication
 * turns that state into a HubAuthenticationProvider, which holds its own copy of the token.
 */
#include "remote/signalling/IdentityServiceConnection.h"

#include "platform/auth/OidcClient.h"
#include "remote/signalling/SignalingDtos.h"
#include "remote/signalling/SignalingLog.h"
#include "shared/uri/Loopback.h"

namespace qzr::remote::signalling {

IdentityServiceConnection::IdentityServiceConnection(std::string clientId,
                                                     std::optional<std::string> clientCredential,
                                                     std::string scope, std::string serviceAddress,
                                                     int expiryMarginSeconds,
                                                     std::shared_ptr<platform::IBackchannel> backchannel,
                                                     const SignalingLog& log, Clock clock)
    : _clientId(std::move(clientId)),
      _clientCredential(std::move(clientCredential)),
      _scope(std::move(scope)),
      _serviceAddress(std::move(serviceAddress)),
      _expiryMarginSeconds(expiryMarginSeconds),
      _backchannel(std::move(backchannel)),
      _log(log),
      _clock(std::move(clock)) {}

// False when there is no token at all, so this alone does not tell whether one can be used. The
// expiry moment itself still counts as valid.
bool IdentityServiceConnection::IsExpired() const {
    return _token && Now() > _expiryDate;
}

// Anonymous access counts as valid without any token, which is why callers that need the token
// text check AllowAnonymous as well.
bool IdentityServiceConnection::HasValidToken() const {
    return _allowAnonymous || (_token && !_token->AccessToken.empty() && !IsExpired());
}

// Only the token goes. The identity server's address stays, so the next Fetch asks that server
// directly.
void IdentityServiceConnection::CheckHttpErrorCode(long status) {
    if (status == 401) {
        _token.reset();
    }
}

void IdentityServiceConnection::SetError(const std::string& message) {
    _lastError = message;
    _log.Error(message);
}

bool IsSafeForTokens(std::string_view url) {
    const std::size_t scheme = url.find("://");
    if (scheme == std::string_view::npos) {
        return false;
    }
    std::string name(url.substr(0, scheme));
    // The scheme is compared without regard to case. The cast to unsigned char matters because
    // std::tolower is undefined for negative values.
    for (char& c : name) {
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    }
    if (name == "https" || name == "wss") {
        return true;
    }
    if (name != "http" && name != "ws") {
        return false;
    }
    std::string_view authority = url.substr(scheme + 3);
    // Cutting at the path, query or fragment first keeps an '@' or ':' further on from being taken
    // for part of the host.
    authority = authority.substr(0, authority.find_first_of("/?#"));
    if (const std::size_t at = authority.rfind('@'); at != std::string_view::npos) {
        authority.remove_prefix(at + 1);
    }
    std::string_view host = authority;
    if (!host.empty() && host.front() == '[') {
        host = host.substr(1, host.find(']') - 1);
    } else if (const std::size_t colon = host.rfind(':'); colon != std::string_view::npos) {
        host = host.substr(0, colon);
    }
    return shared::IsLoopbackHost(host);
}

core::Routine IdentityServiceConnection::FetchIdentityServerUrlAsync(std::shared_ptr<bool> result) {
    *result = false;
    // An address learned earlier is used without a request. Fetch clears it after a failed sign-in
    // to have it asked for again.
    if (!_identityServer.empty()) {
        *result = true;
        co_return;
    }
    const std::string address = _serviceAddress + "/AuthenticationSettings";
    platform::BackchannelRequest request;
    request.Uri = address;
    request.Headers.emplace_back("Accept", "application/json");
    auto pending = _backchannel->SendAsync(std::move(request));
    while (!pending->IsDone()) {
        // The raw pointer stays good because `pending` lives in this routine's frame for as long
        // as the wait lasts.
        co_yield core::WaitUntil{[w = pending.get()] { return w->IsDone(); }};
    }
    const platform::BackchannelResponse& response = pending->Value();
    // A status of 0 carries no HTTP code to report, so the reason phrase is logged in its place.
    if (response.StatusCode < 200 || response.StatusCode >= 300) {
        SetError("Cannot fetch identity Server URL from " + address + ": " +
                 (response.StatusCode == 0 ? response.ReasonPhrase
                                           : "HTTP " + std::to_string(response.StatusCode)));
        co_return;
    }
    if (response.Content.empty()) {
        co_return;
    }
    // A body that cannot be read becomes an error message here instead of an exception in the
    // waiting routine.
    try {
        const auto settings = FromJsonText<AuthenticationSettingsDto>(response.Content);
        _identityServer = settings.authority;
        // An empty authority is a valid answer: it turns on anonymous access, and `result` is true
        // all the same.
        _allowAnonymous = settings.authority.empty();
        *result = true;
    } catch (const std::exception& error) {
        SetError("Cannot fetch identity Server URL from " + address + ": " + error.what());
    }
}

core::Routine IdentityServiceConnection::GetTokenAsync(std::shared_ptr<std::optional<TokenResponse>> result) {
    // Overlapping callers share one fetch.
    while (_fetching) {
        co_yield core::WaitUntil{[this] { return !_fetching; }};
    }
    // Checked after the wait, so callers that waited for a successful fetch take its token without
    // a request.
    if (HasValidToken()) {
        *result = _allowAnonymous ? std::optional<TokenResponse>() : _token;
        co_return;
    }
    _fetching = true;
    // The flag has to fall on an exception too, or every later caller would wait for a fetch that
    // no longer runs.
    try {
        core::Routine fetch = Fetch(result);
        co_yield std::move(fetch);
    } catch (...) {
        _fetching = false;
        throw;
    }
    _fetching = false;
}

core::Routine IdentityServiceConnection::NeedsUpdateAsync(std::shared_ptr<bool> renewed) {
    *renewed = false;
    if (HasValidToken()) {
        co_return;
    }
    auto token = std::make_shared<std::optional<TokenResponse>>();
    core::Routine fetch = GetTokenAsync(token);
    co_yield std::move(fetch);
    *renewed = HasValidToken();
}

// Runs only from GetTokenAsync, under _fetching. The old token is dropped at the start, so
// whichever step fails, no stale token is left behind.
core::Routine IdentityServiceConnection::Fetch(std::shared_ptr<std::optional<TokenResponse>> result) {
    result->reset();
    _token.reset();
    auto known = std::make_shared<bool>(false);
    {
        core::Routine learn = FetchIdentityServerUrlAsync(known);
        co_yield std::move(learn);
    }
    // Anonymous access ends here with an empty result and no error.
    if (!*known || _allowAnonymous) {
        co_return;
    }
    // The token goes to the signalling service with every request: only TLS protects it, except on this
    // machine.
    if (!IsSafeForTokens(_serviceAddress)) {
        SetError("The signalling service " + _serviceAddress +
                 " is no https address; a token is only fetched for and sent to https services");
        co_return;
    }
    platform::OidcClientOptions options;
    options.Settings.Authority = _identityServer;
    options.Settings.ClientId = _clientId;
    options.Settings.ClientSecret = _clientCredential;
    options.Settings.Scope = _scope;
    options.Backchannel = _backchannel;
    // The client reads the time through this connection, so the connection has to live until the
    // routine has ended.
    options.Clock = [this] { return Now(); };
    platform::OidcClient client(std::move(options));
    auto answer = std::make_shared<platform::ClientCredentialsResult>();
    {
        core::Routine request = client.RequestClientCredentialsToken(answer);
        co_yield std::move(request);
    }
    if (answer->AuthorizationEndpoint.empty()) {
        // No discovery document: the address is asked of the signalling service again next time.
        SetError("Cannot get discovery doc from " + _identityServer + " ! " + answer->Error);
        _identityServer.clear();
        co_return;
    }
    _log.Debug("Got authorization endpoint " + answer->AuthorizationEndpoint);
    // The discovery document was found but the token was not granted. The caller gets a response
    // with only Error set, _token stays empty, and clearing the address makes the next fetch start
    // at the signalling service.
    if (answer->IsError) {
        SetError("Authentication token error: " + answer->Error);
        _identityServer.clear();
        TokenResponse refused;
        refused.Error = answer->Error;
        *result = refused;
        co_return;
    }
    TokenResponse token;
    token.AccessToken = answer->AccessToken;
    token.RefreshToken = answer->RefreshToken;
    token.ExpiresIn = answer->ExpiresIn.value_or(0);
    _token = token;
    // With a lifetime of 3600 and a margin of 6 the token counts as valid for 3594 seconds. A
    // missing lifetime is taken as 0, so any positive margin puts the expiry date in the past.
    _expiryDate = Now() + std::chrono::seconds(token.ExpiresIn - _expiryMarginSeconds);
    _log.Debug("Successfully got token from Identity Server, " + std::to_string(token.AccessToken.size()) +
               " characters, refresh token " + std::to_string(token.RefreshToken.size()) + ", expiry date " +
               std::to_string(std::chrono::system_clock::to_time_t(_expiryDate)) + " (in " +
               std::to_string(token.ExpiresIn) + " sec.)");
    *result = std::move(token);
}

// The routine holds `identity` by shared pointer, which keeps the connection alive across the
// fetch.
core::Routine HubAuthenticationProvider::StartAuthentication(
    std::shared_ptr<IdentityServiceConnection> identity, std::function<void(HubAuthenticationProvider)> succeeded,
    std::function<void(std::string reason)> failed) {
    auto token = std::make_shared<std::optional<TokenResponse>>();
    core::Routine fetch = identity->GetTokenAsync(token);
    co_yield std::move(fetch);
    // Asked before HasValidToken, which is also true for anonymous access and would lead to a
    // provider that is not marked anonymous.
    if (identity->AllowAnonymous()) {
        succeeded(HubAuthenticationProvider(true, std::string()));
    } else if (identity->HasValidToken()) {
        succeeded(HubAuthenticationProvider(false, identity->AccessToken()));
    } else {
        failed(identity->LastError());
    }
}

std::string HubAuthenticationProvider::PrepareUri(const std::string& url) const {
    if (_anonymous || _accessToken.empty()) {
        return url;
    }
    return AddAccessTokenQueryParameter(url, _accessToken);
}

void HubAuthenticationProvider::PrepareRequest(
    std::vector<std::pair<std::string, std::string>>& headers) const {
    if (!_anonymous && !_accessToken.empty()) {
        headers.emplace_back("Authorization", "Bearer " + _accessToken);
    }
}

std::string HubAuthenticationProvider::AddAccessTokenQueryParameter(const std::string& url,
                                                                    const std::string& accessToken) {
    const std::size_t question = url.find('?');
    if (question == std::string::npos) {
        return url;
    }
    const std::size_t hash = url.find('#', question);
    const std::string query =
        url.substr(question + 1, hash == std::string::npos ? std::string::npos : hash - question - 1);
    std::size_t start = 0;
    // Each pass takes one parameter. After the last one `start` is one past the query's size,
    // which ends the loop; an empty query still gets one pass.
    while (start <= query.size()) {
        std::size_t end = query.find('&', start);
        if (end == std::string::npos) {
            end = query.size();
        }
        const std::string parameter = query.substr(start, end - start);
        // Only the whole name counts, with or without a value: "access_token" and "access_token=x"
        // match, "my_access_token=x" does not.
        if (parameter.substr(0, parameter.find('=')) == "access_token") {
            return url;
        }
        start = end + 1;
    }
    return url.substr(0, question) + "?" + query + "&access_token=" + accessToken;
}

}  // namespace qzr::remote::signalling
