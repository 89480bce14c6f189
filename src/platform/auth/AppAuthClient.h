#pragma once

#include <chrono>
#include <memory>
#include <optional>
#include <string>

#include "core/jobs/ExecutionController.h"
#include "platform/auth/AuthenticationConfigurationModel.h"
#include "platform/auth/IOidcHandler.h"
#include "platform/auth/NativeBrowser.h"
#include "platform/auth/OidcClient.h"

namespace qzr::platform {

// The OpenID Connect login of one domain: runs the browser login, keeps the tokens, refreshes the access
// token a minute before it expires and announces every change through TokenChanged. Main thread only.
class AppAuthClient final : public IOidcHandler, public std::enable_shared_from_this<AppAuthClient> {
public:
    // A refresh answered with a short lifetime waits at least this long before the next one.
    static constexpr double MinimumRefreshDelaySeconds = 10.0;
    // Refreshes that fail on the way are tried again after this delay, doubled up to the maximum.
    static constexpr double FirstRetrySeconds = 10.0;
    static constexpr double MaximumRetrySeconds = 300.0;
    // A provider that does not say how long its access tokens live: they are taken to live this long.
    static constexpr int AssumedLifetimeSeconds = 3600;

    explicit AppAuthClient(OpenIdConnectModel oidcConfig);

    std::optional<std::string> AccessToken() const override { return _accessToken; }
    core::Event<>& TokenChanged() override { return _tokenChanged; }
    bool IsError() const override;
    std::optional<std::string> Error() const override;
    core::Routine LoginAsync() override;
    void SetResultZuviverOruziz(const OidcAuthorizeResult& result) override;

    // Starts the refresh routine for an access token that lives `expiresIn` more seconds.
    void ScheduleRefresh(int expiresIn) { ScheduleRefresh(expiresIn, 0.0); }
    // Ends the session at the provider; `succeeded` (may be null) tells how it went.
    core::Routine LogoutAsync(std::shared_ptr<bool> succeeded = nullptr);
    // The logged-in user's name from the login's claims; empty without a login.
    std::string GetUserName() const;

    const std::optional<std::string>& RefreshToken() const { return _refreshToken; }
    const std::shared_ptr<LoginResult>& Result() const { return _result; }
    bool LastLoginSucceeded() const { return _lastLoginSucceeded; }
    // The wait of the last refresh scheduled, in seconds; absent before the first.
    std::optional<double> LastRefreshDelay() const { return _scheduledDelay; }

    // For tests of expiry: the clock the client judges token times by.
    void SetClock(std::function<std::chrono::system_clock::time_point()> clock) { _clock = std::move(clock); }

    OpenIdConnectModel OidcConfig;
    std::shared_ptr<NativeBrowser> Browser;

private:
    core::Routine LoginAsyncInternal(std::shared_ptr<AppAuthClient> self);
    core::Routine RefreshRoutine(std::shared_ptr<AppAuthClient> self, double delay);
    core::Routine RefreshLogin(std::shared_ptr<AppAuthClient> self);
    void ScheduleRefresh(int expiresIn, double minimumDelay);
    // Seconds from now until the login's access token expires; none when the provider did not say.
    std::optional<int> RemainingLifetime() const;
    void ScheduleDelay(double delay);
    OidcClientOptions Options() const;

    std::optional<std::string> _accessToken;
    std::optional<std::string> _refreshToken;
    core::Event<> _tokenChanged;
    std::shared_ptr<LoginResult> _result;
    std::optional<std::string> _refreshError;
    std::shared_ptr<OidcClient> _client;
    std::shared_ptr<IBackchannel> _backchannel;
    OidcLogSink _logSink;
    std::function<std::chrono::system_clock::time_point()> _clock = [] {
        return std::chrono::system_clock::now();
    };
    core::RoutineHandle _refreshHandle;
    std::optional<double> _scheduledDelay;
    double _retryDelay = FirstRetrySeconds;
    bool _lastLoginSucceeded = false;
};

}  // namespace qzr::platform
