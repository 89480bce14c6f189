#pragma once

#include <optional>
#include <string>

#include "core/messages/Event.h"

namespace qzr::platform {

// Holds the tokens of one domain's OpenID Connect login.
class IOidcHandler {
public:
    virtual ~IOidcHandler() = default;
    // The current access token; absent before a login and after a failed refresh.
    virtual std::optional<std::string> AccessToken() const = 0;
    // Raised on the main thread whenever the tokens change (login, refresh, logout).
    virtual core::Event<>& TokenChanged() = 0;
};

}  // namespace qzr::platform
