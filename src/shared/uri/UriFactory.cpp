/*
 * Rewrites a path into address text ahead of a parse that throws, and tells absolute from relative
 * text by whether a parse succeeds.
 */
#include "shared/uri/UriFactory.h"

#include <string>

namespace qzr::shared {

namespace {
std::string Prepare(std::string_view path, bool escapeHashtag) {
    std::string text;
    text.reserve(path.size() + 5);
    if (path.rfind("//", 0) == 0) {
        text = "file:";
    }
    for (const char c : path) {
        if (escapeHashtag && c == '#') {
            text += "%23";
        } else {
            text += c;
        }
    }
    return text;
}
}  // namespace

Uri UriFactory::Create(std::string_view path, bool escapeHashtag) {
    return Uri::Parse(Prepare(path, escapeHashtag));
}

bool UriFactory::TryCreate(std::string_view text, UriKind kind, std::optional<Uri>& uri) {
    uri = Uri::TryParse(text);
    if (kind == UriKind::Relative) {
        // A relative address is one that is not absolute; it has no Uri value here.
        const bool relative = !uri.has_value() && !text.empty();
        uri.reset();
        return relative;
    }
    // True can come with an empty uri here: "docs/a" is accepted though it gives no absolute
    // address.
    if (kind == UriKind::RelativeOrAbsolute && !uri) {
        return !text.empty();
    }
    return uri.has_value();
}

}  // namespace qzr::shared
