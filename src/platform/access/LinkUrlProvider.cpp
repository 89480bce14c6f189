#include "platform/access/ILinkUrlProvider.h"

#include "core/logging/IDebugLogger.h"
#include "platform/http/UriRedaction.h"
#include "shared/uri/PathHelper.h"
#include "shared/uri/Uri.h"

namespace qzr::platform {

LinkUrlProvider::LinkUrlProvider(std::string downloadPrefix) : _downloadPrefix(std::move(downloadPrefix)) {}

std::string LinkUrlProvider::GetLinkUrl(std::string_view path) const {
    if (const auto absolute = shared::Uri::TryParse(path)) {
        return absolute->AbsoluteUri();
    }
    if (_downloadPrefix.empty()) {
        return std::string(path);
    }
    // Query and fragment are no part of the name that is checked.
    const std::string_view name = path.substr(0, path.find_first_of("?#"));
    if (!shared::PathHelper::IsSafeRelativePath(name)) {
        core::Logger().LogWarning("Path leaves the download folder and is not resolved [" + RedactUri(path) +
                                  "]");
        return std::string(path);
    }
    std::string joined = _downloadPrefix + std::string(path);
    if (const auto uri = shared::Uri::TryParse(joined)) {
        return uri->AbsoluteUri();
    }
    return joined;
}

}  // namespace qzr::platform
