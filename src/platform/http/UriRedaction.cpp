#include "platform/http/UriRedaction.h"

#include <algorithm>
#include <array>
#include <cctype>

#include "base/Ascii.h"

namespace qzr::platform {

namespace {

bool IsSecretName(std::string_view name) {
    std::string n = base::Ascii::Lower(name);
    std::erase_if(n, [](char c) { return c == '_' || c == '-' || c == '.'; });
    static constexpr std::array<std::string_view, 14> exact = {
        "code",     "sig", "signature", "key",    "apikey",       "auth",    "authorization",
        "password", "pwd", "pass",      "secret", "clientsecret", "session", "sessionid"};
    if (std::find(exact.begin(), exact.end(), n) != exact.end()) {
        return true;
    }
    for (std::string_view part : {"token", "secret", "password", "apikey", "credential", "signature"}) {
        if (n.find(part) != std::string::npos) {
            return true;
        }
    }
    return n.starts_with("xamz") &&
           (n.find("signature") != std::string::npos || n.find("credential") != std::string::npos);
}

std::string RedactQuery(std::string_view query) {
    std::string out;
    std::size_t start = 0;
    while (start <= query.size()) {
        std::size_t end = query.find_first_of("&;", start);
        if (end == std::string_view::npos) {
            end = query.size();
        }
        const std::string_view pair = query.substr(start, end - start);
        const auto eq = pair.find('=');
        if (eq != std::string_view::npos && IsSecretName(pair.substr(0, eq))) {
            out.append(pair.substr(0, eq + 1)).append("***");
        } else {
            out.append(pair);
        }
        if (end < query.size()) {
            out.push_back(query[end]);
        }
        start = end + 1;
    }
    return out;
}

}  // namespace

std::string RemoveUserInfo(std::string_view uri) {
    std::string text(uri);
    // User info sits between "//" and the last "@" before the path begins.
    if (const auto scheme = text.find("://"); scheme != std::string::npos) {
        const std::size_t authorityStart = scheme + 3;
        std::size_t authorityEnd = text.find_first_of("/?#", authorityStart);
        if (authorityEnd == std::string::npos) {
            authorityEnd = text.size();
        }
        const auto at = text.rfind('@', authorityEnd == 0 ? 0 : authorityEnd - 1);
        if (at != std::string::npos && at >= authorityStart && at < authorityEnd) {
            text.erase(authorityStart, at + 1 - authorityStart);
        }
    }
    return text;
}

std::string RedactUri(std::string_view uri) {
    const std::string text = RemoveUserInfo(uri);
    const auto question = text.find('?');
    if (question == std::string::npos) {
        return text;
    }
    const auto hash = text.find('#', question);
    const std::string_view query = std::string_view(text).substr(
        question + 1, (hash == std::string::npos ? text.size() : hash) - question - 1);
    std::string result = text.substr(0, question + 1) + RedactQuery(query);
    if (hash != std::string::npos) {
        result += text.substr(hash);
    }
    return result;
}

}  // namespace qzr::platform
