#pragma once

#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "core/json/OrderedJsonFwd.h"
#include "platform/auth/HeaderTable.h"

namespace qzr::platform {

struct BasicConfigurationModel {
    // The credentials dialog offers the "remember password" toggle.
    bool Remember = false;
};

struct OpenIdConnectModel {
    std::optional<std::string> Authority;
    std::optional<std::string> ClientId;
    std::optional<std::string> ClientSecret;
    std::optional<std::string> Scope;
    std::optional<std::string> RedirectUri;
    std::optional<std::string> PostLogoutRedirectUri;
    HeaderTable FrontChannelExtraParameters;
    HeaderTable BackChannelExtraParameters;
    HeaderTable AuthorizationHeaders;
    bool EnableLog = false;
    // The client's own options (ResponseMode, LoadProfile, Flow, Policy, ProviderInformation), kept as the
    // JSON text they were given in and handed on unchanged.
    std::vector<std::pair<std::string, std::string>> ClientOptions;
};

// The content of a package's authentication configuration file, and the configuration a domain carries.
struct AuthenticationConfigurationModel {
    std::optional<std::string> AuthenticationDomain;
    std::optional<BasicConfigurationModel> Basic;
    std::optional<OpenIdConnectModel> Oidc;

    // Keys are matched without regard to case; unknown keys are ignored; every key is optional.
    // Raises base::FormatError for text that is no JSON object.
    static AuthenticationConfigurationModel Parse(std::string_view json);
    static AuthenticationConfigurationModel FromJson(const core::OrderedJson& json);
    // Absent values are written as null. Without `withSecrets` (the form for logs) the client secret is
    // left out and the values of the authorization headers and extra parameters show as "***".
    core::OrderedJson ToJson(bool withSecrets = true) const;
    std::string ToJsonText(bool withSecrets = true) const;
};

}  // namespace qzr::platform
