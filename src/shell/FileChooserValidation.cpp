#include "shell/FileChooserValidation.h"

#include <algorithm>
#include <filesystem>
#include <system_error>

#include "base/Ascii.h"

namespace qzr::shell {

namespace {

using base::Ascii::Trim;

bool IsDirectory(const std::string& path) {
    std::error_code error;
    return std::filesystem::is_directory(path, error);
}

}  // namespace

std::vector<std::string> SplitExtensions(std::string_view extensions) {
    std::vector<std::string> parts;
    std::string_view rest = Trim(extensions);
    while (true) {
        const auto bar = rest.find('|');
        const std::string_view part = rest.substr(0, bar);
        if (!part.empty()) {
            parts.emplace_back(part);
        }
        if (bar == std::string_view::npos) {
            break;
        }
        rest.remove_prefix(bar + 1);
    }
    return parts;
}

FileValidator AcceptEverything() {
    return [](const std::string&) { return ValidationResults::Selectable | ValidationResults::Visible; };
}

FileValidator ExtensionValidator(std::string_view extensions) {
    if (Trim(extensions).empty()) {
        return AcceptEverything();
    }
    std::vector<std::string> accepted;
    for (const std::string& part : SplitExtensions(extensions)) {
        accepted.push_back(base::Ascii::Lower(part));
    }
    return [accepted = std::move(accepted)](const std::string& path) {
        if (IsDirectory(path)) {
            return ValidationResults::Visible;
        }
        const std::string name = LastPathSegment(path);
        const auto dot = name.rfind('.');
        if (dot == std::string::npos || dot + 1 == name.size()) {
            return ValidationResults::Hidden;
        }
        const std::string extension = base::Ascii::Lower(std::string_view(name).substr(dot + 1));
        return std::find(accepted.begin(), accepted.end(), extension) != accepted.end()
                   ? ValidationResults::Selectable
                   : ValidationResults::Hidden;
    };
}

FolderListing ListFolder(const std::string& folder, const FileValidator& validator) {
    FolderListing listing;
    std::error_code error;
    std::filesystem::directory_iterator it(folder, std::filesystem::directory_options::skip_permission_denied,
                                           error);
    const std::filesystem::directory_iterator end;
    while (!error && it != end) {
        const std::filesystem::directory_entry& entry = *it;
        std::error_code typeError;
        const bool isFolder = entry.is_directory(typeError);
        std::string path = entry.path().string();
        if (!validator || !HasFlag(validator(path), ValidationResults::Hidden)) {
            (isFolder ? listing.Folders : listing.Files).push_back(std::move(path));
        }
        it.increment(error);
    }
    if (error) {
        listing.Error = error.message();
    }
    const auto byName = [](const std::string& a, const std::string& b) {
        const std::string left = base::Ascii::Lower(LastPathSegment(a));
        const std::string right = base::Ascii::Lower(LastPathSegment(b));
        return left != right ? left < right : a < b;
    };
    std::sort(listing.Folders.begin(), listing.Folders.end(), byName);
    std::sort(listing.Files.begin(), listing.Files.end(), byName);
    return listing;
}

std::string LastPathSegment(std::string_view path) {
    const auto separator = path.find_last_of("/\\");
    return std::string(separator == std::string_view::npos ? path : path.substr(separator + 1));
}

std::string ClientDisplayName(std::string_view clientPath) {
    std::string name = LastPathSegment(Trim(clientPath));
    // "C:name" or "scheme:name": whatever stands before a colon names a place, not the file.
    if (const auto colon = name.rfind(':'); colon != std::string::npos) {
        name.erase(0, colon + 1);
    }
    std::string clean;
    for (const char c : name) {
        if (static_cast<unsigned char>(c) >= 0x20 && c != 0x7F) {
            clean.push_back(c);
        }
    }
    clean = std::string(Trim(clean));
    if (clean.empty() || clean == "." || clean == "..") {
        return {};
    }
    return clean;
}

}  // namespace qzr::shell
