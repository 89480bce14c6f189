/*
 * Breaks addresses into scheme, host, port and path segments and answers from those parts whether
 * one address covers another or shares its origin. Parse does the work; the comparing methods run
 * both texts through it and treat text it refuses as no match. NormalizeKey uses Parse only as a
 * check and rebuilds the key from the original text, so its splitting has to agree with Parse's.
 */
#include "platform/auth/UrlScope.h"

#include <algorithm>
#include <cctype>
#include <charconv>

#include "base/Ascii.h"
#include "shared/uri/Loopback.h"

namespace qzr::platform {

namespace {

std::string Decode(std::string_view text) {
    std::string out;
    for (std::size_t i = 0; i < text.size(); ++i) {
        // An escape needs two hex digits, else the '%' stays as written. The text is decoded once:
        // "%2541" becomes "%41" and goes no further.
        if (text[i] == '%' && i + 2 < text.size()) {
            int hi = base::Ascii::HexValue(text[i + 1]);
            int lo = base::Ascii::HexValue(text[i + 2]);
            if (hi >= 0 && lo >= 0) {
                out.push_back(static_cast<char>(hi * 16 + lo));
                i += 2;
                continue;
            }
        }
        out.push_back(text[i]);
    }
    return out;
}

int DefaultPort(std::string_view scheme) {
    if (scheme == "http")
        return 80;
    if (scheme == "https")
        return 443;
    // -1 stands for no known default; two addresses of such a scheme that name no port still have
    // equal ports.
    return -1;
}

}  // namespace

std::optional<UrlScope> UrlScope::Parse(std::string_view url) {
    std::size_t colon = url.find(':');
    if (colon == std::string_view::npos || colon == 0 || url.substr(colon + 1, 2) != "//") {
        return std::nullopt;
    }
    UrlScope scope;
    scope.Scheme = base::Ascii::Lower(url.substr(0, colon));
    if (!base::Ascii::IsLetter(scope.Scheme[0]) ||
        !std::all_of(scope.Scheme.begin(), scope.Scheme.end(), [](char c) {
            return base::Ascii::IsLetterOrDigit(c) || c == '+' || c == '-' || c == '.';
        })) {
        return std::nullopt;
    }
    std::string_view rest = url.substr(colon + 3);
    std::size_t authorityEnd = rest.find_first_of("/?#\\");
    std::string_view authority = rest.substr(0, authorityEnd);
    std::string_view path =
        authorityEnd == std::string_view::npos ? std::string_view() : rest.substr(authorityEnd);
    path = path.substr(0, path.find_first_of("?#"));

    if (std::size_t at = authority.rfind('@'); at != std::string_view::npos) {
        scope.HasUserInfo = true;
        authority = authority.substr(at + 1);
    }
    std::string_view host = authority;
    std::string_view port;
    // A bracketed IPv6 host has colons of its own, so the port is looked for only behind the
    // bracket: "[::1]:8080" gives "[::1]" and "8080".
    if (!authority.empty() && authority.front() == '[') {
        std::size_t close = authority.find(']');
        if (close == std::string_view::npos) {
            return std::nullopt;
        }
        host = authority.substr(0, close + 1);
        std::string_view after = authority.substr(close + 1);
        if (!after.empty()) {
            if (after.front() != ':')
                return std::nullopt;
            port = after.substr(1);
        }
    } else if (std::size_t c = authority.rfind(':'); c != std::string_view::npos) {
        host = authority.substr(0, c);
        port = authority.substr(c + 1);
    }
    scope.Host = base::Ascii::Lower(Decode(host));
    if (scope.Host.empty() && scope.Scheme != "file") {
        return std::nullopt;
    }
    scope.Port = DefaultPort(scope.Scheme);
    if (!port.empty()) {
        int value = 0;
        auto [end, ec] = std::from_chars(port.data(), port.data() + port.size(), value);
        // from_chars stops without an error at the first character it cannot use, so the end is
        // compared too: "80x" is refused, as is 65536.
        if (ec != std::errc() || end != port.data() + port.size() || value < 0 || value > 65535) {
            return std::nullopt;
        }
        scope.Port = value;
    }

    std::size_t start = 0;
    while (start < path.size()) {
        std::size_t end = path.find_first_of("/\\", start);
        if (end == std::string_view::npos)
            end = path.size();
        // Splitting comes before decoding, so "a%2Fb" stays one segment, yet "%2e%2e" is decoded
        // before the test and climbs like "..". At the root ".." has nothing to remove and is
        // dropped. "/a/%2e%2e/b/" ends as the single segment "b".
        std::string segment = Decode(path.substr(start, end - start));
        if (segment == "..") {
            if (!scope.Segments.empty())
                scope.Segments.pop_back();
        } else if (segment != "." && !segment.empty()) {
            scope.Segments.push_back(std::move(segment));
        }
        start = end + 1;
    }
    return scope;
}

std::optional<std::size_t> UrlScope::CoveringDepth(std::string_view domain, std::string_view url) {
    auto d = Parse(domain);
    auto u = Parse(url);
    if (!d || !u) {
        return std::nullopt;
    }
    if (d->Scheme != u->Scheme || d->Host != u->Host || d->Port != u->Port) {
        return std::nullopt;
    }
    // Besides ruling out a deeper domain, this keeps std::equal, which is given no end for the
    // second range, from reading past the segments of the address.
    if (d->Segments.size() > u->Segments.size()) {
        return std::nullopt;
    }
    // Domain keys compare without regard to case; the origin check above keeps that on one server.
    if (!std::equal(d->Segments.begin(), d->Segments.end(), u->Segments.begin(),
                    [](const std::string& a, const std::string& b) {
                        return base::Ascii::Lower(a) == base::Ascii::Lower(b);
                    })) {
        return std::nullopt;
    }
    return d->Segments.size();
}

bool UrlScope::IsWithin(std::string_view domain, std::string_view url) {
    // A domain without a path covers its whole origin with depth 0, so the test is for presence
    // and not for a nonzero number.
    return CoveringDepth(domain, url).has_value();
}

bool UrlScope::SameOrigin(std::string_view a, std::string_view b) {
    auto first = Parse(a);
    auto second = Parse(b);
    // Two texts that do not parse share no origin, even when they are identical.
    return first && second && first->Scheme == second->Scheme && first->Host == second->Host &&
           first->Port == second->Port;
}

std::string UrlScope::NormalizeKey(std::string_view key) {
    const std::size_t colon = key.find("://");
    if (colon == std::string_view::npos || colon == 0 || !Parse(key)) {
        return std::string(key);
    }
    const std::string scheme = base::Ascii::Lower(key.substr(0, colon));
    std::string_view rest = key.substr(colon + 3);
    const std::size_t authorityEnd = rest.find_first_of("/?#\\");
    std::string_view authority = rest.substr(0, authorityEnd);
    const std::string_view tail =
        authorityEnd == std::string_view::npos ? std::string_view() : rest.substr(authorityEnd);
    std::string userInfo;
    if (const std::size_t at = authority.rfind('@'); at != std::string_view::npos) {
        userInfo = std::string(authority.substr(0, at + 1));
        authority = authority.substr(at + 1);
    }
    std::string_view host = authority;
    std::string_view port;
    const std::size_t close = authority.rfind(']');
    // A colon before the closing bracket belongs to the IPv6 address and starts no port.
    if (const std::size_t c = authority.rfind(':');
        c != std::string_view::npos && (close == std::string_view::npos || c > close)) {
        host = authority.substr(0, c);
        port = authority.substr(c + 1);
    }
    std::string out = scheme + "://" + userInfo + base::Ascii::Lower(host);
    if (!port.empty() && port != std::to_string(DefaultPort(scheme))) {
        out += ":" + std::string(port);
    }
    out += tail;
    return out;
}

bool UrlScope::MayCarryBasicCredentials(std::string_view url) {
    auto scope = Parse(url);
    if (!scope) {
        return false;
    }
    return scope->Scheme == "https" || (scope->Scheme == "http" && shared::IsLoopbackHost(scope->Host));
}

}  // namespace qzr::platform
