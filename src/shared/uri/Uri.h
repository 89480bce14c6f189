#pragma once

// Addresses of model packages, documents and links: "http(s)://…", "file://…", and the local forms
// people type (an absolute path, a drive path, a network share), which are read as file addresses.
//
// The canonical form: scheme and host in lower case, default ports left out, "\" read as "/" in
// hierarchical addresses, dot segments removed, and characters that may not stand in an address
// (blanks, non-ASCII, quotes, braces …) escaped as %XX of their UTF-8 bytes. Escapes already present are
// kept. Local paths carry no query or fragment: their "?" and "#" are part of the name.

#include <optional>
#include <string>
#include <string_view>

namespace qzr::shared {

enum class UriKind { RelativeOrAbsolute = 0, Absolute = 1, Relative = 2 };

class Uri {
public:
    // Raises base::FormatError for text that is no absolute address.
    static Uri Parse(std::string_view text);
    static std::optional<Uri> TryParse(std::string_view text);

    const std::string& Scheme() const { return _scheme; }
    const std::string& Host() const { return _host; }
    // -1 when the address names no port (or the scheme's default one).
    int Port() const { return _port; }
    // The path with its escapes, always starting with "/" for hierarchical addresses.
    const std::string& AbsolutePath() const { return _path; }
    // "?…" or empty.
    const std::string& Query() const { return _query; }
    // "#…" or empty.
    const std::string& Fragment() const { return _fragment; }

    bool IsFile() const { return _scheme == "file"; }
    // A file address on another machine ("file://server/share/…").
    bool IsUnc() const { return IsFile() && !_host.empty(); }
    std::string AbsoluteUri() const;
    // For a file address the path on this machine with its escapes decoded ("//server/share/…" for a
    // network share); for any other address its path, decoded.
    std::string LocalPath() const;
    std::string ToString() const { return AbsoluteUri(); }

    friend bool operator==(const Uri& a, const Uri& b) { return a.AbsoluteUri() == b.AbsoluteUri(); }

    // Decodes every "%XX" run that forms valid UTF-8; anything else (a lone "%", "%zz", bytes that are
    // no UTF-8) stays as it is. "+" stays "+".
    static std::string UnescapeDataString(std::string_view text);

private:
    Uri() = default;

    std::string _scheme;
    std::string _userInfo;  // with its "@"
    std::string _host;
    int _port = -1;
    bool _hierarchical = true;
    std::string _path;
    std::string _query;
    std::string _fragment;
};

}  // namespace qzr::shared
