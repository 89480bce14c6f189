#pragma once

#include <optional>
#include <string_view>

#include "shared/uri/Uri.h"

namespace qzr::shared {

class UriFactory {
public:
    // With escapeHashtag every "#" becomes "%23" first (a "#" in a file name is no fragment); a text
    // starting with "//" is a network share ("file:" in front). Text that is no absolute address raises
    // base::FormatError.
    static Uri Create(std::string_view path, bool escapeHashtag);
    // Whether the text parses as an address of that kind (only absolute addresses are ever asked for).
    static bool TryCreate(std::string_view text, UriKind kind, std::optional<Uri>& uri);
};

}  // namespace qzr::shared
