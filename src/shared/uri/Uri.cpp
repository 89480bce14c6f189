/*
 * Turns text into an absolute address split into scheme, user info, host, port, path, query and
 * fragment, and puts it together again. TryParse first recognises local forms and maps them to the
 * "file" scheme, then reads a scheme and either keeps the rest as one opaque path or splits off
 * the authority. Parts are stored escaped, with delimiters such as "?" and "#" included, so
 * AbsoluteUri can simply join them. LocalPath decodes the path again through UnescapeDataString.
 */
#include "shared/uri/Uri.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <vector>

#include "base/Ascii.h"
#include "base/Errors.h"
#include "core/text/Utf8.h"

namespace qzr::shared {

namespace {

constexpr const char* InvalidUriMessage = "Invalid URI: The format of the URI could not be determined.";

enum class Part { Path, Query, Fragment, Opaque };

// Characters that stand for themselves in that part of an address.
bool Allowed(unsigned char c, Part part) {
    if (base::Ascii::IsLetterOrDigit(static_cast<char>(c))) {
        return true;
    }
    switch (c) {
        case '-':
        case '.':
        case '_':
        case '~':
        case '!':
        case '$':
        case '&':
        case '\'':
        case '(':
        case ')':
        case '*':
        case '+':
        case ',':
        case ';':
        case '=':
        case ':':
        case '@':
        case '/':
            return true;
        case '?':
            // In a path a raw "?" would start the query, so there it must be escaped; in the other
            // parts it ends nothing.
            return part != Part::Path;
        default:
            return false;
    }
}

// Escapes what may not stand in the address; escapes already there are kept, a "%" that starts none is
// escaped itself.
std::string Escape(std::string_view text, Part part) {
    static constexpr char digits[] = "0123456789ABCDEF";
    std::string out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        // The unsigned type matters: a negative char would give a negative index into digits
        // below.
        const auto c = static_cast<unsigned char>(text[i]);
        if (c == '%' && i + 2 < text.size() && base::Ascii::IsHexDigit(text[i + 1]) &&
            base::Ascii::IsHexDigit(text[i + 2])) {
            out += text.substr(i, 3);
            i += 2;
        } else if (Allowed(c, part)) {
            out += static_cast<char>(c);
        } else {
            out += '%';
            // High half first, then low half: a space is 0x20 and becomes "%20".
            out += digits[c >> 4];
            out += digits[c & 15];
        }
    }
    return out;
}

// Removes "." and ".." segments; a drive ("/C:") or the root is never climbed over.
std::string RemoveDotSegments(std::string_view path, std::size_t fixedPrefix) {
    // The first fixedPrefix characters are copied unseen and are out of reach for "..". With 3,
    // "/C:/../x" keeps "/C:" and gives "/C:/x"; with 0 the whole path is processed.
    const std::string prefix(path.substr(0, fixedPrefix));
    std::string_view rest = path.substr(fixedPrefix);
    std::vector<std::string_view> segments;
    bool trailingSlash = false;
    std::size_t start = 0;
    if (!rest.empty() && rest.front() == '/') {
        start = 1;
    }
    while (start <= rest.size()) {
        const std::size_t end = rest.find('/', start);
        const std::string_view segment =
            rest.substr(start, end == std::string_view::npos ? rest.npos : end - start);
        const bool last = end == std::string_view::npos;
        if (segment == "." || segment == "%2E" || segment == "%2e") {
            // A dot segment at the very end names a folder, so the result must end in a slash:
            // "/a/b/.." becomes "/a/".
            trailingSlash = last;
        } else if (segment == ".." || segment == "%2E%2E" || segment == "%2e%2e") {
            if (!segments.empty()) {
                segments.pop_back();
            }
            trailingSlash = last;
        } else {
            // Empty segments are kept, which preserves double slashes and a slash at the end.
            segments.push_back(segment);
            trailingSlash = false;
        }
        if (last) {
            break;
        }
        start = end + 1;
    }
    std::string out = prefix;
    for (const auto& segment : segments) {
        out += '/';
        out += segment;
    }
    // The second condition covers a path of which nothing is left, such as "/..", so the result
    // has at least a root slash.
    if (trailingSlash || out.size() == prefix.size()) {
        out += '/';
    }
    return out;
}

// The colon must end the text or be followed by a slash of either kind; "C:x" is therefore no
// drive start.
bool IsDriveStart(std::string_view text) {
    return text.size() >= 2 && base::Ascii::IsLetter(text[0]) && text[1] == ':' &&
           (text.size() == 2 || text[2] == '/' || text[2] == '\\');
}

int DefaultPort(const std::string& scheme) {
    if (scheme == "http" || scheme == "ws") {
        return 80;
    }
    if (scheme == "https" || scheme == "wss") {
        return 443;
    }
    if (scheme == "ftp") {
        return 21;
    }
    // No known default. Since a parsed port is never negative, it cannot equal this value and
    // stays in the address.
    return -1;
}

bool IsHierarchicalScheme(const std::string& scheme) {
    return scheme == "http" || scheme == "https" || scheme == "file" || scheme == "ftp" || scheme == "ws" ||
           scheme == "wss";
}

// An empty host passes, because all_of holds for an empty range; callers decide themselves whether
// they accept one.
bool ValidHost(std::string_view host) {
    if (host.size() >= 2 && host.front() == '[' && host.back() == ']') {
        return std::all_of(host.begin() + 1, host.end() - 1,
                           [](char c) { return base::Ascii::IsHexDigit(c) || c == ':' || c == '.'; });
    }
    return std::all_of(host.begin(), host.end(), [](char c) {
        const auto u = static_cast<unsigned char>(c);
        return base::Ascii::IsLetterOrDigit(c) || c == '-' || c == '.' || c == '_' || c == '~' || c == '%' ||
               u >= 0x80;
    });
}

}  // namespace

