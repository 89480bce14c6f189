/*
 * Carries a login redirect from one process to another over a Unix domain socket. The sender
 * connects, writes the address and shuts down its writing half; that end of stream marks the
 * message as whole. On the other side Listen has to succeed first; Receive then accepts what
 * waits, keeps unfinished senders in _pending and returns finished messages, which are raw text
 * until Deliver checks the scheme and passes the query on. Descriptors are plain integers, so the
 * path that drops one has to close it.
 */
#include "platform/auth/RedirectChannel.h"

#include <fcntl.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>

#include "base/Errors.h"
#include "core/logging/IDebugLogger.h"
#include "platform/auth/AuthenticationManager.h"

namespace qzr::platform {

namespace {

std::optional<sockaddr_un> Address(const std::filesystem::path& socket) {
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    const std::string text = socket.string();
    // On Linux sun_path holds 108 bytes, so 107 characters and the closing zero fit. A longer path
    // is refused instead of cut, as a cut one would name another socket.
    if (text.size() >= sizeof(address.sun_path)) {
        return std::nullopt;
    }
    std::memcpy(address.sun_path, text.c_str(), text.size() + 1);
    return address;
}

// Reads errno, so call it before a close or another system call that may overwrite the value.
std::string SystemError(const std::string& what) {
    return what + ": " + std::strerror(errno);
}

// Connects to the socket; -1 when nobody listens there.
int Connect(const std::filesystem::path& socket) {
    const auto address = Address(socket);
    if (!address) {
        return -1;
    }
    const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0) {
        return -1;
    }
    if (::connect(fd, reinterpret_cast<const sockaddr*>(&*address), sizeof(*address)) != 0) {
        ::close(fd);
        return -1;
    }
    return fd;
}

}  // namespace

bool RedirectChannel::IsRedirect(std::string_view argument) {
    if (argument.size() < Scheme.size()) {
        return false;
    }
    for (std::size_t i = 0; i < Scheme.size(); ++i) {
        if (std::tolower(static_cast<unsigned char>(argument[i])) != Scheme[i]) {
            return false;
        }
    }
    return true;
}

void RedirectChannel::EnsurePrivateFolder(const std::filesystem::path& folder) {
    if (::mkdir(folder.c_str(), 0700) != 0 && errno != EEXIST) {
        throw base::IOError(SystemError("Cannot make the folder " + folder.string()));
    }
    struct stat info {};
    // An existing entry passes the mkdir above through EEXIST, so what is there has to be checked.
    // lstat looks at a symbolic link itself, which then fails the directory test. A mode such as
    // 0750 leaves 050 under the mask and is refused.
    if (::lstat(folder.c_str(), &info) != 0) {
        throw base::IOError(SystemError("Cannot read the folder " + folder.string()));
    }
    if (!S_ISDIR(info.st_mode) || info.st_uid != ::geteuid() || (info.st_mode & 077) != 0) {
        throw base::IOError(
            "The folder " + folder.string() +
            " is not a folder of this user's alone; login redirects are not taken through it");
    }
}

std::filesystem::path RedirectChannel::SocketPath() {
    std::filesystem::path folder;
    // An empty or relative value falls through to /tmp, where the user id in the name keeps users
    // apart.
    if (const char* runtime = std::getenv("XDG_RUNTIME_DIR"); runtime != nullptr && *runtime == '/') {
        folder = std::filesystem::path(runtime) / "qzrviewer";
    } else {
        folder = std::filesystem::path("/tmp") / ("qzrviewer-" + std::to_string(::geteuid()));
    }
    EnsurePrivateFolder(folder);
    return folder / "redirect";
}

std::optional<std::string> RedirectChannel::Send(const std::string& url,
                                                 const std::filesystem::path& socket) {
    const int fd = Connect(socket);
    if (fd < 0) {
        return std::string("no running viewer takes login redirects");
    }
    std::size_t sent = 0;
    while (sent < url.size()) {
        // send may take only part of the text, hence the loop. MSG_NOSIGNAL turns a receiver that
        // has gone into an error return, where SIGPIPE would by default end the process.
        const ssize_t put = ::send(fd, url.data() + sent, url.size() - sent, MSG_NOSIGNAL);
        if (put < 0 && errno == EINTR) {
            continue;
        }
        if (put <= 0) {
            const std::string problem = SystemError("the redirect could not be handed over");
            ::close(fd);
            return problem;
        }
        sent += static_cast<std::size_t>(put);
    }
    ::shutdown(fd, SHUT_WR);
    ::close(fd);
    return std::nullopt;
}

