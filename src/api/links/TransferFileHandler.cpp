#include "api/links/TransferFileHandler.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/eventfd.h>
#include <sys/inotify.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "api/commands/ApiCommand.h"
#include "api/commands/CommandPolicy.h"
#include "api/commands/LogText.h"
#include "api/controller/ApiController.h"
#include "core/logging/IDebugLogger.h"
#include "core/text/Format.h"

namespace qzr::api {

namespace {

// The file as it is now: its identity and size, or none when it is not there or not ours to trust.
struct FileState {
    std::uint64_t Inode = 0;
    std::uint64_t Size = 0;
};

std::optional<FileState> StateOf(const std::filesystem::path& file) {
    struct stat info {};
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
    if (state->Inode != _inode || state->Size < _offset) {
        // A new file, or one emptied and written again: read it from its start.
        _inode = state->Inode;
        _offset = 0;
        _partial.clear();
        _skippingLine = false;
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
        _offset += static_cast<std::uint64_t>(got);
        std::string_view chunk(buffer, static_cast<std::size_t>(got));
        if (_skippingLine) {
            const std::size_t end = chunk.find('\n');
            if (end == std::string_view::npos) {
                continue;
            }
            chunk.remove_prefix(end + 1);
            _skippingLine = false;
        }
        _partial.append(chunk);
        // A line without end is held only up to the limit.
        const std::size_t lastEnd = _partial.rfind('\n');
        const std::size_t open =
            lastEnd == std::string::npos ? _partial.size() : _partial.size() - lastEnd - 1;
        if (open > MaxLineBytes) {
            core::Logger().LogError("The command file holds a line longer than " +
                                    std::to_string(MaxLineBytes) + " bytes; it was skipped");
            _partial.resize(lastEnd == std::string::npos ? 0 : lastEnd + 1);
            _skippingLine = true;
        }
    }
    ::close(fd);
    std::size_t start = 0;
    for (std::size_t end; (end = _partial.find('\n', start)) != std::string::npos; start = end + 1) {
        std::string_view line(_partial.data() + start, end - start);
        if (line.ends_with('\r')) {
            line.remove_suffix(1);
        }
        if (line.find_first_not_of(" \t") == std::string_view::npos) {
            continue;
        }
        BatchParse parse = ApiCommandBatch::TryParse(CommandSource::Tcp, line);
        if (!parse.Success) {
            core::Logger().LogError(core::Format("Error parsing command from text file: [RequestId: {0}] {1}",
                                                 parse.FallbackRequestId, parse.ErrorMessage.value_or("")));
            continue;
        }
        // Anyone's program may write a line: it runs with the rights of a link.
        parse.Batch->Source = CommandSource::Query;
        bool allowed = true;
        for (const auto& command : parse.Batch->CommandQueue) {
            if (!CommandPolicy::IsAllowed(command->Command, CommandSource::Query)) {
                core::Logger().LogWarning(CommandPolicy::RefusalMessage(command->Command));
                allowed = false;
            }
        }
        if (allowed && _onApiMessage) {
            _onApiMessage(ApiEventAgs(parse.Batch, DummyCallbackHandler::Instance()));
        }
    }
    _partial.erase(0, start);
}

}  // namespace qzr::api
