#include "platform/auth/PackageAuthenticationConfiguration.h"

#include "core/logging/IDebugLogger.h"
#include "platform/auth/UrlScope.h"
#include "platform/http/UriRedaction.h"

namespace qzr::platform::PackageAuthenticationConfiguration {

std::optional<AuthenticationConfigurationModel> Parse(std::string_view json, std::string_view requestText) {
    try {
        return AuthenticationConfigurationModel::Parse(json);
    } catch (const std::exception& e) {
        core::Logger().LogError("[" + std::string(requestText) + "] - Parsing content failed");
        core::Logger().LogError(e.what());
        return std::nullopt;
    }
}

std::string DomainKey(const AuthenticationConfigurationModel& config, std::string_view packageUrl) {
    if (!config.AuthenticationDomain || config.AuthenticationDomain->empty()) {
        return std::string(packageUrl);
    }
    const std::string& domain = *config.AuthenticationDomain;
    if (UrlScope::IsWithin(domain, packageUrl)) {
        return domain;
    }
    core::Logger().LogError("Authentication configuration error: [" + RedactUri(domain) +
                            "] needs to be a subdomain of [" + RedactUri(packageUrl) + "]");
    return std::string(packageUrl);
}

}  // namespace qzr::platform::PackageAuthenticationConfiguration
