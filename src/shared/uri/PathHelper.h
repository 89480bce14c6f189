#pragma once

#include <string>
#include <string_view>

namespace qzr::shared {

enum class PathType { File = 0, Folder = 1 };

class PathHelper {
public:
    // Every "#" becomes "%23"; then "http://", "https://" and "file://" texts (any case) stay as they
    // are, two leading backslashes become "file://", a leading "/" gets "file://" in front and anything
    // else "file:///".
    static std::string AddUriProtocol(std::string_view pathToLoad);

    // The absolute address of the path; for a folder with exactly one "/" at its end. A text starting
    // with "//" is a network share. Text that is no address is returned unchanged.
    static std::string ConvertPathToAbsolutePath(std::string_view path, PathType pathType);
    // Compares the absolute forms (ignoring case only for two file addresses on a system whose folder
    // separator is "\"); when either cannot be converted, the texts themselves.
    static bool ArePathsEqual(std::string_view pathA, std::string_view pathB, PathType pathType);
    // For a file address its local path, for any other its absolute address; text that is no address is
    // returned unchanged.
    static std::string ConvertPathToUserFriendlyPath(std::string_view path, PathType pathType);

    // Names from packages, links and commands that are joined to a folder must stay inside it: true only
    // for a non-empty relative name without "..", without a drive, scheme or leading separator and
    // without control characters.
    static bool IsSafeRelativePath(std::string_view relativePath);
    // folder + "/" + relativePath after that check; an unsafe name raises base::ArgumentError.
    static std::string CombineSafe(std::string_view folder, std::string_view relativePath);
};

}  // namespace qzr::shared
