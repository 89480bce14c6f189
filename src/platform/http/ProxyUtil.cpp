#include "platform/http/ProxyUtil.h"

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <mutex>

#include "base/Ascii.h"
#include "shared/uri/Uri.h"

namespace qzr::platform {

namespace {

std::mutex gLock;
std::function<std::optional<std::string>(const std::string&)> gLookup;

std::optional<std::string> Variable(const std::string& lowerName) {
    std::function<std::optional<std::string>(const std::string&)> lookup;
    {
        std::lock_guard lock(gLock);
        lookup = gLookup;
    }
    const std::string upper = base::Ascii::Upper(lowerName);
    for (const auto& name : {lowerName, upper}) {
        std::optional<std::string> value;
        if (lookup) {
            value = lookup(name);
        } else if (const char* env = std::getenv(name.c_str())) {
            value = std::string(env);
        }
        if (value && !value->empty()) {
            return value;
        }
    }
    return std::nullopt;
}

bool Bypassed(const std::string& host, int port) {
    const auto noProxy = Variable("no_proxy");
    if (!noProxy) {
        return false;
    }
    std::string_view list = *noProxy;
    while (!list.empty()) {
        const auto comma = list.find(',');
        std::string entry = base::Ascii::Lower(list.substr(0, comma));
        list = comma == std::string_view::npos ? std::string_view() : list.substr(comma + 1);
        entry.erase(0, entry.find_first_not_of(" \t"));
        entry.erase(entry.find_last_not_of(" \t") + 1);
        if (entry.empty()) {
            continue;
        }
        if (entry == "*") {
            return true;
        }
        if (const auto colon = entry.rfind(':');
            colon != std::string::npos && entry.find(']') == std::string::npos && entry.find(':') == colon) {
            if (std::to_string(port) != entry.substr(colon + 1)) {
                continue;
            }
            entry.resize(colon);
        }
        if (!entry.empty() && entry.front() == '.') {
            entry.erase(0, 1);
        }
        if (host == entry || (host.size() > entry.size() && host.ends_with("." + entry))) {
            return true;
        }
    }
    return false;
}

}  // namespace

std::optional<std::string> ProxyUtil::GetProxyServer(std::string_view uri) {
    const auto parsed = shared::Uri::TryParse(uri);
    if (!parsed) {
        return std::nullopt;
    }
    const std::string scheme = base::Ascii::Lower(parsed->Scheme());
    if (scheme != "http" && scheme != "https") {
        return std::nullopt;
    }
    const std::string host = base::Ascii::Lower(parsed->Host());
    if (IsLoopbackHost(host)) {
        return std::nullopt;
    }
    const int port = parsed->Port() > 0 ? parsed->Port() : (scheme == "https" ? 443 : 80);
    if (Bypassed(host, port)) {
        return std::nullopt;
    }
    if (auto proxy = Variable(scheme == "https" ? "https_proxy" : "http_proxy")) {
        return proxy;
    }
    return Variable("all_proxy");
}

void ProxyUtil::SetEnvironmentLookup(std::function<std::optional<std::string>(const std::string&)> lookup) {
    std::lock_guard lock(gLock);
    gLookup = std::move(lookup);
}

}  // namespace qzr::platform
