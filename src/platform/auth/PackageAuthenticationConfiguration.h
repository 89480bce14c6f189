#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "platform/auth/AuthenticationConfigurationModel.h"

namespace qzr::platform {

// Reading a model package's "Data/authenticationConfig.json" and deciding which domain it configures.
namespace PackageAuthenticationConfiguration {

inline constexpr std::string_view FileName = "Data/authenticationConfig.json";

// The configuration, or absent when the text does not parse ("[<request>] - Parsing content failed" and
// the error are logged; `requestText` is the request path's text form).
std::optional<AuthenticationConfigurationModel> Parse(std::string_view json, std::string_view requestText);

// The domain key the configuration applies to: its AuthenticationDomain when that is a true prefix of the
// package address (same scheme, host and port, and a path prefix at a segment boundary), else the package
// address itself. A package may only configure its own part of a server, never another host's domain, so a
// value outside it is logged as an error and not used.
std::string DomainKey(const AuthenticationConfigurationModel& config, std::string_view packageUrl);

}  // namespace PackageAuthenticationConfiguration

}  // namespace qzr::platform