std::optional<Uri> Uri::TryParse(std::string_view input) {
    std::string_view text = input;
    while (!text.empty() &&
           (text.front() == ' ' || text.front() == '\t' || text.front() == '\r' || text.front() == '\n')) {
        text.remove_prefix(1);
    }
    while (!text.empty() &&
           (text.back() == ' ' || text.back() == '\t' || text.back() == '\r' || text.back() == '\n')) {
        text.remove_suffix(1);
    }
    // A NUL is refused because it would end the name early wherever the result is used as a C
    // string.
    if (text.empty() || text.find('\0') != std::string_view::npos) {
        return std::nullopt;
    }

    Uri uri;
    // Local forms first: a network share, a drive path, an absolute path of this system.
    const bool unc = text.size() > 2 && text[0] == '\\' && text[1] == '\\';
    // This must precede the search for a scheme, as the colon of "C:\x" would be taken for its
    // end. A text starting with two forward slashes is not local; it fails below for want of a
    // scheme.
    if (unc || IsDriveStart(text) || (text[0] == '/' && (text.size() == 1 || text[1] != '/'))) {
        std::string local(text);
        std::replace(local.begin(), local.end(), '\\', '/');
        uri._scheme = "file";
        std::string path;
        if (unc) {
            const std::size_t slash = local.find('/', 2);
            // For "\\Server\share\a" the host is "server" and the path "/share/a".
            uri._host = base::Ascii::Lower(
                local.substr(2, slash == std::string::npos ? std::string::npos : slash - 2));
            if (uri._host.empty() || !ValidHost(uri._host)) {
                return std::nullopt;
            }
            path = slash == std::string::npos ? "/" : local.substr(slash);
        } else {
            // A drive path gets a leading slash, so "C:\a\..\b" is stored as "/C:/b".
            path = local.front() == '/' ? local : "/" + local;
        }
        // In a local name "?" and "#" are letters like any other.
        const std::string escaped = Escape(path, Part::Path);
        const bool drive = !unc && IsDriveStart(std::string_view(path).substr(1));
        uri._path = RemoveDotSegments(escaped, drive ? 3 : 0);
        return uri;
    }

    const std::size_t colon = text.find(':');
    // A scheme needs at least two characters; a single letter before the colon is a drive letter,
    // as in "C:x", and is refused.
    if (colon == std::string_view::npos || colon < 2 || !base::Ascii::IsLetter(text[0])) {
        return std::nullopt;
    }
    for (std::size_t i = 1; i < colon; ++i) {
        const char c = text[i];
        if (!(base::Ascii::IsLetterOrDigit(c) || c == '+' || c == '-' || c == '.')) {
            return std::nullopt;
        }
    }
    uri._scheme = base::Ascii::Lower(text.substr(0, colon));
    std::string rest(text.substr(colon + 1));

    // An unknown scheme without "//", such as "mailto:", has no authority. What follows stays one
    // piece, including any "?", and only the fragment is split off.
    if (!IsHierarchicalScheme(uri._scheme) && rest.rfind("//", 0) != 0) {
        uri._hierarchical = false;
        const std::size_t hash = rest.find('#');
        if (hash != std::string::npos) {
            uri._fragment = "#" + Escape(std::string_view(rest).substr(hash + 1), Part::Fragment);
            rest.resize(hash);
        }
        if (rest.empty()) {
            return std::nullopt;
        }
        uri._path = Escape(rest, Part::Opaque);
        return uri;
    }

    // Split off fragment and query before "\" is read as "/": they keep their backslashes (escaped).
    const std::size_t hash = rest.find('#');
    if (hash != std::string::npos) {
        uri._fragment = "#" + Escape(std::string_view(rest).substr(hash + 1), Part::Fragment);
        rest.resize(hash);
    }
    const std::size_t question = rest.find('?');
    if (question != std::string::npos) {
        uri._query = "?" + Escape(std::string_view(rest).substr(question + 1), Part::Query);
        rest.resize(question);
    }
    // The replacement lets "http:\\host\x" pass the "//" test below. Other schemes keep their
    // backslashes, which are escaped later if they stand in the path.
    if (IsHierarchicalScheme(uri._scheme)) {
        std::replace(rest.begin(), rest.end(), '\\', '/');
    }

    std::string path;
    if (rest.rfind("//", 0) == 0) {
        const std::size_t end = rest.find('/', 2);
        std::string authority = rest.substr(2, end == std::string::npos ? std::string::npos : end - 2);
        path = end == std::string::npos ? std::string() : rest.substr(end);
        if (uri._scheme == "file" && IsDriveStart(authority)) {
            // "file://C:/x" names the drive, not a host.
            path = "/" + authority + path;
            authority.clear();
        }
        // The last "@" separates, so an earlier one becomes part of the user info.
        const std::size_t at = authority.rfind('@');
        if (at != std::string::npos) {
            uri._userInfo = Escape(std::string_view(authority).substr(0, at), Part::Opaque) + "@";
            authority.erase(0, at + 1);
        }
        std::string host = authority;
        const std::size_t portColon = authority.rfind(':');
        // A "]" behind the last colon means that the colon lies inside a bracketed IPv6 address.
        // "[::1]" has no port, while "[::1]:8080" has 8080.
        if (portColon != std::string::npos && authority.find(']', portColon) == std::string::npos) {
            host = authority.substr(0, portColon);
            const std::string portText = authority.substr(portColon + 1);
            // A colon with nothing after it is accepted and sets no port.
            if (!portText.empty()) {
                int port = 0;
                const auto [end, error] =
                    std::from_chars(portText.data(), portText.data() + portText.size(), port);
                // from_chars stops at the first character that is no digit, so the end has to be
                // compared too; otherwise "80x" would pass as 80.
                if (error != std::errc() || end != portText.data() + portText.size() || port < 0 ||
                    port > 65535) {
                    return std::nullopt;
                }
                uri._port = port == DefaultPort(uri._scheme) ? -1 : port;
            }
        }
        if (!ValidHost(host)) {
            return std::nullopt;
        }
        uri._host = base::Ascii::Lower(host);
        if (uri._host.empty() && uri._scheme != "file") {
            return std::nullopt;
        }
    } else if (uri._scheme == "file") {
        path = rest;  // "file:/x" and "file:C:/x"
        if (!path.empty() && path.front() != '/') {
            path.insert(path.begin(), '/');
        }
    } else {
        return std::nullopt;
    }

    // At this point the path is empty or starts with "/", so the substr(1) below has at least one
    // character to skip.
    const std::string escaped = Escape(path.empty() ? "/" : path, Part::Path);
    const bool drive =
        uri._scheme == "file" && uri._host.empty() && IsDriveStart(std::string_view(escaped).substr(1));
    uri._path = RemoveDotSegments(escaped, drive ? 3 : 0);
    return uri;
}

