#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace qzr::platform {

// The parts of an http(s) or file address that decide which authentication domain a request belongs to.
struct UrlScope {
    std::string Scheme;  // lower case
    std::string Host;    // lower case, IPv6 addresses with their brackets
    int Port = -1;       // the scheme's default when the address names none
    bool HasUserInfo = false;
    // Decoded path segments with "." and ".." applied; a trailing "/" leaves an empty last segment out.
    std::vector<std::string> Segments;

    // Absent for text that is no absolute hierarchical address.
    static std::optional<UrlScope> Parse(std::string_view url);

    // Same origin (scheme, host, port) and `domain`'s path segments lead `url`'s. Text comparisons of any
    // kind would let "https://plant.example.com" cover "https://plant.example.com.evil.net/" or "/plant"
    // cover "/plant-other"; this does not.
    static bool IsWithin(std::string_view domain, std::string_view url);
    // The number of `domain`'s path segments when it covers `url`; absent otherwise. Among several
    // domains that cover an address, the deepest one is its domain.
    static std::optional<std::size_t> CoveringDepth(std::string_view domain, std::string_view url);

    // Both addresses have the same scheme, host and port (default ports filled in).
    static bool SameOrigin(std::string_view a, std::string_view b);
    // A domain key as stored and compared: scheme and host in lower case, a default port left out, the
    // rest as written. Text that is no address stays as it is.
    static std::string NormalizeKey(std::string_view key);

    // Basic credentials travel in clear text, so only over https, or plain http to this machine.
    static bool MayCarryBasicCredentials(std::string_view url);
};

}  // namespace qzr::platform
