#pragma once

// An anonymous file that lives in memory only, for libraries that insist on a file path: its path
// reaches it through /proc/self/fd, and it is gone when closed.

#include <cstdint>
#include <span>
#include <string>
#include <vector>

namespace qzr::shared {

class MemoryFile {
public:
    // Throws base::IOError when the system cannot make one.
    MemoryFile();
    explicit MemoryFile(std::span<const std::uint8_t> bytes);
    ~MemoryFile();
    MemoryFile(const MemoryFile&) = delete;
    MemoryFile& operator=(const MemoryFile&) = delete;

    const std::string& Path() const { return _path; }
    std::vector<std::uint8_t> ReadAll() const;

private:
    int _fd = -1;
    std::string _path;
};

}  // namespace qzr::shared
