#pragma once

// Replacing a local file's content so that a failure loses nothing: the bytes go to a new file beside
// the target, which takes the target's place only once they are complete on disk. A symbolic link is
// followed, so the file it names gets the content and the link stays; the new file keeps the old one's
// permissions.

#include <cstdint>
#include <filesystem>
#include <span>
#include <string>
#include <string_view>

namespace qzr::platform {

// The file a path names: symbolic links followed (a link to a missing file names that file).
std::filesystem::path ResolveLinks(const std::filesystem::path& path);

// Writes `bytes` as the content of `path`. Raises base::IOError "Cannot create file: PATH: CAUSE" or
// "Cannot write file: PATH: CAUSE" (CAUSE the system's text, as "No space left on device"); the file
// is then unchanged and nothing is left beside it.
void ReplaceFileContent(const std::filesystem::path& path, std::span<const std::uint8_t> bytes);
void ReplaceFileContent(const std::filesystem::path& path, std::string_view text);

}  // namespace qzr::platform
