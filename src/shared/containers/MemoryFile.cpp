/*
 * Wraps a Linux memory file whose descriptor stays open while the object is in use, since the path
 * names that descriptor and works only while it is open. Content comes in through the constructor
 * or through whoever writes to the path, and ReadAll takes it out.
 */
#include "shared/containers/MemoryFile.h"

#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include "base/Errors.h"

namespace qzr::shared {

MemoryFile::MemoryFile() {
    _fd = memfd_create("qzr-memory-file", MFD_CLOEXEC);
    if (_fd < 0) {
        throw base::IOError("Cannot create a memory file");
    }
    _path = "/proc/self/fd/" + std::to_string(_fd);
}

MemoryFile::MemoryFile(std::span<const std::uint8_t> bytes) : MemoryFile() {
    std::size_t written = 0;
    // write may take fewer bytes than asked, so the rest is offered again from where it stopped.
    while (written < bytes.size()) {
        const auto n = ::write(_fd, bytes.data() + written, bytes.size() - written);
        if (n <= 0) {
            ::close(_fd);
            throw base::IOError("Cannot fill a memory file");
        }
        written += static_cast<std::size_t>(n);
    }
}

MemoryFile::~MemoryFile() {
    if (_fd >= 0) {
        ::close(_fd);
    }
}

// The size is asked anew on each call, so bytes written through the path count too. pread leaves
// the file offset alone. If the bytes run out before that size is reached, the call throws.
std::vector<std::uint8_t> MemoryFile::ReadAll() const {
    struct stat st {};
    if (::fstat(_fd, &st) != 0) {
        throw base::IOError("Cannot read a memory file");
    }
    std::vector<std::uint8_t> bytes(static_cast<std::size_t>(st.st_size));
    std::size_t done = 0;
    while (done < bytes.size()) {
        const auto n = ::pread(_fd, bytes.data() + done, bytes.size() - done, static_cast<off_t>(done));
        if (n <= 0) {
            throw base::IOError("Cannot read a memory file");
        }
        done += static_cast<std::size_t>(n);
    }
    return bytes;
}

}  // namespace qzr::shared