bool RedirectChannel::Deliver(const std::string& url) {
    if (!IsRedirect(url)) {
        return false;
    }
    std::string_view rest(url);
    rest = rest.substr(0, rest.find('#'));
    const std::size_t query = rest.find('?');
    if (query == std::string_view::npos || query + 1 >= rest.size()) {
        core::Logger().LogWarning("A login redirect without an answer was ignored");
        return false;
    }
    return AuthenticationManager::FinishAuth(std::string(rest.substr(query + 1)));
}

RedirectChannel::RedirectChannel(std::filesystem::path socket,
                                 std::chrono::steady_clock::duration messageDeadline)
    : _socket(std::move(socket)), _messageDeadline(messageDeadline) {}

RedirectChannel::~RedirectChannel() {
    for (const Pending& pending : _pending) {
        ::close(pending.Descriptor);
    }
    // _fd is set only once Listen has succeeded, so a channel that was turned away leaves the
    // other program's socket file in place.
    if (_fd >= 0) {
        ::close(_fd);
        ::unlink(_socket.c_str());
    }
}

bool RedirectChannel::Listen(std::string* problem) {
    const auto fail = [&](std::string text) {
        if (problem != nullptr) {
            *problem = std::move(text);
        }
        return false;
    };
    const auto address = Address(_socket);
    if (!address) {
        return fail("the socket path " + _socket.string() + " is too long");
    }
    // Connecting tells a live listener from a leftover file, so it must come before the unlink.
    // The probe reaches the other program as a finished, empty message, which Deliver turns down
    // because it lacks the scheme.
    if (const int other = Connect(_socket); other >= 0) {
        ::close(other);
        return fail("another viewer takes the login redirects already");
    }
    // A socket left by a program that ended.
    ::unlink(_socket.c_str());
    const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
    if (fd < 0) {
        return fail(SystemError("socket"));
    }
    // bind creates the socket file under the current umask, and 077 leaves nothing for group and
    // others from the start. The umask belongs to the whole process, so it is put back at once.
    const mode_t previous = ::umask(077);
    const bool bound = ::bind(fd, reinterpret_cast<const sockaddr*>(&*address), sizeof(*address)) == 0;
    ::umask(previous);
    if (!bound || ::listen(fd, 8) != 0) {
        const std::string text = SystemError("cannot listen on " + _socket.string());
        ::close(fd);
        return fail(text);
    }
    _fd = fd;
    return true;
}

bool RedirectChannel::ReadAvailable(Pending& pending, bool& complete) {
    complete = false;
    char buffer[4096];
    for (;;) {
        const ssize_t got = ::read(pending.Descriptor, buffer, sizeof buffer);
        if (got < 0 && errno == EINTR) {
            continue;
        }
        if (got < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
            return false;
        }
        if (got < 0) {
            core::Logger().LogWarning(SystemError("A login redirect could not be read"));
            return true;
        }
        if (got == 0) {
            complete = true;
            return true;
        }
        pending.Message.append(buffer, static_cast<std::size_t>(got));
        // Exactly 16384 bytes still pass. As the check follows each append, a sender that never
        // stops costs at most one 4096-byte buffer beyond that.
        if (pending.Message.size() > MaxMessageBytes) {
            core::Logger().LogWarning("A login redirect that was too long was ignored");
            return true;
        }
    }
}

std::vector<std::string> RedirectChannel::Receive() {
    std::vector<std::string> received;
    if (_fd < 0) {
        return received;
    }
    const auto now = std::chrono::steady_clock::now();
    for (;;) {
        const int client = ::accept4(_fd, nullptr, nullptr, SOCK_CLOEXEC | SOCK_NONBLOCK);
        if (client < 0) {
            break;
        }
        ucred peer{};
        socklen_t length = sizeof peer;
        // The kernel records these ids when the peer connects, so they do not depend on what the
        // sender writes. An id that cannot be read counts as a foreign one.
        if (::getsockopt(client, SOL_SOCKET, SO_PEERCRED, &peer, &length) != 0 || peer.uid != ::geteuid()) {
            core::Logger().LogWarning("A login redirect from a process of another user was refused");
            ::close(client);
            continue;
        }
        _pending.push_back(Pending{client, {}, now + _messageDeadline});
    }
    // Every sender is read as far as it has come; one that is not finished waits for the next call.
    std::erase_if(_pending, [&](Pending& pending) {
        bool complete = false;
        bool done = ReadAvailable(pending, complete);
        // Completion is tested first, so a message found finished is taken even past its deadline.
        // The clock is read anew below, so a deadline of zero drops an unfinished sender at its
        // first look.
        if (complete) {
            received.push_back(std::move(pending.Message));
        } else if (!done && std::chrono::steady_clock::now() >= pending.Deadline) {
            core::Logger().LogWarning("A login redirect that was not finished in time was ignored");
            done = true;
        }
        if (done) {
            ::close(pending.Descriptor);
        }
        return done;
    });
    return received;
}

}  // namespace qzr::platform
