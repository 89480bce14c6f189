#include "testing/platform/OpenIdProvider.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstring>
#include <filesystem>
#include <string_view>
#include <vector>

extern char** environ;

namespace qzr::testing {

namespace {

// The descriptor under which each provider process finds the listening socket.
constexpr int ListenerFd = 3;
// The descriptor on which it says it is ready.
constexpr int ReadyFd = 4;

std::filesystem::path Folder() {
    return std::filesystem::path(QZR_TESTING_DIR) / "oidc";
}

}  // namespace

bool OpenIdProvider::Available() {
    return ::access("/usr/bin/node", X_OK) == 0 &&
           std::filesystem::exists(Folder() / "node_modules" / "oidc-provider" / "package.json");
}

OpenIdProvider::OpenIdProvider(int accessTokenSeconds, std::string stateFile)
    : _accessTokenSeconds(accessTokenSeconds), _stateFile(std::move(stateFile)) {
    // The socket is bound and listening here and handed to each provider process, so no other program can
    // take the port while the provider starts or restarts, and readiness is the provider's own word rather
    // than whatever happens to accept on the port.
    _listener = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (_listener < 0) {
        _error = std::string("socket failed: ") + std::strerror(errno);
        return;
    }
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    address.sin_port = 0;
    socklen_t length = sizeof(address);
    if (::bind(_listener, reinterpret_cast<sockaddr*>(&address), sizeof(address)) != 0 ||
        ::listen(_listener, 128) != 0 ||
        ::getsockname(_listener, reinterpret_cast<sockaddr*>(&address), &length) != 0) {
        _error = std::string("the provider's socket could not listen: ") + std::strerror(errno);
        return;
    }
    _port = ntohs(address.sin_port);
    Start();
}

OpenIdProvider::~OpenIdProvider() {
    Stop();
    if (_listener >= 0) {
        ::close(_listener);
    }
}

bool OpenIdProvider::Restart() {
    Stop();
    if (_listener < 0) {
        return false;
    }
    _error.clear();
    Start();
    return Running();
}

void OpenIdProvider::Stop() {
    if (_pid > 0) {
        ::kill(_pid, SIGTERM);
        ::waitpid(_pid, nullptr, 0);
        _pid = -1;
    }
}

void OpenIdProvider::Start() {
    const std::string script = (Folder() / "provider.mjs").string();
    const std::string portText = std::to_string(_port);
    const std::string ttl = std::to_string(_accessTokenSeconds);
    // Everything the child needs is made before the fork: after it, only calls that are safe there.
    std::vector<std::string> environment;
    for (char** entry = environ; *entry; ++entry) {
        const std::string_view text(*entry);
        if (!text.starts_with("QZR_PROVIDER_FD=") && !text.starts_with("QZR_PROVIDER_READY_FD=")) {
            environment.emplace_back(text);
        }
    }
    environment.emplace_back("QZR_PROVIDER_FD=" + std::to_string(ListenerFd));
    environment.emplace_back("QZR_PROVIDER_READY_FD=" + std::to_string(ReadyFd));
    std::vector<char*> envp;
    for (auto& entry : environment) {
        envp.push_back(entry.data());
    }
    envp.push_back(nullptr);
    const char* args[] = {"/usr/bin/node",
                          script.c_str(),
                          portText.c_str(),
                          ttl.c_str(),
                          _stateFile.empty() ? nullptr : _stateFile.c_str(),
                          nullptr};
    int ready[2];
    if (::pipe2(ready, O_CLOEXEC) != 0) {
        _error = std::string("pipe failed: ") + std::strerror(errno);
        return;
    }
    const pid_t pid = ::fork();
    if (pid < 0) {
        _error = "fork failed";
        ::close(ready[0]);
        ::close(ready[1]);
        return;
    }
    if (pid == 0) {
        ::prctl(PR_SET_PDEATHSIG, SIGTERM);
        // Each descriptor is first copied above the numbers it goes to, so that none is overwritten
        // before it is placed; dup2 leaves the placed copies open across exec, the rest close there.
        const int null = ::open("/dev/null", O_RDWR | O_CLOEXEC);
        const int from[] = {null, null, null, _listener, ready[1]};
        int high[std::size(from)];
        for (std::size_t i = 0; i < std::size(from); ++i) {
            high[i] = ::fcntl(from[i], F_DUPFD_CLOEXEC, 16);
            if (high[i] < 0) {
                ::_exit(126);
            }
        }
        for (std::size_t i = 0; i < std::size(from); ++i) {
            if (::dup2(high[i], static_cast<int>(i)) < 0) {
                ::_exit(126);
            }
        }
        ::execve(args[0], const_cast<char* const*>(args), envp.data());
        ::_exit(127);
    }
    ::close(ready[1]);
    // The provider writes "ready <issuer>" to its own pipe once it serves the socket; its ordinary output
    // goes nowhere, so nothing it prints later can block or break it.
    std::string said;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (said.find('\n') == std::string::npos) {
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
            deadline - std::chrono::steady_clock::now());
        if (left.count() <= 0) {
            break;
        }
        pollfd wait{ready[0], POLLIN, 0};
        const int polled = ::poll(&wait, 1, static_cast<int>(left.count()));
        if (polled < 0 && errno == EINTR) {
            continue;
        }
        if (polled <= 0) {
            break;
        }
        char buffer[256];
        const ssize_t got = ::read(ready[0], buffer, sizeof(buffer));
        if (got < 0 && errno == EINTR) {
            continue;
        }
        if (got <= 0) {
            break;
        }
        said.append(buffer, static_cast<std::size_t>(got));
    }
    ::close(ready[0]);
    if (said.starts_with("ready ")) {
        _pid = pid;
        return;
    }
    int status = 0;
    if (::waitpid(pid, &status, WNOHANG) == pid) {
        _error = "the provider exited with status " + std::to_string(status);
        return;
    }
    ::kill(pid, SIGKILL);
    ::waitpid(pid, nullptr, 0);
    _error = "the provider did not start listening";
}

std::string OpenIdProvider::Issuer() const {
    return "http://127.0.0.1:" + std::to_string(_port);
}

}  // namespace qzr::testing
