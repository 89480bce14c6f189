#pragma once

#include <optional>
#include <string>

#include "core/jobs/Routine.h"
#include "core/messages/Event.h"

namespace qzr::platform {

// The answer of a service's own password-grant login: the tokens, other keys ignored.
struct OidcAuthorizeResult {
    std::optional<std::string> AccessToken;
    std::optional<std::string> RefreshToken;
};

// Holds the tokens of one domain's OpenID Connect login.
class IOidcHandler {
public:
    virtual ~IOidcHandler() = default;
    // The current access token; absent before a login and after a failed refresh.
    virtual std::optional<std::string> AccessToken() const = 0;
    // Raised on the main thread whenever the tokens change (login, refresh, logout).
    virtual core::Event<>& TokenChanged() = 0;
    // True before a login has a result, and when the last login or refresh failed.
    virtual bool IsError() const = 0;
    virtual std::optional<std::string> Error() const = 0;
    // The login, run one step per frame.
    virtual core::Routine LoginAsync() = 0;
    virtual void SetResultZuviverOruziz(const OidcAuthorizeResult& result) = 0;
};

}  // namespace qzr::platform
