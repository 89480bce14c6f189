/*
 * Adds or removes one port in a JSON file that several processes share. AddPort and RemovePort
 * both lead to Run, which repeats Step until it succeeds or the attempts are used up. Step reads,
 * changes and writes the list through one open descriptor while holding an flock on it, so two
 * instances cannot overwrite each other's change. I/O failures travel as base::IOError and are
 * reported by Run, whereas content that cannot be parsed is reported without stopping the step.
 */
#include "shared/uri/PortList.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <string>
#include <thread>

#include <nlohmann/json.hpp>

#include "base/Errors.h"
#include "shared/io/PrivateFolder.h"

namespace qzr::shared {

namespace {

constexpr const char* FolderName = "Skelvane";
constexpr const char* FileName = "PortRegistry";

// The reason comes from errno, so call this before another system call can overwrite it.
base::IOError SystemError(const std::string& what) {
    return base::IOError(what + ": " + std::strerror(errno));
}

// Sole owner of a descriptor; a copy would close the same number twice. A negative value from a
// failed open is held but not closed. Closing also gives up the flock, so in Step the handle must
// outlive the write.
class FileHandle {
public:
    explicit FileHandle(int fd) : _fd(fd) {}
    FileHandle(const FileHandle&) = delete;
    FileHandle& operator=(const FileHandle&) = delete;
    ~FileHandle() {
        if (_fd >= 0) {
            ::close(_fd);
        }
    }
    int get() const { return _fd; }

private:
    int _fd;
};

std::vector<std::int32_t> ReadPorts(int fd, const PortList::ErrorCallback& onError) {
    std::string content;
    char buffer[4096];
    for (;;) {
        const ssize_t got = ::read(fd, buffer, sizeof buffer);
        if (got < 0) {
            // A signal may interrupt the read before it delivers any bytes; that is no failure, so
            // it is tried again.
            if (errno == EINTR) {
                continue;
            }
            throw SystemError("Cannot read the port registry");
        }
        if (got == 0) {
            break;
        }
        content.append(buffer, static_cast<std::size_t>(got));
    }
    return PortList::ParsePorts(content, onError);
}

void WritePorts(int fd, const std::vector<std::int32_t>& ports) {
    const std::string text = nlohmann::json(ports).dump(2);
    std::size_t written = 0;
    while (written < text.size()) {
        // The offset is passed explicitly because ReadPorts has left the file position at the end,
        // where a plain write would append. After a short write the loop goes on from the first
        // unwritten byte.
        const ssize_t n =
            ::pwrite(fd, text.data() + written, text.size() - written, static_cast<off_t>(written));
        if (n < 0) {
            if (errno == EINTR) {
                continue;
            }
            throw SystemError("Cannot write the port registry");
        }
        written += static_cast<std::size_t>(n);
    }
    // When the list shrinks, the tail of the longer old text would otherwise stay behind the new
    // array and make the file unparsable.
    if (::ftruncate(fd, static_cast<off_t>(text.size())) != 0) {
        throw SystemError("Cannot cut the port registry");
    }
}

void Step(std::int32_t port, bool add, const PortList::ErrorCallback& onError,
          const PortList::Options& options) {
    EnsurePrivateFolder(options.Folder, "port registry folder");
    const std::filesystem::path file = options.Folder / FileName;
    // There is no O_TRUNC here: the lock is not held yet, and emptying the file would destroy a
    // list that another instance is working on.
    const FileHandle handle(::open(file.c_str(), O_RDWR | O_CREAT | O_NOFOLLOW | O_CLOEXEC, 0600));
    if (handle.get() < 0) {
        throw SystemError("Cannot open the port registry " + file.string());
    }
    // A registry made before, or by hand, is kept to its owner like a new one.
    struct stat info {};
    if (::fstat(handle.get(), &info) != 0 || !S_ISREG(info.st_mode)) {
        throw base::IOError("The port registry " + file.string() + " is not a file");
    }
    if ((info.st_mode & 0777) != 0600 && ::fchmod(handle.get(), 0600) != 0) {
        throw SystemError("Cannot restrict the port registry " + file.string());
    }
    // The file is used by one instance at a time; another one holding it is an I/O error to retry.
    if (::flock(handle.get(), LOCK_EX | LOCK_NB) != 0) {
        throw SystemError("The port registry is in use");
    }
    // Read only under the lock, since a list read earlier could lack a port that another instance
    // has added meanwhile.
    std::vector<std::int32_t> ports = ReadPorts(handle.get(), onError);
    const auto found = std::find(ports.begin(), ports.end(), port);
    if (add && found == ports.end()) {
        ports.push_back(port);
    } else if (!add && found != ports.end()) {
        ports.erase(found);
    } else {
        return;
    }
    WritePorts(handle.get(), ports);
}

void Run(std::int32_t port, bool add, const PortList::ErrorCallback& onError,
         const PortList::Options& options) {
    const auto report = [&](const std::exception& e) {
        if (onError) {
            onError(e);
        }
    };
    for (int attempt = 1; attempt <= options.Attempts; ++attempt) {
        try {
            // Step gets the wrapper and not onError itself: ParsePorts calls its callback
            // unchecked, while the wrapper tolerates an empty one.
            Step(port, add, report, options);
            return;
        } catch (const base::IOError& e) {
            report(e);
        }
        // No wait follows the last attempt, so 11 attempts have 10 waits between them.
        if (attempt < options.Attempts) {
            if (options.Wait) {
                options.Wait(options.RetryDelay);
            } else {
                std::this_thread::sleep_for(options.RetryDelay);
            }
        }
    }
    report(base::IOError("Writing PortList failed: Exceeded retry count"));
}

}  // namespace

std::vector<std::int32_t> PortList::ParsePorts(std::string_view content, const ErrorCallback& onError) {
    // A file just created by O_CREAT is empty; that is a list without ports, not an error.
    if (content.empty()) {
        return {};
    }
    // With false as the third argument a syntax error yields a discarded value instead of an
    // exception.
    const auto json = nlohmann::json::parse(content, nullptr, false);
    if (json.is_discarded() || !json.is_array()) {
        onError(base::FormatError("The port registry is unreadable: not a JSON array of ports"));
        return {};
    }
    std::vector<std::int32_t> ports;
    bool skipped = false;
    for (const auto& entry : json) {
        // Only whole numbers of the port range; the check comes before any conversion.
        if (entry.is_number_unsigned() && entry.get<std::uint64_t>() <= MaxPort) {
            ports.push_back(static_cast<std::int32_t>(entry.get<std::uint64_t>()));
        } else {
            skipped = true;
        }
    }
    if (skipped) {
        onError(base::FormatError("The port registry holds entries that are no TCP port; they are left out"));
    }
    return ports;
}

std::filesystem::path PortList::FilePath(const Options& options) {
    return options.Folder / FileName;
}

PortList::Options PortList::DefaultOptions() {
    Options options;
    const char* runtime = std::getenv("XDG_RUNTIME_DIR");
    std::error_code error;
    // A relative path is not accepted, as it would depend on the working directory. Passing the
    // error code keeps is_directory from throwing.
    if (runtime != nullptr && runtime[0] == '/' && std::filesystem::is_directory(runtime, error)) {
        options.Folder = std::filesystem::path(runtime) / FolderName;
    } else {
        options.Folder = std::filesystem::temp_directory_path(error) / FolderName;
    }
    return options;
}

void PortList::AddPort(std::int32_t port, const ErrorCallback& onError) {
    Run(port, true, onError, DefaultOptions());
}

void PortList::RemovePort(std::int32_t port, const ErrorCallback& onError) {
    Run(port, false, onError, DefaultOptions());
}

void PortList::AddPort(std::int32_t port, const ErrorCallback& onError, const Options& options) {
    Run(port, true, onError, options);
}

void PortList::RemovePort(std::int32_t port, const ErrorCallback& onError, const Options& options) {
    Run(port, false, onError, options);
}

}  // namespace qzr::shared
