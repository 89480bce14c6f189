/*
 * Follows a growing text file through inotify and hands its new lines on as command batches. The
 * constructor notes the inode and size it finds, sets up the watch and starts Watch on a thread,
 * which sleeps in poll until the folder changes or the destructor signals _stop. ChangesFound then
 * reads from _offset to the end and lets _lines cut the bytes into lines. The read position has no
 * lock, so ChangesFound must not run on two threads at once.
 */
#include "api/links/TransferFileHandler.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/eventfd.h>
#include <sys/inotify.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "api/controller/ApiController.h"
#include "core/logging/IDebugLogger.h"

namespace qzr::api {

namespace {

// The file as it is now: its identity and size, or none when it is not there or not ours to trust.
struct FileState {
    std::uint64_t Inode = 0;
    std::uint64_t Size = 0;
};

std::optional<FileState> StateOf(const std::filesystem::path& file) {
    struct stat info {};
    // lstat does not follow a symbolic link, so a link fails the regular-file test. A file owned
    // by another user is passed over as well.
    if (::lstat(file.c_str(), &info) != 0 || !S_ISREG(info.st_mode) || info.st_uid != ::geteuid()) {
        return std::nullopt;
    }
    return FileState{static_cast<std::uint64_t>(info.st_ino), static_cast<std::uint64_t>(info.st_size)};
}

}  // namespace

TransferFileHandler::TransferFileHandler(std::filesystem::path folder, MessageHandler onApiMessage)
    : _folder(std::move(folder)),
      _transferFile(_folder / COMMAND_FILE_NAME),
      _onApiMessage(std::move(onApiMessage)) {
    // What the file holds already was meant for an earlier run.
    if (const auto state = StateOf(_transferFile)) {
        _inode = state->Inode;
        _offset = state->Size;
    }
    _inotify = ::inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
    _stop = ::eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC);
    // The folder is watched, not the file: a watch on the file would stay with the old inode after
    // a replacement, and the file need not exist yet.
    if (_inotify < 0 || _stop < 0 ||
        ::inotify_add_watch(_inotify, _folder.c_str(), IN_CLOSE_WRITE | IN_MODIFY | IN_MOVED_TO | IN_CREATE) <
            0) {
        core::Logger().LogError("The command file " + _transferFile.string() +
                                " is not watched: " + std::strerror(errno));
        return;
    }
    _watching = true;
    _thread = std::thread([this] { Watch(); });
}

TransferFileHandler::~TransferFileHandler() {
    if (_thread.joinable()) {
        // The thread must have ended before the descriptors it polls are closed. The counter in
        // _stop stays readable, so the signal is not lost while the thread is busy with the file.
        const std::uint64_t one = 1;
        [[maybe_unused]] const auto written = ::write(_stop, &one, sizeof(one));
        _thread.join();
    }
    for (const int fd : {_inotify, _stop}) {
        if (fd >= 0) {
            ::close(fd);
        }
    }
}

void TransferFileHandler::Watch() {
    alignas(inotify_event) char buffer[4096];
    for (;;) {
        pollfd fds[2] = {{_inotify, POLLIN, 0}, {_stop, POLLIN, 0}};
        if (::poll(fds, 2, -1) < 0) {
            if (errno == EINTR) {
                continue;
            }
            return;
        }
        if ((fds[1].revents & POLLIN) != 0) {
            return;
        }
        // The event queue is drained first, so a burst of changes leads to one reading of the
        // file.
        bool ours = false;
        for (;;) {
            const ssize_t got = ::read(_inotify, buffer, sizeof(buffer));
            if (got <= 0) {
                break;
            }
            for (ssize_t at = 0; at < got;) {
                const auto* event = reinterpret_cast<const inotify_event*>(buffer + at);
                if (event->len > 0 && COMMAND_FILE_NAME == event->name) {
                    ours = true;
                }
                at += static_cast<ssize_t>(sizeof(inotify_event) + event->len);
            }
        }
        if (ours) {
            ChangesFound();
        }
    }
}

void TransferFileHandler::ChangesFound() {
    const auto state = StateOf(_transferFile);
    if (!state) {
        return;
    }
    // Example: with _offset at 500, the same inode and a size of 120, the file was cut short.
    // Reading starts at 0, and _lines is cleared so that old bytes are not joined to new ones.
    if (state->Inode != _inode || state->Size < _offset) {
        // A new file, or one emptied and written again: read it from its start.
        _inode = state->Inode;
        _offset = 0;
        _lines.Clear();
    }
    const int fd = ::open(_transferFile.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0) {
        return;
    }
    char buffer[65536];
    for (;;) {
        const ssize_t got = ::pread(fd, buffer, sizeof(buffer), static_cast<off_t>(_offset));
        if (got <= 0) {
            break;
        }
        // Moves on by what was read, not to the size seen earlier, so bytes appended meanwhile are
        // taken once.
        _offset += static_cast<std::uint64_t>(got);
        _lines.Append(std::string_view(buffer, static_cast<std::size_t>(got)));
    }
    ::close(fd);
    _lines.TakeLines([this](std::string_view line) {
        if (auto batch = CommandFileLines::BatchOfLine(line); batch && _onApiMessage) {
            _onApiMessage(ApiEventAgs(std::move(batch), std::make_shared<DummyCallbackHandler>()));
        }
    });
}

}  // namespace qzr::api
