#include "platform/auth/AppAuthLogger.h"

#include "core/logging/IDebugLogger.h"

namespace qzr::platform {

void AppAuthLogger::Log(std::string_view level, std::string_view exception, std::string_view message) const {
    core::Logger().Log("Oidc: " + std::string(level) + ", " + std::string(exception) + ", " +
                       std::string(message));
}

std::shared_ptr<AppAuthLogger> AppAuthLoggerProvider::CreateLogger(std::string_view) const {
    return std::make_shared<AppAuthLogger>();
}

OidcLogSink AppAuthLoggerProvider::Sink() const {
    auto logger = CreateLogger({});
    return
        [logger](const std::string& level, const std::string& message) { logger->Log(level, {}, message); };
}

}  // namespace qzr::platform
