/*
 * Turns paths and addresses into one canonical form, so that they can be shown, stored and
 * compared, and joins relative names to a folder. Conversions go through ToAbsolute, which parses
 * the text and settles the trailing slash; when that fails, the callers fall back to the text as
 * given. AddUriProtocol works on the text alone and does not parse it. CombineSafe joins nothing
 * until IsSafeRelativePath has accepted the name.
 */
#include "shared/uri/PathHelper.h"

#include <optional>

#include "base/Errors.h"
#include "core/text/Utf8.h"
#include "shared/uri/Uri.h"
#include "shared/uri/UriFactory.h"
#include "shared/text/Utils.h"

namespace qzr::shared {

namespace {

// The platform's folder separator decides whether file addresses compare without regard to case.
#ifdef _WIN32
constexpr bool FolderSeparatorIsBackslash = true;
#else
constexpr bool FolderSeparatorIsBackslash = false;
#endif

bool StartsWithIgnoreCase(std::string_view text, std::string_view prefix) {
    return text.size() >= prefix.size() &&
           core::Utf8::EqualsIgnoreCase(text.substr(0, prefix.size()), prefix);
}

std::optional<Uri> ToUri(std::string_view path) {
    std::string text(path);
    if (text.rfind("//", 0) == 0) {
        text.insert(0, "file:");
    }
    return Uri::TryParse(text);
}

std::optional<Uri> ToAbsolute(std::string_view path, PathType pathType) {
    auto uri = ToUri(path);
    if (!uri || pathType == PathType::File) {
        return uri;
    }
    std::string folder = uri->AbsoluteUri();
    while (!folder.empty() && folder.back() == '/') {
        folder.pop_back();
    }
    folder += '/';
    return Uri::TryParse(folder);
}

}  // namespace

std::string PathHelper::AddUriProtocol(std::string_view pathToLoad) {
    std::string path;
    for (const char c : pathToLoad) {
        if (c == '#') {
            path += "%23";
        } else {
            path += c;
        }
    }
    if (StartsWithIgnoreCase(path, "http://") || StartsWithIgnoreCase(path, "https://") ||
        StartsWithIgnoreCase(path, "file://")) {
        return path;
    }
    if (path.rfind("\\\\", 0) == 0) {
        return "file://" + path.substr(2);
    }
    if (path.rfind('/', 0) == 0) {
        return "file://" + path;
    }
    return "file:///" + path;
}

std::string PathHelper::ConvertPathToAbsolutePath(std::string_view path, PathType pathType) {
    const auto uri = ToAbsolute(path, pathType);
    return uri ? uri->AbsoluteUri() : std::string(path);
}

bool PathHelper::ArePathsEqual(std::string_view pathA, std::string_view pathB, PathType pathType) {
    const auto a = ToAbsolute(pathA, pathType);
    const auto b = ToAbsolute(pathB, pathType);
    if (!a || !b) {
        // One side is no address, so there is no common form; "plant" and "/plant" are compared as
        // written and differ.
        return pathA == pathB;
    }
    if (FolderSeparatorIsBackslash && a->IsFile() && b->IsFile()) {
        return core::Utf8::EqualsIgnoreCase(a->AbsoluteUri(), b->AbsoluteUri());
    }
    return a->AbsoluteUri() == b->AbsoluteUri();
}

std::string PathHelper::ConvertPathToUserFriendlyPath(std::string_view path, PathType pathType) {
    const auto uri = ToAbsolute(path, pathType);
    if (!uri) {
        return std::string(path);
    }
    return uri->IsFile() ? uri->LocalPath() : uri->AbsoluteUri();
}

bool PathHelper::IsSafeRelativePath(std::string_view relativePath) {
    // This check comes first because front() below needs a text that is not empty.
    if (core::Utf8::IsBlank(relativePath)) {
        return false;
    }
    if (relativePath.front() == '/' || relativePath.front() == '\\' ||
        relativePath.find(':') != std::string_view::npos) {
        return false;  // absolute, a drive, a scheme or an alternate data stream
    }
    for (const char c : relativePath) {
        if (static_cast<unsigned char>(c) < 0x20) {
            return false;
        }
    }
    // Both separators become "/" so that one split finds the segments of "sub\..\x" as well.
    std::string normal(relativePath);
    for (char& c : normal) {
        if (c == '\\') {
            c = '/';
        }
    }
    for (const std::string& segment : Utils::Split(normal, '/')) {
        // Whole segments are compared, so "a..b.txt" passes. Trimming finds " .. " and decoding
        // finds "%2e%2e".
        if (core::Utf8::Trim(segment) == ".." || Uri::UnescapeDataString(segment) == "..") {
            return false;
        }
    }
    return true;
}

std::string PathHelper::CombineSafe(std::string_view folder, std::string_view relativePath) {
    if (!IsSafeRelativePath(relativePath)) {
        throw base::ArgumentError("The path '" + std::string(relativePath) + "' leaves its folder");
    }
    std::string combined(folder);
    // An empty folder gets no separator, which would turn the relative name into an absolute path.
    if (!combined.empty() && combined.back() != '/' && combined.back() != '\\') {
        combined += '/';
    }
    combined += relativePath;
    return combined;
}

}  // namespace qzr::shared
