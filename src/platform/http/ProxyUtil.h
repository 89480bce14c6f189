#pragma once

#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "shared/uri/Loopback.h"

namespace qzr::platform {

// The system's web proxy as the environment gives it (https_proxy, http_proxy, all_proxy and no_proxy,
// in lower or upper case).
class ProxyUtil {
public:
    // The proxy for the destination, or none when no proxy is set or the destination bypasses it
    // (no_proxy entries match the host or a domain suffix; loopback destinations never use a proxy).
    static std::optional<std::string> GetProxyServer(std::string_view uri);
    // Reads variables through `lookup` instead of the environment (null: the environment again).
    static void SetEnvironmentLookup(std::function<std::optional<std::string>(const std::string&)> lookup);
};

// Whether the host names this machine: the one definition of the whole program.
using shared::IsLoopbackHost;

}  // namespace qzr::platform
