#pragma once

#include <memory>
#include <string>
#include <string_view>

#include "platform/auth/OidcClient.h"

namespace qzr::platform {

// Writes the OpenID Connect client's diagnostics to the program's log. The client never hands it a token,
// a code or a secret.
class AppAuthLogger {
public:
    std::string Category;

    bool IsEnabled(std::string_view) const { return true; }
    // "Oidc: {0}, {1}, {2}": the level, the exception (empty without one) and the message.
    void Log(std::string_view level, std::string_view exception, std::string_view message) const;
};

class AppAuthLoggerProvider {
public:
    std::shared_ptr<AppAuthLogger> CreateLogger(std::string_view category) const;
    // The sink the client writes to.
    OidcLogSink Sink() const;
};

}  // namespace qzr::platform
