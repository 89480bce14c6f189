#pragma once

// Where the commands may write files. A path comes from another program and is checked before anything is
// written: it must be absolute, name no ".." or "." step, and its folder, once every link on its way is
// followed, must lie inside one of the allowed folders (also after their own links are followed). A file
// that is there already must be a plain file, not a link.

#include <filesystem>
#include <string_view>
#include <vector>

namespace qzr::api {

class SavePath {
public:
    // The real path to write. Throws a runtime error that names the path and the cause when it may not be
    // written.
    static std::filesystem::path Check(std::string_view path,
                                       const std::vector<std::filesystem::path>& folders);
    // Writes the bytes to a path Check gave: the file is created or replaced, never through a link.
    static void Write(const std::filesystem::path& path, const std::vector<std::uint8_t>& bytes);
    // Names between "%" signs replaced by the values of those environment variables; a name that is not set,
    // and a lone "%", stay as they are.
    static std::string ExpandEnvironmentVariables(std::string_view path);
};

}  // namespace qzr::api
