#include "platform/auth/PackageAuthenticationConfiguration.h"

#include "core/IDebugLogger.h"
#include "platform/auth/UrlScope.h"

namespace qzr::platform::PackageAuthenticationConfiguration {

namespace {

// Addresses in log lines lose their user info and query, which may hold secrets.
std::string ForLog(std::string_view url) {
    std::string text(url.substr(0, url.find_first_of("?#")));
    std::size_t scheme = text.find("://");
    std::size_t authorityStart = scheme == std::string::npos ? 0 : scheme + 3;
    std::size_t authorityEnd = text.find('/', authorityStart);
    std::size_t at = text.rfind('@', authorityEnd == std::string::npos ? text.size() : authorityEnd);
    if (scheme != std::string::npos && at != std::string::npos && at >= authorityStart) {
        text.erase(authorityStart, at + 1 - authorityStart);
    }
    return text;
}

}  // namespace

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
    core::Logger().LogError("Authentication configuration error: [" + ForLog(domain) +
                            "] needs to be a subdomain of [" + ForLog(packageUrl) + "]");
    return std::string(packageUrl);
}

}  // namespace qzr::platform::PackageAuthenticationConfiguration
