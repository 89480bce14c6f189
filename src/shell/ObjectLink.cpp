#include "shell/ObjectLink.h"

#include <algorithm>

#include "core/text/Extensions.h"

namespace qzr::shell {

namespace {

// The address without what must not travel with a shared link: the user info of a web address, its
// query and its fragment.
std::string ShareableAddress(std::string_view path) {
    std::string address(path);
    const std::size_t scheme = address.find("://");
    if (scheme == std::string::npos) {
        return address;
    }
    const std::size_t authorityStart = scheme + 3;
    std::size_t authorityEnd = address.find_first_of("/?#", authorityStart);
    if (authorityEnd == std::string::npos) {
        authorityEnd = address.size();
    }
    const std::size_t at = address.rfind('@', authorityEnd - 1);
    if (at != std::string::npos && at >= authorityStart && at < authorityEnd) {
        address.erase(authorityStart, at + 1 - authorityStart);
    }
    const std::size_t rest = address.find_first_of("?#", authorityStart);
    if (rest != std::string::npos) {
        address.erase(rest);
    }
    return address;
}

// Every character but letters, digits, "-._~" and the path's separators "/" and ":" as %XX.
std::string PercentEncodePath(std::string_view text) {
    std::string out;
    std::size_t start = 0;
    while (start <= text.size()) {
        const std::size_t end = std::min(text.find_first_of("/:", start), text.size());
        out += core::Extensions::EscapeDataString(text.substr(start, end - start));
        if (end < text.size()) {
            out.push_back(text[end]);
        }
        start = end + 1;
    }
    return out;
}

}  // namespace

std::string CreateObjectLink(std::string_view packagePath, const core::Guid& uid) {
    return "qzrapi://" + PercentEncodePath(ShareableAddress(packagePath)) + "?uid=" + uid.ToString("D") +
           "&CMD!Select&CMD!Fit";
}

}  // namespace qzr::shell
