#pragma once

// What the file chooser decides without widgets: the modes, which entries a browser lists and lets the
// user choose, the listing of one folder, and the names that a remote client's paths may take here.

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace qzr::shell {

enum class OpenSaveEnum : std::int32_t { Open = 0, Save = 1 };

// Flags: Selectable (may be chosen), Visible (listed, and a folder may be entered), Hidden (not listed).
enum class ValidationResults : std::int32_t { None = 0, Selectable = 1, Visible = 2, Hidden = 4 };

constexpr ValidationResults operator|(ValidationResults a, ValidationResults b) {
    return static_cast<ValidationResults>(static_cast<std::int32_t>(a) | static_cast<std::int32_t>(b));
}
constexpr bool HasFlag(ValidationResults value, ValidationResults flag) {
    return (static_cast<std::int32_t>(value) & static_cast<std::int32_t>(flag)) != 0;
}

using FileValidator = std::function<ValidationResults(const std::string& path)>;

// "xlsx|xls": the whole text trimmed, split at "|", empty parts dropped.
std::vector<std::string> SplitExtensions(std::string_view extensions);

// Accepts every entry: Selectable and Visible.
FileValidator AcceptEverything();
// Folders are Visible; files whose extension (without its dot, ignoring case) is in the list are
// Selectable; every other entry is Hidden. A blank list accepts everything.
FileValidator ExtensionValidator(std::string_view extensions);

// One folder's entries as a browser lists them: folders first, then files, each sorted by name ignoring
// case; entries the validator calls Hidden are left out. A folder that cannot be read gives what was read
// before the failure and the error's text.
struct FolderListing {
    std::vector<std::string> Folders;  // full paths
    std::vector<std::string> Files;    // full paths
    std::string Error;                 // empty when the whole folder was read
};
FolderListing ListFolder(const std::string& folder, const FileValidator& validator);

// The part of a path after its last separator ("/" or "\").
std::string LastPathSegment(std::string_view path);

// A path or file name that a remote client sent, made safe to name a file here: only its last segment,
// with no drive or scheme prefix, no ".." or ".", no control characters. Empty when nothing safe is left.
std::string ClientDisplayName(std::string_view clientPath);

}  // namespace qzr::shell
