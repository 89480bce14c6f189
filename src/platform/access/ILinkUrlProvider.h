#pragma once

#include <string>
#include <string_view>

namespace qzr::platform {

// Resolves the targets named in requests: the model file path provider of the open package implements it
// and registers itself under this interface.
class ILinkUrlProvider {
public:
    virtual ~ILinkUrlProvider() = default;
    // An absolute address in its normalised absolute form; anything else joined to the download prefix.
    virtual std::string GetLinkUrl(std::string_view path) const = 0;
};

// The rule with a fixed download prefix (none by default). A relative name that would leave the prefix's
// folder ("..", a drive, a scheme, control characters) is not joined to it and stays as given, so it
// resolves to no address at all.
class LinkUrlProvider final : public ILinkUrlProvider {
public:
    explicit LinkUrlProvider(std::string downloadPrefix = {});
    std::string GetLinkUrl(std::string_view path) const override;
    const std::string& DownloadPrefix() const { return _downloadPrefix; }

private:
    std::string _downloadPrefix;
};

}  // namespace qzr::platform
