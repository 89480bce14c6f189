#include "platform/auth/RedirectChannel.h"

#include <fcntl.h>
#include <poll.h>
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

constexpr int ReadTimeoutMs = 1000;

std::optional<sockaddr_un> Address(const std::filesystem::path& socket) {
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    const std::string text = socket.string();
    if (text.size() >= sizeof(address.sun_path)) {
        return std::nullopt;
    }
    std::memcpy(address.sun_path, text.c_str(), text.size() + 1);
    return address;
}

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

// Reads until the sender closes, for at most a second and MaxMessageBytes.
std::optional<std::string> ReadAll(int fd) {
    std::string message;
    char buffer[4096];
    for (;;) {
        pollfd wait{fd, POLLIN, 0};
        if (::poll(&wait, 1, ReadTimeoutMs) <= 0) {
            return std::nullopt;
        }
        const ssize_t got = ::read(fd, buffer, sizeof buffer);
        if (got < 0 && errno == EINTR) {
            continue;
        }
        if (got < 0) {
            return std::nullopt;
        }
        if (got == 0) {
            return message;
        }
        message.append(buffer, static_cast<std::size_t>(got));
        if (message.size() > RedirectChannel::MaxMessageBytes) {
            return std::nullopt;
        }
    }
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

RedirectChannel::RedirectChannel(std::filesystem::path socket) : _socket(std::move(socket)) {}

RedirectChannel::~RedirectChannel() {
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

std::vector<std::string> RedirectChannel::Receive() {
    std::vector<std::string> received;
    if (_fd < 0) {
        return received;
    }
    for (;;) {
        const int client = ::accept4(_fd, nullptr, nullptr, SOCK_CLOEXEC);
        if (client < 0) {
            break;
        }
        ucred peer{};
        socklen_t length = sizeof peer;
        if (::getsockopt(client, SOL_SOCKET, SO_PEERCRED, &peer, &length) != 0 || peer.uid != ::geteuid()) {
            core::Logger().LogWarning("A login redirect from a process of another user was refused");
            ::close(client);
            continue;
        }
        if (auto message = ReadAll(client)) {
            received.push_back(std::move(*message));
        } else {
            core::Logger().LogWarning("A login redirect that was too long or incomplete was ignored");
        }
        ::close(client);
    }
    return received;
}

}  // namespace qzr::platform
