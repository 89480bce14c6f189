/*
 * Builds a file's new content under a temporary name in the target's folder and renames it over
 * the target at the end. The constructor resolves links, opens the temporary file and copies the
 * old mode; text then passes from the stream through Buffer to the descriptor. Commit flushes,
 * syncs, closes and renames, in that order. Write errors are remembered in Buffer and surface only
 * at Commit. After a Commit, whether it succeeded or threw, the stream is gone and Stream must not
 * be called.
 */
#include "platform/files/ReplaceFile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <system_error>
#include <utility>
#include <vector>

#include "base/Errors.h"

namespace qzr::platform {

namespace {

std::string Cause(int error) {
    return std::error_code(error, std::generic_category()).message();
}

// The error number comes in as an argument, so building the message cannot disturb it.
[[noreturn]] void Fail(const char* what, const std::filesystem::path& path, int error) {
    throw base::IOError(std::string(what) + ": " + path.string() + ": " + Cause(error));
}

// Opens a new file beside the target, readable and writable as a new file of the user would be.
int CreateTemporary(const std::filesystem::path& target, std::filesystem::path& temporary) {
    // For a.txt the names tried are a.txt.part, a.txt.part1 and so on up to a.txt.part99.
    for (int attempt = 0; attempt < 100; ++attempt) {
        temporary = target;
        temporary += attempt == 0 ? std::string(".part") : ".part" + std::to_string(attempt);
        // O_EXCL refuses a name that exists, so another writer's temporary file is never opened.
        // The umask still reduces 0666.
        const int fd = ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (fd >= 0 || errno != EEXIST) {
            return fd;
        }
    }
    // The caller reads the cause from errno.
    errno = EEXIST;
    return -1;
}

}  // namespace

std::filesystem::path ResolveLinks(const std::filesystem::path& path) {
    std::filesystem::path at = path;
    // As the system does, a chain of links ends somewhere: a longer one is a loop.
    for (int hop = 0; hop < 40; ++hop) {
        std::error_code error;
        // A missing file is not a symlink either, so the walk ends there and returns its name.
        if (!std::filesystem::is_symlink(std::filesystem::symlink_status(at, error))) {
            return at;
        }
        const std::filesystem::path next = std::filesystem::read_symlink(at, error);
        if (error) {
            return at;
        }
        // A relative link counts from the folder of the link, not from the working directory:
        // /d/in pointing to real/x gives /d/real/x.
        at = next.is_absolute() ? next : at.parent_path() / next;
    }
    throw base::IOError("Cannot write file: " + path.string() + ": " + Cause(ELOOP));
}

// Hands what the stream writes to the new file in large pieces; the first failure is kept, and nothing
// more is written after it.
class FileReplacement::Buffer final : public std::streambuf {
public:
    explicit Buffer(int fd) : _fd(fd), _bytes(kSize) { setp(_bytes.data(), _bytes.data() + _bytes.size()); }
    ~Buffer() override {
        if (_fd >= 0) {
            ::close(_fd);
        }
    }
    int Error() const { return _error; }
    // Writes what is buffered, makes it durable and closes the file; false (with Error) when it failed.
    bool Finish() {
        if (!Flush() || _error != 0) {
            return false;
        }
        // Must come before the rename, or a crash could leave the target's name on content that
        // never reached the disk.
        if (::fsync(_fd) != 0) {
            _error = errno;
        }
        // The descriptor is given up before closing, so the destructor cannot close its number a
        // second time.
        const int fd = std::exchange(_fd, -1);
        if (::close(fd) != 0 && _error == 0) {
            _error = errno;
        }
        return _error == 0;
    }
    int SetMode(mode_t mode) { return ::fchmod(_fd, mode) == 0 ? 0 : errno; }

protected:
    // Called when the 65536 bytes are full. A successful Flush empties the buffer, which makes
    // room for ch; eof makes the stream go bad.
    int_type overflow(int_type ch) override {
        if (!Flush()) {
            return traits_type::eof();
        }
        if (!traits_type::eq_int_type(ch, traits_type::eof())) {
            *pptr() = traits_type::to_char_type(ch);
            pbump(1);
        }
        return traits_type::not_eof(ch);
    }
    int sync() override { return Flush() ? 0 : -1; }

private:
    static constexpr std::size_t kSize = 1 << 16;