// Same rules as TryParse, but text that is no address throws base::FormatError.
Uri Uri::Parse(std::string_view text) {
    auto uri = TryParse(text);
    if (!uri) {
        throw base::FormatError(InvalidUriMessage);
    }
    return *std::move(uri);
}

std::string Uri::AbsoluteUri() const {
    std::string out = _scheme;
    if (_hierarchical) {
        out += "://";
        out += _userInfo;
        out += _host;
        // Zero is a valid port and is written; a negative value stands for none.
        if (_port >= 0) {
            out += ':';
            out += std::to_string(_port);
        }
    } else {
        out += ':';
    }
    out += _path;
    out += _query;
    out += _fragment;
    return out;
}

std::string Uri::LocalPath() const {
    std::string_view path = _path;
    std::string out;
    // A share gets its host back in front, giving "//server/share/a". For a drive the leading
    // slash is dropped, so "/C:/b" becomes "C:/b".
    if (IsUnc()) {
        out = "//" + _host;
    } else if (IsFile() && path.size() >= 3 && IsDriveStart(path.substr(1))) {
        path.remove_prefix(1);
    }
    out += UnescapeDataString(path);
    return out;
}

std::string Uri::UnescapeDataString(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    std::size_t i = 0;
    while (i < text.size()) {
        // A "%" without two hex digits behind it is copied as it stands.
        if (text[i] != '%' || i + 2 >= text.size() || !base::Ascii::IsHexDigit(text[i + 1]) ||
            !base::Ascii::IsHexDigit(text[i + 2])) {
            out += text[i];
            ++i;
            continue;
        }
        // A run of escapes: decode it, and keep the escapes of bytes that form no UTF-8 character.
        std::string bytes;
        // origins[k] is the position in text of the escape that gave bytes[k], so an escape can be
        // copied back in its original spelling.
        std::vector<std::size_t> origins;
        // The whole run is collected before decoding because one character may span several
        // escapes: "%C3%A4" is a single letter. The text is decoded once only, so "%2541" gives
        // "%41" and not "A".
        while (i + 2 < text.size() && text[i] == '%' && base::Ascii::IsHexDigit(text[i + 1]) &&
               base::Ascii::IsHexDigit(text[i + 2])) {
            bytes += static_cast<char>(base::Ascii::HexValue(text[i + 1]) * 16 +
                                       base::Ascii::HexValue(text[i + 2]));
            origins.push_back(i);
            i += 3;
        }
        std::size_t offset = 0;
        while (offset < bytes.size()) {
            const auto decoded = core::Utf8::Decode(bytes, offset);
            // At least one byte is consumed per round, or a decoded length of zero would loop
            // forever.
            const std::size_t length = std::max<std::size_t>(decoded.length, 1);
            if (decoded.valid) {
                out.append(bytes, offset, length);
            } else {
                // Bytes that are no UTF-8 stay escaped, so "%FF" comes out as "%FF" and the result
                // gains no broken characters from decoding.
                for (std::size_t k = offset; k < offset + length; ++k) {
                    out.append(text.substr(origins[k], 3));
                }
            }
            offset += length;
        }
    }
    return out;
}

}  // namespace qzr::shared
