#include "platform/files/ReplaceFile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <system_error>

#include "base/Errors.h"

namespace qzr::platform {

namespace {

std::string Cause(int error) {
    return std::error_code(error, std::generic_category()).message();
}

[[noreturn]] void Fail(const char* what, const std::filesystem::path& path, int error) {
    throw base::IOError(std::string(what) + ": " + path.string() + ": " + Cause(error));
}

// Opens a new file beside the target, readable and writable as a new file of the user would be.
int CreateTemporary(const std::filesystem::path& target, std::filesystem::path& temporary) {
    for (int attempt = 0; attempt < 100; ++attempt) {
        temporary = target;
        temporary += attempt == 0 ? std::string(".part") : ".part" + std::to_string(attempt);
        const int fd = ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (fd >= 0 || errno != EEXIST) {
            return fd;
        }
    }
    errno = EEXIST;
    return -1;
}

}  // namespace

std::filesystem::path ResolveLinks(const std::filesystem::path& path) {
    std::filesystem::path at = path;
    // As the system does, a chain of links ends somewhere: a longer one is a loop.
    for (int hop = 0; hop < 40; ++hop) {
        std::error_code error;
        if (!std::filesystem::is_symlink(std::filesystem::symlink_status(at, error))) {
            return at;
        }
        const std::filesystem::path next = std::filesystem::read_symlink(at, error);
        if (error) {
            return at;
        }
        at = next.is_absolute() ? next : at.parent_path() / next;
    }
    throw base::IOError("Cannot write file: " + path.string() + ": " + Cause(ELOOP));
}

void ReplaceFileContent(const std::filesystem::path& path, std::span<const std::uint8_t> bytes) {
    const std::filesystem::path target = ResolveLinks(path);
    struct stat existing {};
    const bool exists = ::stat(target.c_str(), &existing) == 0;
    if (exists && !S_ISREG(existing.st_mode)) {
        throw base::IOError("Cannot write file: " + path.string() + ": it is no regular file");
    }
    std::filesystem::path temporary;
    const int fd = CreateTemporary(target, temporary);
    if (fd < 0) {
        Fail("Cannot create file", path, errno);
    }
    const auto discard = [&](int error) {
        ::close(fd);
        ::unlink(temporary.c_str());
        Fail("Cannot write file", path, error);
    };
    if (exists && ::fchmod(fd, existing.st_mode & 07777) != 0) {
        discard(errno);
    }
    std::size_t written = 0;
    while (written < bytes.size()) {
        const ssize_t step = ::write(fd, bytes.data() + written, bytes.size() - written);
        if (step < 0) {
            if (errno == EINTR) {
                continue;
            }
            discard(errno);
        }
        written += static_cast<std::size_t>(step);
    }
    if (::fsync(fd) != 0) {
        discard(errno);
    }
    if (::close(fd) != 0) {
        const int error = errno;
        ::unlink(temporary.c_str());
        Fail("Cannot write file", path, error);
    }
    if (::rename(temporary.c_str(), target.c_str()) != 0) {
        const int error = errno;
        ::unlink(temporary.c_str());
        Fail("Cannot write file", path, error);
    }
}

void ReplaceFileContent(const std::filesystem::path& path, std::string_view text) {
    ReplaceFileContent(path, std::span(reinterpret_cast<const std::uint8_t*>(text.data()), text.size()));
}

}  // namespace qzr::platform
