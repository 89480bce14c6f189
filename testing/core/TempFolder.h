#pragma once

// A folder of its own under the system's temporary folder for one test, removed with everything in it
// when the test ends.

#include <unistd.h>

#include <filesystem>
#include <string>
#include <system_error>

namespace qzr::testing {

class TempFolder {
public:
    explicit TempFolder(const std::string& prefix)
        : _path(std::filesystem::temp_directory_path() / (prefix + std::to_string(::getpid()))) {
        std::filesystem::create_directories(_path);
    }
    ~TempFolder() {
        std::error_code ignored;
        std::filesystem::remove_all(_path, ignored);
    }
    TempFolder(const TempFolder&) = delete;
    TempFolder& operator=(const TempFolder&) = delete;

    const std::filesystem::path& Path() const { return _path; }
    std::filesystem::path operator/(const std::string& name) const { return _path / name; }

private:
    std::filesystem::path _path;
};

}  // namespace qzr::testing
