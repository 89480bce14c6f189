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

bool IsNameCharacter(char c) {
    return std::isalnum(static_cast<unsigned char>(c)) != 0 || c == '_' || c == '-' || c == '.';
}

bool EndsValue(char c) {
    return std::isspace(static_cast<unsigned char>(c)) != 0 || c == '"' || c == '\'' || c == '\\' ||
           c == '<' || c == '>' || c == '`';
}

// Every address redacted in place.
std::string RedactAddresses(std::string_view text) {
    std::string out;
    std::size_t done = 0;
    for (std::size_t mark = text.find("://"); mark != std::string_view::npos;
         mark = text.find("://", mark + 3)) {
        std::size_t start = mark;
        while (start > done && (std::isalnum(static_cast<unsigned char>(text[start - 1])) != 0 ||
                                text[start - 1] == '+' || text[start - 1] == '.' || text[start - 1] == '-')) {
            --start;
        }
        if (start == mark) {
            continue;  // no scheme before it
        }
        std::size_t end = mark + 3;
        while (end < text.size() && !EndsValue(text[end])) {
            ++end;
        }
        out.append(text.substr(done, start - done)).append(RedactUri(text.substr(start, end - start)));
        done = end;
        mark = end - 3;
    }
    out.append(text.substr(done));
    return out;
}

// The values of secret name=value pairs and of secret JSON members.
std::string RedactNamedValues(std::string_view text) {
    std::string out;
    std::size_t done = 0;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (c != '=' && c != ':') {
            continue;
        }
        // The name before it: name=value, or "name": value.
        std::size_t nameEnd = i;
        const bool quoted = c == ':' && nameEnd > 0 && text[nameEnd - 1] == '"';
        if (c == ':' && !quoted) {
            // White space between a JSON name and its colon.
            std::size_t back = nameEnd;
            while (back > 0 && std::isspace(static_cast<unsigned char>(text[back - 1])) != 0) {
                --back;
            }
            if (back == 0 || text[back - 1] != '"') {
                continue;
            }
            nameEnd = back;
        }
        if (c == ':') {
            --nameEnd;  // the closing quote
        }
        std::size_t nameStart = nameEnd;
        while (nameStart > 0 && IsNameCharacter(text[nameStart - 1])) {
            --nameStart;
        }
        if (nameStart == nameEnd || !IsSecretName(text.substr(nameStart, nameEnd - nameStart))) {
            continue;
        }
        std::size_t valueStart = i + 1;
        std::size_t valueEnd = valueStart;
        if (c == ':') {
            while (valueStart < text.size() &&
                   std::isspace(static_cast<unsigned char>(text[valueStart])) != 0) {
                ++valueStart;
            }
            if (valueStart >= text.size() || text[valueStart] != '"') {
                continue;  // only text values are secrets
            }
            ++valueStart;
            valueEnd = valueStart;
            while (valueEnd < text.size() && text[valueEnd] != '"') {
                valueEnd += text[valueEnd] == '\\' ? 2 : 1;
            }
            valueEnd = std::min(valueEnd, text.size());
        } else {
            while (valueEnd < text.size() && text[valueEnd] != '&' && text[valueEnd] != ';' &&
                   !EndsValue(text[valueEnd])) {
                ++valueEnd;
            }
        }
        if (valueEnd == valueStart || text.substr(valueStart, valueEnd - valueStart) == "***") {
            continue;
        }
        out.append(text.substr(done, valueStart - done)).append("***");
        done = valueEnd;
        i = valueEnd == 0 ? 0 : valueEnd - 1;
    }
    out.append(text.substr(done));
    return out;
}

}  // namespace

std::string RedactText(std::string_view text) {
    return RedactNamedValues(RedactAddresses(text));
}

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
