#include "platform/auth/AppAuthClient.h"

#include <algorithm>
#include <limits>

#include "base/Errors.h"
#include "core/logging/IDebugLogger.h"
#include "core/services/InstanceLocator.h"
#include "platform/auth/AppAuthLogger.h"
#include "platform/auth/BackchannelHandler.h"
#include "platform/auth/CertificateHandler.h"
#include "platform/auth/IWaitBoxService.h"

namespace qzr::platform {

namespace {

bool Missing(const std::optional<std::string>& value) {
    return !value || value->empty();
}

std::string Length(const std::string& token) {
    return token.empty() ? std::string() : std::to_string(token.size());
}

}  // namespace

AppAuthClient::AppAuthClient(OpenIdConnectModel oidcConfig) : OidcConfig(std::move(oidcConfig)) {
    if (Missing(OidcConfig.Authority))
        core::Logger().LogWarning("Authority is required");
    if (Missing(OidcConfig.ClientId))
        core::Logger().LogWarning("ClientId is required");
    if (Missing(OidcConfig.Scope))
        core::Logger().LogWarning("Scope is required");
    if (Missing(OidcConfig.RedirectUri))
        core::Logger().LogWarning("RedirectUri is required");
    Browser = std::make_shared<NativeBrowser>(OidcConfig.RedirectUri.value_or(std::string()));
    _backchannel = std::make_shared<BackchannelHandler>(OidcConfig.EnableLog);
    CertificateHandler::Initialize();
    if (OidcConfig.EnableLog) {
        _logSink = AppAuthLoggerProvider().Sink();
    }
}

bool AppAuthClient::IsError() const {
    return _refreshError.has_value() || !_result || _result->IsError;
}

std::optional<std::string> AppAuthClient::Error() const {
    if (_refreshError) {
        return _refreshError;
    }
    return _result && _result->IsError ? std::optional<std::string>(_result->Error) : std::nullopt;
}

OidcClientOptions AppAuthClient::Options() const {
    OidcClientOptions options;
    options.Settings = OidcConfig;
    options.Browser = Browser;
    options.Backchannel = _backchannel;
    options.Log = _logSink;
    options.Clock = _clock;
    return options;
}

core::Routine AppAuthClient::LoginAsync() {
    core::Routine login = LoginAsyncInternal(shared_from_this());
    co_yield std::move(login);
}

core::Routine AppAuthClient::LoginAsyncInternal(std::shared_ptr<AppAuthClient> self) {
    _lastLoginSucceeded = false;
    _refreshError.reset();
    std::shared_ptr<IWaitBox> box;
    std::optional<std::string> failure;
    try {
        _client = std::make_shared<OidcClient>(Options());
        NativeBrowser::SetBrowserWaitingForResolve(Browser);
        if (auto* boxes = core::InstanceLocator::Resolve<IWaitBoxService>()) {
            std::weak_ptr<NativeBrowser> browser = Browser;
            box = boxes->ShowWaitBox("Waiting for browser reply...", "External authentication", "Cancel",
                                     [browser] {
                                         if (auto b = browser.lock()) {
                                             b->FinishAuth(std::nullopt);
                                         }
                                     });
        }
        LoginRequest request{OidcConfig.FrontChannelExtraParameters, OidcConfig.BackChannelExtraParameters};
        auto result = std::make_shared<LoginResult>();
        // The routine runs inside the client: keep it alive even if a logout or a new login drops it.
        auto client = _client;
        core::Routine login = client->Login(std::move(request), result);
        co_yield std::move(login);
        _result = result;
        _accessToken = result->IsError ? std::nullopt : std::optional<std::string>(result->AccessToken);
        _refreshToken = result->IsError || result->RefreshToken.empty()
                            ? std::nullopt
                            : std::optional<std::string>(result->RefreshToken);
        _tokenChanged.Invoke();
        if (!result->IsError) {
            ScheduleRefresh(RemainingLifetime().value_or(AssumedLifetimeSeconds));
        }
    } catch (const std::exception& e) {
        failure = e.what();
    }
    if (failure) {
        core::Logger().LogError("AppAuthClient::Exception during login: " + *failure);
    }
    if (box) {
        box->Close();
    }
    if (NativeBrowser::BrowserWaitingForResolve() == Browser) {
        NativeBrowser::SetBrowserWaitingForResolve(nullptr);
    }
    if (!_result) {
        co_return;
    }
    if (_result->IsError) {
        core::Logger().LogError("AppAuthClient::Error authenticating: " + _result->Error);
        co_return;
    }
    const std::optional<int> remaining = RemainingLifetime();
    core::Logger().Log("AppAuthClient::AccessToken: " + Length(_result->AccessToken));
    core::Logger().Log("AppAuthClient::ExpiresInSeconds: " +
                       (remaining ? std::to_string(*remaining) : std::string()));
    core::Logger().Log("AppAuthClient::RefreshToken: " + Length(_result->RefreshToken));
    core::Logger().Log("AppAuthClient::IdentityToken: " + Length(_result->IdentityToken));
    core::Logger().Log("AppAuthClient::Signed in.");
    _lastLoginSucceeded = true;
}

std::optional<int> AppAuthClient::RemainingLifetime() const {
    if (!_result || !_result->AccessTokenExpiration) {
        return std::nullopt;
    }
    const auto remaining =
        std::chrono::duration_cast<std::chrono::seconds>(*_result->AccessTokenExpiration - _clock()).count();
    return static_cast<int>(std::clamp<std::int64_t>(remaining, std::numeric_limits<int>::min(),
                                                     std::numeric_limits<int>::max()));
}

void AppAuthClient::SetResultZuviverOruziz(const OidcAuthorizeResult& result) {
    _accessToken = result.AccessToken;
    _refreshToken = result.RefreshToken;
    _tokenChanged.Invoke();
}

void AppAuthClient::ScheduleRefresh(int expiresIn, double minimumDelay) {
    // In 32-bit integers as the lifetime arrives; a lifetime near the type's lower end must not wrap.
    const std::int64_t wait = static_cast<std::int64_t>(expiresIn) - 60;
    ScheduleDelay(std::max(static_cast<double>(std::max<std::int64_t>(wait, 0)), minimumDelay));
}

void AppAuthClient::ScheduleDelay(double delay) {
    core::ExecutionController::StopRoutine(_refreshHandle);
    _scheduledDelay = delay;
    _refreshHandle = core::ExecutionController::StartRoutine(RefreshRoutine(shared_from_this(), delay));
}

core::Routine AppAuthClient::RefreshRoutine(std::shared_ptr<AppAuthClient> self, double delay) {
    if (delay > 0) {
        co_yield core::WaitForSeconds{delay};
    }
    // This routine is over as far as scheduling goes: a refresh that schedules the next one must not stop
    // the routine it runs in.
    _refreshHandle = {};
    core::Routine refresh = RefreshLogin(self);
    co_yield std::move(refresh);
}

core::Routine AppAuthClient::RefreshLogin(std::shared_ptr<AppAuthClient> self) {
    core::Logger().Log("authority: [" + OidcConfig.Authority.value_or(std::string()) +
                       "] - Refreshing AccessToken");
    if (!_client || !_refreshToken) {
        throw base::InvalidOperationError("Wrong state - Refresh not possible");
    }
    auto result = std::make_shared<RefreshTokenResult>();
    std::optional<std::string> failure;
    try {
        auto client = _client;
        core::Routine refresh = client->Refresh(*_refreshToken, result);
        co_yield std::move(refresh);
    } catch (const std::exception& e) {
        failure = e.what();
    }
    if (failure) {
        core::Logger().LogError("AppAuthClient::Exception during refresh: " + *failure);
        co_return;
    }
    if (result->IsError && result->IsRefused) {
        // The provider ended the session: the tokens are of no further use, and the domain has to log in
        // again. Announcing the change lets the domain's header and gate follow.
        core::Logger().LogError("AppAuthClient::Refresh refused: " + result->Error);
        _refreshError = result->Error;
        _accessToken.reset();
        _refreshToken.reset();
        _tokenChanged.Invoke();
        co_return;
    }
    if (result->IsError) {
        // Not the provider's refusal (no connection, a server error, keys that did not load): the tokens
        // stay, and the refresh is tried again later, each time waiting longer. When the provider did
        // answer, it may have spent the refresh token and handed out the next: the next attempt sends that.
        if (!result->RefreshToken.empty()) {
            _refreshToken = result->RefreshToken;
        }
        core::Logger().LogWarning("AppAuthClient::Refresh failed: " + result->Error + "; next attempt in " +
                                  std::to_string(static_cast<int>(_retryDelay)) + " s");
        const double delay = _retryDelay;
        _retryDelay = std::min(_retryDelay * 2, MaximumRetrySeconds);
        ScheduleDelay(delay);
        co_return;
    }
    _retryDelay = FirstRetrySeconds;
    _accessToken = result->AccessToken;
    _refreshToken =
        result->RefreshToken.empty() ? std::nullopt : std::optional<std::string>(result->RefreshToken);
    if (_result && !result->IdentityToken.empty()) {
        _result->IdentityToken = result->IdentityToken;
    }
    _tokenChanged.Invoke();
    ScheduleRefresh(result->ExpiresIn.value_or(AssumedLifetimeSeconds), MinimumRefreshDelaySeconds);
}

core::Routine AppAuthClient::LogoutAsync(std::shared_ptr<bool> succeeded) {
    auto self = shared_from_this();
    std::optional<std::string> failure;
    try {
        if (!_client) {
            throw base::InvalidOperationError("Not logged in");
        }
        LogoutRequest request{true, _result ? _result->IdentityToken : std::string()};
        auto client = _client;
        core::Routine logout = client->Logout(std::move(request));
        co_yield std::move(logout);
    } catch (const std::exception& e) {
        failure = e.what();
    }
    _client.reset();
    if (failure) {
        core::Logger().LogError("AppAuthClient::Failed to sign out: " + *failure);
    } else {
        core::Logger().Log("AppAuthClient::Signed out successfully.");
    }
    if (succeeded) {
        *succeeded = !failure;
    }
}

std::string AppAuthClient::GetUserName() const {
    if (!_result || _result->IsError) {
        return {};
    }
    for (const char* claim : {"name", "preferred_username", "sub"}) {
        auto it = _result->Claims.find(claim);
        if (it != _result->Claims.end() && it->is_string()) {
            return it->get<std::string>();
        }
    }
    return {};
}

}  // namespace qzr::platform