    // One write may take only part: of 65536 bytes it may accept 40000, and the loop then offers
    // the other 25536. Once an error is kept, later calls fail at once.
    bool Flush() {
        if (_error != 0) {
            return false;
        }
        const char* at = pbase();
        const char* const end = pptr();
        while (at < end) {
            const ssize_t step = ::write(_fd, at, static_cast<std::size_t>(end - at));
            if (step < 0) {
                if (errno == EINTR) {
                    continue;
                }
                _error = errno;
                return false;
            }
            at += step;
        }
        setp(_bytes.data(), _bytes.data() + _bytes.size());
        return true;
    }

    int _fd;
    int _error = 0;
    std::vector<char> _bytes;
};

FileReplacement::FileReplacement(const std::filesystem::path& path)
    : _path(path), _target(ResolveLinks(path)) {
    struct stat existing {};
    const bool exists = ::stat(_target.c_str(), &existing) == 0;
    // The rename would otherwise put a regular file in the place of a device or a pipe.
    if (exists && !S_ISREG(existing.st_mode)) {
        throw base::IOError("Cannot write file: " + path.string() + ": it is no regular file");
    }
    const int fd = CreateTemporary(_target, _temporary);
    if (fd < 0) {
        Fail("Cannot create file", path, errno);
    }
    _buffer = std::make_unique<Buffer>(fd);
    if (exists) {
        // Keeps the permission, set-id and sticky bits and drops the file type: 0100640 becomes
        // 0640.
        if (const int error = _buffer->SetMode(existing.st_mode & 07777); error != 0) {
            // The destructor does not run when a constructor throws, so the temporary file is
            // removed here.
            _buffer.reset();
            ::unlink(_temporary.c_str());
            Fail("Cannot write file", path, error);
        }
    }
    _stream = std::make_unique<std::ostream>(_buffer.get());
}

FileReplacement::~FileReplacement() {
    if (!_committed) {
        // The stream points to the buffer and goes first.
        _stream.reset();
        _buffer.reset();
        ::unlink(_temporary.c_str());
    }
}

std::ostream& FileReplacement::Stream() {
    return *_stream;
}

void FileReplacement::Commit() {
    if (_committed) {
        return;
    }
    _stream->flush();
    const bool whole = _buffer->Finish();
    const int error = _buffer->Error();
    _stream.reset();
    _buffer.reset();
    if (!whole) {
        ::unlink(_temporary.c_str());
        Fail("Cannot write file", _path, error != 0 ? error : EIO);
    }
    // Both names are in one folder, so the rename swaps the file in a single step: others see the
    // old content or the new, never a part.
    if (::rename(_temporary.c_str(), _target.c_str()) != 0) {
        // Saved first, as unlink may change errno.
        const int renameError = errno;
        ::unlink(_temporary.c_str());
        Fail("Cannot write file", _path, renameError);
    }
    _committed = true;
}

void ReplaceFileContent(const std::filesystem::path& path, std::span<const std::uint8_t> bytes) {
    FileReplacement file(path);
    file.Stream().write(reinterpret_cast<const char*>(bytes.data()),
                        static_cast<std::streamsize>(bytes.size()));
    // A failed write above only marks the stream; this call is what raises it.
    file.Commit();
}

void ReplaceFileContent(const std::filesystem::path& path, std::string_view text) {
    ReplaceFileContent(path, std::span(reinterpret_cast<const std::uint8_t*>(text.data()), text.size()));
}

}  // namespace qzr::platform
