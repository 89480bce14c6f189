#include "shared/api/ApiCommandHelper.h"

#include <algorithm>

#include "base/Ascii.h"
#include "core/text/Utf8.h"

namespace qzr::shared {

namespace {

bool StartsWith(std::string_view text, std::string_view prefix) {
    return text.size() >= prefix.size() &&
           core::Utf8::EqualsIgnoreCase(text.substr(0, prefix.size()), prefix);
}

bool IsSlash(char c) {
    return c == '/' || c == '\\';
}

std::string Replaced(std::string text, char from, char to) {
    std::replace(text.begin(), text.end(), from, to);
    return text;
}

}  // namespace

std::string ApiCommandHelper::FixInvalidPaths(std::string_view input) {
    std::string path(input);
    if (StartsWith(path, "http/")) {
        path = "http:/" + path.substr(5);
    } else if (StartsWith(path, "https/")) {
        path = "https:/" + path.substr(6);
    }

    if (StartsWith(path, "http:/") && path.size() > 6 && path[6] != '/') {
        path = "http://" + path.substr(6);
    } else if (StartsWith(path, "https:/") && path.size() > 7 && path[7] != '/') {
        path = "https://" + path.substr(7);
    } else if (StartsWith(path, "file:") && path.size() > 6 && IsSlash(path[5]) && !IsSlash(path[6])) {
        path = "file://" + Replaced(path, '\\', '/').substr(6);
    }

    if (StartsWith(path, "file:") && path.size() > 8 && IsSlash(path[5]) && IsSlash(path[6]) &&
        base::Ascii::IsLetter(path[7]) && path[8] == ':') {
        path = "file:///" + Replaced(path, '\\', '/').substr(7);
    }

    const bool schemeWithSlash = (StartsWith(path, "file:") && path.size() > 5 && IsSlash(path[5])) ||
                                 (StartsWith(path, "http:") && path.size() > 5 && IsSlash(path[5])) ||
                                 (StartsWith(path, "https:") && path.size() > 6 && IsSlash(path[6]));
    const bool rooted = !path.empty() && IsSlash(path[0]);
    const bool drive =
        path.size() > 2 && base::Ascii::IsLetter(path[0]) && path[1] == ':' && IsSlash(path[2]);
    if (schemeWithSlash || rooted || drive) {
        return path;
    }
    return "\\\\" + Replaced(path, '/', '\\');
}

std::optional<std::string> ApiCommandHelper::StripAPIProtocol(const std::optional<std::string>& text) {
    if (!text || core::Utf8::IsBlank(*text)) {
        return std::nullopt;
    }
    std::string rest;
    if (StartsWith(*text, "qzrapi://")) {
        rest = text->substr(9);
    } else if (StartsWith(*text, "qzrapi:")) {
        rest = text->substr(7);
    } else {
        return text;
    }
    if (core::Utf8::IsBlank(rest)) {
        return std::nullopt;
    }
    if (rest.size() >= 2 && IsSlash(rest[0]) && rest[1] == '?') {
        return rest.substr(1);
    }
    if (rest.front() == '?') {
        return rest;
    }
    const std::size_t question = rest.find('?');
    if (question == std::string::npos) {
        return FixInvalidPaths(rest);
    }
    return FixInvalidPaths(std::string_view(rest).substr(0, question)) + rest.substr(question);
}

SplittedQuery ApiCommandHelper::ParseQuery(const std::optional<std::string>& text) {
    if (!text) {
        return {};
    }
    const std::size_t question = text->find('?');
    if (question == std::string::npos) {
        return {*text, std::string()};
    }
    return {text->substr(0, question), text->substr(question + 1)};
}

}  // namespace qzr::shared
